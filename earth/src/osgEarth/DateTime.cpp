/*
 * Represents a moment in UTC with a resolution of one second, built from calendar parts, day
 * numbers or ISO 8601 text. The constructors reduce their input to a time_t and end in
 * setFromTimeT(), which derives the broken-down fields that the getters and formatters read.
 */
#include <osgEarth/DateTime>

#include <cmath>
#include <cstdio>
#include <cstring>

namespace osgEarth {

namespace {
::time_t utcFromTm(::tm tm)
{
    // timegm() reads the fields as UTC and normalizes them, so day 31 of April becomes May 1. It
    // changes its argument, which is why tm is taken by value.
    return ::timegm(&tm);
}

::tm tmFromDate(int year, int month, int day)
{
    ::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    return tm;
}
} // namespace

DateTime::DateTime()
{
    setFromTimeT(::time(nullptr));
}

DateTime::DateTime(::time_t utc)
{
    setFromTimeT(utc);
}

DateTime::DateTime(const ::tm& tm)
{
    setFromTimeT(utcFromTm(tm));
}

DateTime::DateTime(int year, int month, int day, double hours)
{
    const ::time_t midnight = utcFromTm(tmFromDate(year, month, day));
    // The small addend absorbs floating-point error: 3599.9999999 seconds count as 3600 rather
    // than 3599. Hours may be negative or exceed 24, moving the result to another day.
    setFromTimeT(midnight + static_cast<::time_t>(std::floor(hours * 3600.0 + 1e-6)));
}

DateTime::DateTime(int year, double dayOfYear)
{
    const ::time_t jan1 = utcFromTm(tmFromDate(year, 1, 1));
    // Days count from 1, so 32.5 means 31.5 days after January 1 began: February 1 at noon.
    setFromTimeT(jan1 + static_cast<::time_t>(std::floor((dayOfYear - 1.0) * 86400.0 + 1e-6)));
}

DateTime::DateTime(const std::string& input)
{
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    const char* in = input.c_str();
    bool ok = false;
    char sep = 0;
    int n = std::sscanf(in, "%4d-%2d-%2d%c%2d:%2d:%2d", &y, &mo, &d, &sep, &h, &mi, &s);
    // %c accepts whatever follows the date, so the separator is checked here. Either the date
    // stands alone, meaning midnight, or at least hours and minutes must follow.
    if (n >= 3 && (n == 3 || sep == 'T' || sep == 't' || sep == ' ')) {
        if (n == 3 || n >= 6)
            ok = true;
        if (n == 6)
            s = 0;
        if (n == 3)
            h = mi = s = 0;
    }
    if (!ok) {
        // The compact form, such as 20240315T101530 or 20240315. Text after the seconds is not
        // read.
        n = std::sscanf(in, "%4d%2d%2dT%2d%2d%2d", &y, &mo, &d, &h, &mi, &s);
        ok = n == 6 || n == 3;
        if (n == 3)
            h = mi = s = 0;
    }
    // Hour 24 and second 60 are let through; timegm() carries them into the next day or minute.
    if (ok)
        ok = mo >= 1 && mo <= 12 && d >= 1 && d <= 31 && h >= 0 && h <= 24 && mi >= 0 && mi < 60 && s >= 0 && s <= 60;
    if (!ok) {
        // Unusable text gives the epoch with _valid cleared, so the fields are still defined.
        _valid = false;
        setFromTimeT(0);
        return;
    }
    ::tm tm = tmFromDate(y, mo, d);
    tm.tm_hour = h;
    tm.tm_min = mi;
    tm.tm_sec = s;
    setFromTimeT(utcFromTm(tm));
}

void DateTime::setFromTimeT(::time_t t)
{
    // Both members are set together here, so the fields and the time_t describe the same instant.
    _time_t = t;
    ::gmtime_r(&_time_t, &_tm);
}

DateTime DateTime::operator+(double hours) const
{
    return DateTime(_time_t + static_cast<::time_t>(std::floor(hours * 3600.0 + 1e-6)));
}

int DateTime::year() const
{
    return _tm.tm_year + 1900;
}

int DateTime::month() const
{
    return _tm.tm_mon + 1;
}

int DateTime::day() const
{
    return _tm.tm_mday;
}

double DateTime::hours() const
{
    return static_cast<double>(_tm.tm_hour) + static_cast<double>(_tm.tm_min) / 60.0 +
           static_cast<double>(_tm.tm_sec) / 3600.0;
}

std::string DateTime::asISO8601() const
{
    char buf[64];
    std::snprintf(buf, sizeof(buf), "%04d-%02d-%02dT%02d:%02d:%02dZ", year(), month(), day(), _tm.tm_hour, _tm.tm_min,
                  _tm.tm_sec);
    return buf;
}

std::string DateTime::asCompactISO8601() const
{
    char buf[64];
    std::snprintf(buf, sizeof(buf), "%04d%02d%02dT%02d%02d%02dZ", year(), month(), day(), _tm.tm_hour, _tm.tm_min,
                  _tm.tm_sec);
    return buf;
}

std::string DateTime::asRFC1123() const
{
    // Fixed English names, as the format demands, whatever the locale.
    static const char* days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    char buf[64];
    std::snprintf(buf, sizeof(buf), "%s, %02d %s %04d %02d:%02d:%02d GMT", days[_tm.tm_wday % 7], day(),
                  months[_tm.tm_mon % 12], year(), _tm.tm_hour, _tm.tm_min, _tm.tm_sec);
    return buf;
}

} // namespace osgEarth
