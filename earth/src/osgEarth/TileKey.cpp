/*
 * Names one tile of a profile by level, column and row, and derives its relatives by integer
 * arithmetic. A step down doubles the column and row, and a step up halves them. Derived keys go
 * through the checking constructor, so numbers outside the profile's grid give a key without a
 * profile.
 */
#include <osgEarth/TileKey>

#include <osgEarth/Profile>
#include <osgEarth/StringUtils>

using namespace osgEarth;

TileKey TileKey::INVALID;

TileKey::TileKey() : _lod(0), _x(0), _y(0) {}

TileKey::TileKey(unsigned lod, unsigned tileX, unsigned tileY, const Profile* profile)
    : _lod(lod), _x(tileX), _y(tileY), _profile(profile)
{
    if (!_profile.valid())
        return;
    unsigned wide = 0, high = 0;
    _profile->getNumTiles(lod, wide, high);
    // Extent and text are set only for a tile inside the profile's grid.
    if (tileX >= wide || tileY >= high) {
        _profile = nullptr;
        return;
    }
    _extent = _profile->calculateExtent(lod, tileX, tileY);
    _key = Stringify() << lod << "/" << tileX << "/" << tileY;
}

TileKey TileKey::createChildKey(unsigned quadrant) const
{
    if (!valid() || quadrant > 3)
        return INVALID;
    // Bit 0 of the quadrant picks the column, bit 1 the row: quadrant 3 of 3/2/1 is 4/5/3.
    return TileKey(_lod + 1, _x * 2 + (quadrant & 1), _y * 2 + (quadrant >> 1), _profile.get());
}

TileKey TileKey::createParentKey() const
{
    if (!valid() || _lod == 0)
        return INVALID;
    return TileKey(_lod - 1, _x / 2, _y / 2, _profile.get());
}

TileKey TileKey::createAncestorKey(unsigned ancestorLod) const
{
    if (!valid() || ancestorLod > _lod)
        return INVALID;
    // Column 13 at level 4 lies under column 13 >> 2 = 3 at level 2.
    const unsigned shift = _lod - ancestorLod;
    return TileKey(ancestorLod, _x >> shift, _y >> shift, _profile.get());
}

unsigned TileKey::getQuadrant() const
{
    return (_x & 1) + 2 * (_y & 1);
}

bool TileKey::operator==(const TileKey& rhs) const
{
    if (!valid() && !rhs.valid())
        return true;
    return valid() && rhs.valid() && _lod == rhs._lod && _x == rhs._x && _y == rhs._y &&
           (_profile == rhs._profile || _profile->isHorizEquivalentTo(rhs._profile.get()));
}

// The profile takes no part, so keys with the same numbers are equivalent to an ordered container.
bool TileKey::operator<(const TileKey& rhs) const
{
    if (_lod != rhs._lod)
        return _lod < rhs._lod;
    if (_x != rhs._x)
        return _x < rhs._x;
    return _y < rhs._y;
}
