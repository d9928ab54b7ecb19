/*
 * Serves vector features from a tiled pyramid whose tile addresses come from a text template.
 * Initialisation fixes the template, the level range and the feature profile, either from the
 * options alone or, in TFS mode, from a layer document read first. Both cursor methods need that
 * state: they return null until the status is OK and a profile is set. They then turn tile keys
 * into locations, read and parse the bytes, and hand the features over in a list cursor.
 */
#include <osgEarthDrivers/feature_xyz/XYZFeatureSource>

#include <osgEarth/Progress>
#include <osgEarth/Registry>
#include <osgEarth/StringUtils>
#include <osgEarth/XmlUtils>

#include "DriverUtils.h"
#include "FeatureTileReader.h"

#include <sstream>

namespace osgEarth {
namespace Drivers {

using namespace osgEarth::Features;

XYZFeatureSource::XYZFeatureSource(const FeatureSourceOptions& options) : XYZFeatureSource(options, false) {}

// The tfs flag decides how the url is read (template or layer location) and which edge tile rows
// are counted from.
XYZFeatureSource::XYZFeatureSource(const FeatureSourceOptions& options, bool tfs)
    : FeatureSource(options), _xyzOptions(options), _tfs(tfs)
{
}

Status XYZFeatureSource::initialize(const osgDB::Options* readOptions)
{
    if (!_xyzOptions.url().isSet() || _xyzOptions.url()->empty())
        return Status(Status::ConfigurationError, "No \"url\" given");
    const std::string location = DriverUtils::resolve(_xyzOptions.url().get(), readOptions);
    // Negative levels become 0 and the maximum is never below the first: a minimum of 5 with a
    // maximum of 3 gives 5 and 5.
    _firstLevel = std::max(0, _xyzOptions.minLevel().get());
    _maxLevel = std::max(_firstLevel, _xyzOptions.maxLevel().get());

    if (!_tfs) {
        // All three placeholders are required, because without one of them different tiles would
        // share a location.
        if (location.find("{z}") == std::string::npos || location.find("{x}") == std::string::npos ||
            location.find("{y}") == std::string::npos)
            return Status(Status::ConfigurationError, "The \"url\" needs {z}, {x} and {y}: \"" + location + "\"");
        _template = location;
        osg::ref_ptr<const Profile> profile = _xyzOptions.profile().isSet()
                                                  ? Profile::create(_xyzOptions.profile().get())
                                                  : Registry::instance()->getSphericalMercatorProfile();
        if (!profile.valid())
            return Status(Status::ConfigurationError, "The \"profile\" option names no usable profile");
        osg::ref_ptr<FeatureProfile> fp = new FeatureProfile(profile->getExtent());
        fp->setTiled(true);
        fp->setProfile(profile.get());
        fp->setFirstLevel(_firstLevel);
        fp->setMaxLevel(_maxLevel);
        setFeatureProfile(fp.get());
        return Status::OK();
    }

    // TFS: the layer document, then tiles beside it.
    std::string base = location;
    // Places to look for the layer document, in order of preference. A url of "data/roads/tfs.xml"
    // is used as it is and gives the base "data/roads"; a bare "tfs.xml" gives ".".
    std::vector<std::string> candidates;
    if (endsWith(location, ".xml", false)) {
        candidates.push_back(location);
        const std::string::size_type slash = location.find_last_of('/');
        base = slash == std::string::npos ? std::string(".") : location.substr(0, slash);
    } else {
        // Trailing slashes go so that joined paths have no double one; a lone "/" stays, since it
        // is the root.
        while (base.size() > 1 && base.back() == '/')
            base.pop_back();
        candidates.push_back(base + "/tfs.xml");
        if (DriverUtils::isRemote(base))
            candidates.push_back(base);
    }
    _template = base + "/{z}/{x}/{y}." + _xyzOptions.format().get();
    std::string text, lastError;
    // The first candidate that can be read decides the result: if its content is rejected by
    // readLayer, the next one is not tried. When none can be read, the error reported is that of
    // the last.
    for (const std::string& c : candidates) {
        const Status s = DriverUtils::readBytes(c, readOptions, nullptr, text);
        if (s.isOK())
            return readLayer(text);
        lastError = s.message();
    }
    return Status(Status::ResourceUnavailable, "No TFS layer document: " + lastError);
}

// Completes a TFS set-up from the document's text. Levels in the document replace those of the
// options, while a profile in the options wins over the one derived from the document's extent.
Status XYZFeatureSource::readLayer(const std::string& text)
{
    std::istringstream in(text);
    osg::ref_ptr<XmlDocument> doc = XmlDocument::load(in, URIContext(), true);
    if (!doc.valid())
        return Status(Status::ConfigurationError, "The TFS layer document is not well-formed XML");
    const Config layer = doc->getConfig().child("layer");
    if (layer.empty())
        return Status(Status::ConfigurationError, "The TFS layer document has no Layer element");
    const Config extentConf = layer.child("extent");
    const std::string srsText = extentConf.value("srs");
    osg::ref_ptr<const SpatialReference> srs =
        SpatialReference::create(srsText.empty() ? std::string("wgs84") : srsText);
    if (!srs.valid())
        return Status(Status::ConfigurationError, "The TFS layer names an unknown reference \"" + srsText + "\"");
    // Missing bounds count as 0, so a document without an extent yields a box of no size here.
    GeoExtent extent(srs.get(), extentConf.value("xmin", 0.0), extentConf.value("ymin", 0.0),
                     extentConf.value("xmax", 0.0), extentConf.value("ymax", 0.0));
    if (layer.hasValue("firstlevel"))
        _firstLevel = layer.value("firstlevel", _firstLevel);
    if (layer.hasValue("maxlevel"))
        _maxLevel = layer.value("maxlevel", _maxLevel);
    osg::ref_ptr<const Profile> profile = _xyzOptions.profile().isSet()
                                              ? Profile::create(_xyzOptions.profile().get())
                                              : FeatureTileReader::profileFor(srs.get(), extent);
    if (!profile.valid())
        return Status(Status::ConfigurationError, "The TFS layer has no usable extent");
    osg::ref_ptr<FeatureProfile> fp = new FeatureProfile(extent.isValid() ? extent : profile->getExtent());
    fp->setTiled(true);
    fp->setProfile(profile.get());
    fp->setFirstLevel(_firstLevel);
    fp->setMaxLevel(_maxLevel);
    setFeatureProfile(fp.get());
    return Status::OK();
}

// Fills the template for one key. Key rows count from the north, so a scheme that counts from the
// south needs them flipped: at a level with 4 rows, row 0 becomes 4 - 1 - 0 = 3.
std::string XYZFeatureSource::getTileLocation(const TileKey& key) const
{
    unsigned wide = 0, high = 0;
    key.getProfile()->getNumTiles(key.getLOD(), wide, high);
    // TFS counts rows from the south unless inverted; XYZ from the north unless inverted.
    const bool fromSouth = _tfs ? !_xyzOptions.invertY().get() : _xyzOptions.invertY().get();
    const unsigned y = fromSouth ? high - 1 - key.getTileY() : key.getTileY();
    std::string out = _template;
    replaceIn(out, "{z}", std::to_string(key.getLOD()));
    replaceIn(out, "{x}", std::to_string(key.getTileX()));
    replaceIn(out, "{y}", std::to_string(y));
    return out;
}

// A tile that cannot be read gives an empty list, so callers cannot tell it from a tile without
// features.
FeatureList XYZFeatureSource::readTile(const TileKey& key, ProgressCallback* progress) const
{
    std::string bytes;
    if (DriverUtils::readBytes(getTileLocation(key), getReadOptions(), progress, bytes).isError())
        return FeatureList();
    return FeatureTileReader::read(bytes, _xyzOptions.format().get());
}

FeatureCursor* XYZFeatureSource::createFeatureCursor(const TileKey& key, const Symbology::Query& query,
                                                     ProgressCallback* progress)
{
    const FeatureProfile* fp = getFeatureProfile();
    if (!getStatus().isOK() || !fp || !key.valid())
        return nullptr;
    FeatureList features;
    // A key from another tiling or outside the level range reads nothing and leads to an empty
    // cursor, not null. The casts keep the comparison with the int levels signed.
    if (key.getProfile()->isHorizEquivalentTo(fp->getProfile()) && static_cast<int>(key.getLOD()) >= _firstLevel &&
        static_cast<int>(key.getLOD()) <= _maxLevel)
        features = readTile(key, progress);
    if (query.limit().isSet())
        while (features.size() > query.limit().get())
            features.pop_back();
    applyFilters(features, query);
    return new FeatureListCursor(features);
}

// Answers a query without a key by gathering tiles of the first level only; features found just at
// deeper levels do not appear.
FeatureCursor* XYZFeatureSource::createFeatureCursor(const Symbology::Query& query, ProgressCallback* progress)
{
    const FeatureProfile* fp = getFeatureProfile();
    if (!getStatus().isOK() || !fp)
        return nullptr;
    // Query bounds are taken to be in the profile's own reference; no transformation is made.
    GeoExtent area = query.bounds().isSet() ? GeoExtent(fp->getSRS(), query.bounds().get()) : fp->getExtent();
    std::vector<TileKey> keys;
    fp->getProfile()->getIntersectingTiles(area, static_cast<unsigned>(_firstLevel), keys);
    FeatureList features;
    // Limits one query to 256 tile reads; an area that needs more reads none and gives an empty
    // cursor.
    if (keys.size() <= 256) {
        for (const TileKey& key : keys) {
            // Cancelling ends the loop but keeps the features gathered so far.
            if (progress && progress->isCanceled())
                break;
            FeatureList tile = readTile(key, progress);
            // Splicing moves the list nodes instead of copying them, and leaves the tile's list
            // empty.
            features.splice(features.end(), tile);
        }
    }
    if (query.limit().isSet())
        while (features.size() > query.limit().get())
            features.pop_back();
    applyFilters(features, query);
    return new FeatureListCursor(features);
}

namespace {
const bool s_registered = [] {
    FeatureSourceFactory::registerDriver("xyz", [](const FeatureSourceOptions& o) { return new XYZFeatureSource(o); });
    return true;
}();
} // namespace

} // namespace Drivers
} // namespace osgEarth
