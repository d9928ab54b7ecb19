#pragma once
// Connects object picking on one view (the 3D globe or the 2D map) to the
// editing panels: a left press selects the annotation or simple model under
// the mouse and shows its panel, hovering makes it the panel's current one,
// Delete removes the object under the mouse after asking, and an Alt or
// Ctrl drag moves it.
// The id of the picked object goes into the host's highlight uniform.
#include <QPointer>
#include <osg/Uniform>
#include <osg/ref_ptr>
#include <osgEarth/GeoData>
#include <osgEarth/MapNode>
#include <osgEarth/Picker>
#include <osgViewer/View>

class AnnotationProperty;
class BaseLayersProperty;
class PropertyWidget;
class SceneWidget;
class SimpleLayersProperty;

namespace osgEarth {
namespace Util {
namespace Controls {
class ControlCanvas;
}
} // namespace Util
} // namespace osgEarth

class RTTPickCallback : public osgEarth::Picker::Callback
{
public:
    RTTPickCallback(osgEarth::Util::Controls::ControlCanvas* canvas, osg::Uniform* highlightUniform,
                    osg::ref_ptr<osgEarth::MapNode> mapNode, SceneWidget* sceneWidget, PropertyWidget* propertyDock,
                    bool is3D);
    RTTPickCallback(const RTTPickCallback&) = default;
    RTTPickCallback& operator=(const RTTPickCallback&) = default;

    void onHit(osgEarth::ObjectID id) override;
    void onMiss() override;
    bool accept(const osgGA::GUIEventAdapter& ea, const osgGA::GUIActionAdapter& aa) override;

    // State, for the host's status and for tests.
    int getPickMode() const { return pickMode; }
    int getLastKind() const { return lastKind; }
    int getMoveKind() const { return moveKind; }
    bool isMoving() const { return moving; }
    bool getCtrlDown() const { return ctrlDown; }
    const osgEarth::GeoPoint& getLastPoint() const { return lastPoint; }
    const osgEarth::GeoPoint& getCurrentPoint() const { return currentPoint; }
    osgViewer::View* getView() const { return view; }

protected:
    ~RTTPickCallback() override = default;

    // The terrain point under the event's mouse; invalid where there is none.
    virtual osgEarth::GeoPoint getGeoPoint(const osgGA::GUIEventAdapter& ea) const;

private:
    void editAnnotation(osg::Node* node, osgEarth::ObjectID id);
    void editSimpleNode(osg::Node* node, osgEarth::ObjectID id);
    // The first point of a move: the terrain point of the left press, else
    // the current one.
    void startFromGrab();
    // Asks "Sure to delete?" once the event is handled; on Yes deletes the
    // panel's element index and clears its current element.
    void askDelete(BaseLayersProperty* panel, int index, void (*clearCurrent)(BaseLayersProperty*, bool));

    osgViewer::View* view = nullptr;
    osg::Uniform* highlightUniform = nullptr;
    osg::ref_ptr<osgEarth::MapNode> mapNode;
    QPointer<SceneWidget> sceneWidget;
    AnnotationProperty* annotationPanel = nullptr;
    SimpleLayersProperty* simplePanel = nullptr;
    PropertyWidget* propertyDock = nullptr;
    osgEarth::GeoPoint lastPoint;
    osgEarth::GeoPoint currentPoint;
    osgEarth::GeoPoint grabPoint;
    int lastKind = 0;
    int moveKind = 0;
    int pickMode = 0;
    bool altDown = false;
    bool ctrlDown = false;
    bool moving = false;
    bool is3D = true;
};
