#pragma once
// An overview map in a 200 x 100 pixel strip at the bottom-right corner of the
// 3D view: a second view drawn into the 3D view's graphics context, showing a
// flat world picture ("images/world.tif" on osgDB's data path) with a
// star-cross marker ("images/star_cross.png") at the place the 3D camera
// looks at. The marker moves when the host calls on_runTimer; the minimap
// takes no input.
#include <osg/Group>
#include <osg/ref_ptr>
#include <osgViewer/View>

namespace osgEarth {
class MapNode;
namespace Annotation {
class PlaceNode;
}
namespace Util {
class EarthManipulator;
}
} // namespace osgEarth

class Minimap : public osgViewer::View
{
public:
    static constexpr int Width = 200;
    static constexpr int Height = 100;

    Minimap();
    Minimap(const Minimap& other, const osg::CopyOp& copyop = osg::CopyOp::SHALLOW_COPY);
    Minimap(osg::ref_ptr<osgEarth::MapNode> mainMapNode, osgViewer::View* mainView);

    META_Object(osgViewer, Minimap);

    // Moves the marker to the focal point of the main view's ZRManip. The
    // argument is not used: the main view given at construction is followed.
    void on_runTimer(osgViewer::View* view = nullptr);

    osgEarth::MapNode* getMiniMapNode() const { return miniMapNode; }
    osgEarth::Annotation::PlaceNode* getMarker() const { return marker; }
    osgEarth::Util::EarthManipulator* getManipulator() const { return manipulator; }

protected:
    ~Minimap() override;

private:
    osgEarth::MapNode* makeMiniMapNode();

    osg::ref_ptr<osg::Group> root;
    osgViewer::View* mainView = nullptr;
    osgEarth::MapNode* miniMapNode = nullptr;
    osg::ref_ptr<osgEarth::MapNode> mainMapNode;
    osgEarth::Annotation::PlaceNode* marker = nullptr;
    osgEarth::Util::EarthManipulator* manipulator = nullptr;
};
