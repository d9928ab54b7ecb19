#include "GroundNearPlane.h"

#include <osgEarth/MapNode>
#include <osgEarth/SpatialReference>
#include <osgEarth/Terrain>

#include <osgUtil/CullVisitor>

#include <algorithm>

namespace osgEarth {

namespace {

// Lets near come down to the ground's limit, then clamps the way the cull
// visitor does (its own near/far ratio lowered to the precision floor).
class GroundClamp : public osg::CullSettings::ClampProjectionMatrixCallback
{
public:
    GroundClamp(const osgUtil::CullVisitor* cv, double cameraRatio, double groundNear)
        : _cv(cv), _cameraRatio(cameraRatio), _groundNear(groundNear)
    {
    }

    bool clampProjectionMatrixImplementation(osg::Matrixf& projection, double& znear, double& zfar) const override
    {
        return clamp(projection, znear, zfar);
    }
    bool clampProjectionMatrixImplementation(osg::Matrixd& projection, double& znear, double& zfar) const override
    {
        return clamp(projection, znear, zfar);
    }

    double cameraRatio() const { return _cameraRatio; }

private:
    template <class M>
    bool clamp(M& projection, double& znear, double& zfar) const
    {
        if (zfar > znear)
            znear = std::max(znear, std::min(zfar * _cameraRatio, _groundNear));
        return _cv->osgUtil::CullVisitor::clampProjectionMatrixImplementation(projection, znear, zfar);
    }

    const osgUtil::CullVisitor* _cv;
    double _cameraRatio, _groundNear;
};

bool isPerspective(const osg::Matrixd& p)
{
    return p(0, 3) != 0.0 || p(1, 3) != 0.0 || p(2, 3) != 0.0;
}

} // namespace

double GroundNearPlane::heightAboveTerrain(const MapNode& mapNode, const osg::Vec3d& eye)
{
    const SpatialReference* srs = mapNode.getMapSRS();
    if (!srs)
        return eye.z();
    Terrain* terrain = mapNode.getTerrain();
    if (mapNode.isGeocentric()) {
        const SpatialReference* geo = srs->getGeographicSRS();
        osg::Vec3d lla;
        if (!geo->transformFromWorld(eye, lla))
            return eye.length();
        double ground = 0.0;
        if (terrain && terrain->getHeight(geo, lla.x(), lla.y(), &ground))
            return lla.z() - ground;
        return lla.z();
    }
    double ground = 0.0;
    if (terrain && terrain->getHeight(srs, eye.x(), eye.y(), &ground))
        return eye.z() - ground;
    return eye.z();
}

void GroundNearPlane::apply(osgUtil::CullVisitor& cv, const MapNode& mapNode)
{
    if (cv.getComputeNearFarMode() == osg::CullSettings::DO_NOT_COMPUTE_NEAR_FAR)
        return;
    // A clamp the camera brings is left to do its work (ours is there when
    // the map node is culled twice in a frame).
    const osg::CullSettings::ClampProjectionMatrixCallback* current = cv.getClampProjectionMatrixCallback();
    if (current && !dynamic_cast<const GroundClamp*>(current))
        return;
    const osg::RefMatrix* projection = cv.getProjectionMatrix();
    if (!projection || !isPerspective(*projection))
        return;
    // Below the ground (under water, in a cut-out) the eye is treated as
    // standing on it.
    const double above = std::max(heightAboveTerrain(mapNode, cv.getEyeLocal()), 1.0);
    const GroundClamp* ours = dynamic_cast<const GroundClamp*>(current);
    const double cameraRatio = ours ? ours->cameraRatio() : cv.getNearFarRatio();
    // Setting a value stops the visitor from taking it from the camera; the
    // mask is put back so the next frame starts from the camera's settings.
    const unsigned inherit = cv.getInheritanceMask();
    cv.setNearFarRatio(std::min(cameraRatio, minNearFarRatio));
    cv.setClampProjectionMatrixCallback(new GroundClamp(&cv, cameraRatio, above * smallFeatureRatio));
    cv.setInheritanceMask(inherit);
}

} // namespace osgEarth
