/*
 * Looks up fixed category rows by code, category key or leaf kind. The code doubles as the array
 * index, so row n must hold code n, and a new row also needs the upper bound in byCode raised.
 * Text lookups scan from the top and compare case-sensitively. The returned pointers refer to
 * static data and stay valid while the program runs.
 */
#include "SceneCategories.h"

namespace {

// Flag sets: draggable leaf 53, checkable leaf 57, plain 41.
const SceneCategoryInfo kRows[] = {
    {0, "imagelayers", "itemImage", "imagelayer", true, true, 53},
    {1, "elevationlayers", "itemElevation", "elevationlayer", true, true, 57},
    {2, "featuremodellayers", "itemFeatureModel", "featuremodellayer", true, true, 53},
    {3, "featuresourcelayers", "itemFeatureSource", "featuresourcelayer", false, false, 41},
    {4, "vectorlayers", "itemModel", "vectorlayer", true, false, 53},
    {5, "markerlist", "itemAnnotation", "marker", true, true, 57},
    {6, "otherlayers", "itemOther", "otherlayer", true, false, 57},
    {7, "modellist", "itemSimple", "simplemodel", true, false, 57},
    {8, "extensions", "itemExtensions", "extension", false, false, 41},
    {9, "masklayers", "itemMask", "masklayer", false, false, 41},
    {10, "viewpoints", "itemViewPoint", "viewpoint", false, true, 41},
};

} // namespace

const SceneCategoryInfo* SceneCategories::byCode(int code)
{
    // Code 5 gives the markerlist row; -1 and 11 give null without touching the array.
    return code >= 0 && code <= 10 ? &kRows[code] : nullptr;
}

const SceneCategoryInfo* SceneCategories::byKey(const QString& key)
{
    for (const SceneCategoryInfo& row : kRows) {
        if (key == QLatin1String(row.key)) {
            return &row;
        }
    }
    return nullptr;
}

const SceneCategoryInfo* SceneCategories::byLeafKind(const QString& kind)
{
    for (const SceneCategoryInfo& row : kRows) {
        if (kind == QLatin1String(row.leafKind)) {
            return &row;
        }
    }
    return nullptr;
}
