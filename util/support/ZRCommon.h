#pragma once
// The system's toolbox of static functions: coordinates, datum offsets, areas and
// angles (ZRCommonGeodesy.cpp), files, XML, JSON and text (ZRCommonFiles.cpp),
// ribbon actions (ZRCommonRibbon.cpp) and the place search (ZRCommonPlaceSearch.cpp).
#include "SearchRegionResult.h"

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
class Camera;
class MatrixTransform;
class Node;
} // namespace osg

namespace Qtitan {
class RibbonGroup;
}

namespace osgEarth {
class GeoPoint;
class SpatialReference;
} // namespace osgEarth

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
