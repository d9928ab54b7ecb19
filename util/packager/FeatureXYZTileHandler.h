#pragma once

#include <osgEarth/TileHandler>

#include <atomic>
#include <string>

namespace PackageQt {

/**
 * Fetches the vector tile of each visited key from an XYZ URL template
 * ("{x}", "{y}", "{z}" or "${x}"..., subdomains as "[abc]") and saves it as
 * destination/z/x/y.pbf with the key's own row.
 */
class FeatureXYZTileHandler : public osgEarth::TileHandler
{
public:
    FeatureXYZTileHandler(const std::string& url, const std::string& destination, bool invertY);
    FeatureXYZTileHandler(const FeatureXYZTileHandler& other);
    FeatureXYZTileHandler& operator=(const FeatureXYZTileHandler& other);

    bool handleTile(const osgEarth::TileKey& key, const osgEarth::TileVisitor& tv) override;

    // The URL of the key's tile; each call takes the next subdomain letter.
    std::string createURL(const osgEarth::TileKey& key);

    const std::string& getSubdomains() const { return _subdomains; }
    const std::string& getSubdomainGroup() const { return _subdomainGroup; }

protected:
    ~FeatureXYZTileHandler() override = default;

private:
    std::string _url;
    std::string _destination;
    bool _invertY;
    std::string _template;
    std::string _subdomains;
    std::string _subdomainGroup;
    std::string::size_type _open = std::string::npos;
    std::string::size_type _close = std::string::npos;
    std::atomic<unsigned> _counter{0};
};

} // namespace PackageQt
