#pragma once
// One aircraft on the 3D globe: loads the model of its type, stands at the
// flight origin and then follows the pose records its monitor hands to it.
// Records pass through a one-slot mailbox that the update traversal empties;
// a record arriving while the slot is full is dropped, so the aircraft shows
// a recent pose and never queues. The local machine's aircraft also takes the
// view's camera with a manipulator that tracks it.
//
// Scene: parent group -> aircraft -> outer transform (translation to the
// origin) -> inner transform (attitude and offset from the origin) -> model.
#include "BillboardCallback.h"
#include "ColouredRibbonEffect.h"
#include "FlightData.h"

#include <OpenThreads/Mutex>
#include <QString>
#include <QStringList>
#include <osg/Group>
#include <osg/MatrixTransform>
#include <osg/NodeCallback>
#include <osg/ref_ptr>
#include <osgGA/NodeTrackerManipulator>
#include <osgViewer/View>

namespace osgEarth {
class MapNode;
}

namespace quorvia {

class AirPlane : public osg::Group
{
public:
    // Update (and cull) callback of the aircraft: applies the mailbox in the
    // update traversal; always continues the traversal.
    class AirPlaneUpdater : public osg::NodeCallback
    {
    public:
        void operator()(osg::Node* node, osg::NodeVisitor* nv) override;
    };

    AirPlane();
    AirPlane(const AirPlane& other, const osg::CopyOp& op = osg::CopyOp::SHALLOW_COPY);
    // Precondition: 0 <= index < models.size(). parent must lie in the 3D
    // map's scene, so that the map node can be found from it.
    AirPlane(const QString& id, int index, const QStringList& models, osg::Group* parent, osgViewer::View* view,
             const FlightData& origin, bool billboard, bool colorRibbon);

    META_Node(quorvia, AirPlane);

    // Puts a record into the mailbox; dropped while the mailbox is full or
    // when the aircraft has no model.
    void recvData(const FlightData& data);
    // Takes the aircraft out of the scene.
    void clear();

    QString getAirPlaneId() const { return airPlaneId; }
    bool getIsCurrentAirPlane() const { return isCurrentAirPlane; }

    // Gives the view the tracking manipulator (the view goes to its home).
    void setCameraManipulator();
    // Sets the near/far ratio of the view's camera to 0.00001.
    void updateClipValue();
    // Builds the tracking manipulator with its home eye behind and above the
    // model: elevation pitch + 10 degrees within 0..75, distance the model's
    // radius times max(1, distance). heading does not move the eye.
    void initAirPlanePostion(float heading, float pitch, float distance);

    // The model name shown on the billboard: the last "/" part of the path,
    // cut before its first ".".
    static QString modelName(const QString& path);
    // The billboard's property keys for this aircraft.
    QStringList billboardProperties() const;

    // The record waiting in the mailbox, if any.
    bool pendingRecord(FlightData* out = nullptr) const;

    osg::MatrixTransform* getInnerTransform() const { return innerTransform.get(); }
    osg::MatrixTransform* getOuterTransform() const { return outerTransform.get(); }
    osg::Node* getModel() const { return model.get(); }
    BillboardCallback* getBillboardCallback() const { return billboardCallback.get(); }
    ColouredRibbonEffect* getRibbon() const { return ribbon.get(); }
    osgGA::NodeTrackerManipulator* getTracker() const { return tracker.get(); }

protected:
    ~AirPlane() override;

private:
    void createAirPlane();
    void setPosition(const FlightData& data);
    void setAirportPosition(const FlightData& pose);
    void updatePos();
    osgEarth::MapNode* findMapNode();
    static QString getHostMAC();

    QString airPlaneId;
    QString modelPath;
    FlightData mailbox = FlightData::zeroed();
    osg::ref_ptr<osg::MatrixTransform> innerTransform;
    osg::ref_ptr<osg::MatrixTransform> outerTransform;
    osg::ref_ptr<osg::Node> model;
    osg::ref_ptr<osg::Group> parentGroup;
    osg::ref_ptr<osgViewer::View> view;
    osg::ref_ptr<osgGA::NodeTrackerManipulator> tracker;
    osg::ref_ptr<BillboardCallback> billboardCallback;
    osg::ref_ptr<ColouredRibbonEffect> ribbon;
    mutable OpenThreads::Mutex mutex;
    FlightData origin = FlightData::zeroed();
    bool isCurrentAirPlane = false;
    bool mailboxFull = false;
    bool billboard = false;
    bool colorRibbon = false;
    bool warnedNoMap = false;
};

} // namespace quorvia
