#pragma once
// The panel of the viewpoints of the map document (category 10): the entries
// "viewpoint" of the document block "viewpoints", listed in the scene dock,
// added from the add-layer dialog, shown and edited as a property tree and
// deleted. Every change is written to both copies of the document (the map
// node's and the map's), since the host saves the map's.
#include "BaseLayersProperty.h"

class ViewPointProperty : public BaseLayersProperty
{
    Q_OBJECT
public:
    explicit ViewPointProperty(QWidget* parent = nullptr);

    // Adds an entry from the texts name, longitude, latitude, height,
    // heading, pitch, range and workgroup.
    void addViewPoint(QStringList values);

    // The root property the panel built last (none before it builds one).
    QtProperty* setViewPointPropert() const { return rootProperty; }

    void readAllLayer() override;
    // Asks once, then deletes the entry, the workgroup's entries or all.
    void deleteNode() override;

    // The panel's table, used for every entry.
    static PropertyMaps initViewPointPropertyMaps();

protected slots:
    void on_delNode() override;

protected:
    PropertyMaps getPropertyMaps(QString key, QString path) override;
    void updataAllLayer() override;
    void setMapLayerPropert(Qt::MouseButton button) override;
    void editLayer(QString path, int index, const QVariant& value) override;

    osgEarth::Config addConfig(QStringList values);
    int getViewPointNumber(QStringList& names);
    // Moves loose "viewpoint" children of the document into the block,
    // which becomes the document's last child.
    void changeViewPointPlace();
    void delViewPoint(int index);
    void setViewPoint();
    void setViewPointLayer(int index, osgEarth::Config entry);
};
