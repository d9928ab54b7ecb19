#pragma once
// A camera manipulator for looking at the sky from inside the globe: the camera
// sits on a line through the globe's centre, between the centre and the
// equatorial radius, and looks outward. Dragging turns the view (slower the
// nearer the camera is to the surface), the wheel moves the camera a tenth of
// the remaining way outward or back, space returns it to the centre.
#include <cfloat>

#include <osg/Matrixd>
#include <osg/Quat>
#include <osgGA/CameraManipulator>

class SkyManipulator : public osgGA::CameraManipulator
{
public:
    // The WGS84 equatorial radius, the outermost camera distance.
    static constexpr double Radius = 6378137.0;
    // "No last mouse position".
    static constexpr float NoPosition = FLT_MAX;

    SkyManipulator() = default;
    SkyManipulator(const SkyManipulator& other);
    SkyManipulator(SkyManipulator&& other);

    const char* className() const override { return "SkyManipulator"; }

    bool handle(const osgGA::GUIEventAdapter& ea, osgGA::GUIActionAdapter& aa) override;

    // The camera is placed only by its own angles and distance.
    void setByMatrix(const osg::Matrixd&) override {}
    void setByInverseMatrix(const osg::Matrixd&) override {}
    osg::Matrixd getMatrix() const override;
    osg::Matrixd getInverseMatrix() const override;

    void home(double currentTime) override;
    void home(const osgGA::GUIEventAdapter& ea, osgGA::GUIActionAdapter& aa) override;

    osg::Quat getRotation() const;

    double getHeading() const { return heading; }
    double getPitch() const { return pitch; }
    double getDistance() const { return distance; }
    float getLastX() const { return lastX; }
    float getLastY() const { return lastY; }

private:
    double heading = 0.0;  // radians, about the world z axis
    double pitch = 0.0;    // radians, about the x axis
    double distance = 1.0; // metres from the world origin, 0..Radius
    float lastX = NoPosition;
    float lastY = NoPosition;
};
