/*
 * Downloads vector tiles one key at a time and stores the received bytes unchanged as .pbf files
 * in level/column/row folders. handleTile derives the row and URL from the key, and fetchTile does
 * the reading and writing. Both requestRow and fetchTile are static, and the XYZ handler uses them
 * as well.
 */
#include "FeatureTileHandler.h"

#include <osgEarth/FileUtils>
#include <osgEarth/Registry>
#include <osgEarth/TileVisitor>
#include <osgEarth/URI>

#include <osgDB/FileNameUtils>

#include <SysTextCode.h>

#include <fstream>

namespace PackageQt {

FeatureTileHandler::FeatureTileHandler(const std::string& url, const std::string& destination, bool invertY)
    : _url(url), _destination(destination), _invertY(invertY)
{
}

unsigned FeatureTileHandler::requestRow(const osgEarth::TileKey& key, bool invertY)
{
    if (invertY)
        return key.getTileY();
    // Counts rows from the other end: with 4 rows at a level, key row 0 becomes 4 - 0 - 1 = 3.
    unsigned wide = 0, high = 0;
    key.getProfile()->getNumTiles(key.getLOD(), wide, high);
    return high - key.getTileY() - 1;
}

bool FeatureTileHandler::fetchTile(const std::string& url, const std::string& destination, const osgEarth::TileKey& key,
                                   unsigned row)
{
    osgEarth::ReadResult result =
        osgEarth::URI(url).readString(osgEarth::Registry::instance()->getDefaultOptions(), nullptr);
    // An empty body counts as a failure, and no folder or file is made for it.
    if (result.getString().empty() || !result.succeeded())
        return false;
    const std::string folder =
        destination + "/" + std::to_string(key.getLOD()) + "/" + std::to_string(key.getTileX()) + "/";
    const std::string file = folder + std::to_string(row) + ".pbf";
    // The stream creates no folders, so they must exist before it opens the file.
    osgEarth::makeDirectoryForFile(osgDB::getSysTextCode(file));
    std::ofstream out(osgDB::getSysTextCode(file), std::ios::binary | std::ios::trunc);
    if (out)
        out.write(result.getString().data(), static_cast<std::streamsize>(result.getString().size()));
    return true;
}

bool FeatureTileHandler::handleTile(const osgEarth::TileKey& key, const osgEarth::TileVisitor& tv)
{
    if (key.getLOD() < tv.getPackagerMinLevel())
        return true;
    const unsigned row = requestRow(key, _invertY);
    // getFilePath drops the last part of the URL, so data/tfs.xml leads to data/3/5/2.pbf.
    const std::string url = osgDB::getFilePath(_url) + "/" + std::to_string(key.getLOD()) + "/" +
                            std::to_string(key.getTileX()) + "/" + std::to_string(row) + ".pbf";
    return fetchTile(url, _destination, key, row);
}

} // namespace PackageQt
