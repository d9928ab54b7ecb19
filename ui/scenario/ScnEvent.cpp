/*
 * Turns the split fields of one event line into members: field 0 becomes a number, fields 1 to 7
 * stay text.
 */
#include "ScnEvent.h"

#include "ScnHeader.h"

ScnEvent::ScnEvent(const std::vector<std::string>& fields)
    : time(ScnHeader::toNumber(ScnHeader::fieldAt(fields, 0))), kind(ScnHeader::fieldAt(fields, 1)),
      entity(ScnHeader::fieldAt(fields, 2)), target(ScnHeader::fieldAt(fields, 3)),
      text4(ScnHeader::fieldAt(fields, 4)), text5(ScnHeader::fieldAt(fields, 5)), text6(ScnHeader::fieldAt(fields, 6)),
      text7(ScnHeader::fieldAt(fields, 7))
{
}
