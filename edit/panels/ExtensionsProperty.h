#pragma once
// The panel of the map's extensions (category 8): the extension blocks
// standing directly under the map document. The panel lists them, shows one
// block at a time as a property tree and keeps the 3D map node's live
// extensions in step: one extension per block, made by name from the
// extensions the program registered. The block "lod_blending" is no
// extension: it becomes an LOD blending effect on the 3D terrain engine.
#include "BaseLayersProperty.h"

#include <QList>
#include <osg/observer_ptr>
#include <osgEarth/Extension>
#include <osgEarthUtil/LODBlending>

class ExtensionsProperty : public BaseLayersProperty
{
    Q_OBJECT
public:
    explicit ExtensionsProperty(QWidget* parent = nullptr);
    ~ExtensionsProperty() override;

    // The root property the panel built last (none before it builds one).
    QtProperty* setExtensionsPropert() const { return rootProperty; }

    void readAllLayer() override;
    void deleteNode() override;

    // The live extension of block index (null for "lod_blending", a block
    // whose extension was not made, or one the map node dropped since).
    osgEarth::Extension* extensionAt(int index) const;
    int extensionCount() const { return extensionList.size(); }
    osgEarth::Util::LODBlending* getLodBlendingEffect() const { return lodBlendingEffect.get(); }

    // The extension tables.
    static PropertyMaps initContourMapOptionsPropertyMaps();
    static PropertyMaps initDetailOptionsPropertyMaps();
    static PropertyMaps initLodBlendingPropertyMaps();
    static PropertyMaps initScreenSpaceLayoutOptionsPropertyMaps();
    static PropertyMaps initSplatPropertyMaps();

protected:
    void setMapLayerPropert(Qt::MouseButton button) override;
    void updataAllLayer() override;
    PropertyMaps getPropertyMaps(QString group, QString path) override;
    void editLayer(QString path, int index, const QVariant& value) override;

    void setExtensions();
    void setExtensionsLayer(int index, osgEarth::Config conf);
    void addExtensionsToMapNode();
    osgEarth::Extension* createExtension(const osgEarth::Config& conf);
    void updateMapExtensions(int index);
    void delExtension(int index);
    void removeOneExtension(int index);

private:
    // Puts a new LOD blending effect made from block on the terrain engine.
    void installLodBlending(const osgEarth::Config& block);
    void removeLodBlending();

    // Observed, not held: the map node holds the extensions and the terrain
    // engine the effect, and either may drop them by another road.
    QList<osg::observer_ptr<osgEarth::Extension>> extensionList;
    osg::observer_ptr<osgEarth::Util::LODBlending> lodBlendingEffect;
};
