/*
 * Reads tiles from an image layer and hands them to writeImage for storing, counting successes and
 * failures. A visited tile passes through handleTile, which filters it, then readImage and write.
 * The layer may be null, in which case reads give no image and hasData is false.
 */
#include <osgEarth/ImagePyramidHandler>

#include <osgEarth/TileVisitor>

namespace osgEarth {

ImagePyramidHandler::ImagePyramidHandler(ImageLayer* layer) : _layer(layer) {}

// Each counter is loaded separately, so a copy taken during writes may pair values that never
// stood together.
ImagePyramidHandler::ImagePyramidHandler(const ImagePyramidHandler& other)
    : TileHandler(other), _layer(other._layer), _writes(other._writes.load()), _failedWrites(other._failedWrites.load())
{
}

ImagePyramidHandler& ImagePyramidHandler::operator=(const ImagePyramidHandler& other)
{
    _layer = other._layer;
    _writes = other._writes.load();
    _failedWrites = other._failedWrites.load();
    return *this;
}

bool ImagePyramidHandler::buildsFromFinerTiles() const
{
    const TileSource* source = _layer.valid() ? _layer->getTileSource() : nullptr;
    return source && source->readsCoarseTilesAtFullResolution();
}

osg::ref_ptr<osg::Image> ImagePyramidHandler::readImage(const TileKey& key)
{
    if (!_layer.valid())
        return nullptr;
    GeoImage image = _layer->createImage(key, nullptr);
    // The returned ref_ptr keeps the pixels alive after the local GeoImage is gone.
    return image.valid() ? const_cast<osg::Image*>(image.getImage()) : nullptr;
}

bool ImagePyramidHandler::write(const TileKey& key, const osg::Image& image)
{
    if (writeImage(key, image)) {
        ++_writes;
        return true;
    }
    ++_failedWrites;
    return false;
}

// A skipped tile returns true like a written one. A tile without an image returns false but leaves
// _failedWrites alone, as only write counts.
bool ImagePyramidHandler::handleTile(const TileKey& key, const TileVisitor& tv)
{
    if (key.getLOD() < tv.getPackagerMinLevel() || keepsTile(key))
        return true;
    osg::ref_ptr<osg::Image> image = readImage(key);
    return image.valid() && write(key, *image);
}

bool ImagePyramidHandler::hasData(const TileKey& key) const
{
    if (!_layer.valid())
        return false;
    const TileSource* source = _layer->getTileSource();
    return !source || (_layer->isKeyInLegalRange(key) && source->hasData(key));
}

} // namespace osgEarth
