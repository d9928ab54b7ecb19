#pragma once
// Option paths and property paths of the layer panels. An option path names
// one value of a layer's Config: the keys from the layer's own key down to
// the value's key joined by "+"; an element of a repeated block or value
// carries "*" and its 0-based ordinal among its same-key siblings
// ("image+e*1+v"). A property path is an option path, "@" and the index of
// the layer or document entry ("image+cache_policy+usage@2").
#include <QString>
#include <QStringList>

class OptionPath
{
public:
    // One "+"-separated segment: a key, or a key, "*" and an ordinal.
    struct Segment
    {
        // The text before the first "*" (the whole text without one).
        QString key;
        // The text carries a "*".
        bool repeated = false;
        // The text after the last "*" reads as a base-10 number.
        bool numbered = false;
        // That number; 0 when there is none or it does not read.
        int ordinal = 0;
    };
    static Segment segment(const QString& text);

    // The option path of a property path: the text before the first "@"
    // (all of it without one).
    static QString path(const QString& propertyPath);
    // The index of a property path: the text after the last "@" read as a
    // base-10 number, 0 when it does not read (a path ending in "@").
    static int index(const QString& propertyPath);
    // optionPath, "@" and index.
    static QString propertyPath(const QString& optionPath, int index);

    // key, "*" and ordinal.
    static QString element(const QString& key, int ordinal);
    // The first segment (the layer's own key for a layer's path).
    static QString firstKey(const QString& optionPath);
    // The last segment, without its "*" and ordinal unless keepOrdinal.
    static QString lastKey(const QString& optionPath, bool keepOrdinal);
    // Every segment but the last, each followed by "+" ("a+b+" for "a+b+c",
    // empty for a single key).
    static QString parentPath(const QString& optionPath);
    // The keys (without ordinals) of the last two segments; a trailing "+"
    // is ignored. False for a path of fewer than two segments.
    static bool lastTwoKeys(const QString& optionPath, QString& parentKey, QString& key);
    // The option path (or property path) has the keys, without ordinals, as
    // consecutive segments: "m+features+url" runs through {"features"},
    // "m+crop_features" does not.
    static bool runsThrough(const QString& path, const QStringList& keys);
    // optionPath with its first segment made the element ordinal of that key
    // ("a+b" and 3 give "a*3+b").
    static QString numberFirst(const QString& optionPath, int ordinal);
};
