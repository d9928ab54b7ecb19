#pragma once
// The host's measuring state: the "Measure" ribbon page with the globe and
// model measuring toolbars, the plain drawing tools and the terrain profile,
// and the data overlay ("Data Overlay" holding "Data Root") that the drawing
// tools find under the 3D scene root. Implemented in MainWindowMeasure.cpp.
#include <QList>
#include <QObject>
#include <QRectF>
#include <osg/ref_ptr>
#include <osgGA/GUIEventHandler>

class MainWindow;
class MeasureToolbar;
class MeasureModelToolbar;
class PluginInterface;
class QAction;
class QTimer;
class DrawProfileEventHandler;
class TerrainProfileGraph;
namespace osg {
class Camera;
class MatrixTransform;
} // namespace osg
namespace osgSim {
class OverlayNode;
}
namespace osgEarth {
namespace Util {
class TerrainProfileCalculator;
}
} // namespace osgEarth

class MeasureHost : public QObject
{
public:
    explicit MeasureHost(MainWindow* window);
    ~MeasureHost() override;

    MeasureToolbar* measureToolbar() const { return _measure; }
    MeasureModelToolbar* measureModelToolbar() const { return _measureModel; }
    osgSim::OverlayNode* dataOverlay() const { return _overlay.get(); }
    // The actions of the drawing tools, in order: line, surface line, polygon,
    // surface polygon; then the terrain profile's.
    const QList<QAction*>& drawActions() const { return _drawActions; }
    QAction* profileAction() const { return _profileAction; }
    PluginInterface* drawTool() const { return _drawTool.get(); }
    DrawProfileEventHandler* profileHandler() const { return _profileHandler.get(); }
    TerrainProfileGraph* profileGraph() const { return _profileGraph.get(); }
    // Where the profile's graph stands in the 3D view, in its pixels from the
    // bottom left; empty while the profile is off.
    QRectF profileRect() const;

    // A new document: every tool off, the globe tools of the old map nodes
    // dropped, the overlay back under the scene root.
    void documentChanged();

private:
    void attachOverlay();
    void setDrawTool(int index, bool on);
    void setProfile(bool on);
    // Sizes and places the profile's graph in a view of that many pixels.
    void layoutProfile(int width, int height);
    // Ends the profile once another tool wrote its current-tool id.
    void watchCurrentTool();

    MainWindow* _window;
    MeasureToolbar* _measure = nullptr;
    MeasureModelToolbar* _measureModel = nullptr;
    osg::ref_ptr<osgSim::OverlayNode> _overlay;
    QList<QAction*> _drawActions;
    QAction* _profileAction = nullptr;
    osg::ref_ptr<PluginInterface> _drawTool;
    osg::ref_ptr<osgEarth::Util::TerrainProfileCalculator> _profileCalculator;
    osg::ref_ptr<TerrainProfileGraph> _profileGraph;
    osg::ref_ptr<osg::Camera> _profileCamera;
    osg::ref_ptr<osg::MatrixTransform> _profilePlace;
    osg::ref_ptr<DrawProfileEventHandler> _profileHandler;
    osg::ref_ptr<osgGA::GUIEventHandler> _profileGuard;
    osg::ref_ptr<osgGA::GUIEventHandler> _rightClick;
    QTimer* _profileWatch = nullptr;
    int _profileSeenId = 0;
};
