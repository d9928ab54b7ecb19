/*
 * Draws a small compass over the 3D view and turns its plate with the view's heading. The GUI
 * thread stores the widget's size, through setViewWidget() and the watcher's resize events, and
 * traverse() reads that copy under widgetMutex to place the viewport. During a cull, traverse()
 * also derives the plate's rotation from the main camera and the ZRManip before the parts are
 * visited. Widget, main camera and parts are set separately, and each may be absent.
 */
#include "Compass.h"

#include "ZRCommon.h"
#include "ZRManip.h"

#include <cmath>

#include <OpenThreads/ScopedLock>
#include <QEvent>
#include <QImage>
#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QResizeEvent>
#include <osg/Geode>
#include <osg/Geometry>
#include <osg/Program>
#include <osg/Texture2D>
#include <osgDB/Registry>
#include <osgEarthQt/ViewWidget>
#include <osgViewer/View>

// Follows the widget's size on the GUI thread and forgets the widget when it
// is destroyed.
class CompassWidgetWatcher : public QObject
{
public:
    CompassWidgetWatcher(Compass* compass, QWidget* widget) : compass(compass), widget(widget)
    {
        widget->installEventFilter(this);
        // Qt clears QPointers before it emits destroyed, so the watcher's destructor no longer
        // touches the dying widget.
        connect(widget, &QObject::destroyed, this, [this] { this->compass->setViewWidget(nullptr); });
    }
    ~CompassWidgetWatcher() override
    {
        if (widget) {
            widget->removeEventFilter(this);
        }
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == widget && event->type() == QEvent::Resize) {
            compass->setWidgetSize(static_cast<QResizeEvent*>(event)->size());
        }
        // False lets the widget go on to handle the event itself.
        return false;
    }

private:
    Compass* compass;
    QPointer<QWidget> widget;
};

namespace {

using Lock = OpenThreads::ScopedLock<OpenThreads::Mutex>;

} // namespace

Compass::Compass() = default;

Compass::Compass(osgEarth::QtGui::ViewWidget* widget)
{
    setRenderOrder(osg::Camera::POST_RENDER);
    // Only depth is cleared: the main scene's colours stay visible around the compass, while its
    // depths cannot hide the parts.
    setClearMask(GL_DEPTH_BUFFER_BIT);
    setCullingActive(false);
    setAllowEventFocus(false);
    // Keeps the main camera's view and projection from being applied to the compass as well.
    setReferenceFrame(osg::Transform::ABSOLUTE_RF);
    osg::StateSet* state = getOrCreateStateSet();
    state->setMode(GL_LIGHTING, osg::StateAttribute::OFF);
    state->setMode(GL_BLEND, osg::StateAttribute::ON);
    if (widget) {
        setViewWidget(widget);
    }
}

Compass::Compass(const Compass& other, const osg::CopyOp& copyop)
    : osg::Camera(other, copyop), plate(other.plate), needle(other.needle), mainCamera(other.mainCamera)
{
}

Compass::~Compass()
{
    // The event filter writes widgetSize under widgetMutex, so the watcher goes while both still
    // exist.
    watcher.reset();
}

osg::Camera* Compass::getMainCamera() const
{
    osg::ref_ptr<osg::Camera> camera;
    return mainCamera.lock(camera) ? camera.get() : nullptr;
}

void Compass::setViewWidget(osgEarth::QtGui::ViewWidget* widget)
{
    // Removes the filter from the previous widget first, so a late resize of that one cannot
    // overwrite the new size.
    watcher.reset();
    {
        Lock lock(widgetMutex);
        viewWidget = widget;
        widgetSize = widget ? widget->size() : QSize();
    }
    if (widget) {
        watcher.reset(new CompassWidgetWatcher(this, widget));
        // The origin of a viewport is at the bottom left, so an 800 x 600 widget gives x = 670 and
        // y = 470, which leaves 30 pixels at the right and at the top.
        setViewport(widgetSize.width() - Size - Margin, widgetSize.height() - Size - Margin, Size, Size);
    }
}

void Compass::setWidgetSize(const QSize& size)
{
    // Only stores the size; the viewport follows in the next traverse().
    Lock lock(widgetMutex);
    widgetSize = size;
}

osg::MatrixTransform* Compass::createPart(const std::string& file, float size, float z)
{
    QPixmap pixmap(QString::fromStdString(file));
    QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
    auto* texture = new osg::Texture2D(ZRCommon::ToOSGImageWithAlpha(&image));
    // Keeps pictures whose sides are no powers of two at their own size instead of rescaling them.
    texture->setResizeNonPowerOfTwoHint(false);

    auto* quad = osg::createTexturedQuadGeometry(osg::Vec3(-size / 2.0f, -size / 2.0f, z), osg::Vec3(size, 0.0f, 0.0f),
                                                 osg::Vec3(0.0f, size, 0.0f), 0.0f, 0.0f, 1.0f, 1.0f);
    auto* geode = new osg::Geode;
    geode->addDrawable(quad);
    auto* part = new osg::MatrixTransform;
    part->setStateSet(ZRCommon::createAlphaBlendStateSet(texture));
    // Textured by the fixed pipeline, whatever shader program the scene above
    // the compass installs (the host's highlight program samples no texture
    // and would draw the parts as white squares).
    part->getStateSet()->setAttributeAndModes(new osg::Program, osg::StateAttribute::ON);
    part->addChild(geode);
    return part;
}

void Compass::createPlate(const std::string& file, float size, float z)
{
    setPlate(createPart(file, size, z));
}

void Compass::createNeedle(const std::string& file, float size, float z)
{
    setNeedle(createPart(file, size, z));
}

void Compass::setPlate(osg::MatrixTransform* part)
{
    plate = part;
    addChild(part);
}

void Compass::setNeedle(osg::MatrixTransform* part)
{
    needle = part;
    addChild(part);
}

void Compass::traverse(osg::NodeVisitor& nv)
{
    {
        Lock lock(widgetMutex);
        if (viewWidget) {
            // Without a widget the viewport stays as the host set it.
            setViewport(widgetSize.width() - Size - Margin, widgetSize.height() - Size - Margin, Size, Size);
        }
    }

    osg::ref_ptr<osg::Camera> main;
    if (mainCamera.lock(main) && nv.getVisitorType() == osg::NodeVisitor::CULL_VISITOR) {
        // The screen direction of the globe's north axis.
        osg::Matrixd view = main->getViewMatrix();
        // North is a direction, so the camera's position must not shift it.
        view.setTrans(0.0, 0.0, 0.0);
        osg::Vec3d north = osg::Vec3d(0.0, 0.0, 1.0) * view;
        north.z() = 0.0;
        north.normalize();
        // With north flattened into the screen plane, this product is (0, 0, -north.x), so its
        // sign tells which way to turn. That is why the angle below can use the heading's absolute
        // value. At heading 90 north points left, (-1, 0, 0); the axis is (0, 0, 1) and the plate
        // turns 90 degrees counterclockwise.
        osg::Vec3d axis = osg::Vec3d(0.0, 1.0, 0.0) ^ north;
        axis.normalize();

        const osgDB::Options* options = osgDB::Registry::instance()->getOptions();
        // Plugin data is an untyped pointer, so the host must store an osgViewer::View pointer
        // under this key; the cast cannot check it.
        const auto* mainView =
            options ? static_cast<const osgViewer::View*>(options->getPluginData("osgViewer::View")) : nullptr;
        const auto* manip = mainView ? dynamic_cast<const ZRManip*>(mainView->getCameraManipulator()) : nullptr;
        if (!manip) {
            return; // not drawn while another manipulator drives the view
        }
        const float heading = static_cast<float>(manip->getViewpoint().heading()->as(osgEarth::Units::DEGREES));
        const float angle = std::fabs(heading) * 3.1415927f / 180.0f;
        if (plate.valid()) {
            // When north has no sideways part the axis is a zero vector, which defines no
            // rotation, so the identity is used.
            plate->setMatrix(axis.length2() > 0.0 ? osg::Matrixd::rotate(angle, axis) : osg::Matrixd::identity());
            plate->dirtyBound();
        }
    }

    if (needle.valid()) {
        needle->accept(nv);
    }
    if (plate.valid()) {
        plate->accept(nv);
    }
    osg::Camera::traverse(nv);
}
