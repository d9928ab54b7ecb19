/*
 * Writes the tiles of one image or elevation layer into a folder tree and can then create the
 * description beside them. A run picks a handler for the layer's type and lends it to the visitor,
 * which calls it tile by tile. The handler asks getTilePath for the file name, and the same path
 * decides whether an existing file is kept, whether a retry names it and what is blacklisted, so
 * its format must stay the same throughout. writeXML needs a layer that already has a profile,
 * which a run obtains by opening the layer.
 */
#include <osgEarthUtil/TMSPackager>

#include <osgEarth/ElevationLayer>
#include <osgEarth/ImageLayer>
#include <osgEarth/ImagePyramidHandler>
#include <osgEarth/ImageUtils>
#include <osgEarth/Registry>

#include "../osgEarthDrivers/DriverUtils.h"
#include "../osgEarthDrivers/HeightFieldCodec.h"

#include <osgDB/ReaderWriter>
#include <osgDB/Registry>
#include <osgDB/WriteFile>

#include <atomic>
#include <filesystem>
#include <sstream>

namespace osgEarth {
namespace Util {

using Drivers::DriverUtils;
using Drivers::HeightFieldCodec;

namespace {

// Whether a tile's file stays as it is: it exists and the run keeps existing
// files (no overwrite, or a retry run that does not name it).
bool keepsFile(const TMSPackager& packager, const std::set<std::string>* retry, const std::string& path)
{
    // With overwriting off, an existing file is kept even if the retry set names it. With it on, a
    // retry run rewrites the named files, keeps the other existing ones and still creates absent
    // ones.
    const bool inRetry = retry && retry->count(path) > 0;
    // The error_code overload makes a failing lookup count as "does not exist" instead of
    // throwing.
    std::error_code ec;
    return (!packager.getOverwrite() || (retry && !inRetry)) && std::filesystem::exists(path, ec);
}

// A tile the source says it has but did not deliver goes to the blacklist.
void blacklistMissing(TerrainLayer* layer, const TileKey& key, const std::string& path)
{
    TileSource* source = layer->getTileSource();
    // A key outside the source's data or the layer's legal range is expected to be empty, so it is
    // not recorded as a failure.
    if (source && source->hasData(key) && layer->isKeyInLegalRange(key))
        Registry::instance()->blacklist(path);
}

// Writes one image layer's tiles for a visitor (coarser levels from the
// finer tiles when the source would read them at full resolution).
class PackageImageHandler : public ImagePyramidHandler
{
public:
    // The packager and the retry set are borrowed, not copied, and must outlive the handler.
    // runLayer meets this by using the handler only during its own call.
    PackageImageHandler(ImageLayer* layer, const TMSPackager& packager, const std::set<std::string>* retry)
        : ImagePyramidHandler(layer), _packager(packager), _retry(retry)
    {
    }

    osg::ref_ptr<osg::Image> readImage(const TileKey& key) override
    {
        // The base class does the reading. This override only notes a missing tile and passes the
        // null image on.
        osg::ref_ptr<osg::Image> image = ImagePyramidHandler::readImage(key);
        if (!image.valid())
            blacklistMissing(getLayer(), key, _packager.getTilePath(key));
        return image;
    }

    bool keepsTile(const TileKey& key) const override
    {
        return keepsFile(_packager, _retry, _packager.getTilePath(key));
    }

    bool writeImage(const TileKey& key, const osg::Image& image) override
    {
        // Encoded in memory first, so an image that cannot be encoded never reaches the file.
        std::string bytes;
        return ImageUtils::encodeImage(image, _packager.getExtension(), _packager.getWriteOptions(), bytes) &&
               DriverUtils::writeFile(_packager.getTilePath(key), bytes);
    }

private:
    const TMSPackager& _packager;
    const std::set<std::string>* _retry;
};

// Writes one elevation layer's tiles for a visitor; keeps no per-tile state.
class PackageHeightHandler : public TileHandler
{
public:
    PackageHeightHandler(ElevationLayer* layer, const TMSPackager& packager, const std::set<std::string>* retry)
        : _layer(layer), _packager(packager), _retry(retry)
    {
    }

    // Returns true when the tile was written or needs no work, and false when its heights are
    // missing or could not be stored.
    bool handleTile(const TileKey& key, const TileVisitor& tv) override
    {
        if (key.getLOD() < tv.getPackagerMinLevel())
            return true;
        const std::string path = _packager.getTilePath(key);
        // Tested before the heights are created, so a kept tile costs no read from the source.
        if (keepsFile(_packager, _retry, path))
            return true;
        GeoHeightField tile = _layer->createHeightField(key);
        if (!tile.valid()) {
            // Missing data goes to the blacklist and is not counted as a failed write; the counter
            // covers encoding and file errors only.
            blacklistMissing(_layer, key, path);
            return false;
        }
        std::string bytes;
        if (!encodeHeights(*tile.getHeightField(), bytes)) {
            ++_failedWrites;
            return false;
        }
        if (DriverUtils::writeFile(path, bytes))
            return true;
        ++_failedWrites;
        return false;
    }

    unsigned getNumFailedWrites() const { return _failedWrites; }

private:
    // TIFF heights go through the project's own codec, any other extension through the osgDB
    // plugin registered for it. Having no such plugin is a failure.
    bool encodeHeights(const osg::HeightField& hf, std::string& out) const
    {
        const std::string ext = _packager.getExtension();
        if (ext == "tif" || ext == "tiff")
            return HeightFieldCodec::encode(hf, out);
        osgDB::ReaderWriter* rw = osgDB::Registry::instance()->getReaderWriterForExtension(ext);
        if (!rw)
            return false;
        std::ostringstream buffer;
        if (!rw->writeHeightField(hf, buffer, _packager.getWriteOptions()).success())
            return false;
        out = buffer.str();
        // An empty buffer is a failure even if the plugin reported success, so no empty tile file
        // is written.
        return !out.empty();
    }

    ElevationLayer* _layer;
    const TMSPackager& _packager;
    const std::set<std::string>* _retry;
    // Atomic, so that handleTile calls from several threads lose no count.
    std::atomic<unsigned> _failedWrites{0};
};

} // namespace

TMSPackager::TMSPackager() = default;

osg::ref_ptr<const osg::Image> TMSPackager::imageForExtension(const osg::Image* image, const std::string& extension)
{
    return ImageUtils::imageForFormat(image, extension);
}

std::string TMSPackager::getLayerFolder() const
{
    return _destination + "/" + _layerName;
}

std::string TMSPackager::getTilePath(const TileKey& key) const
{
    unsigned wide = 0, high = 0;
    key.getProfile()->getNumTiles(key.getLOD(), wide, high);
    // Keys count rows from the north, the files from the south. With 2 rows at level 1, tile y 0
    // becomes row 2 - 1 - 0 = 1, so the key at x 3 ends in "/1/3/1" plus the extension.
    const unsigned row = high - 1 - key.getTileY();
    return getLayerFolder() + "/" + std::to_string(key.getLOD()) + "/" + std::to_string(key.getTileX()) + "/" +
           std::to_string(row) + "." + _extension;
}

// Shared body of both run overloads; a null retry set means an ordinary run. Returns false without
// a layer, visitor or profile, and for a layer that is neither image nor elevation.
bool TMSPackager::runLayer(TerrainLayer* layer, const std::set<std::string>* retry)
{
    if (!layer || !_visitor.valid())
        return false;
    if (!layer->getProfile())
        layer->open();
    const Profile* profile = layer->getProfile();
    if (!profile)
        return false;
    // The visitor belongs to the packager's user, so its own handler is remembered and put back
    // after the run. The ref_ptr keeps it alive while it is replaced.
    osg::ref_ptr<TileHandler> previous = _visitor->getTileHandler();
    osg::ref_ptr<TileHandler> handler;
    if (ImageLayer* image = dynamic_cast<ImageLayer*>(layer))
        handler = new PackageImageHandler(image, *this, retry);
    else if (ElevationLayer* elevation = dynamic_cast<ElevationLayer*>(layer))
        handler = new PackageHeightHandler(elevation, *this, retry);
    else
        return false;
    _visitor->setTileHandler(handler.get());
    const bool done = _visitor->run(profile);
    _visitor->setTileHandler(previous.get());
    // Read only after the visitor has finished, and added to the total, so counts of successive
    // runs accumulate.
    if (auto* i = dynamic_cast<PackageImageHandler*>(handler.get()))
        _numFailedWrites += i->getNumFailedWrites();
    else if (auto* h = dynamic_cast<PackageHeightHandler*>(handler.get()))
        _numFailedWrites += h->getNumFailedWrites();
    return done;
}

bool TMSPackager::run(TerrainLayer* layer, Map*)
{
    return runLayer(layer, nullptr);
}

bool TMSPackager::run(TerrainLayer* layer, Map*, const std::set<std::string>& retry)
{
    // An empty set differs from null: with overwriting on it keeps every existing file, while null
    // rewrites them.
    return runLayer(layer, &retry);
}

bool TMSPackager::writeXML(TerrainLayer* layer, Map*)
{
    if (!layer || !layer->getProfile())
        return false;
    const std::string folder = getLayerFolder();
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    // An old description is removed before the driver opens the folder in create mode. Errors are
    // ignored here, since the file may not exist; the driver's open decides the result.
    std::filesystem::remove(folder + "/tms.xml", ec);
    Config conf("tms");
    conf.set("driver", "tms");
    conf.set("url", folder);
    conf.set("format", _extension);
    // The maximum level is known only through the visitor and is left out without one.
    if (_visitor.valid())
        conf.set("max_data_level", _visitor->getMaxLevel());
    conf.set("profile", layer->getProfile()->toProfileOptions().getConfig());
    TileSourceOptions options{ConfigOptions(conf)};
    osg::ref_ptr<TileSource> writer = TileSourceFactory::create(options);
    return writer.valid() && writer->open(TileSource::MODE_WRITE | TileSource::MODE_CREATE).isOK();
}

} // namespace Util
} // namespace osgEarth
