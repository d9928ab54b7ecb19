// Style blocks: the CSS text the engine reads (text form) and one child per
// declaration while a panel shows or edits it (tree form).
#include "BaseLayersProperty.h"
#include "PropertyTypes.h"
#include "StylesPropertMaps.h"
#include "UserDefineClass.h"

#include <QTreeWidgetItem>
#include <osgEarthSymbology/CssUtils>

using osgEarth::Config;
using osgEarth::ConfigSet;

namespace {

struct StippleLabel
{
    unsigned number;
    const char* label;
};

const StippleLabel kStipples[] = {
    {0xFFFF, "_______"},        {0x1111, ". . ."},         {0x27FF, "____ . ____"},     {0x33FF, "_____ _ _____"},
    {0x3F3F, "____ ____ ____"}, {0x24FF, "____ . . ____"}, {0x55FF, "____ . . . ____"}, {0xF0F0, "__  __  __"},
};

const char* const kStippleKey = "stroke-stipple-pattern";

// The label of a stipple number (base 16, with or without "0x"); the text
// itself when the number has none.
std::string stippleLabel(const std::string& text)
{
    QString digits = QString::fromStdString(text).trimmed();
    if (digits.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
        digits = digits.mid(2);
    }
    bool ok = false;
    const unsigned number = digits.toUInt(&ok, 16);
    if (ok) {
        for (const StippleLabel& entry : kStipples) {
            if (entry.number == number) {
                return entry.label;
            }
        }
    }
    return text;
}

// The base-16 number of a stipple label, which is what the engine reads; any
// other text unchanged.
std::string stippleNumber(const std::string& text)
{
    for (const StippleLabel& entry : kStipples) {
        if (text == entry.label) {
            return QString::number(entry.number, 16).toUpper().rightJustified(4, QLatin1Char('0')).toStdString();
        }
    }
    return text;
}

// One declaration of the CSS text: key:value; with file paths quoted.
std::string declaration(const Config& child, const PropertyMaps& table, const QString& group)
{
    std::string value = child.value();
    if (child.key() == kStippleKey) {
        value = stippleNumber(value);
    }
    const QString key = QString::fromStdString(child.key());
    for (const keyPropert& row : table.value(group)) {
        if (row.name == key) {
            if (row.type == PropertyTypes::filePathType() && value.find('"') == std::string::npos) {
                value = "\"" + value + "\"";
            }
            break;
        }
    }
    return child.key() + ":" + value + ";";
}

void removeAll(std::string& text, const std::string& part)
{
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part)) {
        text.erase(at, part.size());
    }
}

} // namespace

std::string BaseLayersProperty::getCurrentStyleKey(Config conf)
{
    if (conf.key() == "utm_graticule" || menuPath.contains(QLatin1String("utm_graticule")) ||
        (!layerKey.isEmpty() && currentItem && currentItem->toolTip(0) == QLatin1String("utm_graticule"))) {
        return "gzd_style";
    }
    return "style";
}

QString BaseLayersProperty::getCurrentStyleKey()
{
    QString key = QStringLiteral("style");
    if (category == 0 || category == 1 || category == 4) {
        key = QStringLiteral("stylesub");
    }
    if (menuPath.contains(QLatin1String("utm_graticule"))) {
        key = QStringLiteral("gzd_style");
    }
    if (currentItem && currentItem->toolTip(0) == QLatin1String("utm_graticule")) {
        key = QStringLiteral("gzd_style");
    }
    return key;
}

void BaseLayersProperty::changeStyleConfig(Config& conf)
{
    changeStyleOrConfig(conf, true);
}

void BaseLayersProperty::changeConfigStyle(Config& conf)
{
    changeStyleOrConfig(conf, false);
}

void BaseLayersProperty::changeStyleOrConfig(Config& conf, bool toTree)
{
    const std::string key = getCurrentStyleKey(conf);
    if (conf.children().empty()) {
        return;
    }
    if (conf.hasChild(key) && !conf.child(key).empty()) {
        if (toTree) {
            addStyleConfig(conf, true);
        } else {
            addConfigStyle(conf, true);
        }
        return;
    }
    if (conf.hasChild("styles") && !conf.child("styles").empty()) {
        Config styles = conf.child("styles");
        const ConfigSet blocks = styles.children(key);
        styles.remove(key);
        for (const Config& block : blocks) {
            Config single("styles");
            single.add(block);
            if (!single.child(key).empty()) {
                if (toTree) {
                    addStyleConfig(single, false);
                } else {
                    addConfigStyle(single, false);
                }
            }
            styles.add(single.child(key));
        }
        updateConfig(conf, styles, "styles", -1);
        return;
    }
    Config rebuilt(conf.key(), conf.value());
    rebuilt.setReferrer(conf.referrer());
    for (const Config& child : conf.children()) {
        Config copy = child;
        changeStyleOrConfig(copy, toTree);
        rebuilt.add(copy);
    }
    conf = rebuilt;
}

void BaseLayersProperty::addStyleConfig(Config& conf, bool flat)
{
    const std::string key = getCurrentStyleKey(conf);
    const ConfigSet blocks = conf.children(key);
    for (const Config& block : blocks) {
        Config copy = block;
        ConfigSet rules;
        osgEarth::Symbology::CssUtils::readConfig(QString::fromStdString(block.value()).trimmed().toStdString(),
                                                  block.referrer(), rules);
        if (!rules.empty()) {
            copy.setValue(std::string());
            for (const Config& rule : rules) {
                for (const Config& child : getStyleConfig(rule, flat).children()) {
                    copy.add(child);
                }
            }
        }
        if (!copy.hasChild("type")) {
            copy.add("type", "text/css");
        }
        updateConfig(conf, copy, key, -1);
    }
}

void BaseLayersProperty::addConfigStyle(Config& conf, bool flat)
{
    const std::string key = getCurrentStyleKey(conf);
    Config block = conf.child(key);
    if (!block.value().empty()) {
        // Already text: a block that was never turned into a tree keeps its CSS.
        return;
    }
    const QString group = QString::fromStdString(key);
    const bool wrap = !block.hasChild("stylesub") && conf.key() == "styles";
    std::string name;
    if (wrap) {
        name = block.value("name");
        if (name.empty()) {
            name = "default";
        }
        block.remove("name");
    }
    const Config savedType = block.hasChild("type") ? block.child("type") : Config();
    block.remove("type");

    std::string text;
    const PropertyMaps blockTable =
        (flat || wrap) ? StylesPropertMaps::initSymbolPropertyMaps(group, false) : PropertyMaps();
    const ConfigSet children = block.children();
    for (const Config& child : children) {
        block.remove(child.key());
        if (flat || wrap) {
            text += declaration(child, blockTable, group);
        } else {
            Config rule = child;
            std::string ruleName = rule.value("name");
            if (!rule.hasChild("name")) {
                ruleName = "default";
            }
            rule.remove("name");
            const PropertyMaps ruleTable = StylesPropertMaps::initSymbolPropertyMaps(group, false);
            text += ruleName + "{";
            for (const Config& each : rule.children()) {
                text += declaration(each, ruleTable, group);
            }
            text += "}";
        }
    }
    if (!name.empty()) {
        text = name + "{" + text + "}";
    }
    removeAll(text, "default{}");
    block = Config(key, text);
    if (!savedType.empty()) {
        block.add(savedType);
    } else {
        block.add("type", "text/css");
    }
    updateConfig(conf, block, key, -1);
}

Config BaseLayersProperty::getStyleConfig(const Config& rule, bool flat)
{
    Config declarations;
    for (const Config& child : rule.children()) {
        Config copy = child;
        if (copy.key() == kStippleKey) {
            copy.setValue(stippleLabel(copy.value()));
        }
        declarations.add(copy);
    }
    if (flat) {
        Config out(getCurrentStyleKey(rule));
        out.add(declarations.children());
        return out;
    }
    if (category == 2) {
        Config out("style");
        out.add(declarations.children());
        return out;
    }
    Config sub("stylesub");
    sub.add(declarations.children());
    sub.add("name", rule.key());
    Config out(getCurrentStyleKey(rule));
    out.add(sub);
    return out;
}

namespace {

struct PathSegment
{
    std::string name;
    int element = -1; // -1: a plain segment
};

PathSegment segmentOf(const QString& text)
{
    PathSegment out;
    const int star = text.indexOf(QLatin1Char('*'));
    if (star < 0) {
        out.name = text.toStdString();
        return out;
    }
    bool ok = false;
    const int n = text.mid(text.lastIndexOf(QLatin1Char('*')) + 1).toInt(&ok);
    out.name = text.left(star).toStdString();
    out.element = ok ? n : -1;
    if (!ok) {
        out.name = text.toStdString();
    }
    return out;
}

} // namespace

Config BaseLayersProperty::getCurentStyleConfig(QString path, Config conf)
{
    QStringList segments = path.section(QLatin1Char('@'), 0, 0).split(QLatin1Char('+'), Qt::SkipEmptyParts);
    if (segments.isEmpty()) {
        return Config();
    }
    const bool anyKind = lastPath.contains(QLatin1String("annotations+"));
    const PathSegment first = segmentOf(segments.first());
    if (segments.size() == 1) {
        if (first.element < 0) {
            return conf.child(getCurrentStyleKey(conf));
        }
        const ConfigSet matches = conf.children(first.name);
        return first.element < int(matches.size()) ? *std::next(matches.begin(), first.element) : Config();
    }
    segments.removeFirst();
    const QString rest = segments.join(QLatin1Char('+'));
    if (first.element < 0) {
        return getCurentStyleConfig(rest, conf.child(first.name));
    }
    int counted = 0;
    for (const Config& child : conf.children()) {
        if (anyKind || child.key() == first.name) {
            if (counted++ == first.element) {
                return getCurentStyleConfig(rest, child);
            }
        }
    }
    return getCurentStyleConfig(rest, conf);
}

void BaseLayersProperty::setCurentStyleConfig(QString path, Config& conf, Config style)
{
    QStringList segments = path.section(QLatin1Char('@'), 0, 0).split(QLatin1Char('+'), Qt::SkipEmptyParts);
    if (segments.isEmpty()) {
        return;
    }
    const bool anyKind = lastPath.contains(QLatin1String("annotations+"));
    const PathSegment first = segmentOf(segments.first());
    segments.removeFirst();
    const QString rest = segments.join(QLatin1Char('+'));
    if (first.element < 0) {
        if (segments.isEmpty()) {
            updateConfig(conf, style, getCurrentStyleKey(conf), -1);
            return;
        }
        if (!conf.hasChild(first.name)) {
            return;
        }
        Config child = conf.child(first.name);
        setCurentStyleConfig(rest, child, style);
        updateConfig(conf, child, first.name, -1);
        return;
    }
    Config rebuilt(conf.key());
    rebuilt.setReferrer(conf.referrer());
    int counted = 0;
    for (const Config& child : conf.children()) {
        if (anyKind || child.key() == first.name) {
            if (counted++ == first.element) {
                if (segments.isEmpty()) {
                    rebuilt.add(style);
                } else {
                    Config element = child;
                    setCurentStyleConfig(rest, element, style);
                    rebuilt.add(element);
                }
                continue;
            }
        }
        rebuilt.add(child);
    }
    conf = rebuilt;
}

void BaseLayersProperty::on_editStyleNode()
{
    const int index = menuPath.section(QLatin1Char('@'), -1).toInt();
    const QString path = menuPath.section(QLatin1Char('@'), 0, 0);
    Config conf = getParentLayConfig(index);
    changeStyleOrConfig(conf, true);
    Config block = getCurentStyleConfig(path, conf);
    if (!runStyleEditor(block)) {
        return;
    }
    setCurentStyleConfig(path, conf, block);
    changeStyleOrConfig(conf, false);
    updataCurentLayer(conf, path, index);
    updataAllLayer();
}

void BaseLayersProperty::updataStyle(Config& conf, QString css)
{
    const std::string key = getCurrentStyleKey(conf);
    conf.remove(key);
    Config block(key, css.toUtf8().toStdString());
    block.add("type", "text/css");
    conf.add(block);
}

osgEarth::Symbology::Style BaseLayersProperty::getSymbologyStyle(QString css)
{
    Config holder;
    updataStyle(holder, css);
    return osgEarth::Symbology::Style(holder.child(getCurrentStyleKey(holder)));
}
