#pragma once
// A camera basis (right, up, look) and a position, moved and turned in six
// degrees of freedom, either as an object on the ground (type 0: walking and
// strafing stay horizontal, yaw turns about the world z axis) or as an
// aircraft (type 1: moves along its own axes, yaws about its up axis and
// rolls). Other types only pitch. getViewMatrix turns the basis into a view
// matrix.
#include <osg/Matrixd>
#include <osg/Vec3d>

class D6Camera
{
public:
    enum Type
    {
        Ground = 0,
        Aircraft = 1
    };

    D6Camera();
    explicit D6Camera(int type);

    // Back to the initial basis and position; the type is kept.
    void InitCamera();

    void walk(float units);
    void strafe(float units);
    void fly(float units);

    // Angles in degrees.
    void pitch(float angle);
    void yaw(float angle);
    void roll(float angle);

    // Re-orthonormalises the basis and writes the view matrix.
    void getViewMatrix(osg::Matrixd& out);

    // A basis looking along newLook with side as the side direction.
    void setNewLook(osg::Vec3d newLook, osg::Vec3d side);
    // An upright basis at the position on a globe centred at the origin.
    void setUnit();

    // Copies the other camera's position and basis (not its type).
    void setCamera(D6Camera* other);
    void setCameraType(int type) { cameraType = type; }
    int getCameraType() const { return cameraType; }

    void getRight(osg::Vec3d* out) const { *out = right; }
    void getUp(osg::Vec3d* out) const { *out = up; }
    void getLook(osg::Vec3d* out) const { *out = look; }
    void getPosition(osg::Vec3d* out) const { *out = position; }
    void setRight(osg::Vec3d* v) { right = *v; }
    void setUp(osg::Vec3d* v) { up = *v; }
    void setLook(osg::Vec3d* v) { look = *v; }
    void setPosition(osg::Vec3d& v) { position = v; }

private:
    osg::Vec3d right;
    osg::Vec3d up;
    osg::Vec3d look;
    osg::Vec3d position;
    int cameraType = Aircraft;
};
