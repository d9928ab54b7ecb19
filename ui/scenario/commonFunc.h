#pragma once
// Static scene helpers of the scenario playback. commonFunc offers every
// helper of the toolbox ZRCommon under its own name (they are the same
// functions); the members declared here are the ones that behave differently
// or exist only here. It also holds the picking handler and the records of a
// scenario entity.
#include "PickHandler.h"
#include "ScnEvent.h"
#include "ZRCommon.h"

#include <QColor>
#include <list>
#include <osg/AnimationPath>
#include <osg/AutoTransform>
#include <osg/MatrixTransform>
#include <osg/Quat>
#include <osg/ref_ptr>
#include <string>
#include <vector>

namespace osg {
class Transform;
}

class commonFunc : public ZRCommon
{
public:
    commonFunc() = delete;

    // The next "||"-separated field of line: the first "||" starting at an
    // offset of 10 000 or less becomes two blanks and the text up to the
    // next "||" (or the end) is returned; empty, with the line untouched,
    // when there is no such separator.
    static std::string getSubSting(std::string& line);

    // Heading, pitch and roll (radians) in x, y, z: the rotations -pitch
    // about X, roll about Y and -heading about Z, in this order.
    static osg::Quat HprToQuat(const osg::Vec3d& hpr);
    // The same as a new matrix the caller owns.
    static osg::Matrixd* HprToMatrix(const osg::Vec3d& hpr);

    // A screen-sized label (22 pixels, outlined, always on top) in the colour.
    static osg::Geode* createLabelNode(const char* text, QColor color);
    // The unit line from (0, 0, 0) to (0, 1, 0), unlit, in dark blue.
    static osg::Geode* createLine();
    // The tree icon "Images/tree.rgba" facing the screen, under a transform
    // turned by 5 degrees.
    static osg::ref_ptr<osg::MatrixTransform> createIconNode();
    // A circle of the radius run once in period seconds, 32 points, looping;
    // the callback starts 3 s in and prints its animation time.
    static osg::AnimationPathCallback* createAnimationPathCallback(float radius, float period);
    // A place mark at (-74, 40.71) in the map's geographic reference, text
    // in red or blue.
    static osgEarth::Annotation::PlaceNode* createPlaceNode(const char* text, bool red, osgEarth::MapNode* mapNode);

    // A handler that calls onCtrlPick or onAltPick with the nearest hit of a
    // left-button release with Ctrl or Alt held, and onEscape for every
    // Escape key event (press and release). It never consumes an event. The
    // flight tools' handler does exactly this; a user derives from it here
    // and supplies the three hooks.
    class PickHandler : public ::PickHandler
    {
    public:
        PickHandler() = default;
        PickHandler(const PickHandler& other) = default;
        PickHandler(PickHandler&& other) noexcept = default;
        ~PickHandler() override = default;
    };

    // One view (3D or 2D) of a scenario entity. entityTransform is the root,
    // driven by pathCallback; under it, in this order: labelNode, iconGroup,
    // markerShape, sensorNode and autoTransform > scaleTransform >
    // (modelTransform > modelNode, explosionNode, wakeHolder). The track line
    // group hangs beside entityTransform.
    struct _bseNode
    {
        osg::ref_ptr<osg::MatrixTransform> entityTransform;
        osg::ref_ptr<osg::AnimationPathCallback> pathCallback;
        // model set
        osg::ref_ptr<osg::Node> modelNode;
        osg::ref_ptr<osg::AutoTransform> autoTransform;
        osg::ref_ptr<osg::MatrixTransform> scaleTransform;
        osg::ref_ptr<osg::MatrixTransform> modelTransform;
        osg::ref_ptr<osg::Node> explosionNode;
        osg::ref_ptr<osg::MatrixTransform> wakeHolder;
        // mark set
        osg::ref_ptr<osg::Node> markerShape;
        osg::ref_ptr<osg::Node> sensorNode;
        osg::ref_ptr<osg::Node> unusedMark;
        osg::ref_ptr<osg::Node> labelNode;
        osg::ref_ptr<osg::Group> iconGroup;
        osg::ref_ptr<osg::Group> trackLineGroup;
        // track record
        osg::ref_ptr<osg::Vec3Array> trackVertices;
        std::vector<osg::Quat> attitudes;
    };

    // One entity of the scenario with its two views. The events are those of
    // the dialog's event list that name the entity, in file order.
    struct _tagBseInfo
    {
        std::string name;
        std::string typeCode;
        std::string state;
        bool red = false;
        std::list<ScnEvent*> events;
        _bseNode* node2d = nullptr;
        _bseNode* node3d = nullptr;
        _tagBseInfo() = default;
        _tagBseInfo(const _tagBseInfo&) = delete;
        _tagBseInfo& operator=(const _tagBseInfo&) = delete;
        ~_tagBseInfo();
    };

    // Where an entity first stands, from its first position line.
    struct __bseDeployInfo
    {
        bool red = false;
        std::string name;
        osg::Vec3d mapPosition;
        osg::Vec3d worldPosition;
        osg::Quat localAttitude;
        osg::Quat worldAttitude;
        std::string typeCode;
        std::string extra;
    };
};
