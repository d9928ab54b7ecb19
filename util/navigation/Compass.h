#pragma once
// A head-up camera drawn after the main scene in a 100 x 100 pixel square 30
// pixels from the top-right corner of the 3D view widget: a compass plate
// turned by the heading of the 3D view's ZRManip, with a fixed needle over
// it. Nothing is drawn while the 3D view is driven by another manipulator.
//
// The host gives the compass its widget, the main camera, the plate and the
// needle, and a projection in which parts centred at the origin fill the
// viewport. The widget's size is read on the GUI thread only (when it is set
// and on every resize); the traversals, a cull thread's included, read the
// copy kept under widgetMutex.
#include <memory>
#include <string>

#include <OpenThreads/Mutex>
#include <QSize>
#include <osg/Camera>
#include <osg/MatrixTransform>
#include <osg/observer_ptr>

namespace osgEarth {
namespace QtGui {
class ViewWidget;
}
} // namespace osgEarth
class CompassWidgetWatcher;

class Compass : public osg::Camera
{
public:
    // Side of the compass square and its distance from the top and right edges.
    static constexpr int Size = 100;
    static constexpr int Margin = 30;

    Compass();
    explicit Compass(osgEarth::QtGui::ViewWidget* widget);
    Compass(const Compass& other, const osg::CopyOp& copyop = osg::CopyOp::SHALLOW_COPY);

    META_Node(osg, Compass);

    // Builds a part from a picture (a file or a Qt resource path), stores it
    // and adds it as a child.
    void createPlate(const std::string& file, float size, float z);
    void createNeedle(const std::string& file, float size, float z);

    void setPlate(osg::MatrixTransform* plate);
    osg::MatrixTransform* getPlate() const { return plate.get(); }
    void setNeedle(osg::MatrixTransform* needle);
    osg::MatrixTransform* getNeedle() const { return needle.get(); }

    void setMainCamera(osg::Camera* camera) { mainCamera = camera; }
    osg::Camera* getMainCamera() const;

    // GUI thread only.
    void setViewWidget(osgEarth::QtGui::ViewWidget* widget);

    void traverse(osg::NodeVisitor& nv) override;

protected:
    ~Compass() override;

private:
    friend class CompassWidgetWatcher;

    osg::MatrixTransform* createPart(const std::string& file, float size, float z);
    void setWidgetSize(const QSize& size);

    osg::ref_ptr<osg::MatrixTransform> plate;
    osg::ref_ptr<osg::MatrixTransform> needle;
    osg::observer_ptr<osg::Camera> mainCamera;
    osgEarth::QtGui::ViewWidget* viewWidget = nullptr;
    OpenThreads::Mutex widgetMutex;
    // What the GUI thread last saw of the widget; guarded by widgetMutex.
    QSize widgetSize;
    std::unique_ptr<CompassWidgetWatcher> watcher;
};
