/*
 * Turns camera keys into text lines and back, collects them from document trees, and does the time
 * arithmetic shared by the dialog and the player. Both readers pass durations through
 * usableDuration, so a key they return has a finite one of at most a day either way. Times are
 * added up as seconds in doubles and become whole milliseconds only for showing. The functions
 * keep no state between calls.
 */
#include "AnimationKeys.h"

#include <QStringList>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

QString AnimationKeys::keyLine(const osgEarth::Viewpoint& viewpoint, double duration)
{
    double x = 0.0, y = 0.0, z = 0.0;
    // Parts the viewpoint doesn't set are written as 0, so the line has its seven fields in every
    // case.
    if (viewpoint.focalPoint().isSet()) {
        x = viewpoint.focalPoint()->x();
        y = viewpoint.focalPoint()->y();
        z = viewpoint.focalPoint()->z();
    }
    // Angles and range are converted to fixed units, as the line carries no unit names and the
    // reader takes the numbers as they are.
    const double heading = viewpoint.heading().isSet() ? viewpoint.heading()->as(osgEarth::Units::DEGREES) : 0.0;
    const double pitch = viewpoint.pitch().isSet() ? viewpoint.pitch()->as(osgEarth::Units::DEGREES) : 0.0;
    const double range = viewpoint.range().isSet() ? viewpoint.range()->as(osgEarth::Units::METERS) : 0.0;
    char buffer[512];
    // Short numbers are padded to ten characters, so 5 becomes two spaces and "5.000000"; the
    // reader drops those spaces again.
    std::snprintf(buffer, sizeof(buffer), "%10.6lf\t%10.6lf\t%10.6lf\t%10.6lf\t%10.6lf\t%10.6lf\t%10.6lf\n", x, y, z,
                  heading, pitch, range, duration);
    return QString::fromLatin1(buffer);
}

bool AnimationKeys::parseKeyLine(const QString& line, AnimationKey& key, bool* refused)
{
    if (refused) {
        *refused = false;
    }
    QString text = line;
    text.remove(QLatin1Char('\n')).remove(QLatin1Char('\r'));
    text.replace(QLatin1Char('\t'), QLatin1Char(','));
    text.remove(QLatin1Char(' '));
    // Empty fields are kept, so a gap between two commas reads as 0 in its own place and doesn't
    // move the later numbers forward.
    const QStringList fields = text.split(QLatin1Char(','), Qt::KeepEmptyParts);
    if (fields.size() != 7) {
        return false;
    }
    double v[7];
    for (int i = 0; i < 7; ++i) {
        v[i] = fields.at(i).toDouble();
        if (!std::isfinite(v[i])) {
            if (refused) {
                *refused = true;
            }
            return false;
        }
    }
    if (!usableDuration(v[6])) {
        if (refused) {
            *refused = true;
        }
        return false;
    }
    // The key is filled only after every check has passed; a rejected line leaves the caller's key
    // as it was.
    key.viewpoint = osgEarth::Viewpoint(nullptr, v[0], v[1], v[2], v[3], v[4], v[5]);
    key.duration = v[6];
    return true;
}

bool AnimationKeys::usableDuration(double seconds)
{
    return std::isfinite(seconds) && std::fabs(seconds) <= longestDuration;
}

QList<AnimationKey> AnimationKeys::blockKeys(const osgEarth::Config& block, int* refused)
{
    QList<AnimationKey> keys;
    for (const osgEarth::Config& child : block.children()) {
        AnimationKey key;
        key.viewpoint = osgEarth::Viewpoint(child);
        if (child.hasValue("duration")) {
            // A leading decimal number, as "7.5s" gives 7.5; none gives 0.
            key.duration = std::strtod(child.value("duration").c_str(), nullptr);
        } else {
            key.duration = 5.0;
        }
        if (!usableDuration(key.duration)) {
            if (refused) {
                // Only ever adds to the caller's counter, which must therefore be set before the
                // call.
                ++*refused;
            }
            continue;
        }
        keys.append(key);
    }
    return keys;
}

QList<AnimationKey> AnimationKeys::documentKeys(const osgEarth::Config& document, bool earthDocument, int* refused)
{
    if (!earthDocument) {
        return blockKeys(document.child("viewpoints"), refused);
    }
    const osgEarth::Config map = document.hasChild("map") ? document.child("map") : document.child("earth");
    osgEarth::Config block = map.child("viewpoints");
    // The places are tried in order and the first block that isn't empty wins; viewpoints from
    // several places are not merged.
    if (block.empty()) {
        block = map.child("external").child("viewpoints");
    }
    if (block.empty()) {
        block = map.child("extensions").child("viewpoints");
    }
    return blockKeys(block, refused);
}

double AnimationKeys::seconds(const QTime& time)
{
    // For example, 01:30.500 gives 60 + 30 + 0.5 = 90.5.
    return time.minute() * 60.0 + time.second() + time.msec() / 1000.0;
}

QTime AnimationKeys::timeOfMilliseconds(int ms)
{
    if (ms < 0) {
        ms = 0;
    }
    const int hours = ms / 3600000;
    // Each part takes the whole count and removes what the larger parts hold. For 3725004 ms that
    // is 1 hour, 62 - 60 = 2 minutes, 3725 - 3720 = 5 seconds and 4 ms.
    const int minutes = ms / 60000 - hours * 60;
    const int secs = ms / 1000 - (ms / 60000) * 60;
    return QTime(hours % 24, minutes, secs, ms % 1000);
}

QTime AnimationKeys::timeOf(double seconds)
{
    const double dayMs = 24.0 * 3600.0 * 1000.0;
    // The range is cut before the conversion to int, which is undefined for values that don't fit.
    // NaN is caught first because clamp would let it through.
    const double ms = std::isnan(seconds) ? 0.0 : std::clamp(seconds * 1000.0, 0.0, dayMs - 1.0);
    return timeOfMilliseconds(int(ms));
}

double AnimationKeys::total(double stop, const QList<double>& durations)
{
    double sum = 0.0;
    for (double d : durations) {
        sum += stop + d;
    }
    return sum;
}

double AnimationKeys::cumulative(double stop, const QList<double>& durations, int k)
{
    double sum = 0.0;
    for (int i = 0; i <= k && i < durations.size(); ++i) {
        // A k past the end stops at the last duration and so gives the same sum as total().
        sum += stop + durations.at(i);
    }
    return sum;
}

int AnimationKeys::holdSeconds(double stop, double duration)
{
    const double sum = stop + duration;
    // A stop of 1.25 and a duration of 5 hold for 6 s. A negative sum or NaN fails the comparison
    // and gives no hold.
    return sum > 0.0 ? int(std::min(sum, longestDuration)) : 0;
}
