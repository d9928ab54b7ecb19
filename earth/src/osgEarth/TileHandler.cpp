/*
 * Supplies the defaults of a tile handler: data everywhere, nothing handled, no descent.
 */
#include <osgEarth/TileHandler>

namespace osgEarth {

bool TileHandler::handleTile(const TileKey&, const TileVisitor&)
{
    return false;
}

bool TileHandler::hasData(const TileKey&) const
{
    return true;
}

} // namespace osgEarth
