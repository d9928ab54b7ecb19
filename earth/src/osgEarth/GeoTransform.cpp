/*
 * Keeps a transform's matrix at a geographic position and moves it when the terrain below changes.
 * setPosition and setTerrain both end in clamp, which builds the matrix, and a callback registered
 * with the terrain calls clamp again when a tile containing a relative position arrives. The
 * transform and its callback hold the terrain and the transform through observers, so neither
 * keeps the other side alive and each use has to lock first.
 */
#include <osgEarth/GeoTransform>

#include <osgEarth/TileKey>

namespace osgEarth {

// Places its transform again when a tile under the transform's position is
// added to the terrain.
class GeoTransform::ClampCallback : public TerrainCallback
{
public:
    explicit ClampCallback(GeoTransform* owner) : _owner(owner) {}

    void onTileAdded(const TileKey& key, osg::Node*, TerrainCallbackContext& context) override
    {
        osg::ref_ptr<GeoTransform> owner;
        // The transform is gone, so the callback asks to be taken off the terrain. Otherwise the
        // lock keeps the owner alive until this call ends.
        if (!_owner.lock(owner)) {
            context.remove();
            return;
        }
        const GeoPoint& p = owner->getPosition();
        if (p.isValid() && p.isRelative() && key.getExtent().contains(p))
            owner->clamp();
    }

    // Only tiles under the transform's position concern it.
    bool getLocation(GeoPoint& out) const override
    {
        osg::ref_ptr<GeoTransform> owner;
        if (!_owner.lock(owner) || !owner->getPosition().isValid())
            return false;
        out = owner->getPosition();
        return true;
    }

private:
    osg::observer_ptr<GeoTransform> _owner;
};

GeoTransform::GeoTransform() : _position(GeoPoint::INVALID) {}

GeoTransform::~GeoTransform()
{
    // The terrain may have been destroyed first; then there is nothing left to unregister from.
    osg::ref_ptr<Terrain> terrain;
    if (_clampCallback.valid() && _terrain.lock(terrain))
        terrain->removeTerrainCallback(_clampCallback.get());
}

void GeoTransform::setTerrain(Terrain* terrain)
{
    osg::ref_ptr<Terrain> old;
    _terrain.lock(old);
    // Setting the same terrain again must not register a second callback.
    if (old.get() == terrain)
        return;
    if (old.valid() && _clampCallback.valid())
        old->removeTerrainCallback(_clampCallback.get());
    _clampCallback = nullptr;
    _terrain = terrain;
    if (terrain) {
        _clampCallback = new ClampCallback(this);
        terrain->addTerrainCallback(_clampCallback.get());
    }
    if (_position.isValid())
        clamp();
}

Terrain* GeoTransform::getTerrain() const
{
    osg::ref_ptr<Terrain> terrain;
    _terrain.lock(terrain);
    return terrain.get();
}

bool GeoTransform::setPosition(const GeoPoint& position)
{
    if (!position.isValid())
        return false;
    _position = position;
    // The terrain files the callback by its position.
    osg::ref_ptr<Terrain> terrain;
    if (_clampCallback.valid() && _terrain.lock(terrain)) {
        // Removed and added again after _position has changed, because getLocation reports the new
        // position from then on.
        terrain->removeTerrainCallback(_clampCallback.get());
        terrain->addTerrainCallback(_clampCallback.get());
    }
    return clamp();
}

bool GeoTransform::clamp()
{
    if (!_position.isValid())
        return false;
    // Works on a copy: _position keeps its relative height, so the next tile can be clamped from
    // the original value.
    GeoPoint placed = _position;
    if (placed.isRelative()) {
        osg::ref_ptr<Terrain> terrain;
        double z = placed.z();
        // Without a terrain answer the relative altitude stands on height 0.
        if (_terrain.lock(terrain) && placed.transformZ(ALTMODE_ABSOLUTE, terrain.get(), z))
            placed.z() = z;
        // z now counts as absolute, whether or not the terrain answered; createLocalToWorld does
        // not look at the mode.
        placed.altitudeMode() = ALTMODE_ABSOLUTE;
    }
    osg::Matrixd l2w;
    if (!placed.createLocalToWorld(l2w))
        return false;
    setMatrix(l2w);
    return true;
}

} // namespace osgEarth
