/*
 * Builds filter chains from config blocks and runs feature lists through them. The registry asks
 * its factories in turn to make a filter for a block, and a chain keeps the filters in the order
 * of the config. push then feeds the output of one filter to the next.
 */
#include <osgEarthFeatures/Filter>

#include <osgEarth/Notify>
#include <osgEarthFeatures/BufferFilter>
#include <osgEarthFeatures/ConvertFilter>
#include <osgEarthFeatures/IntersectFeatureFilter>
#include <osgEarthFeatures/ResampleFilter>

namespace osgEarth {
namespace Features {

FeatureFilter::~FeatureFilter() = default;

Config FeatureFilter::getConfig() const
{
    return Config();
}

FeatureFilterRegistry* FeatureFilterRegistry::instance()
{
    // The stock filters are known from the start; others add theirs.
    static FeatureFilterRegistry* s = [] {
        auto* r = new FeatureFilterRegistry();
        r->add(new SimpleFeatureFilterFactory<ResampleFilter>("resample"));
        r->add(new SimpleFeatureFilterFactory<BufferFilter>("buffer"));
        r->add(new SimpleFeatureFilterFactory<ConvertFilter>("convert"));
        r->add(new SimpleFeatureFilterFactory<IntersectFeatureFilter>("intersect"));
        return r;
    }();
    return s;
}

void FeatureFilterRegistry::add(FeatureFilterFactory* factory)
{
    if (!factory)
        return;
    std::lock_guard<std::mutex> lock(_mutex);
    _factories.push_back(factory);
}

FeatureFilter* FeatureFilterRegistry::create(const Config& conf, const osgDB::Options*)
{
    // The list is copied under the lock and the factories are called without it, so a factory may
    // use the registry itself without a deadlock.
    std::vector<osg::ref_ptr<FeatureFilterFactory>> factories;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        factories = _factories;
    }
    for (const auto& f : factories) {
        // The first factory that returns a filter wins, so order of registration matters.
        if (FeatureFilter* filter = f->create(conf))
            return filter;
    }
    return nullptr;
}

// An unknown element is skipped with a warning and the rest of the chain still works. The result
// is never null, but it may be empty.
FeatureFilterChain* FeatureFilterChain::create(const Config& filters, const osgDB::Options* dbOptions,
                                               std::vector<std::string>* outUnknown)
{
    osg::ref_ptr<FeatureFilterChain> chain = new FeatureFilterChain();
    for (const Config& element : filters.children()) {
        osg::ref_ptr<FeatureFilter> filter = FeatureFilterRegistry::instance()->create(element, dbOptions);
        if (filter.valid()) {
            chain->push_back(filter);
        } else {
            OE_WARN << "No feature filter \"" << element.key() << "\" is known; it is left out" << std::endl;
            if (outUnknown)
                outUnknown->push_back(element.key());
        }
    }
    return chain.release();
}

FilterContext FeatureFilterChain::push(FeatureList& input, FilterContext& context) const
{
    // Works on a copy: the context returned by one filter goes into the next, and the last one is
    // returned to the caller. With no filters that is the context passed in.
    FilterContext current = context;
    for (const auto& filter : *this)
        current = filter->push(input, current);
    return current;
}

} // namespace Features
} // namespace osgEarth
