#pragma once
// The panel of the vector layers (category 4): model layers of the
// "feature_geom" driver, one copy in each map. The maps' model lists also hold
// the simple models of category 7, so the panel counts and addresses only the
// model layers whose driver is not "simple": its index is the position among
// those, never the model-list position.
#include "BaseLayersProperty.h"

#include <osgEarth/ModelLayer>

class ModelLayersProperty : public BaseLayersProperty
{
    Q_OBJECT
public:
    explicit ModelLayersProperty(QWidget* parent = nullptr);

    // Adds a layer from the add-layer value list: name, source driver, URL,
    // map view selector and the workgroup text; geometryType is the vector
    // geometry type of the source.
    void addModelLayer(std::vector<std::string> values, int geometryType);

    // The root property the panel built last (none before it builds one).
    QtProperty* setModelLayersPropert() const { return rootProperty; }

    // Builds the property tree of the current layer.
    void setModelLayer();
    void insertNewLayer(osgEarth::Config layer, int index, bool is2d3dEdit) override;
    // Removes the current entry, workgroup or category from both maps and the
    // tree; the simple models stay.
    void deleteNode() override;
    void setVisibleLayer(QTreeWidgetItem* item, bool visible) override;

    static osg::ref_ptr<osgEarth::ModelLayer> makeLayer(const osgEarth::Config& layer, bool enabled);

public slots:
    // Adds the vector layer of the template ":/earths/" + templatePath
    // ("model/...") unless one of that name is there, and flies to the
    // template's viewpoint either way.
    void on_addOnLineModel(QString templatePath);

protected:
    // Adds a layer from a finished Config (the online templates); false when
    // a vector layer of that name is there already.
    bool addModelLayer(osgEarth::Config layer);

private:
    void addOnlineMap(QString templatePath);
    osgEarth::Config addConfig(std::vector<std::string> values, int geometryType);
    void addLayerCopies(const osgEarth::Config& layer, const QString& name, const QString& workgroup);
    // Replaces the panel layer index of one map by a layer built from conf.
    void replaceLayer(osgEarth::Map* map, int index, const osgEarth::Config& conf, bool enabled);
    void deleteLayer(int index);

    void addDriverQPropertMaps(PropertyMaps& maps, QString driver, bool full) override;
    void updataCurentLayer(osgEarth::Config parent, QString path, int index) override;
    void editLayersRowPropert(int targetIndex, int movedIndex) override;
};
