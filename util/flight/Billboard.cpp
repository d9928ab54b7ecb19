/*
 * Draws a screen panel of text rows, or of one picture, on the view's control canvas and ties it
 * by a line to a point on the globe. setPostion() stores the point, adds up the distance travelled
 * and creates the line; updateLines() then projects the point to the window, shows or hides the
 * panel and moves both line ends. Rows can own sub-panels that clickEvent() opens one at a time.
 * Panel margins count y downwards from the top, while window and line coordinates count it
 * upwards, so several methods flip y with the viewport height.
 */
#include "Billboard.h"

#include "labelClickHandler.h"
#include "lineGeomCallBack.h"

#include <osg/ImageStream>
#include <osgDB/ReadFile>
#include <osgDB/Registry>
#include <osgEarth/GeoMath>

#include <algorithm>
#include <cmath>
#include <iostream>

using namespace osgEarth::Util::Controls;

namespace quorvia {

namespace {
const double kPi = 3.141592653589793;
// The semi-axes of the WGS84 ellipsoid in metres, used by the conversions between geographic and
// world coordinates.
const double kEquatorRadius = 6378137.0;
const double kPolarRadius = 6356752.314245;
const double kDistanceRadius = 6378137.0;

// Brings an angle into -180 up to but not including 180. For 190, fmod(370, 360) is 10 and the
// result -170; for -190, fmod gives -10, which is raised to 350 and ends as 170.
double wrapDegrees(double d)
{
    d = std::fmod(d + 180.0, 360.0);
    if (d < 0.0) {
        d += 360.0;
    }
    return d - 180.0;
}
} // namespace

Billboard::Billboard(osgViewer::View* view, int width, int height, int left, int top, int count)
{
    // init() must run first: it finds the canvas and sets the panelWidth and rowHeight that the
    // rows are made with.
    init(view, width, height, left, top, count);
    for (int i = 0; i < count; ++i) {
        addLabel(QString(), panelWidth, rowHeight);
    }
    if (canvas.valid()) {
        canvas->addControl(this);
    }
}

Billboard::Billboard(osgViewer::View* view, int width, int height, std::string url)
{
    init(view, width, height, 0, 0, 1);
    setBackColor(osg::Vec4f(0.6f, 0.5f, 0.4f, 0.0f));
    const osgDB::Options* options = osgDB::Registry::instance()->getOptions();
    osg::ref_ptr<osg::Image> image = url.empty() ? nullptr : osgDB::readRefImageFile(url, options);
    // The plain readers get the first try. Only when they return nothing is the name tried again
    // with the suffix, so a still image does not go through the video reader.
    if (!image.valid() && !url.empty()) {
        image = osgDB::readRefImageFile(url + ".vlc", options); // the video reader
    }
    if (image.valid()) {
        if (auto* stream = dynamic_cast<osg::ImageStream*>(image.get())) {
            // An image stream has to be told to play, or the picture would not advance. A still
            // image fails the cast and needs nothing.
            stream->play();
        }
        osg::ref_ptr<ImageControl> picture = new ImageControl(image.get());
        picture->setSize(static_cast<float>(width), static_cast<float>(height));
        addControl(picture.get());
    }
    if (canvas.valid()) {
        canvas->addControl(this);
    }
}

void Billboard::init(osgViewer::View* v, int width, int height, int left, int top, int count)
{
    view = v;
    canvas = ControlCanvas::getOrCreate(v);
    panelWidth = width;
    // Integer division: a height of 100 for 3 rows gives rows of 33. A count of 0 takes the full
    // height instead of dividing by zero.
    rowHeight = count > 0 ? height / count : height;
    // The panel's place on the screen is held in its left and top margins, so moving it later
    // means changing these, as setBillboardScreen() does.
    setMargin(Control::SIDE_LEFT, static_cast<float>(std::max(0, left)));
    setMargin(Control::SIDE_TOP, static_cast<float>(std::max(0, top)));
    setBackColor(osg::Vec4f(0.6f, 0.5f, 0.4f, 0.3f));
    setSize(static_cast<float>(width), static_cast<float>(height));
}

// The returned label has no owner yet; the caller must put it into a ref_ptr or a container at
// once.
LabelControl* Billboard::makeLabel(const QString& text)
{
    auto* label = new LabelControl(text.toStdString(), 18.0f, osg::Vec4f(1, 1, 1, 1));
    label->setFontSize(16.0f);
    label->setHorizAlign(Control::ALIGN_CENTER);
    label->setVertAlign(Control::ALIGN_CENTER);
    label->setMargin(Gutter(0.0f));
    label->setPadding(0.0f);
    setLabelFontColor(label, osg::Vec4f(0.25f, 0.25f, 1.0f, 1.0f));
    return label;
}

void Billboard::addLabel(const QString& text, int width, int height)
{
    osg::ref_ptr<VBox> box = new VBox;
    box->setBorderColor(osg::Vec4f(1, 0, 0, 1));
    box->setBorderWidth(2.0f);
    // The 4 pixels leave room for the 2-pixel border on both sides: a row of 200 by 30 gets a box
    // of 196 by 26.
    box->setSize(static_cast<float>(width - 4), static_cast<float>(height - 4));
    osg::ref_ptr<LabelControl> label = makeLabel(text);
    labels.push_back(label);
    box->addControl(label.get());
    labelBoxes.push_back(box);
    addControl(box.get());
}

LabelControl* Billboard::getLabel(int index) const
{
    return index >= 0 && index < getLabelNumber() ? labels[index].get() : nullptr;
}

void Billboard::setLabelName(const QString& text, int index)
{
    LabelControl* label = getLabel(index);
    const std::string value = text.toStdString();
    // Writing the same text again would mark the control as changed and cost a new layout, so
    // equal text is skipped.
    if (label && label->text() != value) {
        label->setText(value);
    }
}

void Billboard::setLabelFontColor(LabelControl* label, const osg::Vec4f& color)
{
    label->setForeColor(color);
    // The halo takes the same colour as the letters, so it thickens them instead of outlining
    // them.
    label->setHaloColor(color);
}

// A valid index colours one row. An index outside the rows, such as -1, colours every row here
// and, through the recursive call, every row of the sub-panels.
void Billboard::setLabelFontColor(const osg::Vec4f& color, int index)
{
    if (LabelControl* label = getLabel(index)) {
        setLabelFontColor(label, color);
        return;
    }
    for (auto& label : labels) {
        setLabelFontColor(label.get(), color);
    }
    for (auto& sub : subBillboards) {
        sub->setLabelFontColor(color, -1);
    }
}

// Goes by the keys of subBillboards, so only rows that can open a sub-panel get the highlight
// colour.
void Billboard::setLabelActiveColor(const osg::Vec4f& color)
{
    for (auto it = subBillboards.constBegin(); it != subBillboards.constEnd(); ++it) {
        if (LabelControl* label = getLabel(it.key())) {
            label->setActiveColor(color);
        }
    }
}

void Billboard::setLabelBorderColor(const osg::Vec4f& color)
{
    for (auto& box : labelBoxes) {
        box->setBorderColor(color);
    }
    for (auto& sub : subBillboards) {
        sub->setLabelBorderColor(color);
    }
}

void Billboard::setBackgroundColor(const osg::Vec4f& color)
{
    setBackColor(color);
    for (auto& sub : subBillboards) {
        sub->setBackgroundColor(color);
    }
}

// Has no effect until the line exists, which is after the first setPostion() or setLinePosPix().
// setLinePosPix() builds a new line in its default blue, so a colour set earlier must be set
// again.
void Billboard::setLineColor(const osg::Vec4f& color)
{
    if (!lineGeometry.valid()) {
        return;
    }
    osg::ref_ptr<osg::Vec4Array> colors = new osg::Vec4Array(1);
    (*colors)[0] = color;
    lineGeometry->setColorArray(colors.get(), osg::Array::BIND_OVERALL);
}

void Billboard::addSubBillboard(int parentIndex, int count)
{
    if (parentIndex < 0 || parentIndex >= getLabelNumber()) {
        std::cout << "添加不成功，请检查parentId。" << std::endl;
        return;
    }
    LabelControl* label = labels[parentIndex].get();
    label->setActiveColor(osg::Vec4f(1.0f, 0.3f, 0.3f, 0.5f));
    label->addEventHandler(new labelClickHandler(this), false);

    const osg::Vec2i pos = getSubBillboardPos(parentIndex);
    // The sub-panel adds itself to the canvas in its constructor and is a sibling of this panel,
    // not a child. It therefore has to be hidden, placed and removed on its own.
    osg::ref_ptr<Billboard> sub = new Billboard(view.get(), panelWidth, count * rowHeight, pos.x(), pos.y(), count);
    sub->setVisible(false);
    if (subBillboards.contains(parentIndex) && canvas.valid()) {
        canvas->removeControl(subBillboards[parentIndex].get()); // the replaced one leaves the screen too
    }
    subBillboards[parentIndex] = sub;
}

Billboard* Billboard::getSubBillboard(int index) const
{
    return subBillboards.value(index).get();
}

// Places the sub-panel 4 pixels right of this one, level with its row. With margins left 100 and
// top 50, the others 0, a width of 200 and rows of 30, row 2 gives x = 304 and y = 2 * 35 + 50 =
// 120.
osg::Vec2i Billboard::getSubBillboardPos(int index) const
{
    const Gutter& m = margin();
    const float w = width().isSet() ? width().get() : 0.0f;
    return osg::Vec2i(static_cast<int>(m.left() + m.right() + w + 4.0f),
                      static_cast<int>(index * (rowHeight + 5) + m.bottom() + m.top()));
}

// Sub-panels do not move with this panel, so they are put beside it again from its current
// margins.
void Billboard::updateSubBillboardPos()
{
    for (auto it = subBillboards.constBegin(); it != subBillboards.constEnd(); ++it) {
        const osg::Vec2i pos = getSubBillboardPos(it.key());
        it.value()->setBillboardScreen(pos.x(), pos.y());
    }
}

int Billboard::getLabelIndex(Control* control) const
{
    for (size_t i = 0; i < labels.size(); ++i) {
        if (labels[i].get() == control) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// Toggles the clicked row's sub-panel and closes all others, so at most one is open. openSubIndex
// remembers which, so that setVisible() can bring it back after the whole panel was hidden. Rows
// without a sub-panel ignore the click.
void Billboard::clickEvent(Control* control)
{
    const int index = getLabelIndex(control);
    if (index == -1 || !subBillboards.contains(index)) {
        return;
    }
    Billboard* sub = subBillboards[index].get();
    if (sub->visible()) {
        sub->setVisible(false);
        openSubIndex = -1;
    } else {
        sub->setVisible(true);
        openSubIndex = index;
    }
    for (auto it = subBillboards.constBegin(); it != subBillboards.constEnd(); ++it) {
        if (it.key() != index) {
            it.value()->setVisible(false);
        }
    }
}

void Billboard::setPostion(const osg::Vec3d& p)
{
    // A previous longitude or latitude at or below -360 counts as not set, and one at 0, 0 as no
    // real position. The leg from such a point is left out; otherwise the total would start with a
    // jump across the globe.
    const bool set = position.x() > -360.0 && position.y() > -360.0;
    const bool origin = std::fabs(position.x()) < 1e-6 && std::fabs(position.y()) < 1e-6;
    if (set && !origin) {
        distance += osgEarth::GeoMath::rhumbDistance({p, position}, kDistanceRadius);
    }
    position = p;
    // The line is made with the first position; later calls only store the point, and
    // updateLines() moves the ends.
    if (!lineGeometry.valid()) {
        setLinePosPix(osg::Vec2i(0, 0));
    }
}

void Billboard::setLinePosPix(const osg::Vec2i& pixel)
{
    lineGeode = new osg::Geode;
    lineGeode->getOrCreateStateSet()->setMode(GL_LIGHTING, osg::StateAttribute::OFF);
    lineGeometry = new osg::Geometry;
    lineVertices = new osg::Vec3Array;
    lineVertices->push_back(osg::Vec3(0, 0, 0));
    // Vertex 0 is the panel's end of the line and vertex 1 the end at the tracked point;
    // updateLines() relies on this order.
    lineVertices->push_back(osg::Vec3(static_cast<float>(pixel.x()), static_cast<float>(pixel.y()), 0));
    lineGeometry->setVertexArray(lineVertices.get());
    osg::ref_ptr<osg::Vec4Array> colors = new osg::Vec4Array(1);
    (*colors)[0] = osg::Vec4(0.2f, 0.2f, 1.0f, 1.0f);
    lineGeometry->setColorArray(colors.get(), osg::Array::BIND_OVERALL);
    lineGeometry->addPrimitiveSet(new osg::DrawArrays(GL_LINES, 0, 2));
    lineGeometry->setUpdateCallback(new lineGeomCallBack(this));
    lineGeode->addDrawable(lineGeometry.get());
    // The line hangs on the canvas apart from the panel's controls, so hiding the panel would
    // leave it visible. The switch lets setVisible() turn both off together.
    lineSwitch = new osg::Switch;
    lineSwitch->addChild(lineGeode.get());
    if (canvas.valid()) {
        canvas->addChild(lineSwitch.get());
    }
}

void Billboard::updateLinePos(const osg::Vec2i& pixel, int vertex)
{
    if (!lineVertices.valid() || vertex < 0 || vertex > 1) {
        return;
    }
    (*lineVertices)[vertex].x() = static_cast<float>(pixel.x());
    (*lineVertices)[vertex].y() = static_cast<float>(pixel.y());
    // Edited vertices reach the graphics card only after dirty(), and without dirtyBound() culling
    // would go on using the old extent of the line.
    lineVertices->dirty();
    lineGeometry->setVertexArray(lineVertices.get());
    lineGeometry->dirtyBound();
}

void Billboard::setBillboardScreen(int x, int y)
{
    // Every change lays the whole canvas out again: skip the unchanged ones.
    const float left = static_cast<float>(std::max(0, x));
    const float top = static_cast<float>(std::max(0, y));
    if (margin().left() != left) {
        setMargin(Control::SIDE_LEFT, left);
    }
    if (margin().top() != top) {
        setMargin(Control::SIDE_TOP, top);
    }
}

// Window y counts from the bottom and the margin from the top: in a viewport 1080 high, a point at
// window y 1000 gets a top margin of 80. Points left of or above the window are held at its edge.
void Billboard::setBillboardScreen(const osg::Vec3d& lonLatAlt)
{
    const osg::Vec3d w = LonLatAltToScreen(lonLatAlt);
    const osg::Viewport* vp = view.valid() ? view->getCamera()->getViewport() : nullptr;
    const double h = vp ? vp->height() : 0.0;
    setBillboardScreen(std::max(0, static_cast<int>(w.x())), std::max(0, static_cast<int>(h - w.y())));
}

// A point on the far side of the globe can project to the same pixels as one in front, so being
// inside the viewport is not enough. The point must also lie within 70 degrees of the view centre
// in both longitude and latitude.
bool Billboard::posIsRange() const
{
    const osg::Viewport* vp = view.valid() && view->getCamera() ? view->getCamera()->getViewport() : nullptr;
    if (!vp) {
        return false;
    }
    const osg::Vec3d w = LonLatAltToScreen(position);
    // Written as a negated "inside" test so that a projection that is not a number, for which
    // every comparison is false, also counts as out of view.
    if (!(w.x() > 0.0 && w.x() < vp->width() && w.y() > 0.0 && w.y() < vp->height())) {
        return false;
    }
    // Window depth 0 is the near plane, so this is the longitude and latitude of a point just in
    // front of the camera, and it exists even when the camera looks past the globe.
    const osg::Vec3d centre = ScreenToLonLatAlt(osg::Vec3d(vp->width() / 2.0, vp->height() / 2.0, 0.0));
    // The longitude difference is taken the short way round the globe.
    return std::fabs(wrapDegrees(centre.x() - position.x())) <= 70.0 && std::fabs(centre.y() - position.y()) <= 70.0;
}

void Billboard::updateLines(float viewportHeight, bool /*flag*/)
{
    const float H = viewportHeight;
    const osg::Vec3d w = LonLatAltToScreen(position);
    // Goes through the visibility lock, so a panel hidden by setVisibleForce(false) stays hidden
    // even when its point comes into view.
    setVisible(posIsRange());

    const Gutter& m = margin();
    const float L = m.left();
    const float T = m.top();
    const float W = width().isSet() ? width().get() : 0.0f;
    const float Ht = height().isSet() ? height().get() : 0.0f;
    const float R = L + W + padding().left() + padding().right();
    // Order: top left, top right, bottom left, bottom right. The test "nearest < 2" below depends
    // on the two top corners coming first.
    const osg::Vec2f corners[4] = {{L, T}, {R, T}, {L, T + Ht}, {R, T + Ht}};
    const osg::Vec2f anchor(static_cast<float>(w.x()), H - static_cast<float>(w.y()));
    int nearest = 0;
    float best = (corners[0] - anchor).length2();
    for (int i = 1; i < 4; ++i) {
        const float d = (corners[i] - anchor).length2();
        // Squared lengths are enough to compare distances. On a tie the earlier corner stays, so a
        // top corner wins over a bottom one.
        if (d < best) {
            best = d;
            nearest = i;
        }
    }
    // The line's end height is counted from the rows, not from the corner. With H 1000, a top
    // margin of 50, a bottom margin of 0 and 3 rows of 30, a top corner gives y = 950 and a bottom
    // one 1000 - (105 + 50) = 845.
    const int offset = nearest < 2 ? static_cast<int>(m.bottom() + m.top())
                                   : static_cast<int>((rowHeight + 5) * getLabelNumber() + m.bottom() + m.top());
    updateLinePos(osg::Vec2i(static_cast<int>(corners[nearest].x()), static_cast<int>(H - offset)), 0);
    updateLinePos(osg::Vec2i(static_cast<int>(w.x()), static_cast<int>(w.y())), 1);
}

void Billboard::resetLinePos()
{
    if (view.valid() && view->getCamera() && view->getCamera()->getViewport()) {
        updateLines(static_cast<float>(view->getCamera()->getViewport()->height()), true);
    }
}

void Billboard::setVisible(bool value)
{
    // While the flag is false, requests to show and to hide are both ignored.
    if (!visibleFlag) {
        return;
    }
    if (lineSwitch.valid()) {
        if (value) {
            lineSwitch->setAllChildrenOn();
        } else {
            lineSwitch->setAllChildrenOff();
        }
    }
    VBox::setVisible(value);
    if (!value) {
        for (auto& sub : subBillboards) {
            sub->setVisible(false);
        }
    } else if (openSubIndex != -1 && subBillboards.contains(openSubIndex)) {
        subBillboards[openSubIndex]->setVisible(true);
    }
}

void Billboard::setVisibleForce(bool value)
{
    // The flag is written after the call, so a forced hide still gets through before the lock
    // closes. From the locked state, a forced show only opens the lock; the panel reappears with
    // the next setVisible(true), for instance from updateLines() when the point is in view.
    setVisible(value);
    visibleFlag = value;
}

void Billboard::clearBillboard()
{
    if (!canvas.valid()) {
        return;
    }
    osg::ref_ptr<Billboard> keep = this; // the canvas may hold the last reference
    if (lineSwitch.valid() && canvas->containsNode(lineSwitch.get())) {
        canvas->removeChild(lineSwitch.get());
    }
    // The sub-panels and the line are separate entries on the canvas, so removing this panel alone
    // would leave them on the screen.
    for (auto& sub : subBillboards) {
        canvas->removeControl(sub.get());
    }
    canvas->removeControl(this);
}

// n is the distance from the surface to the polar axis along the vertical; the factor 1 - e2
// accounts for the flattening. Longitude 0, latitude 0 and height 0 give (6378137, 0, 0), and
// latitude 90 gives z = 6356752.314, the polar radius.
osg::Vec3d Billboard::LonLatAltToWorld(const osg::Vec3d& lla) const
{
    const double a = kEquatorRadius;
    const double e2 = 1.0 - (kPolarRadius * kPolarRadius) / (a * a);
    const double lon = lla.x() * kPi / 180.0;
    const double lat = lla.y() * kPi / 180.0;
    const double n = a / std::sqrt(1.0 - e2 * std::sin(lat) * std::sin(lat));
    return osg::Vec3d((n + lla.z()) * std::cos(lat) * std::cos(lon), (n + lla.z()) * std::cos(lat) * std::sin(lon),
                      (n * (1.0 - e2) + lla.z()) * std::sin(lat));
}

// Latitude and height depend on each other, so they are refined in turn over ten fixed passes,
// starting from the latitude that is exact at height 0.
osg::Vec3d Billboard::WorldToLonLatAlt(const osg::Vec3d& xyz) const
{
    const double a = kEquatorRadius;
    const double e2 = 1.0 - (kPolarRadius * kPolarRadius) / (a * a);
    const double p = std::sqrt(xyz.x() * xyz.x() + xyz.y() * xyz.y());
    const double lon = std::atan2(xyz.y(), xyz.x());
    double lat = std::atan2(xyz.z(), p * (1.0 - e2));
    double h = 0.0;
    for (int i = 0; i < 10; ++i) {
        const double s = std::sin(lat);
        const double n = a / std::sqrt(1.0 - e2 * s * s);
        // This form of the height has no division by cos(lat), so it also holds at the poles,
        // where p is 0.
        h = p * std::cos(lat) + xyz.z() * s - a * a / n;
        lat = std::atan2(xyz.z(), p * (1.0 - e2 * n / (n + h)));
    }
    return osg::Vec3d(lon * 180.0 / kPi, lat * 180.0 / kPi, h);
}

bool Billboard::windowTransform(osg::Matrixd& out) const
{
    const osg::Camera* camera = view.valid() ? view->getCamera() : nullptr;
    if (!camera || !camera->getViewport()) {
        return false;
    }
    // With row vectors the factors act from left to right: world to eye, to clip space, to pixels.
    // On a false return, out is left untouched.
    out = camera->getViewMatrix() * camera->getProjectionMatrix() * camera->getViewport()->computeWindowMatrix();
    return true;
}

osg::Vec3d Billboard::WorldToScreen(const osg::Vec3d& world) const
{
    osg::Matrixd m;
    // Multiplying a Vec3d by a Matrixd includes the perspective division. Without a camera or
    // viewport the input comes back unchanged, still in world coordinates, so callers that need
    // pixels must check the viewport, as posIsRange() does.
    return windowTransform(m) ? world * m : world;
}

osg::Vec3d Billboard::ScreenToWorld(const osg::Vec3d& window) const
{
    osg::Matrixd m;
    return windowTransform(m) ? window * osg::Matrixd::inverse(m) : window;
}

osg::Vec3d Billboard::LonLatAltToScreen(const osg::Vec3d& lla) const
{
    return WorldToScreen(LonLatAltToWorld(lla));
}

osg::Vec3d Billboard::ScreenToLonLatAlt(const osg::Vec3d& window) const
{
    return WorldToLonLatAlt(ScreenToWorld(window));
}

// Like LonLatAltToScreen(), but with y counted from the top as the panel margins do: in a viewport
// 1080 high, window y 1000 becomes 80. Without a viewport there is no flip.
osg::Vec3d Billboard::LonLatAltToBillboardPos(const osg::Vec3d& lla) const
{
    osg::Vec3d w = LonLatAltToScreen(lla);
    const osg::Camera* camera = view.valid() ? view->getCamera() : nullptr;
    if (camera && camera->getViewport()) {
        w.y() = camera->getViewport()->height() - w.y();
    }
    return w;
}

} // namespace quorvia
