#pragma once
// Symbol and style-sheet builders: the schema of the symbol properties of an
// osgEarth style ("text/css"), one table per symbol, and of style blocks and
// styles lists. Symbol builders take (group, block): with `block` the caller's
// group receives a block row named after the symbol and the rows go into the
// group of that name; without it the rows go into `group`.
#include "keyPropert.h"

#include <QObject>

class StylesPropertMaps : public QObject
{
    Q_OBJECT
public:
    StylesPropertMaps();
    ~StylesPropertMaps() override;

    // The table of one symbol by its name ("altitude", "billboard", "coverage",
    // "extrusion", "icon", "stroke", "marker", "model", "point", "fill",
    // "render", "skin", "text"), built for the group of that name; empty for
    // any other text.
    static PropertyMaps getSymbolPropertyMaps(QString symbol, bool block);
    // All thirteen symbols, merged in the order above.
    static PropertyMaps initSymbolPropertyMaps(QString group, bool block);
    // One style block keyed `styleKey` (empty: "style") under `group`; for the
    // group "styles" the entries of a styles list, shaped by `ownerGroup`.
    static PropertyMaps initStylePropertyMaps(QString group, QString styleKey, QString ownerGroup);
    // A styles list under `group`.
    static PropertyMaps initStylesPropertyMaps(QString group);

    // Entries of a styles list; the bool is not read.
    static PropertyMaps initLibraryPropertyMaps(QString group, bool flag);
    static PropertyMaps initScriptPropertyMaps(QString group, bool flag);
    static PropertyMaps initSelectorPropertyMaps(QString group, bool flag);
    static PropertyMaps initQueryPropertyMaps(QString group, bool flag);

    // Geometry symbols.
    static PropertyMaps initLinePropertyMaps(QString group, bool block);
    static PropertyMaps initPointPropertyMaps(QString group, bool block);
    static PropertyMaps initPolygonPropertyMaps(QString group, bool block);

    // Placement and render symbols.
    static PropertyMaps initAltitudePropertyMaps(QString group, bool block);
    static PropertyMaps initExtrusionPropertyMaps(QString group, bool block);
    static PropertyMaps initCoveragePropertyMaps(QString group, bool block);
    static PropertyMaps initRenderPropertyMaps(QString group, bool block);

    static PropertyMaps initTextPropertyMaps(QString group, bool block);

    static PropertyMaps initIconPropertyMaps(QString group, bool block);
    static PropertyMaps initBillboardPropertyMaps(QString group, bool block);
    static PropertyMaps initMarkerPropertyMaps(QString group, bool block);
    static PropertyMaps initModelPropertyMaps(QString group, bool block);
    static PropertyMaps initSkinPropertyMaps(QString group, bool block);

    // Resource library entries; the bool is not read.
    static PropertyMaps initLibraryIconPropertyMaps(QString group, bool flag);
    static PropertyMaps initLibraryMarkerPropertyMaps(QString group, bool flag);
    static PropertyMaps initLibraryModelPropertyMaps(QString group, bool flag);
    static PropertyMaps initLibrarySkinPropertyMaps(QString group, bool flag);
};
