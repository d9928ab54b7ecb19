#include <osgEarthUtil/TMSPackager>

#include <osgEarth/ElevationLayer>
#include <osgEarth/ImageLayer>
#include <osgEarth/Registry>

#include "../osgEarthDrivers/DriverUtils.h"
#include "../osgEarthDrivers/HeightFieldCodec.h"

#include <osgDB/ReaderWriter>
#include <osgDB/Registry>
#include <osgDB/WriteFile>

#include <filesystem>
#include <sstream>

namespace osgEarth {
namespace Util {

using Drivers::DriverUtils;
using Drivers::HeightFieldCodec;

namespace {

// Writes one layer's tiles for a visitor; keeps no per-tile state.
class PackageTileHandler : public TileHandler
{
public:
    PackageTileHandler(TerrainLayer* layer, const TMSPackager& packager, const std::set<std::string>* retry)
        : _layer(layer), _packager(packager), _retry(retry)
    {
    }

    bool handleTile(const TileKey& key, const TileVisitor& tv) override
    {
        if (key.getLOD() < tv.getPackagerMinLevel())
            return true;
        const std::string path = _packager.getTilePath(key);
        std::error_code ec;
        const bool inRetry = _retry && _retry->count(path) > 0;
        if ((!_packager.getOverwrite() || (_retry && !inRetry)) && std::filesystem::exists(path, ec))
            return true;

        std::string bytes;
        bool fetched = false;
        if (ImageLayer* image = dynamic_cast<ImageLayer*>(_layer)) {
            GeoImage tile = image->createImage(key);
            fetched = tile.valid();
            if (fetched && !encodeImage(*tile.getImage(), bytes))
                return false;
        } else if (ElevationLayer* elevation = dynamic_cast<ElevationLayer*>(_layer)) {
            GeoHeightField tile = elevation->createHeightField(key);
            fetched = tile.valid();
            if (fetched && !encodeHeights(*tile.getHeightField(), bytes))
                return false;
        }
        if (!fetched) {
            TileSource* source = _layer->getTileSource();
            if (source && source->hasData(key) && _layer->isKeyInLegalRange(key))
                Registry::instance()->blacklist(path);
            return false;
        }
        return DriverUtils::writeFile(path, bytes);
    }

private:
    bool encodeImage(const osg::Image& image, std::string& out) const
    {
        const std::string ext = _packager.getExtension();
        osgDB::ReaderWriter* rw = osgDB::Registry::instance()->getReaderWriterForExtension(ext);
        if (!rw)
            return false;
        osg::ref_ptr<const osg::Image> source = TMSPackager::imageForExtension(&image, ext);
        std::ostringstream buffer;
        if (!rw->writeImage(*source, buffer, _packager.getWriteOptions()).success())
            return false;
        out = buffer.str();
        return !out.empty();
    }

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
        return !out.empty();
    }

    TerrainLayer* _layer;
    const TMSPackager& _packager;
    const std::set<std::string>* _retry;
};

} // namespace

TMSPackager::TMSPackager() = default;

osg::ref_ptr<const osg::Image> TMSPackager::imageForExtension(const osg::Image* image, const std::string& extension)
{
    if (!image || (extension != "jpg" && extension != "jpeg") || image->getPixelFormat() != GL_RGBA ||
        image->getDataType() != GL_UNSIGNED_BYTE)
        return image;
    osg::ref_ptr<osg::Image> rgb = new osg::Image;
    rgb->allocateImage(image->s(), image->t(), 1, GL_RGB, GL_UNSIGNED_BYTE);
    for (int t = 0; t < image->t(); ++t) {
        const unsigned char* in = image->data(0, t);
        unsigned char* out = rgb->data(0, t);
        for (int x = 0; x < image->s(); ++x)
            for (int c = 0; c < 3; ++c)
                out[x * 3 + c] = in[x * 4 + c];
    }
    return rgb;
}

std::string TMSPackager::getLayerFolder() const
{
    return _destination + "/" + _layerName;
}

std::string TMSPackager::getTilePath(const TileKey& key) const
{
    unsigned wide = 0, high = 0;
    key.getProfile()->getNumTiles(key.getLOD(), wide, high);
    const unsigned row = high - 1 - key.getTileY();
    return getLayerFolder() + "/" + std::to_string(key.getLOD()) + "/" + std::to_string(key.getTileX()) + "/" +
           std::to_string(row) + "." + _extension;
}

bool TMSPackager::runLayer(TerrainLayer* layer, const std::set<std::string>* retry)
{
    if (!layer || !_visitor.valid())
        return false;
    if (!layer->getProfile())
        layer->open();
    const Profile* profile = layer->getProfile();
    if (!profile)
        return false;
    osg::ref_ptr<TileHandler> previous = _visitor->getTileHandler();
    _visitor->setTileHandler(new PackageTileHandler(layer, *this, retry));
    const bool done = _visitor->run(profile);
    _visitor->setTileHandler(previous.get());
    return done;
}

bool TMSPackager::run(TerrainLayer* layer, Map*)
{
    return runLayer(layer, nullptr);
}

bool TMSPackager::run(TerrainLayer* layer, Map*, const std::set<std::string>& retry)
{
    return runLayer(layer, &retry);
}

bool TMSPackager::writeXML(TerrainLayer* layer, Map*)
{
    if (!layer || !layer->getProfile())
        return false;
    const std::string folder = getLayerFolder();
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    std::filesystem::remove(folder + "/tms.xml", ec);
    Config conf("tms");
    conf.set("driver", "tms");
    conf.set("url", folder);
    conf.set("format", _extension);
    if (_visitor.valid())
        conf.set("max_data_level", _visitor->getMaxLevel());
    conf.set("profile", layer->getProfile()->toProfileOptions().getConfig());
    TileSourceOptions options{ConfigOptions(conf)};
    osg::ref_ptr<TileSource> writer = TileSourceFactory::create(options);
    return writer.valid() && writer->open(TileSource::MODE_WRITE | TileSource::MODE_CREATE).isOK();
}

} // namespace Util
} // namespace osgEarth
