#pragma once
// The panel of the elevation layers (category 1). Elevation layers live in the
// 3D map only: the panel adds, rebuilds, moves, deletes and hides them there
// and never touches the 2D map.
#include "BaseLayersProperty.h"

#include <osgEarth/ElevationLayer>

class ElevationLayersProperty : public BaseLayersProperty
{
    Q_OBJECT
public:
    ElevationLayersProperty(SceneDock* dock, QWidget* parent = nullptr);

    // Adds a layer from the add-layer value list: name, driver, URL, map view
    // selector, optional extras (maximum level, profile, elevation encoding
    // at positions 4 to 6 of a list of seven or more) and the workgroup text
    // or "online_maps_flag" last.
    void addElevationLayer(std::vector<std::string> values, int);

    // The root property the panel built last (none before it builds one).
    QtProperty* setElevationLayersPropert() const { return rootProperty; }

    // Builds the property tree of the current layer.
    void setElevationLayer();
    void insertNewLayer(osgEarth::Config layer, int index, bool is2d3dEdit) override;
    // Removes the current entry, workgroup or category from the 3D map and the tree.
    void deleteNode() override;
    void setVisibleLayer(QTreeWidgetItem* item, bool visible) override;

    // The elevation layer kind the Config's key names, with "enabled" as
    // given; null for a key that is no elevation layer kind.
    static osg::ref_ptr<osgEarth::ElevationLayer> makeLayer(const osgEarth::Config& layer, bool enabled);

public slots:
    // Adds the online layer of the template ":/earths/" + templatePath
    // ("elevation/...") unless the globe has a layer of that source.
    void on_addOnLineDem(QString templatePath);

private:
    void addOnlineMap(QString templatePath);
    // True when map holds an elevation layer of source; changes nothing.
    bool judgeOnlineMap(QString source, osg::ref_ptr<osgEarth::Map> map, std::string mapTag, std::string selector);
    osgEarth::Config addConfig(std::vector<std::string> values);
    // Adds a layer from a finished Config (the online templates).
    void addElevationLayer(osgEarth::Config layer);
    void addLayerCopy(const osgEarth::Config& layer, const QString& name, const QString& workgroup);
    // Replaces elevation layer index of the 3D map at its place.
    void replaceLayer(int index, const osgEarth::Config& conf, bool enabled);
    void deleteLayer(int index);

    PropertyMaps getPropertyMaps(QString blockKey, QString driver) override;
    void addDriverQPropertMaps(PropertyMaps& maps, QString driver, bool full) override;
    void updataCurentLayer(osgEarth::Config parent, QString path, int index) override;
    void editLayersRowPropert(int targetIndex, int movedIndex) override;
};
