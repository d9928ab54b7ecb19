#pragma once

#include <osgEarth/TileHandler>

#include <string>

namespace PackageQt {

/**
 * Fetches the vector tile of each visited key from a TFS server
 * (path of the URL + "/z/x/row.pbf", rows from the south unless invert-y)
 * and saves it under the destination folder with the same path.
 */
class FeatureTileHandler : public osgEarth::TileHandler
{
public:
    FeatureTileHandler(const std::string& url, const std::string& destination, bool invertY);
    FeatureTileHandler(const FeatureTileHandler& other) = default;
    FeatureTileHandler& operator=(const FeatureTileHandler& other) = default;

    bool handleTile(const osgEarth::TileKey& key, const osgEarth::TileVisitor& tv) override;

    // The row a request names: the key's own row with invert-y, else counted from the south.
    static unsigned requestRow(const osgEarth::TileKey& key, bool invertY);
    // Reads url and writes its bytes to destination/z/x/row.pbf; false when nothing came.
    static bool fetchTile(const std::string& url, const std::string& destination, const osgEarth::TileKey& key,
                          unsigned row);

protected:
    ~FeatureTileHandler() override = default;

private:
    std::string _url;
    std::string _destination;
    bool _invertY;
};

} // namespace PackageQt
