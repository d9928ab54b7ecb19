/*
 * Links object ids in the scene to features, in both directions. tagNode gets an id from the
 * registry's shared object index and records it in two maps guarded by _mutex; the lookups read
 * them back, with 0 or null for no match.
 */
#include <osgEarthFeatures/FeatureSourceIndex>

#include <osgEarth/Registry>

#include <osg/StateSet>
#include <osg/Uniform>

namespace osgEarth {
namespace Features {

ObjectID FeatureSourceIndex::tagNode(osg::Node* node, Feature* feature)
{
    if (!node || !feature)
        return 0;
    ObjectIndex* index = Registry::instance()->getObjectIndex();
    const ObjectID id = index->tagNode(node, this);
    std::lock_guard<std::mutex> lock(_mutex);
    _features[id] = feature;
    // Tagging the same feature id again replaces the id found here, while _features keeps both
    // object ids.
    _ids[feature->getFID()] = id;
    return id;
}

Feature* FeatureSourceIndex::getFeature(ObjectID oid) const
{
    std::lock_guard<std::mutex> lock(_mutex);
    auto found = _features.find(oid);
    return found != _features.end() ? found->second.get() : nullptr;
}

ObjectID FeatureSourceIndex::getObjectID(FeatureID fid) const
{
    std::lock_guard<std::mutex> lock(_mutex);
    auto found = _ids.find(fid);
    return found != _ids.end() ? found->second : 0;
}

int FeatureSourceIndex::size() const
{
    std::lock_guard<std::mutex> lock(_mutex);
    return static_cast<int>(_features.size());
}

FeatureSourceIndex::~FeatureSourceIndex()
{
    // The shared index outlives this object, so the ids registered for it are withdrawn here.
    ObjectIndex* index = Registry::instance()->getObjectIndex();
    for (const auto& entry : _features)
        index->remove(entry.first);
}

} // namespace Features
} // namespace osgEarth
