/*
 * Shows a flat world map in a strip of the main window and marks the place the main view looks at.
 * The constructor sets up camera, manipulator, scene and marker in that order, since later steps
 * use the earlier ones. After that, each on_runTimer() call copies the main manipulator's focal
 * point to the marker; the map itself is not moved.
 */
#include "Minimap.h"

#include "ZRManip.h"
#include "mouseEventHandler.h"

#include <osgDB/FileUtils>
#include <osgEarth/ImageLayer>
#include <osgEarth/Map>
#include <osgEarth/MapNode>
#include <osgEarth/MapOptions>
#include <osgEarthAnnotation/PlaceNode>
#include <osgEarthDrivers/gdal/GDALOptions>
#include <osgEarthSymbology/IconSymbol>
#include <osgEarthSymbology/Style>
#include <osgEarthUtil/EarthManipulator>

Minimap::Minimap() = default;

Minimap::Minimap(const Minimap& other, const osg::CopyOp& copyop)
    : osg::Object(other, copyop), osgViewer::View(other, copyop)
{
}

Minimap::Minimap(osg::ref_ptr<osgEarth::MapNode> mainMapNode, osgViewer::View* mainView)
    : mainView(mainView), mainMapNode(mainMapNode)
{
    // The strip is placed once, from the main viewport as it is now.
    osg::Camera* mainCamera = mainView ? mainView->getCamera() : nullptr;
    const osg::Viewport* mainViewport = mainCamera ? mainCamera->getViewport() : nullptr;
    // Falling back to the strip's own width puts it at x = 0 when there is no main viewport.
    const int mainWidth = mainViewport ? static_cast<int>(mainViewport->width()) : Width;
    osg::Camera* camera = getCamera();
    camera->setViewport(mainWidth - Width, 0, Width, Height);
    camera->setProjectionMatrixAsPerspective(23.5, 2.0, 1.0, 1000.0);
    // A very small ratio lets the near plane come close to the eye even when the far plane is far
    // away, so near parts are not clipped.
    camera->setNearFarRatio(0.00002);
    // The projection keeps its 2:1 aspect when the window is resized.
    camera->setProjectionResizePolicy(osg::Camera::FIXED);
    camera->setClearColor(osg::Vec4(0.0f, 0.0f, 0.0f, 0.0f));

    manipulator = new osgEarth::Util::EarthManipulator;
    setCameraManipulator(manipulator, true);

    if (mainCamera) {
        // Sharing the graphics context makes the minimap draw into the main view's window instead
        // of one of its own.
        camera->setGraphicsContext(mainCamera->getGraphicsContext());
    }
    addEventHandler(new mouseEventHandler);

    root = new osg::Group;
    miniMapNode = makeMiniMapNode();
    root->addChild(miniMapNode);
    setSceneData(root.get());

    osgEarth::Viewpoint vp = manipulator->getViewpoint();
    // Comes after setSceneData(), which gives the manipulator the map to look at. The starting
    // range is cut to 85 percent, so 1000 m would become 850 m, and the duration of 0 applies it
    // without a flight.
    vp.range() = osgEarth::Distance(vp.range()->as(osgEarth::Units::METERS) * 0.85);
    manipulator->setViewpoint(vp, 0.0);

    osgEarth::Symbology::Style style;
    auto* icon = style.getOrCreate<osgEarth::Symbology::IconSymbol>();
    icon->url()->setLiteral(osgDB::findDataFile("images/star_cross.png"));
    icon->alignment() = osgEarth::Symbology::IconSymbol::ALIGN_CENTER_CENTER;
    marker = new osgEarth::Annotation::PlaceNode(osgEarth::GeoPoint(miniMapNode->getMapSRS(), 0.0, 0.0, 0.0), "", style,
                                                 nullptr, true);
    // The marker converts the places it is given into the minimap's projection:
    // it must know its map from the start.
    marker->setMapNode(miniMapNode);
    miniMapNode->addChild(marker);
}

Minimap::~Minimap()
{
    mainMapNode = nullptr;
}

osgEarth::MapNode* Minimap::makeMiniMapNode()
{
    // A projected map is laid out flat instead of as a globe, so the whole world can be seen at
    // once.
    osgEarth::MapOptions mapOptions;
    mapOptions.coordSysType() = osgEarth::MapOptions::CSTYPE_PROJECTED;
    mapOptions.profile() = osgEarth::ProfileOptions("plate-carre");
    auto* map = new osgEarth::Map(mapOptions);

    osgEarth::Drivers::GDALOptions source;
    source.url() = osgEarth::URI(osgDB::findDataFile("images/world.tif"));
    osgEarth::ImageLayerOptions layerOptions;
    layerOptions.name() = "basemap";
    layerOptions.driver() = source;
    map->addLayer(new osgEarth::ImageLayer(layerOptions));

    // Returned without a reference being held here; the constructor adds it to root, which keeps
    // it alive.
    return new osgEarth::MapNode(map);
}

void Minimap::on_runTimer(osgViewer::View*)
{
    // Both are missing in a default-constructed minimap, which has no main view to follow.
    if (!mainView || !marker) {
        return;
    }
    // While another kind of manipulator drives the main view, the marker stays at its last place.
    auto* manip = dynamic_cast<ZRManip*>(mainView->getCameraManipulator());
    if (!manip) {
        return;
    }
    const osgEarth::Viewpoint vp = manip->getViewpoint();
    if (!vp.focalPoint().isSet()) {
        return;
    }
    osgEarth::GeoPoint focal = vp.focalPoint().get();
    // Drops the height so the marker lies on the flat map whatever the terrain height at the focal
    // point.
    focal.z() = 0.0;
    marker->setPosition(focal);
}
