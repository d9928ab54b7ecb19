#pragma once
// The panel of the map itself (the scene tree's root item, category 100): the
// "options" block of the 3D map's document as a property tree, with the map's
// own options, the terrain engine options of its driver, the cache, the cache
// policy, the profile and the proxy settings. Edits reach the documents only;
// the live map, map node and terrain engine are left alone.
#include "BaseLayersProperty.h"

class MapProperty : public BaseLayersProperty
{
    Q_OBJECT
public:
    MapProperty(SceneDock* dock, QWidget* parent = nullptr);

    // The root property the panel built last (none before it builds one).
    QtProperty* setMapPropert() const { return rootProperty; }

    // The whole table of the panel for a group name and terrain driver.
    static PropertyMaps initMapPropertyMaps(QString group, QString driver);
    // The terrain block with the rows of its driver.
    static PropertyMaps initTerrainPropertyMaps(QString group, QString driver);
    // The terrain rows that depend on the driver ("mp", "rex"; exact case).
    static PropertyMaps initDriverPropertyMaps(QString group, QString driver);
    static PropertyMaps initCachePropertyMaps(QString group);

protected:
    PropertyMaps getPropertyMaps(QString group, QString driver) override;
    void setMapLayerPropert(Qt::MouseButton button) override;
    void updataAllLayer() override;
    // The base write of the map's document, then the same "options" block in
    // the map node's document, which the host saves and the other panels
    // write back into both.
    void updataCurentLayer(osgEarth::Config conf, QString path, int index) override;

    void setMap();
};
