/*
 * Serves vector features through GDAL/OGR, or from a single geometry given as well-known text.
 * initialize picks the source, readLayer finds the layer and derives the profile and schema, and
 * toFeature converts OGR records for createFeatureCursor and getFeature. Either _layer is set or
 * _inline holds the feature, and the reading methods branch on that; _layer belongs to _ds and is
 * valid only while that is open. One recursive mutex guards these handles, because a query leaves
 * filters and a read position on the shared layer while it runs. Editing needs openWrite, which
 * create turns on before opening the file it has made.
 */
#include <osgEarthDrivers/feature_ogr/OGRFeatureSource>

#include <osgEarth/Notify>
#include <osgEarth/Progress>
#include <osgEarth/StringUtils>
#include <osgEarthFeatures/GeometryUtils>

#include "DriverUtils.h"

#include <cpl_error.h>
#include <cpl_string.h>
#include <gdal.h>
#include <ogr_api.h>
#include <ogr_srs_api.h>

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace osgEarth {
namespace Drivers {

using namespace osgEarth::Features;
using namespace osgEarth::Symbology;

namespace {

// Silences GDAL's error output for a scope. The handlers form a stack, so push and pop must pair
// up; the destructor sees to that on early returns too.
struct QuietErrors
{
    QuietErrors() { CPLPushErrorHandler(CPLQuietErrorHandler); }
    ~QuietErrors() { CPLPopErrorHandler(); }
};

// Multi-part lines and polygons map to the type of their parts, while a multipoint is a point set
// of its own. Flattening drops the Z and M variants first, so a 3D point layer still counts as
// points. Anything else, such as a geometry collection, is unknown.
Geometry::Type typeOf(OGRwkbGeometryType t)
{
    switch (wkbFlatten(t)) {
    case wkbPoint:
        return Geometry::TYPE_POINT;
    case wkbMultiPoint:
        return Geometry::TYPE_POINTSET;
    case wkbLineString:
    case wkbMultiLineString:
        return Geometry::TYPE_LINESTRING;
    case wkbPolygon:
    case wkbMultiPolygon:
        return Geometry::TYPE_POLYGON;
    default:
        return Geometry::TYPE_UNKNOWN;
    }
}

// The reverse of typeOf for new layers, always in the single form. Rings are stored as polygons,
// and an unknown type yields a layer not bound to one geometry kind.
OGRwkbGeometryType ogrTypeOf(Geometry::Type t)
{
    switch (t) {
    case Geometry::TYPE_POINT:
        return wkbPoint;
    case Geometry::TYPE_POINTSET:
        return wkbMultiPoint;
    case Geometry::TYPE_LINESTRING:
        return wkbLineString;
    case Geometry::TYPE_RING:
    case Geometry::TYPE_POLYGON:
        return wkbPolygon;
    default:
        return wkbUnknown;
    }
}

// Picks the GDAL driver for a new file when the options name none. The extension is compared in
// lower case, so "Roads.GeoJSON" gives "GeoJSON"; an unlisted or absent extension falls back to a
// shapefile.
std::string driverForPath(const std::string& path)
{
    const std::string ext = toLower(std::filesystem::path(path).extension().string());
    if (ext == ".shp")
        return "ESRI Shapefile";
    if (ext == ".json" || ext == ".geojson")
        return "GeoJSON";
    if (ext == ".gpkg")
        return "GPKG";
    if (ext == ".kml")
        return "KML";
    if (ext == ".gml")
        return "GML";
    if (ext == ".csv")
        return "CSV";
    return "ESRI Shapefile";
}

// One attribute of an ordering; earlier keys in the list take precedence over later ones.
struct SortKey
{
    std::string field;
    bool descending = false;
};

// "field [ASC|DESC], ..."; false for any other text.
bool parseOrderBy(const std::string& text, std::vector<SortKey>& out)
{
    std::string part;
    // The added comma ends the last part, so no separate step is needed after the loop. "name
    // desc, pop" gives the keys name (descending) and pop (ascending).
    for (char c : text + ",") {
        if (c != ',') {
            part += c;
            continue;
        }
        std::vector<std::string> words;
        std::string w;
        // The added space closes the last word in the same way.
        for (char d : part + " ") {
            if (std::isspace(static_cast<unsigned char>(d))) {
                if (!w.empty())
                    words.push_back(w);
                w.clear();
            } else {
                w += d;
            }
        }
        part.clear();
        // An empty part fails the whole text, so "a,,b" and a trailing comma are refused. Keys
        // parsed before the failure stay in out, so callers must not use it after false.
        if (words.empty() || words.size() > 2)
            return false;
        // Only plain names of letters, digits and underscores pass; quoted names and expressions
        // are refused.
        for (char d : words[0])
            if (!std::isalnum(static_cast<unsigned char>(d)) && d != '_')
                return false;
        SortKey key;
        key.field = words[0];
        if (words.size() == 2) {
            if (ciEquals(words[1], "desc"))
                key.descending = true;
            else if (!ciEquals(words[1], "asc"))
                return false;
        }
        out.push_back(key);
    }
    return !out.empty();
}

// Strict ordering for the sort: the first key on which the two features differ decides, and
// features equal on all keys are not less than each other.
bool lessBy(const std::vector<SortKey>& keys, const Feature* a, const Feature* b)
{
    for (const SortKey& k : keys) {
        const auto ia = a->getAttrs().find(k.field), ib = b->getAttrs().find(k.field);
        // A missing attribute and one set to null are treated alike.
        const bool ha = ia != a->getAttrs().end() && ia->second.isSet();
        const bool hb = ib != b->getAttrs().end() && ib->second.isSet();
        if (ha != hb)
            return k.descending ? ha : hb; // nulls first when ascending
        // Here both are unset, which is a tie on this key, so the next one decides.
        if (!ha)
            continue;
        const AttributeValue& va = ia->second;
        const AttributeValue& vb = ib->second;
        int cmp = 0;
        // One string is enough to compare both as text, where "10" comes before "2"; otherwise
        // both go through double, where 2 comes before 10.
        if (va.first == ATTRTYPE_STRING || vb.first == ATTRTYPE_STRING) {
            cmp = va.getString().compare(vb.getString());
        } else {
            const double da = va.getDouble(), db = vb.getDouble();
            cmp = da < db ? -1 : (da > db ? 1 : 0);
        }
        if (cmp != 0)
            return k.descending ? cmp > 0 : cmp < 0;
    }
    return false;
}

} // namespace

OGRFeatureSource::OGRFeatureSource(const FeatureSourceOptions& options) : FeatureSource(options), _ogrOptions(options)
{
}

OGRFeatureSource::~OGRFeatureSource()
{
    // Closing the data set also ends the layer handle, which is not freed by itself. An inline
    // source has no data set to close.
    std::lock_guard<std::recursive_mutex> lock(_mutex);
    if (_ds)
        GDALClose(static_cast<GDALDatasetH>(_ds));
}

// Sources are tried in a fixed order: inline text, geometry URL, data URL, connection string. The
// first one given is used, and its failure is returned as an error without trying the next.
Status OGRFeatureSource::initialize(const osgDB::Options* readOptions)
{
    DriverUtils::initGDAL();
    std::lock_guard<std::recursive_mutex> lock(_mutex);
    const OGRFeatureOptions& opt = _ogrOptions;

    // Inline geometry: one feature.
    if ((opt.geometryText().isSet() && !opt.geometryText()->empty()) ||
        (opt.geometryUrl().isSet() && !opt.geometryUrl()->empty())) {
        // Inline text wins over the geometry URL, which is read only when the text is empty.
        std::string wkt = opt.geometryText().get();
        if (wkt.empty()) {
            const Status s = DriverUtils::readBytes(DriverUtils::resolve(opt.geometryUrl().get(), readOptions),
                                                    readOptions, nullptr, wkt);
            if (s.isError())
                return Status(Status::ResourceUnavailable, "Cannot read the geometry: " + s.message());
        }
        osg::ref_ptr<Geometry> geometry = Features::GeometryUtils::geometryFromWKT(trim(wkt));
        if (!geometry.valid())
            return Status(Status::ConfigurationError, "The geometry is not well-known text");
        // The coordinates carry no reference of their own, so the configured profile supplies it.
        // WGS84 stands in both when none is configured and when the configured one cannot be
        // created.
        _srs = opt.profile().isSet() && opt.profile()->srsString().isSet()
                   ? SpatialReference::create(opt.profile()->srsString().get())
                   : SpatialReference::create("wgs84");
        if (!_srs.valid())
            _srs = SpatialReference::create("wgs84");
        // The single feature gets the ID 1, the one to pass to getFeature.
        osg::ref_ptr<Feature> feature = new Feature(geometry.get(), _srs.get(), Style(), 1);
        // Lines follow the interpolation asked for, as those of a file do.
        if (_ogrOptions.geoInterp().isSet())
            feature->geoInterp() = _ogrOptions.geoInterp().get();
        _geometryType = geometry->getComponentType();
        _inline.push_back(feature);
        GeoExtent extent = feature->getExtent();
        // Without a valid extent the profile still carries the spatial reference, which users of
        // the source need.
        osg::ref_ptr<FeatureProfile> profile = new FeatureProfile(extent.isValid() ? extent : GeoExtent(_srs.get()));
        if (_ogrOptions.geoInterp().isSet())
            profile->geoInterp() = _ogrOptions.geoInterp().get();
        setFeatureProfile(profile.get());
        return Status::OK();
    }

    std::string location;
    if (opt.url().isSet() && !opt.url()->empty())
        location = DriverUtils::resolve(opt.url().get(), readOptions);
    else if (opt.connection().isSet() && !opt.connection()->empty())
        location = opt.connection().get();
    else
        return Status(Status::ConfigurationError, "No \"url\" given");

    const bool write = opt.openWrite().get();
    // A null list lets GDAL try all its vector drivers; a name in it restricts opening to that
    // driver.
    char** allowed = nullptr;
    if (opt.ogrDriver().isSet() && !opt.ogrDriver()->empty())
        allowed = CSLAddString(allowed, opt.ogrDriver()->c_str());
    {
        // A failed open is reported through the returned status, so GDAL's own message is
        // suppressed.
        QuietErrors quiet;
        _ds = GDALOpenEx(location.c_str(), GDAL_OF_VECTOR | (write ? GDAL_OF_UPDATE : GDAL_OF_READONLY), allowed,
                         nullptr, nullptr);
    }
    CSLDestroy(allowed);
    if (!_ds)
        return Status(Status::ResourceUnavailable, "Cannot open \"" + location + "\" as vector data");
    // Set only after the open has succeeded; insertFeature and deleteFeature refuse to work
    // without it.
    _writable = write;
    return readLayer();
}

// Needs _ds open and the mutex held, as initialize has it. Selects the layer and then publishes
// the profile with its extent and schema.
Status OGRFeatureSource::readLayer()
{
    GDALDatasetH ds = static_cast<GDALDatasetH>(_ds);
    const std::string layerName = _ogrOptions.layer().get();
    OGRLayerH layer = nullptr;
    if (!layerName.empty()) {
        layer = GDALDatasetGetLayerByName(ds, layerName.c_str());
        int index = -1;
        // A name that matches no layer is tried as a zero-based index: "2" means the layer called
        // "2" if there is one, else the third layer. With no name given, the first layer is used.
        if (!layer && osgEarth::detail::StringConv<int>::from(layerName, index))
            layer = GDALDatasetGetLayer(ds, index);
    } else if (GDALDatasetGetLayerCount(ds) > 0) {
        layer = GDALDatasetGetLayer(ds, 0);
    }
    if (!layer)
        return Status(Status::ResourceUnavailable,
                      layerName.empty() ? "The data set has no layer" : "No layer \"" + layerName + "\"");
    _layer = layer;

    OGRSpatialReferenceH ogrSrs = OGR_L_GetSpatialRef(layer);
    if (ogrSrs) {
        char* wkt = nullptr;
        // The exported text is allocated by GDAL and has to be released with CPLFree, whether or
        // not the export succeeded.
        if (OSRExportToWkt(ogrSrs, &wkt) == OGRERR_NONE && wkt)
            _srs = SpatialReference::create(wkt);
        CPLFree(wkt);
    }
    // Reached when the layer states no reference or one that cannot be created.
    if (!_srs.valid())
        _srs = SpatialReference::create("wgs84");

    OGREnvelope env;
    GeoExtent extent(_srs.get());
    // TRUE lets OGR scan the whole layer when no extent is stored, which can be slow on large
    // files. The comparisons accept equal bounds, so a layer with a single point keeps its extent;
    // otherwise the profile gets one with only the reference.
    if (OGR_L_GetExtent(layer, &env, TRUE) == OGRERR_NONE && env.MaxX >= env.MinX && env.MaxY >= env.MinY)
        extent = GeoExtent(_srs.get(), env.MinX, env.MinY, env.MaxX, env.MaxY);
    osg::ref_ptr<FeatureProfile> profile = new FeatureProfile(extent);
    if (_ogrOptions.geoInterp().isSet())
        profile->geoInterp() = _ogrOptions.geoInterp().get();
    OGRFeatureDefnH defn = OGR_L_GetLayerDefn(layer);
    for (int i = 0; i < OGR_FD_GetFieldCount(defn); ++i) {
        OGRFieldDefnH field = OGR_FD_GetFieldDefn(defn, i);
        // Types not listed in the switch, such as dates and lists, stay strings; toFeature reads
        // them as text to match.
        AttributeType type = ATTRTYPE_STRING;
        switch (OGR_Fld_GetType(field)) {
        case OFTInteger:
            // OGR has no boolean type of its own, only a subtype of integer.
            type = OGR_Fld_GetSubType(field) == OFSTBoolean ? ATTRTYPE_BOOL : ATTRTYPE_INT;
            break;
        case OFTInteger64:
            type = ATTRTYPE_INT;
            break;
        case OFTReal:
            type = ATTRTYPE_DOUBLE;
            break;
        default:
            break;
        }
        profile->getSchema()[OGR_Fld_GetNameRef(field)] = type;
    }
    _geometryType = typeOf(OGR_L_GetGeomType(layer));
    setFeatureProfile(profile.get());
    return Status::OK();
}

// Builds a Feature from an OGR record. The record stays the caller's to destroy; the returned
// feature has no reference yet, so the caller must take it into a ref_ptr or pass it on. A record
// without geometry, or with one that cannot be converted, still gives a feature with its
// attributes.
Feature* OGRFeatureSource::toFeature(void* handle) const
{
    OGRFeatureH f = static_cast<OGRFeatureH>(handle);
    osg::ref_ptr<Geometry> geometry;
    // The geometry is borrowed from the record and must not be destroyed here; only the exported
    // text is ours.
    if (OGRGeometryH g = OGR_F_GetGeometryRef(f)) {
        char* wkt = nullptr;
        if (OGR_G_ExportToWkt(g, &wkt) == OGRERR_NONE && wkt)
            geometry = Features::GeometryUtils::geometryFromWKT(wkt);
        CPLFree(wkt);
    }
    osg::ref_ptr<Feature> feature = new Feature(geometry.get(), _srs.get(), Style(), OGR_F_GetFID(f));
    OGRFeatureDefnH defn = OGR_F_GetDefnRef(f);
    for (int i = 0; i < OGR_FD_GetFieldCount(defn); ++i) {
        OGRFieldDefnH field = OGR_FD_GetFieldDefn(defn, i);
        const std::string name = OGR_Fld_GetNameRef(field);
        const OGRFieldType type = OGR_Fld_GetType(field);
        // Unset fields are kept as typed nulls, so the attribute name still exists on the feature
        // and lessBy can order it as unset.
        if (!OGR_F_IsFieldSetAndNotNull(f, i)) {
            feature->setNull(name, type == OFTReal
                                       ? ATTRTYPE_DOUBLE
                                       : (type == OFTInteger || type == OFTInteger64 ? ATTRTYPE_INT : ATTRTYPE_STRING));
            continue;
        }
        switch (type) {
        case OFTInteger:
            if (OGR_Fld_GetSubType(field) == OFSTBoolean)
                feature->set(name, OGR_F_GetFieldAsInteger(f, i) != 0);
            else
                feature->set(name, OGR_F_GetFieldAsInteger(f, i));
            break;
        case OFTInteger64:
            feature->set(name, static_cast<int>(OGR_F_GetFieldAsInteger64(f, i)));
            break;
        case OFTReal:
            feature->set(name, OGR_F_GetFieldAsDouble(f, i));
            break;
        default:
            // OGR returns a pointer to a buffer of its own that later calls may overwrite, hence
            // the copy into a string.
            feature->set(name, std::string(OGR_F_GetFieldAsString(f, i)));
            break;
        }
    }
    // The configured attribute replaces OGR's record number: a feature whose attribute holds 42
    // gets the ID 42. This has to follow the loop that fills the attributes.
    if (_ogrOptions.fidAttribute().isSet() && feature->hasAttr(_ogrOptions.fidAttribute().get()))
        feature->setFID(static_cast<FeatureID>(feature->getDouble(_ogrOptions.fidAttribute().get())));
    if (_ogrOptions.geoInterp().isSet())
        feature->geoInterp() = _ogrOptions.geoInterp().get();
    return feature.release();
}

// Reads the matching features into a list before returning, so the cursor never touches the layer
// and can be used after the lock is gone. Returns null when the source is not ready; an ordering
// or expression that cannot be understood gives a warning and an empty cursor.
FeatureCursor* OGRFeatureSource::createFeatureCursor(const Query& query, ProgressCallback* progress)
{
    if (!getStatus().isOK() || !getFeatureProfile())
        return nullptr;
    std::lock_guard<std::recursive_mutex> lock(_mutex);
    FeatureList features;
    std::vector<SortKey> order;
    if (query.orderby().isSet() && !query.orderby()->empty() && !parseOrderBy(query.orderby().get(), order)) {
        OE_WARN << "OGR feature source: the ordering \"" << query.orderby().get()
                << "\" is not a list of attribute names" << std::endl;
        return new FeatureListCursor(features);
    }

    if (!_inline.empty()) {
        for (const auto& f : _inline) {
            // The query's bounds are taken to be in the source's own spatial reference.
            if (query.bounds().isSet() && !f->getExtent().intersects(GeoExtent(_srs.get(), query.bounds().get())))
                continue;
            // Callers get a new Feature, not the one held in _inline.
            features.push_back(new Feature(*f));
        }
    } else if (_layer) {
        OGRLayerH layer = static_cast<OGRLayerH>(_layer);
        {
            QuietErrors quiet;
            const std::string expr = query.expression().get();
            // An empty expression is passed as null, which removes the filter; an empty string
            // would be parsed as one.
            if (OGR_L_SetAttributeFilter(layer, expr.empty() ? nullptr : expr.c_str()) != OGRERR_NONE) {
                OGR_L_SetAttributeFilter(layer, nullptr);
                OE_WARN << "OGR feature source: the expression \"" << expr << "\" cannot be evaluated" << std::endl;
                return new FeatureListCursor(features);
            }
        }
        // The rectangle is given in the layer's coordinates. Without bounds the filter is cleared
        // explicitly, since it is state kept on the layer.
        if (query.bounds().isSet())
            OGR_L_SetSpatialFilterRect(layer, query.bounds()->xMin(), query.bounds()->yMin(), query.bounds()->xMax(),
                                       query.bounds()->yMax());
        else
            OGR_L_SetSpatialFilter(layer, nullptr);
        // Reading starts at the first match, wherever an earlier query that stopped early left the
        // layer.
        OGR_L_ResetReading(layer);
        while (OGRFeatureH f = OGR_L_GetNextFeature(layer)) {
            features.push_back(toFeature(f));
            OGR_F_Destroy(f);
            // A canceled query returns what it has read so far, including the feature just added.
            if (progress && progress->isCanceled())
                break;
            // The limit may end reading only when no order is asked for. With values 5, 1, 3 and a
            // limit of 2, stopping early would give 1 and 5 where the ordered answer is 1 and 3,
            // so an ordered query reads everything and cuts the list after sorting.
            if (order.empty() && query.limit().isSet() && features.size() >= query.limit().get())
                break;
        }
        // Filters left on the layer would also affect later calls, such as the count in
        // getFeatureCount.
        OGR_L_SetAttributeFilter(layer, nullptr);
        OGR_L_SetSpatialFilter(layer, nullptr);
    }
    if (!order.empty()) {
        // Features that tie on all keys keep the order in which they were read, as the list's sort
        // is stable.
        features.sort([&](const osg::ref_ptr<Feature>& a, const osg::ref_ptr<Feature>& b) {
            return lessBy(order, a.get(), b.get());
        });
        if (query.limit().isSet())
            while (features.size() > query.limit().get())
                features.pop_back();
    }
    applyFilters(features, query);
    return new FeatureListCursor(features);
}

// Returns a new feature that the caller must take a reference to, or null when the ID is unknown.
// Takes the lock because the lookup uses the same layer handle as running queries.
Feature* OGRFeatureSource::getFeature(FeatureID fid)
{
    std::lock_guard<std::recursive_mutex> lock(_mutex);
    if (!_layer) {
        for (const auto& f : _inline)
            if (f->getFID() == fid)
                return new Feature(*f);
        return nullptr;
    }
    OGRFeatureH f = OGR_L_GetFeature(static_cast<OGRLayerH>(_layer), fid);
    if (!f)
        return nullptr;
    Feature* feature = toFeature(f);
    OGR_F_Destroy(f);
    return feature;
}

int OGRFeatureSource::getFeatureCount() const
{
    std::lock_guard<std::recursive_mutex> lock(_mutex);
    // With neither a layer nor an inline feature the count is unknown, given as -1 and not 0.
    if (!_layer)
        return _inline.empty() ? -1 : static_cast<int>(_inline.size());
    // TRUE makes OGR count by reading the layer when the format stores no count.
    return static_cast<int>(OGR_L_GetFeatureCount(static_cast<OGRLayerH>(_layer), TRUE));
}

// Writes the feature as a new record and gives the caller's feature the ID the layer assigned. On
// failure it returns false and leaves that feature unchanged. Every exit after OGR_F_Create must
// destroy the record.
bool OGRFeatureSource::insertFeature(Feature* feature)
{
    std::lock_guard<std::recursive_mutex> lock(_mutex);
    if (!_writable || !_layer || !feature)
        return false;
    OGRLayerH layer = static_cast<OGRLayerH>(_layer);
    OGRFeatureDefnH defn = OGR_L_GetLayerDefn(layer);
    OGRFeatureH f = OGR_F_Create(defn);
    for (const auto& attr : feature->getAttrs()) {
        // Attributes without a matching field in the layer are dropped; inserting never adds
        // fields.
        const int i = OGR_FD_GetFieldIndex(defn, attr.first.c_str());
        if (i < 0)
            continue;
        if (!attr.second.isSet()) {
            OGR_F_SetFieldNull(f, i);
            continue;
        }
        switch (attr.second.first) {
        case ATTRTYPE_INT:
        case ATTRTYPE_BOOL:
            OGR_F_SetFieldInteger(f, i, attr.second.getInt());
            break;
        case ATTRTYPE_DOUBLE:
            OGR_F_SetFieldDouble(f, i, attr.second.getDouble());
            break;
        default:
            OGR_F_SetFieldString(f, i, attr.second.getString().c_str());
            break;
        }
    }
    if (const Geometry* g = feature->getGeometry()) {
        osg::ref_ptr<Feature> copy;
        const Geometry* geometry = g;
        if (feature->getSRS() && _srs.valid() && !feature->getSRS()->isHorizEquivalentTo(_srs.get())) {
            // The transform works on a copy, so the caller's feature keeps its own coordinates and
            // reference. The copy is declared outside this block because geometry points into it
            // until the text is made.
            copy = new Feature(*feature);
            if (!copy->transform(_srs.get())) {
                OGR_F_Destroy(f);
                return false;
            }
            geometry = copy->getGeometry();
        }
        const std::string wkt = Features::GeometryUtils::geometryToWKT(geometry);
        OGRGeometryH ogrGeometry = nullptr;
        // OGR moves this pointer along the text as it parses, so it gets a variable of its own.
        char* text = const_cast<char*>(wkt.c_str());
        if (OGR_G_CreateFromWkt(&text, nullptr, &ogrGeometry) != OGRERR_NONE || !ogrGeometry) {
            OGR_F_Destroy(f);
            return false;
        }
        // A shapefile layer takes one geometry kind: promote singles to multis where needed.
        const OGRwkbGeometryType layerType = wkbFlatten(OGR_L_GetGeomType(layer));
        // A polygon bound for a multipolygon layer becomes a multipolygon with one part. Each
        // force call consumes the geometry passed in and returns its replacement, so the old
        // pointer must not be used again.
        if (layerType == wkbMultiPolygon || layerType == wkbMultiLineString || layerType == wkbMultiPoint) {
            if (wkbFlatten(OGR_G_GetGeometryType(ogrGeometry)) == wkbPolygon)
                ogrGeometry = OGR_G_ForceToMultiPolygon(ogrGeometry);
            else if (wkbFlatten(OGR_G_GetGeometryType(ogrGeometry)) == wkbLineString)
                ogrGeometry = OGR_G_ForceToMultiLineString(ogrGeometry);
            else if (wkbFlatten(OGR_G_GetGeometryType(ogrGeometry)) == wkbPoint)
                ogrGeometry = OGR_G_ForceToMultiPoint(ogrGeometry);
        }
        // Hands the geometry over to the record, which frees it when destroyed; freeing it here as
        // well would be a double free.
        OGR_F_SetGeometryDirectly(f, ogrGeometry);
    }
    const bool ok = OGR_L_CreateFeature(layer, f) == OGRERR_NONE;
    // OGR writes the new ID into the record during the create call, so it has to be read before
    // the record is destroyed.
    if (ok)
        feature->setFID(OGR_F_GetFID(f));
    OGR_F_Destroy(f);
    // Flushes the change at once instead of leaving it until the data set is closed.
    if (ok)
        OGR_L_SyncToDisk(layer);
    return ok;
}

// Returns false on a source opened read-only, on an inline one, and when the layer cannot delete
// the record.
bool OGRFeatureSource::deleteFeature(FeatureID fid)
{
    std::lock_guard<std::recursive_mutex> lock(_mutex);
    if (!_writable || !_layer)
        return false;
    const bool ok = OGR_L_DeleteFeature(static_cast<OGRLayerH>(_layer), fid) == OGRERR_NONE;
    if (ok)
        OGR_L_SyncToDisk(static_cast<OGRLayerH>(_layer));
    return ok;
}

// Makes a new data set with one empty layer, closes it and reopens it for writing through the
// normal open path. It works only on a source that is not open yet, and refuses a path that
// already exists, so existing data is not overwritten.
bool OGRFeatureSource::create(const FeatureProfile* profile, const FeatureSchema& schema, Geometry::Type geometryType,
                              const osgDB::Options* readOptions)
{
    DriverUtils::initGDAL();
    std::lock_guard<std::recursive_mutex> lock(_mutex);
    if (isOpen() || _ds || !profile || !profile->getSRS() || !_ogrOptions.url().isSet())
        return false;
    const std::string path = DriverUtils::resolve(_ogrOptions.url().get(), readOptions);
    // With an error code passed, exists reports trouble through it and does not throw.
    std::error_code ec;
    if (path.empty() || std::filesystem::exists(path, ec))
        return false;
    const std::string driverName = _ogrOptions.ogrDriver().isSet() && !_ogrOptions.ogrDriver()->empty()
                                       ? _ogrOptions.ogrDriver().get()
                                       : driverForPath(path);
    GDALDriverH driver = GDALGetDriverByName(driverName.c_str());
    if (!driver)
        return false;
    // A vector data set has no raster, so width, height and bands are zero and the pixel type is
    // unknown.
    GDALDatasetH ds = GDALCreate(driver, path.c_str(), 0, 0, 0, GDT_Unknown, nullptr);
    if (!ds)
        return false;
    OGRSpatialReferenceH srs = OSRNewSpatialReference(profile->getSRS()->getWKT().c_str());
    // Keeps x as longitude and y as latitude. Without it GDAL 3 follows the axis order of the
    // authority, which for EPSG:4326 is latitude first.
    OSRSetAxisMappingStrategy(srs, OAMS_TRADITIONAL_GIS_ORDER);
    // Without a configured name the layer is called after the file: "data/roads.shp" gives
    // "roads".
    const std::string layerName = _ogrOptions.layer().isSet() && !_ogrOptions.layer()->empty()
                                      ? _ogrOptions.layer().get()
                                      : std::filesystem::path(path).stem().string();
    OGRLayerH layer = GDALDatasetCreateLayer(ds, layerName.c_str(), srs, ogrTypeOf(geometryType), nullptr);
    // Drops only our reference, which is needed whether or not the layer was created.
    OSRRelease(srs);
    if (!layer) {
        GDALClose(ds);
        return false;
    }
    for (const auto& field : schema) {
        OGRFieldType type = OFTString;
        if (field.second == ATTRTYPE_INT || field.second == ATTRTYPE_BOOL)
            type = OFTInteger;
        else if (field.second == ATTRTYPE_DOUBLE)
            type = OFTReal;
        OGRFieldDefnH defn = OGR_Fld_Create(field.first.c_str(), type);
        // Must precede OGR_L_CreateField, which copies the definition. The subtype is what lets
        // readLayer report the field as a boolean again.
        if (field.second == ATTRTYPE_BOOL)
            OGR_Fld_SetSubType(defn, OFSTBoolean);
        // TRUE allows the driver to adapt a field to its format's limits, as with shapefile names,
        // which hold ten characters.
        OGR_L_CreateField(layer, defn, TRUE);
        OGR_Fld_Destroy(defn);
    }
    // Closing writes the file out, so it has to come before open reads it again.
    GDALClose(ds);
    // Without this the reopened source would be read-only and insertFeature would refuse every
    // feature.
    _ogrOptions.openWrite() = true;
    // The mutex is still held here, and initialize locks it too; being recursive, it allows that
    // on the same thread.
    return open(readOptions).isOK();
}

namespace {
// The initializer runs when the library is loaded and registers the driver under "ogr"; the
// constant exists only to make that call happen.
const bool s_registered = [] {
    FeatureSourceFactory::registerDriver("ogr", [](const FeatureSourceOptions& o) { return new OGRFeatureSource(o); });
    return true;
}();
} // namespace

} // namespace Drivers
} // namespace osgEarth
