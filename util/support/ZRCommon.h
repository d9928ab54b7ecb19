#pragma once
// The system's toolbox of static functions: coordinates, datum offsets, areas and
// angles (ZRCommonGeodesy.cpp), files, XML, JSON and text (ZRCommonFiles.cpp),
// ribbon actions (ZRCommonRibbon.cpp), the place search (ZRCommonPlaceSearch.cpp),
// scene-node builders (ZRCommonBuilders.cpp), shaders (ZRCommonShaders.cpp), and
// viewpoints and node visibility (ZRCommonViewpoints.cpp).
#include "SearchRegionResult.h"

#include <QColor>
#include <QImage>
#include <osg/Array>
#include <osg/Camera>
#include <osg/Vec4f>
#include <osg/ref_ptr>
#include <osgEarthSymbology/Style>

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <osg/Matrixd>
#include <osg/Quat>
#include <osg/Vec2d>
#include <osg/Vec3d>
#include <osg/Vec3f>
#include <string>
#include <vector>

class QAction;
class QXmlStreamReader;

namespace osg {
class AnimationPathCallback;
class AutoTransform;
class Billboard;
class Geode;
class Group;
class Image;
class MatrixTransform;
class Node;
class StateSet;
class Texture;
class Texture1D;
class Texture2D;
} // namespace osg

namespace Qtitan {
class RibbonGroup;
}

namespace osgEarth {
class Config;
class GeoPoint;
class MapNode;
class SpatialReference;
namespace Annotation {
class PlaceNode;
}
} // namespace osgEarth

namespace osgViewer {
class View;
}

class ZRCommon
{
public:
    ZRCommon() = delete;

    // --- Coordinates on WGS-84 (osg::EllipsoidModel's default radii) ---

    // (lon rad, lat rad, h) to geocentric XYZ.
    static osg::Vec3d llaToPos(const osg::Vec3d& lla);
    // (lon deg, lat deg, h) to the translation and rotation of the local frame there.
    static void llaToPosAttit(const osg::Vec3d& lla, osg::Vec3d& pos, osg::Quat& attitude);
    static osg::Quat xyzToAtti(const osg::Vec3d& xyz);
    static osg::Quat flatToEarthRot(const osg::Quat& q, const osg::Vec3d& xyz);
    // Geocentric XYZ to (lon deg, lat deg, h), Bowring's closed form in single precision.
    static osg::Vec3d xyz_to_lon_lat_height(const osg::Vec3d& xyz);

    // Web Mercator (spherical) metres from and to (lon deg, lat deg).
    static osg::Vec2d LonLat2Mercator(const osg::Vec2d& lonLat);
    static osg::Vec2d Mercator2LonLat(const osg::Vec2d& mercator);

    // --- Chinese datum offsets; degrees, latitude first ---
    static bool outOfChina(double lat, double lon);
    // WGS-84 to GCJ-02.
    static void transform(double lat, double lon, double& outLat, double& outLon);
    static double transformLat(double x, double y);
    static double transformLon(double x, double y);
    static void gcj2wgs(double lat, double lon, double& outLat, double& outLon);
    static void gcj02tobd09(double lat, double lon, double& outLat, double& outLon);
    static void bd09togcj02(double lat, double lon, double& outLat, double& outLon);
    static void bd09towgs(double lat, double lon, double& outLat, double& outLon);

    // --- Polygon areas in square metres; points are (lon deg, lat deg) ---
    // On a sphere of radius 6378137 m.
    static double calcArea(const QList<osg::Vec3d>& points);
    static double calcArea(const QList<osgEarth::GeoPoint>& points);
    // On the ellipsoid, by a series of the authalic function along the edges.
    static double computePolygonArea(const QList<osg::Vec3d>& points);
    static double computePolygonArea(const QList<osgEarth::GeoPoint>& points);
    // Crossing test on x and y.
    static bool PtInPolygon(osg::Vec3d point, std::vector<osg::Vec3d> polygon);

    // --- Angles and rotations, radians unless named Degrees ---
    static osg::Quat HprToQuat(const osg::Vec3d& hpr);
    static void QuatToHPR(const osg::Quat& q, double& heading, double& pitch, double& roll);
    // Degrees in and out: the compass bearing from point 1 to point 2 with its sign reversed.
    static double getHeading(double lon1, double lat1, double lon2, double lat2);
    static double getDegree(const osg::Vec3f& a, const osg::Vec3f& b);
    static double getDis(osg::MatrixTransform* a, osg::MatrixTransform* b);
    static osg::Quat getRot(osg::MatrixTransform* a, osg::MatrixTransform* b);
    static float getRot(const osg::Vec3d& p1, const osg::Vec3d& p2);
    static osg::Vec3d getNormalHPRRadians(const osg::Vec3d& a, const osg::Vec3d& b);
    static osg::Vec3d getNormalHPRDegrees(const osg::Vec3d& a, const osg::Vec3d& b);

    // --- Camera view matrices ---
    static void computeViewMatrix(osg::Camera* camera, const osg::Vec3d& position, const osg::Vec3d& rotation);
    // lla = (lat rad, lon rad, h), hpr in radians; the node is not used.
    static void computeViewMatrixOnEarth(osg::Camera* camera, osg::Node* node, const osg::Vec3d& lla,
                                         const osg::Vec3d& hpr);

    // --- Files and documents ---

    // The whole file and a terminating zero, in a new array the caller frees with
    // delete[]. Throws std::runtime_error when the file cannot be opened.
    static char* loadFile(const std::string& fileName);
    static bool ReadScnFile(std::string fileName);
    static bool ReadWayPointFile(std::string fileName);
    static QString parseXML(QXmlStreamReader& reader, QString parentName, QString childName);
    static QStringList parseXML(QString xml, QString parentName, QString childName);
    static bool getJsonObject(QString json, QJsonObject& object);
    static bool getLatLngsFromJson(QString json, QStringList& names, QStringList& lngs, QStringList& lats);

    // Place search over the input-tips service; false when the service is not
    // configured, unreachable, slow beyond its time limit, or its answer is unusable.
    static bool getRegionInfo(QString keywords, QList<SearchRegionResult>& results, bool wholeNames);
    // The places of one answer of the service, appended to results; false when none is usable.
    static bool getRegionInfoFromAnswer(const QString& answer, QList<SearchRegionResult>& results, bool wholeNames);

    // --- Text ---
    static std::wstring convertUTF8toUTF16(const std::string& s);
    static std::wstring convertUTF8toUTF16(const char* s, unsigned int length);
    // A new array the caller frees with delete[].
    static wchar_t* str2Wstr(const char* s);
    static std::string fromUnicode(const std::string& utf8);
    static std::string fromUnicode(const QString& text);
    static QString toUnicode(const std::string& local8);
    static std::string toString(double value);
    static std::string charToString(char** parts, int count);
    static std::string getSubSting(std::string& s);
    static QString g_Properties();
    static QString changeString(QString text, unsigned char key);

    // --- Ribbon ---
    static QAction* getAction(Qtitan::RibbonGroup* group, QString iconPath, QString text, bool checkable);

    // --- Scene builders; plain pointers are new objects nobody holds yet ---

    // Shape selector of createShape.
    enum shapeType : int
    {
        sphere = 0,
        box = 1,
        cone = 2,
        cylinder = 3,
        capsule = 4
    };

    // An image file found on osgDB's data path, RGBA bottom row first; 0 x 0 when missing.
    static osg::Image* CreatImage(QString path);
    static osg::Texture1D* Create1DTex(std::string file);
    static osg::Texture2D* Create2DTex(std::string file);
    // A 32-bit QImage (BGRA in memory) as an RGBA image with its rows flipped.
    static osg::Image* ToOSGImageWithAlpha(QImage* image);
    // A QImage over the image's own pixels (not copied): valid while the image lives.
    static QImage* ToQImageWithAlpha(osg::Image* image);
    // The images as slices of one 3D image; null when an entry is null or the list is empty.
    static osg::Image* make3DImage(const std::vector<osg::ref_ptr<osg::Image>>& images);

    static osg::StateSet* createAlphaBlendStateSet(osg::Texture2D* texture);
    static osg::StateSet* makeStateSet(float pointSize);

    static osg::AutoTransform* createAutoTransform(double x, osg::Node* node);
    static osg::MatrixTransform* createMatrixTransform(double x, double angle, osg::Node* node);
    static osg::ref_ptr<osg::Billboard> createBillNode();
    static osg::ref_ptr<osg::MatrixTransform> createIconNode(osg::Image* image);
    static osg::Geode* createLabelNode(const char* text, QColor color);
    static osg::Geode* createLine(osg::ref_ptr<osg::Vec3Array> vertices);
    // Adds the line under a transform at position to the shared line group, which
    // joins the parent of the first call.
    static void createLine(osg::Vec3Array* vertices, osg::Group* parent, osg::Vec3d position);
    // Colour index 0..99 picks from a fixed random palette; any other index a fresh colour.
    static osg::Geode* createPath(osg::Vec3Array* vertices, int colorIndex);
    static osg::Geode* createShape(shapeType type);
    static osg::Geode* createScreenQuad(float width, float height, float scale, osg::Vec3f corner, float, float);
    static osg::Geode* makeGalaxy(unsigned n);
    static osg::Camera* createHUDCamera(double left, double right, double bottom, double top);
    static osg::Camera* createRTTCamera(osg::Camera::BufferComponent buffer, osg::Texture* texture);
    static osg::AnimationPathCallback* createAnimationPathCallback(float radius, float duration);
    static osg::ref_ptr<osg::Group> createExplodeNode();
    static osg::ref_ptr<osg::Group> createUserParticleNode();
    static osgEarth::Symbology::Style initPlaceStyle();
    static osgEarth::Annotation::PlaceNode* createPlaceNode(const char* text, bool red, osgEarth::MapNode* mapNode);
    // (rand, rand, rand, 0.5), each component in 0..1.
    static osg::Vec4f randomColor();

    // --- Shaders ---
    static void createShaders(osg::StateSet* stateSet);
    static const char* slopVert;
    static const char* slopFrag;
    static const char* highLightVert;
    static const char* highLightFrag;
    // The file's bytes, after the version preamble when withVersion; nothing when unreadable.
    static std::string loadShaderFile(QString file, bool withVersion);
    // One source holding every stage between #ifdef _VERTEX_ / _GEOMETRY_ / _FRAGMENT_;
    // the geometry text only when a file mentions _GEOMETRY_. An unreadable file
    // leaves all three outputs as they were.
    static void loadShaderFile(const std::vector<std::string>& files, std::string& vertex, std::string& fragment,
                               std::string& geometry);

    // --- Viewpoints and node visibility (views and map node from the plug-in data) ---

    // Flies both views: the 3D one to the point on the surface with (heading, pitch, range),
    // the 2D one to the point looking straight down from range + 2000.
    static void setViewpoint(osg::Vec3d lonLatHeight, osg::Vec3d headingPitchRange);
    // Flies the 2D view (when its manipulator is a ZRManip) to point, in any reference, looking
    // straight down from range + 2000 at altitude 0. The viewpoint carries the 2D map's reference
    // srs2d (spherical Mercator when null), so it lands where the 3D view looks.
    static void flyMapView(osgViewer::View* view2d, const osgEarth::GeoPoint& point, double range,
                           double durationSeconds, const osgEarth::SpatialReference* srs2d = nullptr);
    static void setViewpoint(osg::Vec3d lonLatHeight);
    static void setViewpoint(const osgEarth::Config& viewpoint);
    // A place mark on the 3D map node (null without one); flies there when fly is set.
    static osgEarth::Annotation::PlaceNode* setViewpoint(osg::Vec3d lonLatHeight, QString icon, QString label,
                                                         bool fly);
    static osg::Node* findNodeInNode(const std::string& name, osg::Node* node);
    // Node mask 1 or 0 for at most one node named name inside each direct group child.
    static void setNodeIsVisible(const std::string& name, osg::Group* group, bool visible);
};

// --- Free geodesy and astronomy functions ---

// Julian date of the current UTC day at 0 h, and of the current UTC instant.
double ComputeJD0h();
double ComputeJD();
// Greenwich mean sidereal time of the current instant in seconds (not reduced to one day).
double UT12GMST();

// Conversions on the ellipsoid of srs; false (output untouched) without one.
bool DegreeLLH2XYZ(const osgEarth::SpatialReference* srs, const osg::Vec3d& lonLatHeight, osg::Vec3d& xyz);
bool RadianLLH2XYZ(const osgEarth::SpatialReference* srs, const osg::Vec3d& lonLatHeight, osg::Vec3d& xyz);
bool XYZ2DegreeLLH(const osgEarth::SpatialReference* srs, const osg::Vec3d& xyz, osg::Vec3d& lonLatHeight);
bool XYZ2RadianLLH(const osgEarth::SpatialReference* srs, const osg::Vec3d& xyz, osg::Vec3d& lonLatHeight);
bool DegreeLLH2Matrix(const osgEarth::SpatialReference* srs, const osg::Vec3d& lonLatHeight, osg::Matrixd& frame);
bool RadiaLLH2Matrix(const osgEarth::SpatialReference* srs, const osg::Vec3d& lonLatHeight, osg::Matrixd& frame);
bool XYZ2Matrix(const osgEarth::SpatialReference* srs, const osg::Vec3d& xyz, osg::Matrixd& frame);

// Great-circle and rhumb-line distances in metres on a sphere of the equatorial
// radius of srs; 0 without one.
double GetGeoDistance(const osgEarth::SpatialReference* srs, double lon1, double lat1, double lon2, double lat2);
double GetGeoDistanceDegree(const osgEarth::SpatialReference* srs, double lon1, double lat1, double lon2, double lat2);
double GetGeoRhumbDistanceDegree(const osgEarth::SpatialReference* srs, double lon1, double lat1, double lon2,
                                 double lat2);
// Midpoint of two (lon deg, lat deg, h) points: (lon rad, lat rad, mean height).
osg::Vec3d GeoMidPointDegree(const osg::Vec3d& p1, const osg::Vec3d& p2);
// Rhumb-line bearing in radians between two (lon deg, lat deg) points.
double RhumbBearing(const osg::Vec3d& p1, const osg::Vec3d& p2);
