#pragma once
// The panel of the feature source layers (category 3). A feature source is
// one layer object held by both maps at once; it knows no map view selector.
#include "BaseLayersProperty.h"

class FeatureSourceLayersProperty : public BaseLayersProperty
{
    Q_OBJECT
public:
    explicit FeatureSourceLayersProperty(QWidget* parent = nullptr);

    // Adds a layer from the add-layer values: name, driver, URL and the
    // workgroup text; the geometry type is not used.
    void addFeatureSourceLayer(std::vector<std::string> values, int geometryType);

    // The root property the panel built last (none before it builds one).
    QtProperty* setFeatureSourceLayersPropert() const { return rootProperty; }

    void insertNewLayer(osgEarth::Config layer, int index, bool is2d3dEdit) override;
    void deleteNode() override;

protected:
private:
    osgEarth::Config addConfig(std::vector<std::string> values, int geometryType);
    void setFeatureSourceLayer();
    // Puts one new object built from conf at the place of feature source
    // layer index in each map.
    void replaceLayer(int index, const osgEarth::Config& conf);
    void deleteLayer(int index);

    void addDriverQPropertMaps(PropertyMaps& table, QString driver, bool full) override;
    void updataCurentLayer(osgEarth::Config parent, QString path, int index) override;
};
