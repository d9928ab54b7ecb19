/*
 * Turns the CSS text of osgEarth style blocks into child entries that a property tree can show,
 * and turns such entries back into text. convert walks down a Config until it meets a style block
 * or a "styles" group and passes it to toTree or toText, which undo each other's work. A second
 * pair of methods reads or writes one block at the end of a path whose segments are joined by "+".
 * Changes go into a rebuilt Config that then takes the place of the old one, so siblings keep
 * their order. The only state is the graticule flag and the category, which choose the block's key
 * and the shape of a rule.
 */
#include "StyleBlocks.h"

#include "OptionPath.h"
#include "PropertyTypes.h"
#include "StylesPropertMaps.h"
#include "UserDefineClass.h"

#include <QStringList>
#include <iterator>
#include <osgEarthSymbology/CssUtils>

using osgEarth::Config;
using osgEarth::ConfigSet;

namespace {

struct StippleLabel
{
    unsigned number;
    const char* label;
};

// Labels are matched exactly, blanks included, and the first match wins, so every label has to
// stay different from the others. A number missing from this table is shown to the user as it was
// written.
const StippleLabel kStipples[] = {
    {0xFFFF, "_______"},        {0x1111, ". . ."},         {0x27FF, "____ . ____"},     {0x33FF, "_____ _ _____"},
    {0x3F3F, "____ ____ ____"}, {0x24FF, "____ . . ____"}, {0x55FF, "____ . . . ____"}, {0xF0F0, "__  __  __"},
};

const char* const kStippleKey = "stroke-stipple-pattern";

// The label of a stipple number (base 16, with or without "0x"); the text
// itself when the number has none.
std::string stippleLabel(const std::string& text)
{
    // "0xF0F0" loses its prefix, is read as base 16 and finds the label "__  __  __".
    // stippleNumber turns that label back into "F0F0", without the prefix.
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
    // Only the first row with this name decides. A path value such as icons/a.png becomes
    // "icons/a.png" in quotes, while a value that already holds a quote is left alone, so repeated
    // conversion does not pile them up.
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

// Searching restarts at the beginning after each removal, so a match that only forms when its
// neighbours close up is removed as well: "default{default{}}" becomes "default{}" and then
// nothing. part must not be empty, as it would be found forever.
void removeAll(std::string& text, const std::string& part)
{
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part)) {
        text.erase(at, part.size());
    }
}

struct PathSegment
{
    std::string name;
    int element = -1; // -1: a plain segment
};

// A segment counts as an element only if it is both repeated and numbered; otherwise its whole
// text is the name and element stays -1.
PathSegment segmentOf(const QString& text)
{
    const OptionPath::Segment segment = OptionPath::segment(text);
    PathSegment out;
    if (segment.repeated && segment.numbered) {
        out.name = segment.key.toStdString();
        out.element = segment.ordinal;
    } else {
        out.name = text.toStdString();
    }
    return out;
}

} // namespace

StyleBlocks::StyleBlocks(bool graticule, int category) : graticule(graticule), category(category) {}

// The graticule flag decides for every Config, whatever its key; without it only a "utm_graticule"
// Config uses the other name.
std::string StyleBlocks::styleKey(const Config& conf) const
{
    return graticule || conf.key() == "utm_graticule" ? "gzd_style" : "style";
}

void StyleBlocks::replace(Config& doc, const Config& block, const std::string& key)
{
    // Every child keeps its place; the children under key become the one
    // block, at the place of the first of them. Children sharing another key
    // are all kept, in order.
    const Config written = block.children().empty() ? Config(block.key(), block.value()) : block;
    // The constructor takes only key and value, so the referrer has to be carried over by hand.
    Config rebuilt(doc.key(), doc.value());
    rebuilt.setReferrer(doc.referrer());
    bool placed = false;
    for (const Config& child : doc.children()) {
        if (child.key() != key) {
            rebuilt.add(child);
        } else if (!placed) {
            rebuilt.add(written);
            placed = true;
        }
    }
    if (!placed) {
        rebuilt.add(written);
    }
    doc = rebuilt;
}

void StyleBlocks::convert(Config& conf, bool toTreeForm) const
{
    const std::string key = styleKey(conf);
    if (conf.children().empty()) {
        return;
    }
    // A filled block directly below conf ends the descent: it is converted flat, without rule
    // names, and the other children are not looked into.
    if (conf.hasChild(key) && !conf.child(key).empty()) {
        if (toTreeForm) {
            toTree(conf, true);
        } else {
            toText(conf, true);
        }
        return;
    }
    // Each block is put alone into a temporary "styles" Config, because toText handles just the
    // first block it finds. The key of that wrapper matters too, since toText tests for it. The
    // converted blocks are added behind the group's other children.
    if (conf.hasChild("styles") && !conf.child("styles").empty()) {
        Config styles = conf.child("styles");
        const ConfigSet blocks = styles.children(key);
        styles.remove(key);
        for (const Config& block : blocks) {
            Config single("styles");
            single.add(block);
            if (!single.child(key).empty()) {
                if (toTreeForm) {
                    toTree(single, false);
                } else {
                    toText(single, false);
                }
            }
            styles.add(single.child(key));
        }
        replace(conf, styles, "styles");
        return;
    }
    // With no style at this level each child is converted by itself. Copies are collected in a new
    // Config, as the loop cannot change the children it reads.
    Config rebuilt(conf.key(), conf.value());
    rebuilt.setReferrer(conf.referrer());
    for (const Config& child : conf.children()) {
        Config copy = child;
        convert(copy, toTreeForm);
        rebuilt.add(copy);
    }
    conf = rebuilt;
}

void StyleBlocks::toTree(Config& conf, bool flat) const
{
    const std::string key = styleKey(conf);
    const ConfigSet blocks = conf.children(key);
    for (const Config& block : blocks) {
        Config copy = block;
        ConfigSet rules;
        // The parser yields one Config per CSS rule, with the rule's name as its key and the
        // declarations as its children.
        osgEarth::Symbology::CssUtils::readConfig(QString::fromStdString(block.value()).trimmed().toStdString(),
                                                  block.referrer(), rules);
        // The text is cleared only when at least one rule was found. Otherwise the block keeps its
        // CSS, and toText later sees the value and leaves it untouched.
        if (!rules.empty()) {
            copy.setValue(std::string());
            for (const Config& rule : rules) {
                const Config tree = ruleTree(rule, flat);
                for (const Config& child : tree.children()) {
                    copy.add(child);
                }
            }
        }
        if (!copy.hasChild("type")) {
            copy.add("type", "text/css");
        }
        replace(conf, copy, key);
    }
}

void StyleBlocks::toText(Config& conf, bool flat) const
{
    const std::string key = styleKey(conf);
    Config block = conf.child(key);
    if (!block.value().empty()) {
        // Already text: a block that was never turned into a tree keeps its CSS.
        return;
    }
    const QString group = QString::fromStdString(key);
    // A block inside "styles" without "stylesub" entries holds its declarations directly, so the
    // rule's name comes from the block's own "name" and is wrapped around the whole text at the
    // end.
    const bool wrap = !block.hasChild("stylesub") && conf.key() == "styles";
    std::string name;
    if (wrap) {
        name = block.value("name");
        if (name.empty()) {
            name = "default";
        }
        block.remove("name");
    }
    // The type is no declaration: left in place it would end up in the CSS as "type:text/css;". It
    // is put back once the text is complete.
    const Config savedType = block.hasChild("type") ? block.child("type") : Config();
    block.remove("type");

    std::string text;
    const PropertyMaps blockTable =
        (flat || wrap) ? StylesPropertMaps::initSymbolPropertyMaps(group, false) : PropertyMaps();
    // The loop removes children from block, so it has to run over a copy of the list.
    const ConfigSet children = block.children();
    for (const Config& child : children) {
        block.remove(child.key());
        // A flat block with one fill gives "fill:#ff0000;". A "stylesub" named roads with the same
        // fill gives "roads{fill:#ff0000;}", and several of them follow one another in the text.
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
    // A rule without a name and declarations has become "default{}", which says nothing and is
    // dropped.
    removeAll(text, "default{}");
    // Starting from a new Config leaves just the text and the type in the block.
    block = Config(key, text);
    if (!savedType.empty()) {
        block.add(savedType);
    } else {
        block.add("type", "text/css");
    }
    replace(conf, block, key);
}

// The stipple number is exchanged for its label in all shapes. Flat blocks and category 2 get the
// bare declarations and lose the rule's name. Otherwise a rule "roads" becomes one "stylesub"
// entry with its declarations and a last child "name" holding roads, from which toText rebuilds
// the rule.
Config StyleBlocks::ruleTree(const Config& rule, bool flat) const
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
        Config out(styleKey(rule));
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
    Config out(styleKey(rule));
    out.add(sub);
    return out;
}

// Follows the path one segment per call and passes the remainder on. An empty path gives an empty
// Config, as does a last numbered segment beyond the matching children.
Config StyleBlocks::blockAt(const QString& path, const Config& conf, bool anyKind) const
{
    QStringList segments = OptionPath::path(path).split(QLatin1Char('+'), Qt::SkipEmptyParts);
    if (segments.isEmpty()) {
        return Config();
    }
    const PathSegment first = segmentOf(segments.first());
    if (segments.size() == 1) {
        if (first.element < 0) {
            // A plain last segment is not looked up by its own text; the key comes from styleKey,
            // so a graticule finds its block under the same path.
            return conf.child(styleKey(conf));
        }
        const ConfigSet matches = conf.children(first.name);
        return first.element < int(matches.size()) ? *std::next(matches.begin(), first.element) : Config();
    }
    segments.removeFirst();
    const QString rest = segments.join(QLatin1Char('+'));
    if (first.element < 0) {
        return blockAt(rest, conf.child(first.name), anyKind);
    }
    int counted = 0;
    for (const Config& child : conf.children()) {
        // anyKind decides what the number counts. For the children label, feature, label, element
        // 1 is the feature when all kinds count, and the second label when only labels do.
        if (anyKind || child.key() == first.name) {
            if (counted++ == first.element) {
                return blockAt(rest, child, anyKind);
            }
        }
    }
    return blockAt(rest, conf, anyKind);
}

// Writes the block by the same walk that blockAt reads with. Config hands out copies of its
// children, so each level changes a copy and then puts it back into its parent.
void StyleBlocks::setBlockAt(const QString& path, Config& conf, const Config& style, bool anyKind) const
{
    QStringList segments = OptionPath::path(path).split(QLatin1Char('+'), Qt::SkipEmptyParts);
    if (segments.isEmpty()) {
        return;
    }
    const PathSegment first = segmentOf(segments.first());
    segments.removeFirst();
    const QString rest = segments.join(QLatin1Char('+'));
    if (first.element < 0) {
        if (segments.isEmpty()) {
            replace(conf, style, styleKey(conf));
            return;
        }
        // A missing parent is not created: the path then leads nowhere and conf stays unchanged.
        if (!conf.hasChild(first.name)) {
            return;
        }
        Config child = conf.child(first.name);
        setBlockAt(rest, child, style, anyKind);
        replace(conf, child, first.name);
        return;
    }
    Config rebuilt(conf.key());
    rebuilt.setReferrer(conf.referrer());
    int counted = 0;
    for (const Config& child : conf.children()) {
        if (anyKind || child.key() == first.name) {
            // The counter moves on for each child that qualifies, so exactly one is exchanged or
            // descended into. The others are added as they are, and their order is kept.
            if (counted++ == first.element) {
                if (segments.isEmpty()) {
                    rebuilt.add(style);
                } else {
                    Config element = child;
                    setBlockAt(rest, element, style, anyKind);
                    rebuilt.add(element);
                }
                continue;
            }
        }
        rebuilt.add(child);
    }
    conf = rebuilt;
}
