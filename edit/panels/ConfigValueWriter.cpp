/*
 * Rewrites values, flags and repeated elements among the children of a Config. For a leaf the
 * caller keeps a snapshot and runs takeElement, flagToValue, writeValue, valueToFlag and
 * putElement in that order, each pair undoing its preparation. editElement serves the levels
 * above, handing one element to a callback and rebuilding the rest around it.
 */
#include "ConfigValueWriter.h"

#include "OptionPath.h"

#include <vector>

using osgEarth::Config;

QString ConfigValueWriter::colourText(const QColor& colour)
{
    // Opaque red gives "#ff0000ff"; alpha is the last pair.
    return QString::asprintf("#%02x%02x%02x%02x", colour.red(), colour.green(), colour.blue(), colour.alpha());
}

void ConfigValueWriter::writeValue(const QString& parentPath, const QString& key, Conversion conversion,
                                   const QStringList& options, Config& block, const QString& fullPath,
                                   const QVariant& value)
{
    // Nothing is written unless parent path and key together make up the full path, so an element
    // number must be off both.
    if (parentPath + key != fullPath) {
        return;
    }
    QString text;
    if (conversion == AsOption) {
        bool ok = false;
        const int at = value.toInt(&ok);
        if (!ok || at < 0 || at >= options.size()) {
            return;
        }
        text = options.at(at);
    } else if (conversion == AsColour) {
        text = colourText(value.value<QColor>());
    } else if (value.type() == QVariant::Color) {
        text = colourText(value.value<QColor>());
    } else {
        text = value.toString();
    }
    const std::string name = key.toStdString();
    // Removing first keeps one child of that key; the new one goes to the end.
    block.remove(name);
    block.add(name, text.toStdString());
}

// Reduces a repeated value to a single one: with element 1, "b*1" becomes "b" and the path "a+b*1"
// becomes "a+b".
void ConfigValueWriter::takeElement(QString& key, QString& fullPath, const Config& snapshot, Config& conf)
{
    const OptionPath::Segment segment = OptionPath::segment(key);
    if (!segment.repeated) {
        return;
    }
    const std::string name = segment.key.toStdString();
    const int k = segment.ordinal;
    key = segment.key;
    const QString suffix = QStringLiteral("*") + QString::number(k);
    if (fullPath.endsWith(suffix)) {
        fullPath.chop(suffix.size());
    }
    conf.remove(name);
    // A placeholder shows that the element existed; the edit overwrites it.
    if (int(snapshot.children(name).size()) > k) {
        conf.add(name, "value");
    }
}

// From the values p, q, r and element 1, a new value x gives p, x, r; if the key is gone from
// conf, p, r remain.
void ConfigValueWriter::putElement(const QString& key, const Config& snapshot, Config& conf)
{
    const OptionPath::Segment segment = OptionPath::segment(key);
    if (!segment.repeated) {
        return;
    }
    const std::string name = segment.key.toStdString();
    const int k = segment.ordinal;
    const osgEarth::ConfigSet found = snapshot.children(name);
    const std::vector<Config> elements(found.begin(), found.end());
    const bool written = conf.hasChild(name);
    const std::string newValue = conf.value(name);
    Config result = snapshot;
    result.remove(name);
    for (int i = 0; i < int(elements.size()); ++i) {
        if (i == k) {
            if (written) {
                result.add(name, newValue);
            }
        } else {
            result.add(name, elements[i].value());
        }
    }
    conf = result;
}

void ConfigValueWriter::flagToValue(const std::string& name, Config& conf)
{
    const bool present = conf.hasChild(name);
    conf.remove(name);
    conf.add(name, present ? "true" : "false");
}

void ConfigValueWriter::valueToFlag(const std::string& name, Config& conf)
{
    const bool on = conf.value(name) == "true";
    conf.remove(name);
    if (on) {
        conf.add(Config(name));
    }
}

void ConfigValueWriter::editElement(Config& conf, const std::string& name, int element, bool anyKind,
                                    const std::function<void(Config&)>& edit)
{
    Config rebuilt(conf.key());
    // The referrer is the base for relative paths, so the rebuilt Config must carry it.
    rebuilt.setReferrer(conf.referrer());
    int counted = 0;
    for (const Config& child : conf.children()) {
        if (anyKind || child.key() == name) {
            if (counted == element) {
                // The children are read-only in this loop, so a copy is edited and takes the
                // element's place. If the number is too high, edit is not called.
                Config copy = child;
                edit(copy);
                rebuilt.add(copy);
                ++counted;
                continue;
            }
            ++counted;
        }
        rebuilt.add(child);
    }
    conf = rebuilt;
}
