#pragma once
// The panel of the feature model layers (category 2): every layer exists once
// in each map, built from the same options; the "is2d3d" selector disables
// the 3D copy ("map_2d") or the 2D copy ("map_3d").
#include "BaseLayersProperty.h"

class FeatureModelLayersProperty : public BaseLayersProperty
{
    Q_OBJECT
public:
    explicit FeatureModelLayersProperty(QWidget* parent = nullptr);

    // Adds a layer from the add-layer values: name, URL of the vector
    // source, map view selector and the workgroup text; geometryType is the
    // geometry type of the source's first feature.
    void addFeatureModelLayer(std::vector<std::string> values, int geometryType);

    // The root property the panel built last (none before it builds one).
    QtProperty* setFeatureModelLayersPropert() const { return rootProperty; }

    void insertNewLayer(osgEarth::Config layer, int index, bool is2d3dEdit) override;
    void deleteNode() override;
    void setVisibleLayer(QTreeWidgetItem* item, bool visible) override;

protected:
    PropertyMaps getPropertyMaps(QString key, QString driver) override;

private:
    osgEarth::Config addConfig(std::vector<std::string> values, int geometryType);
    // "unknown", then the names of the 3D map's feature source layers.
    QStringList getFeatureSources();
    void setFeatureModelLayer();
    // Replaces feature model layer index of map by a copy of conf.
    void replaceLayer(osgEarth::Map* map, int index, const osgEarth::Config& conf, bool enabled);
    void deleteLayer(int index);

    void addDriverQPropertMaps(PropertyMaps& table, QString driver, bool full) override;
    void updataCurentLayer(osgEarth::Config parent, QString path, int index) override;
    void editLayersRowPropert(int targetIndex, int movedIndex) override;
};
