/*
 * Drops the features that do not meet a set of mask features, or that do not lie within one of
 * them when "contains" is set. The mask comes from setFeatures() or, on the first push, from the
 * configured source; a mutex guards it, and each push works on its own copy of the list. For each
 * spatial reference found in the input the mask is converted once. Bounding boxes are compared
 * first, and OGR decides on the real shapes only in exact mode.
 */
#include <osgEarthFeatures/IntersectFeatureFilter>

#include "OgrGeometry.h"

#include <osgEarth/Notify>
#include <osgEarthFeatures/FeatureSource>

#include <list>
#include <vector>

namespace osgEarth {
namespace Features {

namespace {

// One mask feature in the reference of the features being filtered.
struct MaskPart
{
    // ogr is filled only in exact mode, and stays null if the conversion fails; such a part then
    // matches nothing.
    Bounds bounds;
    detail::OgrGeometryPtr ogr;
};

} // namespace

IntersectFeatureFilter::IntersectFeatureFilter() : _conf("intersect") {}

IntersectFeatureFilter::IntersectFeatureFilter(const Config& conf) : _conf(conf)
{
    conf.get("contains", _contains);
    conf.get("exact", _exact);
}

IntersectFeatureFilter::~IntersectFeatureFilter() = default;

Config IntersectFeatureFilter::getConfig() const
{
    // Starts from the stored config, so the "features" child is kept along with the two options.
    Config conf = _conf;
    conf.setKey("intersect");
    conf.set("contains", _contains);
    conf.set("exact", _exact);
    return conf;
}

// Marks the mask as loaded, so the configured source is not read afterwards. A push already past
// its lock goes on with the list it copied.
void IntersectFeatureFilter::setFeatures(const FeatureList& mask)
{
    std::lock_guard<std::mutex> lock(_mutex);
    _mask = mask;
    _loaded = true;
    _haveMask = true;
}

// The caller must hold _mutex. False means there is no mask and push() lets everything through;
// true with an empty mask means everything is dropped.
bool IntersectFeatureFilter::loadMask(const osgDB::Options* dbOptions)
{
    if (_loaded)
        return _haveMask;
    // Set before the attempt, so a source that fails is neither opened again nor warned about on
    // each push.
    _loaded = true;
    const Config* features = _conf.child_ptr("features");
    if (!features || features->value("driver").empty()) {
        OE_WARN << "intersect: no \"features\" source with a driver is given; every feature passes" << std::endl;
        return false;
    }
    Config sourceConf = *features;
    // The source inherits the filter's referrer, so that relative locations in it resolve the same
    // way.
    if (sourceConf.referrer().empty())
        sourceConf.setReferrer(_conf.referrer());
    osg::ref_ptr<FeatureSource> source = FeatureSourceFactory::create(FeatureSourceOptions(ConfigOptions(sourceConf)));
    if (!source.valid()) {
        OE_WARN << "intersect: no feature source driver \"" << features->value("driver")
                << "\" is known; every feature passes" << std::endl;
        return false;
    }
    const Status& status = source->open(dbOptions);
    if (!status.isOK()) {
        OE_WARN << "intersect: the \"features\" source cannot be read (" << status.toString()
                << "); every feature passes" << std::endl;
        return false;
    }
    osg::ref_ptr<FeatureCursor> cursor = source->createFeatureCursor();
    if (cursor.valid())
        cursor->fill(_mask);
    // Features without their own reference take the source's.
    const SpatialReference* srs = source->getFeatureProfile() ? source->getFeatureProfile()->getSRS() : nullptr;
    for (const auto& f : _mask) {
        if (f.valid() && !f->getSRS() && srs)
            f->setSRS(srs);
    }
    if (_mask.empty())
        OE_WARN << "intersect: the \"features\" source holds no features; every feature is dropped" << std::endl;
    _haveMask = true;
    return true;
}

FilterContext IntersectFeatureFilter::push(FeatureList& input, FilterContext& context)
{
    FeatureList mask;
    {
        // The lock covers only loading and copying the list, so the slow geometry work below can
        // run in several threads at once.
        std::lock_guard<std::mutex> lock(_mutex);
        if (!loadMask(context.getDBOptions()))
            return context;
        mask = _mask;
    }

    // The mask in each reference met among the input features.
    std::list<std::pair<osg::ref_ptr<const SpatialReference>, std::vector<MaskPart>>> masks;
    // Returns the mask converted to srs, building it when that reference is first met. The
    // std::list keeps references handed out earlier valid as entries are added. A null srs has its
    // own entry, with the mask left untransformed.
    auto maskIn = [&](const SpatialReference* srs) -> const std::vector<MaskPart>& {
        for (const auto& m : masks) {
            if (m.first.get() == srs || (m.first.valid() && srs && m.first->isEquivalentTo(srs)))
                return m.second;
        }
        std::vector<MaskPart> parts;
        for (const auto& f : mask) {
            if (!f.valid() || !f->getGeometry())
                continue;
            // The transform is applied to a copy because the mask's features are shared with other
            // calls. A feature that cannot be transformed is left out of the mask for this
            // reference.
            osg::ref_ptr<Feature> copy = new Feature(*f);
            if (srs && copy->getSRS() && !copy->getSRS()->isEquivalentTo(srs) && !copy->transform(srs))
                continue;
            MaskPart part;
            part.bounds = copy->getGeometry()->getBounds();
            if (_exact.get())
                part.ogr = detail::toOgr(copy->getGeometry());
            parts.push_back(std::move(part));
        }
        masks.emplace_back(srs, std::move(parts));
        return masks.back().second;
    };

    const bool contains = _contains.get();
    const bool exact = _exact.get();
    // Features that are null or have no geometry never get keep set, so they are erased as well.
    for (auto i = input.begin(); i != input.end();) {
        const Feature* feature = i->get();
        bool keep = false;
        if (feature && feature->getGeometry()) {
            const SpatialReference* srs = feature->getSRS() ? feature->getSRS() : context.getSRS();
            const Bounds bounds = feature->getGeometry()->getBounds();
            detail::OgrGeometryPtr ogr;
            // A single matching part is enough, but in contains mode that part must hold the
            // feature alone. A feature spanning x 0 to 10 is dropped when the parts span 0 to 6
            // and 5 to 12, though together they cover it.
            for (const MaskPart& part : maskIn(srs)) {
                if (!bounds.intersects(part.bounds))
                    continue;
                if (!exact) {
                    // The boxes are already known to intersect here, so only contains mode needs
                    // another test.
                    keep = !contains || part.bounds.contains(bounds);
                } else if (part.ogr) {
                    // Converted only when some mask box meets the feature's, then reused for the
                    // remaining parts.
                    if (!ogr)
                        ogr = detail::toOgr(feature->getGeometry());
                    // The mask part comes first because OGR_G_Contains asks whether its first
                    // argument contains the second.
                    if (ogr)
                        keep = contains ? OGR_G_Contains(part.ogr.get(), ogr.get())
                                        : OGR_G_Intersects(part.ogr.get(), ogr.get());
                }
                if (keep)
                    break;
            }
        }
        if (keep)
            ++i;
        else
            i = input.erase(i);
    }
    return context;
}

} // namespace Features
} // namespace osgEarth
