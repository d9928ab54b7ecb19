/*
 * Builds an information panel for a scene node during update traversal and refreshes it from then
 * on. Each traversal looks up the published view. Until the panel exists it also waits for the
 * view's control canvas, which an event handler creates outside the update traversal. Building
 * fills two maps from live word to sub-panel and row, and each data update writes its text through
 * them. The stored anchor drives both placement and live text, and a position set before the build
 * becomes the starting point. Window points have y up while panel margins have y down, so
 * placement flips y with the viewport height.
 */
#include "BillboardCallback.h"

#include "ZRStringUtil.h"

#include <QDateTime>
#include <osgDB/Registry>
#include <osgGA/NodeTrackerManipulator>
#include <osgViewer/Viewer>

#include <algorithm>

namespace quorvia {

namespace {
// updateData treats the last entry as its fallback branch, so a word added here without its own
// branch there would display the altitude.
const char* const kLiveKeys[] = {"time", "distance", "lng", "lat", "alt"};

struct ColorDefault
{
    const char* key;
    osg::Vec4f value;
};
// Red, green, blue and alpha from 0 to 1, used for a key that the owner's map lacks.
const ColorDefault kColorDefaults[] = {
    {"active_color", osg::Vec4f(1.0f, 1.0f, 0.0f, 0.5f)},
    {"border_color", osg::Vec4f(0.0f, 1.0f, 0.0f, 1.0f)},
    {"background_color", osg::Vec4f(0.0f, 1.0f, 0.0f, 0.5f)},
    {"other_font_color", osg::Vec4f(0.25f, 0.25f, 1.0f, 1.0f)},
    {"first_font_color", osg::Vec4f(1.0f, 1.0f, 1.0f, 0.8f)},
    {"line_color", osg::Vec4f(1.0f, 0.0f, 1.0f, 0.8f)},
};
// Makes the view's control canvas on the first frame event it sees.
class CanvasMaker : public osgGA::GUIEventHandler
{
public:
    bool handle(const osgGA::GUIEventAdapter& ea, osgGA::GUIActionAdapter& aa) override
    {
        // Runs on each frame event until canvasReady removes the handler; getOrCreate then just
        // returns the existing canvas.
        if (ea.getEventType() == osgGA::GUIEventAdapter::FRAME) {
            if (auto* view = dynamic_cast<osgViewer::View*>(&aa)) {
                osgEarth::Util::Controls::ControlCanvas::getOrCreate(view);
            }
        }
        // False leaves the event unhandled, so the view's other handlers still receive it.
        return false;
    }
};
} // namespace

// Only stores the settings, since the view may not be published yet. The parameters hide the
// members of the same name and some are moved from, so code added to the body must not read those.
BillboardCallback::BillboardCallback(QStringList propertyKeys, QMap<QString, osg::Vec4f> colors, osg::Vec3d anchor,
                                     bool follow, osg::Vec2f offsetPixel, int width, int height, std::string url)
    : propertyKeys(std::move(propertyKeys)), colors(std::move(colors)), anchor(anchor), follow(follow),
      offsetPixel(offsetPixel), width(width), height(height), url(std::move(url))
{
}

BillboardCallback::~BillboardCallback() = default;

osgViewer::View* BillboardCallback::findView()
{
    const osgDB::Options* options = osgDB::Registry::instance()->getOptions();
    if (!options) {
        return nullptr;
    }
    // A void pointer carries no type, so the publisher must have stored exactly an osgViewer::View
    // pointer under this key.
    if (void* v = const_cast<void*>(options->getPluginData("osgViewer::View"))) {
        return static_cast<osgViewer::View*>(v);
    }
    // The flight viewer publishes its viewer under this key.
    if (void* v = const_cast<void*>(options->getPluginData("osgViewer::Viewer"))) {
        // Viewer has several base classes, so the pointer must first be cast back to Viewer; the
        // implicit conversion to View then adjusts the address.
        return static_cast<osgViewer::Viewer*>(v);
    }
    return nullptr;
}

// The owner's map wins over the defaults, and a key found in neither gives opaque white.
osg::Vec4f BillboardCallback::colorOf(const QString& key) const
{
    if (colors.contains(key)) {
        return colors.value(key);
    }
    for (const ColorDefault& d : kColorDefaults) {
        if (key == QLatin1String(d.key)) {
            return d.value;
        }
    }
    return osg::Vec4f(1, 1, 1, 1);
}

// The row is written only when the key is found, so on null the caller's variable keeps its old
// value.
Billboard* BillboardCallback::keyBillboard(const QString& key, int* row) const
{
    if (!keyRows.contains(key)) {
        return nullptr;
    }
    if (row) {
        *row = keyRows.value(key);
    }
    return keyBillboards.value(key).get();
}

// Projects through the panel, so it works only once billboard is set. On false the output
// arguments are left unchanged.
bool BillboardCallback::windowPoint(const osg::Vec3d& lonLatAlt, osg::Vec3d& out, double& vpWidth,
                                    double& vpHeight) const
{
    const osgViewer::View* view = billboard.valid() ? billboard->getView() : nullptr;
    const osg::Viewport* vp = view && view->getCamera() ? view->getCamera()->getViewport() : nullptr;
    if (!vp) {
        return false;
    }
    out = billboard->WorldToScreen(billboard->LonLatAltToWorld(lonLatAlt));
    vpWidth = vp->width();
    vpHeight = vp->height();
    return true;
}

void BillboardCallback::build(osgViewer::View* view)
{
    if (!url.empty()) {
        billboard = new Billboard(view, width, height, url);
    } else {
        // An empty key list still gives one blank row, which avoids a row count of zero. The total
        // height is n * height because the panel divides it by the row count: 3 keys at 20 pixels
        // give 60, so 20 each.
        const int n = std::max(1, static_cast<int>(propertyKeys.size()));
        billboard = new Billboard(view, width, n * height, 0, 0, n);
        for (int i = 0; i < propertyKeys.size(); ++i) {
            QString text = propertyKeys[i];
            if (text.contains('[')) {
                const QStringList parts = text.split('[');
                text = parts.first();
                // For "pos[lng lat]" the row reads "pos" and the words passed on are "lng lat".
                // Sub-panels have to exist before the colours are set below, as those reach them
                // too.
                creatSubBillboard(i, parts.last().section(']', 0, 0));
            }
            billboard->setLabelName(text, i);
        }
        billboard->setLabelActiveColor(colorOf("active_color"));
        billboard->setLabelBorderColor(colorOf("border_color"));
        billboard->setBackgroundColor(colorOf("background_color"));
        billboard->setLabelFontColor(colorOf("other_font_color"), -1);
        // Must follow the call with index -1, which colours every row and would overwrite the
        // first row's own colour.
        billboard->setLabelFontColor(colorOf("first_font_color"), 0);
    }

    osg::Vec3d w;
    double vpWidth = 0.0, vpHeight = 0.0;
    if (windowPoint(anchor, w, vpWidth, vpHeight)) {
        // Turns y up into y down: in a viewport 1080 high, a point at y 800 lies 280 below the
        // top, so the panel's top margin becomes 300.
        const double y = vpHeight - w.y();
        if (w.x() > 0.0 && w.x() < vpWidth && y > 0.0 && y < vpHeight) {
            billboard->setBillboardScreen(static_cast<int>(w.x() + 20.0), static_cast<int>(y + 20.0));
        } else {
            billboard->setBillboardScreen(0, 0);
        }
    }
    billboard->setPostion(anchor);
    // The leader line is created by setPostion, so its colour is set afterwards.
    billboard->setLineColor(colorOf("line_color"));

    eventHandler = new BillboardEventHandler(view, {billboard});
    view->addEventHandler(eventHandler.get());
}

void BillboardCallback::operator()(osg::Node* n, osg::NodeVisitor* nv)
{
    osgViewer::View* view = findView();
    // A valid node marks the panel as built; after that the canvas check is skipped.
    if (view && (node.valid() || canvasReady(view))) {
        if (!node.valid()) {
            build(view);
            node = n;
            // Replaces the live words with values at once, so the raw words don't stay on show
            // until the next position change.
            updateData(anchor);
        }
        // With a node tracker as camera manipulator this callback does not reposition the panel,
        // and live values change only when an owner calls setPostion.
        if (!dynamic_cast<osgGA::NodeTrackerManipulator*>(view->getCameraManipulator())) {
            osg::Vec3d w;
            double vpWidth = 0.0, vpHeight = 0.0;
            if (windowPoint(anchor, w, vpWidth, vpHeight) &&
                !(w.x() > 0.0 && w.x() < vpWidth && w.y() > 0.0 && w.y() < vpHeight)) {
                // Out of view: the panel is hidden by its range test; keep it
                // out of the way until the node comes back.
                billboard->setBillboardScreen(std::max(0, static_cast<int>(w.x() - 2.0 * width)),
                                              std::max(0, static_cast<int>(w.y())));
            }
            if (follow) {
                // Repeated on each update even for an unmoved anchor, because camera motion shifts
                // its screen point; it also keeps the time row running.
                setPostion(anchor);
            }
        }
    }
    // Runs whether or not a view was found; without it nested callbacks and the node's children
    // would miss the update traversal.
    traverse(n, nv);
}

bool BillboardCallback::canvasReady(osgViewer::View* view)
{
    const bool ready = osgEarth::Util::Controls::ControlCanvas::get(view) != nullptr;
    osg::ref_ptr<osgViewer::View> makerView;
    if (ready && canvasMaker.valid()) {
        // The maker is taken off the view it was added to, which need not be the current one. That
        // view is only observed, so if it is gone just the handler is released.
        if (canvasMakerView.lock(makerView)) {
            makerView->removeEventHandler(canvasMaker.get());
        }
        canvasMaker = nullptr;
    } else if (!ready && !canvasMaker.valid()) {
        canvasMaker = new CanvasMaker;
        canvasMakerView = view;
        view->addEventHandler(canvasMaker.get());
    }
    return ready;
}

void BillboardCallback::creatSubBillboard(int row, const QString& words)
{
    if (!billboard.valid()) {
        return;
    }
    // Skipping empty parts keeps repeated spaces from producing blank rows and keeps the row count
    // equal to the number of words.
    const QStringList list = words.split(' ', Qt::SkipEmptyParts);
    billboard->addSubBillboard(row, list.size());
    osg::ref_ptr<Billboard> sub = billboard->getSubBillboard(row);
    if (!sub.valid()) {
        return;
    }
    for (int i = 0; i < list.size(); ++i) {
        sub->setLabelName(list[i], i);
        for (const char* key : kLiveKeys) {
            setBillboardByKey(QLatin1String(key), list[i], i, sub);
        }
    }
}

void BillboardCallback::setBillboardByKey(const QString& key, const QString& word, int row,
                                          osg::ref_ptr<Billboard> panel)
{
    // The match is exact and case-sensitive. If a word occurs twice, the later row takes over the
    // live value and the earlier one keeps the plain word.
    if (word == key) {
        keyRows[key] = row;
        keyBillboards[key] = panel;
    }
}

void BillboardCallback::setPostion(const osg::Vec3d& p)
{
    anchor = p; // also before the first build, which then starts here
    if (!billboard.valid()) {
        return;
    }
    billboard->setPostion(p);
    osg::Vec3d w;
    double vpWidth = 0.0, vpHeight = 0.0;
    if (follow && windowPoint(anchor, w, vpWidth, vpHeight)) {
        const double y = vpHeight - w.y();
        // During a drag the panel leads and the offset is recomputed from its margins; otherwise
        // the offset places the panel. Offset y counts upwards: with the point at 400, 300 from
        // the top left, offset (20, 50) gives left 420 and top 250, and dragging to 500, 200
        // stores (100, 100).
        if (billboard->getDragFlag()) {
            offsetPixel.set(static_cast<float>(billboard->margin().left() - w.x()),
                            static_cast<float>(y - billboard->margin().top()));
        } else {
            billboard->setBillboardScreen(static_cast<int>(offsetPixel.x() + w.x()),
                                          static_cast<int>(y - offsetPixel.y()));
        }
        billboard->updateSubBillboardPos();
    }
    updateData(p);
}

void BillboardCallback::setVisible(bool value)
{
    // Before the build there is no panel to act on, and the value is not kept for later.
    if (billboard.valid()) {
        billboard->setVisibleForce(value);
    }
}

void BillboardCallback::clearBillboard()
{
    if (billboard.valid()) {
        billboard->clearBillboard();
    }
    // Off the view it was added to, which is also the one published when
    // the panel was built.
    osgViewer::View* view = billboard.valid() ? billboard->getView() : findView();
    if (eventHandler.valid() && view) {
        view->removeEventHandler(eventHandler.get());
    }
}

void BillboardCallback::updateData(const osg::Vec3d& p)
{
    if (!billboard.valid()) {
        return;
    }
    for (const char* k : kLiveKeys) {
        const QString key = QLatin1String(k);
        // Both maps are filled together, so a key that passes this test also has a panel for the
        // write below.
        if (!keyRows.contains(key)) {
            continue;
        }
        QString text;
        if (key == "time") {
            text = QDateTime::currentDateTime().toString("yyyy-MM-dd hh:mm:ss");
        } else if (key == "distance") {
            text =
                ZRStringUtil::getMainTranslate("Distance: ") + QString::number(billboard->getDistance(), 'f', 3) + "km";
        } else if (key == "lng") {
            text = ZRStringUtil::getMainTranslate("Longtitude:") + QString::number(p.x(), 'f', 4);
        } else if (key == "lat") {
            text = ZRStringUtil::getMainTranslate("Latitude:") + QString::number(p.y(), 'f', 4);
        } else {
            text = ZRStringUtil::getMainTranslate("Altitude:") + QString::number(p.z(), 'f', 2);
        }
        keyBillboards[key]->setLabelName(text, keyRows[key]);
    }
}

} // namespace quorvia
