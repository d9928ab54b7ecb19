#pragma once
// The panel of the other layers (category 6): the graticule blocks standing
// directly under the map document. Each block makes one live layer in the 3D
// map (the 2D map has no graticules); the panel lists, shows, edits, shows or
// hides and deletes them, and writes both copies of the document.
#include "BaseLayersProperty.h"

#include <QList>
#include <osg/observer_ptr>

class OtherLayersProperty : public BaseLayersProperty
{
    Q_OBJECT
public:
    explicit OtherLayersProperty(QWidget* parent = nullptr);

    // The root property the panel built last (none before it builds one).
    QtProperty* setOtherLayersPropert() const { return rootProperty; }

    void readAllLayer() override;
    void deleteNode() override;
    void setVisibleLayer(QTreeWidgetItem* item, bool visible) override;
    // The graticule blocks of a map document, in the document's order.
    static osgEarth::ConfigSet graticules(const osgEarth::Config& doc);
    // True for the key of a graticule block.
    static bool isGraticule(const std::string& key);
    // The live layer of graticule index, null where none was made or the
    // map dropped it.
    osgEarth::Layer* graticuleLayer(int index) const;
    int graticuleLayerCount() const { return graticuleLayers.size(); }

protected:
    PropertyMaps getPropertyMaps(QString key, QString path) override;
    void updataAllLayer() override;
    void setMapLayerPropert(Qt::MouseButton button) override;
    void editLayer(QString path, int index, const QVariant& value) override;

    void addOtherLayersToMapNode();
    void delOtherLayer(int index);
    void removeOneOtherLayer(int index);
    void setOtherLayers();
    void setOtherLayersLayer(int index, osgEarth::Config block);
    void updateLayersVisible(int index, bool visible);
    void updateMapOtherLayers(int index);

private:
    // Observed, not held: the map owns the layers and may drop them by
    // another road (a new document, clearing the scene).
    QList<osg::observer_ptr<osgEarth::Layer>> graticuleLayers;
};
