#pragma once
// The fixed table of the scene tree's categories: for each code 0..10 its
// category key, the store key of its item, the leaf kind of its layer items,
// whether its items are checkable groups and whether it starts expanded.
#include <QString>

struct SceneCategoryInfo
{
    int code;
    const char* key;      // tool tip of the category item
    const char* itemKey;  // "itemImage"...: expanded flag; + "Hidden": hidden flag
    const char* leafKind; // what's-this of a layer item
    bool group;           // group set (checkable, tristate) rather than plain
    bool expanded;        // default of the expanded flag
    int leafFlags;        // Qt item flags of a layer item
};

class SceneCategories
{
public:
    // The row of a code, or null outside 0..10.
    static const SceneCategoryInfo* byCode(int code);
    // The row whose category key is key, or null.
    static const SceneCategoryInfo* byKey(const QString& key);
    // The row whose leaf kind is kind, or null.
    static const SceneCategoryInfo* byLeafKind(const QString& kind);
};
