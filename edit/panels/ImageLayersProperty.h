#pragma once
// The panel of the image layers (category 0): adds image layers to the 3D and
// the 2D map from the add-layer value list, lists them in the scene tree,
// shows the current layer's options as a property tree, writes edits back by
// rebuilding the layer in place, and moves, deletes, shows and hides layers.
//
// Every image layer exists once in each map, built from the same options; the
// "is2d3d" selector of the options disables the 3D copy ("map_2d") or the 2D
// copy ("map_3d").
#include "BaseLayersProperty.h"

#include <osgEarth/ImageLayer>

class ImageLayersProperty : public BaseLayersProperty
{
    Q_OBJECT
public:
    explicit ImageLayersProperty(QWidget* parent = nullptr);
    ~ImageLayersProperty() override;

    // Adds a layer from the add-layer value list: name, driver, URL (or path,
    // file name, colour ramp), map view selector, the driver's extras
    // ("colorramp": elevation name, driver and URL), and the workgroup text
    // or "online_maps_flag" last. geometryType is the vector geometry type of
    // the "agglite" drivers, -1 when there is none.
    void addImageLayer(std::vector<std::string> values, int geometryType);

    // Builds the property tree of the current layer.
    void setImageLayer();
    void insertNewLayer(osgEarth::Config layer, int index, bool is2d3dEdit) override;
    void deleteNode() override;
    // Removes image layer index from both maps; the trees are left alone.
    void deleteLayer(int index);

    void setVisibleAllLayer(bool visible);
    // Sets the visibility of the layers the selector shows in the 3D map
    // (in3d) or the 2D map; returns the indices it touched.
    QList<int> setVisibleLayer(bool visible, bool in3d);
    void setVisibleLayer(QTreeWidgetItem* item, bool visible) override;

    // The root property the panel built last (none before it builds one).
    QtProperty* setImageLayersPropert() const { return rootProperty; }

    // The image layer kind the Config's key names, built from it with the
    // copy's "enabled" as given; null for a key that is no image layer kind.
    static osg::ref_ptr<osgEarth::ImageLayer> makeLayer(const osgEarth::Config& layer, bool enabled);

public slots:
    // Adds the online layer of the template ":/earths/" + templatePath
    // ("image/..."), or raises the layer of that source when the globe has one.
    void on_addOnLineImage(QString templatePath);
    void on_nightImage();
    // Colour filter editors of the top-most image layer
    // (edit/analysis/ImageLayersPropertyColorFilters.cpp, beside the editor).
    void on_brightnessContrast();
    void on_chromaKey();
    void on_cmyk();
    void on_gamma();
    void on_hsl();
    void on_rgb();
    void on_glsl();

private:
    void addOnlineMap(QString templatePath);
    // True when map holds an image layer of source; that layer is raised to
    // the top of the map's image layers (and the category listed again for
    // the globe). selector is not consulted.
    bool judgeOnlineMap(QString source, osg::ref_ptr<osgEarth::Map> map, std::string mapTag, std::string selector);
    // The layer Config the value list gives.
    osgEarth::Config addConfig(std::vector<std::string> values, int geometryType);
    // Adds a layer from a finished Config (the online templates).
    void addImageLayer(osgEarth::Config layer);
    // Adds both copies and the tree item; shared by the two adds.
    void addLayerCopies(const osgEarth::Config& layer, const QString& name, const QString& workgroup);
    // Replaces the image layer index of one map by a layer built from conf,
    // at the old copy's place.
    void replaceLayer(osgEarth::Map* map, int index, const osgEarth::Config& conf, bool enabled);

    void setMapLayerPropert(Qt::MouseButton button) override;
    PropertyMaps getPropertyMaps(QString blockKey, QString driver) override;
    void addDriverQPropertMaps(PropertyMaps& maps, QString driver, bool full) override;
    void updataCurentLayer(osgEarth::Config parent, QString path, int index) override;
    void editLayersRowPropert(int targetIndex, int movedIndex) override;

    // The driver of the current colour-ramp layer's "elevation" block.
    QString colorRampElevationDriver;
};
