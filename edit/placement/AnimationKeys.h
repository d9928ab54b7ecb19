#pragma once
// The camera path's keys and their texts: the ".animation" line format, the
// viewpoint blocks of ".xml" and ".earth" documents, and the times the
// camera path dialog shows.
#include <QList>
#include <QString>
#include <QTime>
#include <osgEarth/Config>
#include <osgEarth/Viewpoint>

struct AnimationKey
{
    osgEarth::Viewpoint viewpoint;
    double duration = 0.0; // seconds of the flight that ends at this key
};

class AnimationKeys
{
public:
    // One ".animation" line: seven numbers "%10.6lf" separated by tabs, ending in "\n".
    static QString keyLine(const osgEarth::Viewpoint& viewpoint, double duration);
    // Reads one line: tabs count as commas, spaces are dropped, exactly seven
    // comma-separated fields make a key; a field that is no number reads 0.
    // A line holding an infinite or undefined number, or a duration beyond
    // longestDuration either way, is refused (refused then says so).
    static bool parseKeyLine(const QString& line, AnimationKey& key, bool* refused = nullptr);
    // The longest flight to one key, in seconds (a day).
    static constexpr double longestDuration = 86400.0;
    static bool usableDuration(double seconds);

    // The keys of a ".xml" document (its top-level "viewpoints") or an
    // ".earth" document (the "map", else "earth", block's "viewpoints", or
    // those of its "external" or "extensions" block).
    // Keys whose duration is not usable are left out and counted in refused.
    static QList<AnimationKey> documentKeys(const osgEarth::Config& document, bool earthDocument,
                                            int* refused = nullptr);
    // The keys of a viewpoint block: each child, with its "duration" as a
    // leading number, 5 s when it has none.
    static QList<AnimationKey> blockKeys(const osgEarth::Config& block, int* refused = nullptr);

    // A time field's seconds (minutes, seconds and milliseconds).
    static double seconds(const QTime& time);
    // The time a field shows for seconds (whole milliseconds, truncated).
    // Totals of an hour or more keep their hours; times that are undefined
    // or negative show 0, times of a day or more the last millisecond of it.
    static QTime timeOf(double seconds);
    static QTime timeOfMilliseconds(int ms);
    // The length of one pass: the sum of (stop + duration) over the keys.
    static double total(double stop, const QList<double>& durations);
    // The time from the pass start to the end of key k's step; 0 for k < 0.
    static double cumulative(double stop, const QList<double>& durations, int k);
    // The whole seconds the player holds after a key, at most a day.
    static int holdSeconds(double stop, double duration);
};
