/*
 * Reads a header line's fields by position, skipping field 0, and supplies the tolerant helpers
 * that event and position lines are parsed with too.
 */
#include "ScnHeader.h"

#include <cstdio>

std::string ScnHeader::fieldAt(const std::vector<std::string>& fields, size_t i)
{
    return i < fields.size() ? fields[i] : std::string();
}

float ScnHeader::toNumber(const std::string& field)
{
    float value = 0.0f;
    // Trailing text is ignored, so "12.5abc" gives 12.5.
    if (std::sscanf(field.c_str(), "%f", &value) != 1) {
        return 0.0f;
    }
    return value;
}

ScnHeader::ScnHeader(const std::vector<std::string>& fields)
    : text1(fieldAt(fields, 1)), number2(toNumber(fieldAt(fields, 2))), number3(toNumber(fieldAt(fields, 3))),
      eventStep(toNumber(fieldAt(fields, 4))), number5(toNumber(fieldAt(fields, 5))),
      number6(toNumber(fieldAt(fields, 6))), number7(toNumber(fieldAt(fields, 7))),
      number8(toNumber(fieldAt(fields, 8))), text9(fieldAt(fields, 9))
{
}
