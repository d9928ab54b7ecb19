/*
 * Builds a map from group name to an ordered list of rows, each describing one property. A row of
 * group type points to another group through its own name: "block" under "layer" leads to the rows
 * stored under "block", and "inner" there leads on to "deep". Rows keep the order in which they
 * are appended, so moving a line here changes the order a reader sees. The table is returned by
 * value, so a test may alter its copy freely.
 */
#pragma once
// A small hand-made schema table with one row of every type and kind the
// tree builder and the write-back know, under the group "layer".
#include "PropertyTypes.h"
#include "PublicPropertMaps.h"
#include "UserDefineClass.h"
#include "keyPropert.h"

inline PropertyMaps schemaTable()
{
    PropertyMaps t;
    const int group = PropertyTypes::groupType();
    // Appends one plain value row and creates the group on first use. The defaults describe an
    // optional property that occurs once, so calls spell out only what differs. The seventh
    // constructor argument is fixed to false.
    auto value = [&](const QString& g, const QString& name, int type, QStringList options = {}, QString def = "d",
                     bool single = true, bool required = false) {
        t[g].append(keyPropert(name, type, keyPropert::Value, options, def, single, false, required));
    };
    value("layer", "name", PropertyTypes::stringType(), {}, "default", true, true);
    value("layer", "driver", PropertyTypes::stringType());
    value("layer", "on", PropertyTypes::boolType());
    // The option lists differ in length on purpose: three entries here, one for "short", four for
    // "ratio" with "-" in first place. Code reading them has to check the length before indexing.
    value("layer", "count", PropertyTypes::intType(), {"0", "10", "1"});
    value("layer", "short", PropertyTypes::intType(), {"0"});
    value("layer", "ratio", PropertyTypes::doubleType(), {"-", "1", "0.1", "2"});
    value("layer", "colour", PropertyTypes::colourType());
    value("layer", "mode", PropertyTypes::enumType(), {"a", "b", "c"});
    value("layer", "file", PropertyTypes::filePathType(), {"png"});
    value("layer", "password", PropertyTypes::stringType(), {QString::fromLatin1(keyPropert::passwordMarker)});
    value("layer", "url", PropertyTypes::stringType());
    value("layer", "workgroup", PropertyTypes::stringType());
    t["layer"].append(
        keyPropert("present", PropertyTypes::boolType(), keyPropert::Flag, {}, "false", true, false, false));
    // Not single, so this key may occur several times in one layer.
    value("layer", "k", PropertyTypes::stringType(), {}, "d", false);
    // Required rows run through all levels: "block", its "v", then "inner" and its "deep".
    // Optional "w" sits among them for contrast.
    t["layer"].append(keyPropert("block", group, keyPropert::Block, {}, "default", true, false, true));
    value("block", "v", PropertyTypes::stringType(), {}, "dv", true, true);
    value("block", "w", PropertyTypes::stringType());
    t["block"].append(keyPropert("inner", group, keyPropert::Block, {}, "default", true, false, true));
    value("inner", "deep", PropertyTypes::stringType(), {}, "dd", true, true);
    t["layer"].append(keyPropert("elem", group, keyPropert::Element, {}, "default", false, false, false));
    value("elem", "v", PropertyTypes::stringType());
    t["layer"].append(keyPropert("profile", group, keyPropert::Block, {}, "default", true, false, false));
    value("profile", "srs_enum", PropertyTypes::enumType(),
          {"unknown", "global-geodetic", "global-mercator", "local", "spherical-mercator"});
    value("profile", "srs", PropertyTypes::stringType());
    t["layer"].append(keyPropert("code", group, keyPropert::Code, {}, "default", true, false, false));
    value("code", "code_segment", PropertyTypes::stringType());
    value("code", "lang", PropertyTypes::stringType());
    t["layer"].append(
        keyPropert("coverage", PropertyTypes::stringType(), keyPropert::Value, {}, "c", false, false, false));
    // Merged before the last two appends, so "features" and "after" are added to a group that
    // already has the cache policy rows.
    UserDefineClass::connectQPropertMaps(t, PublicPropertMaps::initCachePolicyPropertyMaps("layer", false));
    // A group row whose own rows are not filled in here.
    t["layer"].append(keyPropert("features", group, keyPropert::Block, {}, "default", true, false, false));
    value("layer", "after", PropertyTypes::stringType());
    return t;
}
