/*
 * Keeps a position and three axes that the movement and turning methods change step by step. Small
 * errors pile up in the axes over many turns, and getViewMatrix() removes them by rebuilding the
 * basis before it writes the matrix. The type decides which axes a movement follows and which
 * turns are allowed.
 */
#include "D6Camera.h"

namespace {

// Radians in single precision, as the angles are given.
osg::Matrixd turn(float degrees, const osg::Vec3d& axis)
{
    const float radians = degrees * 3.1415927f / 180.0f;
    return osg::Matrixd::rotate(radians, axis);
}

// Normalised; a zero vector stays zero.
osg::Vec3d unit(osg::Vec3d v)
{
    v.normalize();
    return v;
}

} // namespace

D6Camera::D6Camera() : D6Camera(Aircraft) {}

D6Camera::D6Camera(int type) : cameraType(type)
{
    InitCamera();
}

void D6Camera::InitCamera()
{
    right = osg::Vec3d(-1.0, 0.0, 0.0);
    up = osg::Vec3d(0.0, 0.0, -1.0);
    look = osg::Vec3d(0.0, 1.0, 0.0);
    position = osg::Vec3d(0.0, 0.0, 0.0);
}

void D6Camera::walk(float units)
{
    if (cameraType == Ground) {
        // The horizontal part is not normalised again, so steep looks move less: with look (0,
        // 0.5, -0.87), walk(10) advances 5.
        position += osg::Vec3d(look.x(), look.y(), 0.0) * units;
    } else if (cameraType == Aircraft) {
        position += look * units;
    }
}

void D6Camera::strafe(float units)
{
    if (cameraType == Ground) {
        position += osg::Vec3d(right.x(), right.y(), 0.0) * units;
    } else if (cameraType == Aircraft) {
        position += right * units;
    }
}

void D6Camera::fly(float units)
{
    if (cameraType == Ground) {
        position.z() += units;
    } else if (cameraType == Aircraft) {
        position += up * units;
    }
}

void D6Camera::pitch(float angle)
{
    const osg::Matrixd m = turn(angle, right);
    // A matrix to the left of the vector turns it opposite to OSG's usual v * m: from the initial
    // basis, pitch(90) takes look from (0, 1, 0) to (0, 0, 1). Swapping the operands would reverse
    // every turn.
    up = m * up;
    look = m * look;
}

void D6Camera::yaw(float angle)
{
    if (cameraType != Ground && cameraType != Aircraft) {
        return;
    }
    // The up axis is not turned here; for Ground it is brought back in line when getViewMatrix()
    // rebuilds it.
    const osg::Matrixd m = turn(angle, cameraType == Ground ? osg::Vec3d(0.0, 0.0, 1.0) : up);
    right = m * right;
    look = m * look;
}

void D6Camera::roll(float angle)
{
    if (cameraType != Aircraft) {
        return;
    }
    const osg::Matrixd m = turn(angle, look);
    right = m * right;
    up = m * up;
}

void D6Camera::getViewMatrix(osg::Matrixd& out)
{
    look = unit(look);
    // Built from look and right alone; the stored up is overwritten without being read.
    up = unit(look ^ right);
    right = unit(up ^ look);
    const osg::Matrixd a(right.x(), right.y(), right.z(), 0.0, //
                         up.x(), up.y(), up.z(), 0.0,          //
                         look.x(), look.y(), look.z(), 0.0,    //
                         0.0, 0.0, 0.0, 1.0);
    out = a * osg::Matrixd::translate(-position.x(), -position.y(), -position.z());
}

void D6Camera::setNewLook(osg::Vec3d newLook, osg::Vec3d side)
{
    look = unit(newLook);
    // side need not be perpendicular to newLook, but must not be parallel to it, or up and right
    // become zero.
    up = unit(look ^ side);
    right = unit(up ^ look);
}

void D6Camera::setUnit()
{
    // Needs a position off the z axis, where the next product would be zero. A position on the
    // positive x axis gives up (1, 0, 0), right (0, -1, 0) and look (0, 0, -1).
    up = unit(position);
    right = unit(up ^ osg::Vec3d(0.0, 0.0, 1.0));
    look = unit(up ^ right);
}

void D6Camera::setCamera(D6Camera* other)
{
    position = other->position;
    right = other->right;
    up = other->up;
    look = other->look;
}
