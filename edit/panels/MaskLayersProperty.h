#pragma once
// The panel of the terrain masks (category 9): feature mask layers cutting a
// polygon out of the terrain, in the 3D map only. Rebuilding one takes every
// mask out of the map and puts them back in order.
#include "BaseLayersProperty.h"

#include <QStringList>
#include <osgEarth/MaskLayer>

class MaskLayersProperty : public BaseLayersProperty
{
    Q_OBJECT
public:
    explicit MaskLayersProperty(QWidget* parent = nullptr);

    // Adds a mask from the values: name, polygon WKT text and the workgroup.
    void addMaskLayer(QStringList values, int option);

    // The root property the panel built last (none before it builds one).
    QtProperty* setMaskLayersPropert() const { return rootProperty; }

    void insertNewLayer(osgEarth::Config layer, int index, bool is2d3dEdit) override;
    void deleteNode() override;

signals:
    void reStartScene(bool);

protected:
private:
    osgEarth::Config addConfig(QStringList values, int option);
    osgEarth::MaskLayer* getMaskLayer(osg::ref_ptr<osgEarth::Map> map, int index);
    // Replaces mask index by one built from layer; all masks come back in
    // their order. When no mask can be built from layer, the old one stays.
    void editMaskLayer(osg::ref_ptr<osgEarth::Map> map, osgEarth::Config layer, int index);
    void setMaskLayer();

    void addDriverQPropertMaps(PropertyMaps& table, QString driver, bool full) override;
    void updataCurentLayer(osgEarth::Config parent, QString path, int index) override;
};
