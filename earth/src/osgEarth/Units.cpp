/*
 * Defines the unit constants and turns text into units, values and converted numbers. A unit
 * carries a factor to the base of its kind (metres, radians, seconds or pixels), and conversion
 * multiplies by the source's factor and divides by the target's. Parsing splits off a leading
 * number, then looks the remaining text up in two tables. Distance and Angle are built on that
 * parser, so a text it rejects leaves them at zero in their default units.
 */
#include <osgEarth/Units>

#include <osgEarth/StringUtils>

#include <cctype>
#include <cmath>

using namespace osgEarth;

namespace {
const double PI = 3.14159265358979323846;
}

// clang-format off
const Units Units::CENTIMETERS   ("centimeters",    "cm",  Units::TYPE_LINEAR, 0.01);
// The last argument is how many base units one of this unit holds: one foot is 0.3048 m, so 10 ft
// is 3.048 m.
const Units Units::FEET          ("feet",           "ft",  Units::TYPE_LINEAR, 0.3048);
const Units Units::INCHES        ("inches",         "in",  Units::TYPE_LINEAR, 0.0254);
const Units Units::KILOFEET      ("kilofeet",       "kf",  Units::TYPE_LINEAR, 304.8);
const Units Units::KILOMETERS    ("kilometers",     "km",  Units::TYPE_LINEAR, 1000.0);
const Units Units::KILOYARDS     ("kiloyards",      "kyd", Units::TYPE_LINEAR, 914.4);
const Units Units::METERS        ("meters",         "m",   Units::TYPE_LINEAR, 1.0);
const Units Units::MILES         ("miles",          "mi",  Units::TYPE_LINEAR, 1609.344);
const Units Units::MILLIMETERS   ("millimeters",    "mm",  Units::TYPE_LINEAR, 0.001);
const Units Units::NAUTICAL_MILES("nautical miles", "nm",  Units::TYPE_LINEAR, 1852.0);
const Units Units::YARDS         ("yards",          "yd",  Units::TYPE_LINEAR, 0.9144);

// One bam is a whole turn, so 0.25 bams is a quarter turn, about 1.5708 radians.
const Units Units::BAMS          ("bams",           "bam", Units::TYPE_ANGULAR, 2.0 * PI);
const Units Units::DEGREES       ("degrees",        "deg", Units::TYPE_ANGULAR, PI / 180.0);
// A turn is 6400 of these mils, so 1600 mils equal 90 degrees.
const Units Units::NATO_MILS     ("mils",           "mil", Units::TYPE_ANGULAR, 2.0 * PI / 6400.0);
const Units Units::RADIANS       ("radians",        "rad", Units::TYPE_ANGULAR, 1.0);

const Units Units::DAYS          ("days",           "d",   Units::TYPE_TEMPORAL, 86400.0);
const Units Units::HOURS         ("hours",          "h",   Units::TYPE_TEMPORAL, 3600.0);
const Units Units::MICROSECONDS  ("microseconds",   "us",  Units::TYPE_TEMPORAL, 0.000001);
const Units Units::MILLISECONDS  ("milliseconds",   "ms",  Units::TYPE_TEMPORAL, 0.001);
const Units Units::MINUTES       ("minutes",        "min", Units::TYPE_TEMPORAL, 60.0);
const Units Units::SECONDS       ("seconds",        "s",   Units::TYPE_TEMPORAL, 1.0);
const Units Units::WEEKS         ("weeks",          "wk",  Units::TYPE_TEMPORAL, 604800.0);

const Units Units::PIXELS        ("pixels",         "px",  Units::TYPE_SCREEN_SIZE, 1.0);
// clang-format on

namespace {
// Every unit with the other spellings it is known by.
struct UnitName
{
    const Units* units;
    const char* alias;
};

const UnitName NAMES[] = {
    {&Units::CENTIMETERS, "centimeter"},
    {&Units::FEET, "foot"},
    {&Units::INCHES, "inch"},
    {&Units::KILOMETERS, "kilometer"},
    {&Units::KILOMETERS, "kilometres"},
    {&Units::METERS, "meter"},
    {&Units::METERS, "metres"},
    {&Units::METERS, "metre"},
    {&Units::MILES, "mile"},
    {&Units::NAUTICAL_MILES, "nmi"},
    {&Units::YARDS, "yard"},
    {&Units::DEGREES, "degree"},
    {&Units::DEGREES, "\xc2\xb0"},
    {&Units::RADIANS, "radian"},
    {&Units::SECONDS, "second"},
    {&Units::SECONDS, "sec"},
    {&Units::MINUTES, "minute"},
    {&Units::HOURS, "hour"},
    {&Units::HOURS, "hr"},
    {&Units::DAYS, "day"},
    {&Units::WEEKS, "week"},
    {&Units::MILLISECONDS, "millisecond"},
    {&Units::MICROSECONDS, "microsecond"},
    {&Units::PIXELS, "pixel"},
};
// Unit lookup walks this list before the aliases, so a new constant must be added here for its
// name and abbreviation to be recognised. Both tables hold addresses, so the units are read when a
// lookup runs and not when the tables are set up.
const Units* const ALL[] = {&Units::CENTIMETERS, &Units::FEET,           &Units::INCHES,       &Units::KILOFEET,
                            &Units::KILOMETERS,  &Units::KILOYARDS,      &Units::METERS,       &Units::MILES,
                            &Units::MILLIMETERS, &Units::NAUTICAL_MILES, &Units::YARDS,        &Units::BAMS,
                            &Units::DEGREES,     &Units::NATO_MILS,      &Units::RADIANS,      &Units::DAYS,
                            &Units::HOURS,       &Units::MICROSECONDS,   &Units::MILLISECONDS, &Units::MINUTES,
                            &Units::SECONDS,     &Units::WEEKS,          &Units::PIXELS};
} // namespace

bool Units::parse(const std::string& name, Units& output)
{
    // The text is lower-cased but the table entries are not, so names, abbreviations and aliases
    // must be written in lower case to match. " KM " becomes "km" and is found.
    const std::string low = toLower(trim(name));
    if (low.empty())
        return false;
    // Whole strings are compared, never prefixes, which keeps "m", "mi", "mil" and "min" apart.
    for (const Units* u : ALL) {
        if (low == u->getAbbr() || low == u->getName()) {
            output = *u;
            return true;
        }
    }
    for (const UnitName& n : NAMES) {
        if (low == n.alias) {
            output = *n.units;
            return true;
        }
    }
    // An unknown name leaves output as it was.
    return false;
}

bool Units::parse(const std::string& input, double& out_value, Units& out_units, const Units& defaultUnits)
{
    const std::string text = trim(input);
    // The number is the longest leading run that reads as one.
    size_t end = 0;
    // An 'e' belongs to the number only when a digit or sign follows it and something precedes it.
    // "-1.5e2 m" stops at the space with "-1.5e2", while in "10 east" the 'e' is left to the unit
    // text.
    while (end < text.size() && (std::isdigit(static_cast<unsigned char>(text[end])) || text[end] == '.' ||
                                 text[end] == '-' || text[end] == '+' ||
                                 ((text[end] == 'e' || text[end] == 'E') && end > 0 && end + 1 < text.size() &&
                                  (std::isdigit(static_cast<unsigned char>(text[end + 1])) || text[end + 1] == '-' ||
                                   text[end + 1] == '+'))))
        ++end;
    double value = 0.0;
    if (end == 0 || !parseDouble(text.substr(0, end), value))
        return false;
    const std::string unitText = trim(text.substr(end));
    // A bare number takes the default units, but a unit text that is present and unknown fails the
    // whole parse.
    Units units = defaultUnits;
    if (!unitText.empty() && !parse(unitText, units))
        return false;
    // Both outputs are written together at the very end, so a failed parse changes neither; the
    // constructors of Distance and Angle rely on this.
    out_value = value;
    out_units = units;
    return true;
}

bool Units::convert(const Units& from, const Units& to, double input, double& output)
{
    if (!from.canConvert(to))
        return false;
    // Equal units return the input itself, free of rounding. Otherwise the value passes through
    // the base unit: 1 mile to feet is 1 * 1609.344 / 0.3048 = 5280.
    output = from == to ? input : input * from._toBase / to._toBase;
    return true;
}

double Units::convert(const Units& from, const Units& to, double input)
{
    // Units that cannot be converted give the input back unchanged. Callers that must tell this
    // apart need the overload that returns a bool.
    double out = input;
    convert(from, to, input, out);
    return out;
}

Distance::Distance(const std::string& text, const Units& defaultUnits) : qualified_double<Distance>(0.0, defaultUnits)
{
    // The result is ignored on purpose of the defaults above: "12 km" stores 12 and kilometres,
    // while empty or unreadable text keeps 0 in defaultUnits.
    Units::parse(text, _value, _units, defaultUnits);
}

Distance::Distance(const Config& conf, const Units& defaultUnits) : Distance(conf.value(), defaultUnits) {}

Angle::Angle(const std::string& text, const Units& defaultUnits) : qualified_double<Angle>(0.0, defaultUnits)
{
    Units::parse(text, _value, _units, defaultUnits);
}

Angle::Angle(const Config& conf, const Units& defaultUnits) : Angle(conf.value(), defaultUnits) {}
