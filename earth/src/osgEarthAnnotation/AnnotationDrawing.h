#pragma once
// Drawing and reading helpers shared by the annotation nodes: simple OSG
// geometry for lines, filled polygons, text and icons, and the position
// layout of the annotation elements.

#include <osgEarth/Config>
#include <osgEarth/GeoPoint>
#include <osgEarth/SpatialReference>
#include <osgEarth/Units>
#include <osgEarthSymbology/Geometry>
#include <osgEarthSymbology/Style>

#include <osg/AutoTransform>
#include <osg/Geode>
#include <osg/Image>
#include <osg/Node>
#include <osgDB/Options>

#include <string>
#include <vector>

namespace osgEarth {
class MapNode;
namespace Annotation {
namespace detail {

// The SRS nodes position themselves in: the map's, or WGS84 without a map node.
const SpatialReference* mapSRS(const MapNode* mapNode);

// True when the element holds a position, either as a "position" child or as
// keys on the element itself.
bool hasPosition(const Config& element);

// Reads the position of an element ("position" child or the same keys on the
// element: long|x, lat|y, alt|z|hat, srs, mode). Coordinates without "srs"
// are degrees of the map's geographic SRS. The result is in the map's SRS.
GeoPoint readPosition(const Config& element, const SpatialReference* mapSrs);

// Writes a point as a "position" block in geographic degrees.
Config positionConfig(const GeoPoint& point);

// Writes the position into the element: in place when the element kept its
// position keys on itself, else as its "position" child.
void writePosition(Config& element, const GeoPoint& point);

// A measure under key: a block {value, units} or a text such as "500m".
Distance readDistance(const Config& element, const std::string& key, const Distance& fallback);
Angle readAngle(const Config& element, const std::string& key, const Angle& fallback);
// The {value, units} block of a measure.
Config measureConfig(const std::string& key, double value, const Units& units);

// Stroke and fill colours of a style, with the defaults of the annotations.
osg::Vec4 lineColor(const Symbology::Style& style, const osg::Vec4& fallback);
float lineWidth(const Symbology::Style& style, float fallback);
osg::Vec4 fillColor(const Symbology::Style& style, const osg::Vec4& fallback);
bool hasFill(const Symbology::Style& style);
bool hasLine(const Symbology::Style& style);

// Lines through the vertices (closed as a loop when closed is set).
osg::Geometry* makeLine(const std::vector<osg::Vec3>& vertices, bool closed, const Symbology::Style& style,
                        const osg::Vec4& defaultColor);

// A filled polygon (tessellated, holes cut out). Each ring is a vertex list.
osg::Geometry* makeFill(const std::vector<std::vector<osg::Vec3>>& rings, const osg::Vec4& color);

// Points (GL_POINTS).
osg::Geometry* makePoints(const std::vector<osg::Vec3>& vertices, const osg::Vec4& color, float size);

// Text of the style's text symbol (size, fill, halo) in pixel units, for a
// screen group; offset is in pixels from the anchor.
osg::Drawable* makeText(const std::string& text, const Symbology::Style& style, const osg::Vec3& offset);

// An icon quad of the image's size in pixels (times scale) centred on the
// anchor, for a screen group; null without image. The quad is shared by
// every icon of that image and scale: callers add it, never change it.
osg::Drawable* makeIcon(osg::Image* image, float scale);

// A transform whose children face the screen with one unit per pixel.
osg::AutoTransform* makeScreenGroup();

// A transform for the content of a screen group (one unit per pixel): in a
// cull traversal it shifts its children within the screen plane just far
// enough that their bounds stay inside the viewport, margin pixels from its
// edges, while its own origin is inside the viewport; other traversals see
// no shift.
osg::Transform* makeKeepInViewGroup(float margin);

// Gives the group over a screen group (the content of a place or a label,
// in the frame of its point) the render state
// of screen-facing markers: drawn whole over the ground they stand on (no
// depth test; with onTop after everything else) and, unless onTop, hidden
// while their point is below the eye's horizon (on the globe, the far side).
// Markers of one look (declutter or not, priority, onTop) share one state
// set; each screen group stays a unit of its own for decluttering.
void applyMarkerState(osg::Group* content, bool onTop, bool declutter, float priority);

// The depth part of the markers' render state: no depth test, or with
// onTop drawn after everything else over it.
void applyMarkerDepth(osg::StateSet* state, bool onTop);

// Whether a screen-space annotation (a place, a label) declutters: as the
// style's text and icon symbols say where they set "declutter" (either
// saying yes is enough), on where neither does.
bool wantsDeclutter(const Symbology::Style& style);

// The decluttering priority of the style's text symbol (0 without one).
float declutterPriority(const Symbology::Style& style);

// The file an icon path names: the path itself when it exists, else the
// path looked up in osgDB's data file path list (a program's data folder
// holds the pictures its styles name as "/images/..."); empty when neither.
std::string findIconFile(const std::string& path);

// Loads the image of the style's icon symbol (local files only), or null.
osg::Image* loadIconImage(const Symbology::Style& style);

// The decoded image of an icon file, shared by everything that shows it: a
// file is decoded once while any node holds its image (again once it changes
// on disk). Null when the file is missing or does not decode. Thread-safe.
osg::Image* readIconFile(const std::string& path, const osgDB::Options* options = nullptr);

// Geode of the geometry (vertices given in local metres), drawn by style:
// polygons filled and outlined, lines as lines, points as points.
osg::Geode* drawGeometry(const Symbology::Geometry* geometry, const Symbology::Style& style);

// Puts node in parent in place of the node held by slot.
void replaceContent(osg::Group* parent, osg::ref_ptr<osg::Node>& slot, osg::Node* node);

// Segments of a full circle when none are asked for.
unsigned segmentsFor(unsigned asked);

// The outline of an ellipse (a circle when both radii agree) or of an arc of
// it, in local metres. Angles run clockwise from north (parametric angles on
// an ellipse); eastRadius lies east before the clockwise rotation turns it.
// A whole turn (or more) gives a closed ring, an arc a line, a pie an arc
// closed through the centre. numSegments is asked for a whole turn.
osg::ref_ptr<Symbology::Geometry> arcGeometry(double eastRadius, double northRadius, double rotation,
                                              const Angle& arcStart, const Angle& arcEnd, bool pie,
                                              unsigned numSegments);

// Writes "arc_start", "arc_end" and "pie" into the element: a key the
// element holds is rewritten, a key it lacks only when the value is not the
// default (0 and 360 degrees, no pie).
void writeArc(Config& element, const Angle& arcStart, const Angle& arcEnd, bool pie);

// Applies the render state every annotation shares: lighting off, blending on.
void applyAnnotationState(osg::Node* node);

} // namespace detail
} // namespace Annotation
} // namespace osgEarth
