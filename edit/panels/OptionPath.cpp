/*
 * Takes apart and joins option and property paths by plain text searches for "+", "*" and "@",
 * without any state. Input is not validated: a missing mark yields the whole text, an empty string
 * or 0. The "*" ordinal is taken off in segment() alone, so the functions that compare or return
 * bare keys agree on what a key is.
 */
#include "OptionPath.h"

#include <QStringList>

OptionPath::Segment OptionPath::segment(const QString& text)
{
    Segment out;
    const int star = text.indexOf(QLatin1Char('*'));
    if (star < 0) {
        out.key = text;
        return out;
    }
    out.key = text.left(star);
    out.repeated = true;
    // "e*1" gives key "e" and ordinal 1; "e*" is repeated but not numbered, with ordinal 0.
    out.ordinal = text.mid(text.lastIndexOf(QLatin1Char('*')) + 1).toInt(&out.numbered);
    return out;
}

QString OptionPath::path(const QString& propertyPath)
{
    return propertyPath.section(QLatin1Char('@'), 0, 0);
}

int OptionPath::index(const QString& propertyPath)
{
    return propertyPath.section(QLatin1Char('@'), -1).toInt();
}

QString OptionPath::propertyPath(const QString& optionPath, int index)
{
    return optionPath + QLatin1Char('@') + QString::number(index);
}

QString OptionPath::element(const QString& key, int ordinal)
{
    return key + QLatin1Char('*') + QString::number(ordinal);
}

QString OptionPath::firstKey(const QString& optionPath)
{
    return optionPath.section(QLatin1Char('+'), 0, 0);
}

QString OptionPath::lastKey(const QString& optionPath, bool keepOrdinal)
{
    const QString last = optionPath.section(QLatin1Char('+'), -1);
    return keepOrdinal ? last : segment(last).key;
}

QString OptionPath::parentPath(const QString& optionPath)
{
    const int plus = optionPath.lastIndexOf(QLatin1Char('+'));
    // The "+" is kept so that a key can be appended directly.
    return plus < 0 ? QString() : optionPath.left(plus + 1);
}

bool OptionPath::lastTwoKeys(const QString& optionPath, QString& parentKey, QString& key)
{
    QStringList segments = optionPath.split(QLatin1Char('+'));
    // "a+b+" splits into "a", "b" and an empty text, which would otherwise pass for the last key.
    if (!segments.isEmpty() && segments.last().isEmpty()) {
        segments.removeLast();
    }
    if (segments.size() < 2) {
        return false;
    }
    parentKey = segment(segments.at(segments.size() - 2)).key;
    key = segment(segments.last()).key;
    return true;
}

QString OptionPath::numberFirst(const QString& optionPath, int ordinal)
{
    const int plus = optionPath.indexOf(QLatin1Char('+'));
    const QString first = plus < 0 ? optionPath : optionPath.left(plus);
    const QString rest = plus < 0 ? QString() : optionPath.mid(plus);
    // An ordinal already present stays in the text: "a*1+b" and 3 give "a*1*3+b", which segment()
    // still reads as key "a" with ordinal 3.
    return element(first, ordinal) + rest;
}

bool OptionPath::runsThrough(const QString& path, const QStringList& keys)
{
    if (keys.isEmpty()) {
        return false;
    }
    const QStringList segments = OptionPath::path(path).split(QLatin1Char('+'), Qt::SkipEmptyParts);
    // Tries each start where all keys still fit: three segments and two keys give the starts 0 and
    // 1.
    for (int first = 0; first + keys.size() <= segments.size(); ++first) {
        int matched = 0;
        while (matched < keys.size() && segment(segments.at(first + matched)).key == keys.at(matched)) {
            ++matched;
        }
        if (matched == keys.size()) {
            return true;
        }
    }
    return false;
}
