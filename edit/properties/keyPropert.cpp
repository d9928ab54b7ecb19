/*
 * Implements the schema row as a plain value that can be copied and compared, plus the marker
 * texts a row's options may carry.
 */
#include "keyPropert.h"

#include <utility>

const char* const keyPropert::readOnlyMarker = "readOnly";
const char* const keyPropert::translateMarker = "translate";
const char* const keyPropert::passwordMarker = "password";

// `rename` is no argument and starts as false; setReName sets it afterwards.
keyPropert::keyPropert(QString name, int type, int kind, QStringList options, QString defaultText, bool single,
                       bool document, bool required)
    : name(std::move(name)), type(type), kind(kind), options(std::move(options)), defaultText(std::move(defaultText)),
      single(single), document(document), required(required), rename(false)
{
}

void keyPropert::setReName(bool value)
{
    rename = value;
}

// Compares all nine fields, so rows that differ only in `rename` or in option order are unequal.
bool keyPropert::operator==(const keyPropert& other) const
{
    return name == other.name && type == other.type && kind == other.kind && options == other.options &&
           defaultText == other.defaultText && single == other.single && document == other.document &&
           required == other.required && rename == other.rename;
}
