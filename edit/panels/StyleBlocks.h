#pragma once
// Style blocks of a layer or annotation Config in their two forms: the CSS
// text the engine reads (text form) and one child per declaration while a
// panel shows or edits it (tree form), and the block an option path names.
// A panel makes one for its state: whether it works on a UTM graticule
// (whose block is "gzd_style" instead of "style") and its category.
#include <QString>
#include <osgEarth/Config>
#include <string>

class StyleBlocks
{
public:
    StyleBlocks(bool graticule, int category);

    // The key of conf's style block: "gzd_style" for a UTM graticule, else
    // "style".
    std::string styleKey(const osgEarth::Config& conf) const;

    // Turns every style block under conf (directly, in a "styles" list or
    // deeper) into tree form (toTree) or back into text form.
    void convert(osgEarth::Config& conf, bool toTree) const;
    // The style blocks directly under conf into tree form; flat puts the
    // declarations straight under the block, else under one "stylesub" per
    // rule (one "style" for a feature model panel).
    void toTree(osgEarth::Config& conf, bool flat) const;
    // conf's style block back into CSS text; a block in text form stays.
    void toText(osgEarth::Config& conf, bool flat) const;
    // The tree of one CSS rule.
    osgEarth::Config ruleTree(const osgEarth::Config& rule, bool flat) const;

    // The style block an option path ("a+b*1+style@3") names under conf, and
    // its replacement by style. anyKind counts the elements of "x*n" over
    // children of every key (the annotations block), else over those of key x.
    osgEarth::Config blockAt(const QString& path, const osgEarth::Config& conf, bool anyKind) const;
    void setBlockAt(const QString& path, osgEarth::Config& conf, const osgEarth::Config& style, bool anyKind) const;

    // Puts block in the place of the children of doc under key (the first of
    // them; at the end when there is none); a block without children is
    // written as its key and value.
    static void replace(osgEarth::Config& doc, const osgEarth::Config& block, const std::string& key);

private:
    bool graticule;
    int category;
};
