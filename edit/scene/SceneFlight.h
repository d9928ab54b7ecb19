#pragma once
// How the scene dock and its panels move the camera and put place marks on the
// globe, through the toolbox's viewpoint functions: both views fly to a point,
// or a place mark is put under the 3D map node (and both views fly there when
// asked). Tests put a recorder in place of the flight.
#include <QString>
#include <functional>
#include <osg/Vec3d>

namespace osgEarth {
class Config;
namespace Annotation {
class PlaceNode;
}
} // namespace osgEarth

class SceneFlight
{
public:
    // Flies both views straight down onto (lon, lat) from a range of 10000 m
    // (z of the point is its height).
    static void flyTo(const osg::Vec3d& lonLat);

    // Flies both views to a document viewpoint ("long", "lat", "height",
    // "heading", "pitch", "range").
    static void flyTo(const osgEarth::Config& viewpoint);

    // Puts a place mark with the icon and the label on the terrain at (lon,
    // lat) under the 3D map node; flies there when fly is true. Null when
    // there is no 3D map node.
    static osgEarth::Annotation::PlaceNode* placeMark(const osg::Vec3d& lonLat, const QString& iconPath,
                                                      const QString& label, bool fly);

    // Replaces the flight (tests record where the camera would go); an empty
    // function restores the flight.
    static void setFlightHook(std::function<void(const osg::Vec3d&)> hook);
};
