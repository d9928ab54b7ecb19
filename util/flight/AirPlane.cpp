/*
 * Loads an aircraft model, hangs it under two nested transforms and moves it to the pose records
 * handed in. recvData() leaves a record in the mailbox; the update traversal reaches updatePos()
 * through the node callback, and setPosition() turns the record into the inner transform's matrix.
 * The mailbox and its flag are shared under one mutex. setAirportPosition() has to place the outer
 * transform before poses are applied, because setPosition() works out its offset from it. The
 * constructor does all the building, and clear() undoes the scene links.
 */
#include "AirPlane.h"
#include "UtilLog.h"

#include <QCoreApplication>

#include "WorkThread.h"

#include <OpenThreads/ScopedLock>
#include <QDebug>
#include <cmath>
#include <osg/Quat>
#include <osgDB/ReadFile>
#include <osgDB/Registry>
#include <osgEarth/GeoPoint>
#include <osgEarth/MapNode>

namespace quorvia {

// The pose is applied before traverse(), so the billboard callback, which sits on the model
// further down, runs after the new position is in place in the same frame. The visitor type test
// keeps the cull traversal, which uses the same callback object, from emptying the mailbox.
void AirPlane::AirPlaneUpdater::operator()(osg::Node* node, osg::NodeVisitor* nv)
{
    if (nv && nv->getVisitorType() == osg::NodeVisitor::UPDATE_VISITOR) {
        if (auto* plane = dynamic_cast<AirPlane*>(node)) {
            plane->updatePos();
        }
    }
    traverse(node, nv);
}

AirPlane::AirPlane() = default;

// Copies only the osg::Group part. The id, transforms and model keep their defaults, so the copy
// refuses records in recvData().
AirPlane::AirPlane(const AirPlane& other, const osg::CopyOp& op) : osg::Group(other, op) {}

AirPlane::AirPlane(const QString& id, int index, const QStringList& models, osg::Group* parent, osgViewer::View* view,
                   const FlightData& origin, bool billboard, bool colorRibbon)
    : airPlaneId(id), parentGroup(parent), view(view), origin(origin), billboard(billboard), colorRibbon(colorRibbon)
{
    if (parentGroup.valid()) {
        parentGroup->addChild(this); // in the scene even when the model fails
    }
    // value() gives an empty path for an index outside the list instead of asserting. Both this
    // and isCurrentAirPlane must be set before createAirPlane(), which reads them.
    modelPath = models.value(index);
    isCurrentAirPlane = (getHostMAC() == airPlaneId);
    createAirPlane();
    osg::ref_ptr<AirPlaneUpdater> updater = new AirPlaneUpdater;
    setUpdateCallback(updater.get());
    setCullCallback(updater.get());
}

AirPlane::~AirPlane() = default;

QString AirPlane::getHostMAC()
{
    return WorkThread::getHostMAC();
}

// For example, "models/air/f16.v2.osgb" gives "f16": the last section is "f16.v2.osgb", and the
// cut falls at its first dot.
QString AirPlane::modelName(const QString& path)
{
    const QString last = path.section('/', -1);
    return last.section('.', 0, 0);
}

QStringList AirPlane::billboardProperties() const
{
    // The labels pass through the interface translation (the bracketed keys
    // say what the billboard fills in and stay as they are).
    return {QCoreApplication::translate("AirPlane", "机型：") + modelName(modelPath), airPlaneId,
            QCoreApplication::translate("AirPlane", "属性信息[distance time]"),
            QCoreApplication::translate("AirPlane", "实时信息[lng lat alt]")};
}

void AirPlane::createAirPlane()
{
    model = osgDB::readRefNodeFile(modelPath.toStdString(), osgDB::Registry::instance()->getOptions());
    if (!model.valid()) {
        return; // an empty group that refuses records
    }
    osg::StateSet* ss = model->getOrCreateStateSet();
    ss->setMode(GL_RESCALE_NORMAL, osg::StateAttribute::ON | osg::StateAttribute::OVERRIDE);
    // OVERRIDE makes these modes win over the state sets inside the loaded model, unless those are
    // marked PROTECTED.
    ss->setMode(GL_LIGHTING, osg::StateAttribute::OFF | osg::StateAttribute::OVERRIDE);

    innerTransform = new osg::MatrixTransform;
    innerTransform->addChild(model.get());
    outerTransform = new osg::MatrixTransform;
    outerTransform->addChild(innerTransform.get());
    addChild(outerTransform.get());

    if (billboard) {
        // Light text on a dark panel reads over land, sea and sky alike (the
        // panels' defaults put blue text on green).
        const QMap<QString, osg::Vec4f> colours = {{"background_color", osg::Vec4f(0.05f, 0.07f, 0.12f, 0.8f)},
                                                   {"border_color", osg::Vec4f(0.75f, 0.8f, 0.9f, 1.0f)},
                                                   {"first_font_color", osg::Vec4f(1.0f, 0.85f, 0.3f, 1.0f)},
                                                   {"other_font_color", osg::Vec4f(1.0f, 1.0f, 1.0f, 1.0f)},
                                                   {"active_color", osg::Vec4f(0.35f, 0.55f, 0.95f, 0.8f)}};
        // The local aircraft stands in the middle of the view under the
        // flight display's corner: its panel hangs below and to the right of
        // it, clear of the display; the others' stand above them.
        const osg::Vec2f offset = isCurrentAirPlane ? osg::Vec2f(40.0f, -40.0f) : osg::Vec2f(0.0f, 150.0f);
        billboardCallback =
            new BillboardCallback(billboardProperties(), colours, osg::Vec3d(origin.lon, origin.lat, origin.alt), true,
                                  offset, 200, 30, std::string());
        model->setUpdateCallback(billboardCallback.get());
    }
    if (colorRibbon) {
        // The ribbon follows the inner transform but hangs under the parent group beside the
        // aircraft, not below it. Removing the aircraft therefore does not remove the ribbon, and
        // clear() takes it out separately.
        ribbon = new ColouredRibbonEffect(innerTransform.get());
        ribbon->creat();
        if (parentGroup.valid()) {
            parentGroup->addChild(ribbon.get());
        }
    }

    if (isCurrentAirPlane) {
        // The order matters: the manipulator is built from the model's bounds first, and only then
        // can it be given to the view.
        initAirPlanePostion(static_cast<float>(origin.heading), static_cast<float>(origin.pitch), 2.0f);
        setCameraManipulator();
        updateClipValue();
    }
    setAirportPosition(origin);
}

// Example: pitch 5 gives an elevation of 15 degrees; with a model radius of 10 and distance 2, d
// is 20 and the eye lies at about (0, -20, 5.2). A pitch of 80 would give 90 and is held at 75.
void AirPlane::initAirPlanePostion(float /*heading*/, float pitch, float distance)
{
    if (!model.valid()) {
        return;
    }
    const double elevation = osg::DegreesToRadians(osg::clampBetween(double(pitch) + 10.0, 0.0, 75.0));
    const double d = model->getBound().radius() * std::max(1.0, double(distance));
    const osg::Vec3d eye(0.0, -d, d * std::sin(elevation));

    tracker = new osgGA::NodeTrackerManipulator;
    tracker->setHomePosition(eye, osg::Vec3d(0, 0, 0), osg::Vec3d(0, 0, 1), false);
    tracker->setTrackerMode(osgGA::NodeTrackerManipulator::NODE_CENTER_AND_ROTATION);
    tracker->setRotationMode(osgGA::NodeTrackerManipulator::TRACKBALL);
    tracker->setAllowThrow(false);
    tracker->setTrackNode(model.get());
}

void AirPlane::setCameraManipulator()
{
    if (view.valid() && tracker.valid()) {
        view->setCameraManipulator(tracker.get(), true);
    }
}

void AirPlane::updateClipValue()
{
    if (view.valid() && view->getCamera()) {
        // The tracking camera stands a few model radii behind the aircraft:
        // with a ratio of 1e-5 and a far plane across the globe, near lay
        // tens of metres ahead and cut the aircraft away.
        view->getCamera()->setNearFarRatio(0.0000001);
    }
}

void AirPlane::recvData(const FlightData& data)
{
    OpenThreads::ScopedLock<OpenThreads::Mutex> lock(mutex);
    // Without a model there is nothing to move, so the slot stays empty and pendingRecord() keeps
    // returning false.
    if (mailboxFull || !model.valid()) {
        return;
    }
    mailbox = data;
    mailboxFull = true;
}

bool AirPlane::pendingRecord(FlightData* out) const
{
    OpenThreads::ScopedLock<OpenThreads::Mutex> lock(mutex);
    if (mailboxFull && out) {
        *out = mailbox;
    }
    return mailboxFull;
}

void AirPlane::updatePos()
{
    // The lock is held through the whole of setPosition(), which reads the mailbox by reference.
    // Nothing called from there may take this mutex again, so it must not call recvData() or
    // pendingRecord().
    OpenThreads::ScopedLock<OpenThreads::Mutex> lock(mutex);
    setPosition(mailbox);
}

// Returns a map node only when it also has a spatial reference, so callers can use getMapSRS()
// unchecked. As it may run every frame, warnedNoMap limits the warning to one per aircraft.
osgEarth::MapNode* AirPlane::findMapNode()
{
    osgEarth::MapNode* mapNode = parentGroup.valid() ? osgEarth::MapNode::findMapNode(parentGroup.get()) : nullptr;
    if ((!mapNode || !mapNode->getMapSRS()) && !warnedNoMap) {
        warnedNoMap = true;
        qCWarning(lcFlight) << "aircraft" << airPlaneId << "is not under a map node and can not be placed";
    }
    return mapNode && mapNode->getMapSRS() ? mapNode : nullptr;
}

void AirPlane::setPosition(const FlightData& data)
{
    if (!mailboxFull) {
        return;
    }
    // The slot is freed before the checks below, so a record that can not be placed is used up and
    // does not block the next one.
    mailboxFull = false;
    if (std::fabs(data.lon) < 0.000001 && std::fabs(data.lat) < 0.000001) {
        return; // no position yet
    }
    osgEarth::MapNode* mapNode = findMapNode();
    if (!mapNode || !innerTransform.valid()) {
        return;
    }
    const osgEarth::GeoPoint point(mapNode->getMapSRS(), data.lon, data.lat, data.alt, osgEarth::ALTMODE_ABSOLUTE);
    osg::Matrixd local;
    if (!point.createLocalToWorld(local)) {
        return;
    }
    // OSG multiplies row vectors, so the left factor acts first: the attitude turns the model in
    // the local frame at the point, then that frame is turned into world axes.
    const osg::Quat q = (osg::Matrixd::rotate(data.attitude()) * local).getRotate();
    const osg::Vec3d p = local.getTrans();
    const osg::Vec3d t0 = outerTransform->getMatrix().getTrans();
    // The outer translation t0 is added on top of this matrix, so only the difference is stored.
    // With t0 at x = 100 and the aircraft at x = 130, the inner offset is 30 and the sum is 130
    // again.
    innerTransform->setMatrix(osg::Matrixd::rotate(q) * osg::Matrixd::translate(p - t0));
    innerTransform->setUserValue("airportPos", t0);
    if (billboardCallback.valid()) {
        billboardCallback->setPostion(osg::Vec3d(data.lon, data.lat, data.alt));
    }
}

// Sets a translation only, with no rotation, which is what lets setPosition() subtract it
// directly. If no map node is found, the matrix stays as it was.
void AirPlane::setAirportPosition(const FlightData& pose)
{
    osgEarth::MapNode* mapNode = findMapNode();
    if (!mapNode || !outerTransform.valid()) {
        return;
    }
    const osgEarth::GeoPoint point(mapNode->getMapSRS(), pose.lon, pose.lat, pose.alt, osgEarth::ALTMODE_ABSOLUTE);
    osg::Vec3d world;
    if (point.toWorld(world)) {
        outerTransform->setMatrix(osg::Matrixd::translate(world));
    }
}

void AirPlane::clear()
{
    osg::ref_ptr<AirPlane> keep = this; // removing it from the group may release it
    if (billboardCallback.valid()) {
        billboardCallback->clearBillboard();
    }
    if (ribbon.valid() && parentGroup.valid()) {
        parentGroup->removeChild(ribbon.get());
    }
    if (outerTransform.valid()) {
        removeChild(outerTransform.get());
        if (parentGroup.valid()) {
            parentGroup->removeChild(this);
        }
    }
}

} // namespace quorvia
