/*
 * Exercises the process-wide registry and the services reached through it, from shared profiles
 * and the object index to state set sharing and the raster cache limit. The registry is a
 * singleton, so what one case sets outlives that case. The callback slot, the blacklist and the
 * cache size are therefore put back after use. The index does not keep its objects alive, so the
 * cases hold them in their own ref_ptr while ids are looked up.
 */
#include <osgEarth/Registry>
#include <osgEarth/TileSource>

#include <gtest/gtest.h>

#include <osg/Geode>
#include <osg/Geometry>
#include <osg/Group>

#include <cpl_conv.h>
#include <gdal.h>

#include <thread>
#include <vector>

using namespace osgEarth;

namespace {
// Adds nothing to its base; the slot check needs only an object whose address can be compared.
struct Answering : public URIReadCallback
{
};
} // namespace

TEST(Registry, StandardProfiles)
{
    Registry* reg = Registry::instance();
    ASSERT_EQ(reg, Registry::instance());
    ASSERT_NE(reg->getGlobalGeodeticProfile(), nullptr);
    EXPECT_TRUE(reg->getGlobalGeodeticProfile()->getSRS()->isGeographic());
    EXPECT_TRUE(reg->getSphericalMercatorProfile()->getSRS()->isSphericalMercator());
    // The registry and the lookup by name must share one instance, so pointers can be compared.
    EXPECT_EQ(reg->getGlobalGeodeticProfile(), Profile::create("global-geodetic"));
    EXPECT_EQ(reg->getNamedProfile("spherical-mercator"), reg->getSphericalMercatorProfile());
    EXPECT_NE(reg->getDefaultFont(), nullptr);
}

TEST(Registry, ObjectIndexFindsLiveObjectsOnly)
{
    ObjectIndex* index = Registry::instance()->getObjectIndex();
    ASSERT_NE(index, nullptr);
    osg::ref_ptr<osg::Group> group = new osg::Group;
    const ObjectID id = index->insert(group.get());
    // Zero stands for "no object", as the insertion of null below shows, so a live object must not
    // receive it.
    EXPECT_NE(id, 0u);
    EXPECT_EQ(index->get<osg::Group>(id).get(), group.get());
    EXPECT_EQ(index->get<osg::Geode>(id).get(), nullptr); // another type
    EXPECT_EQ(index->get<osg::Node>(id + 1000).get(), nullptr);

    osg::ref_ptr<osg::Node> node = new osg::Node;
    // The uniform goes on the node, but the id resolves to the group. The group gets a second id
    // here although it is already indexed, and the node had no state set before, so tagging has to
    // create one.
    const ObjectID tagged = index->tagNode(node.get(), group.get());
    EXPECT_NE(tagged, id);
    const osg::Uniform* u = node->getStateSet()->getUniform(index->getObjectIDUniformName());
    ASSERT_NE(u, nullptr);
    unsigned value = 0;
    ASSERT_TRUE(u->get(value));
    EXPECT_EQ(value, tagged);
    EXPECT_EQ(index->get<osg::Group>(tagged).get(), group.get());

    index->remove(id);
    // The group is still alive at this point, so the null comes from the removal and not from its
    // destruction.
    EXPECT_EQ(index->get<osg::Group>(id).get(), nullptr);

    ObjectID gone;
    {
        // The ref_ptr is the only owner, so leaving the block destroys the group. The index must
        // then answer null and not a dangling pointer.
        osg::ref_ptr<osg::Group> temp = new osg::Group;
        gone = index->insert(temp.get());
    }
    EXPECT_EQ(index->getObject(gone).get(), nullptr);
    EXPECT_EQ(index->insert(nullptr), 0u);
    EXPECT_EQ(index->getObjectIDGlobalName(), "oe_index_objectid");
}

TEST(Registry, ObjectIdsAreUniqueAcrossThreads)
{
    ObjectIndex* index = Registry::instance()->getObjectIndex();
    osg::ref_ptr<osg::Group> group = new osg::Group;
    // Sized before the threads start, so the outer vector never reallocates and each thread
    // appends only to its own element. The index is the only thing they contend for.
    std::vector<std::vector<ObjectID>> ids(4);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 500; ++i)
                ids[t].push_back(index->insert(group.get()));
        });
    for (auto& th : threads)
        th.join();
    // The set drops repeats, so 4 * 500 = 2000 entries remain only if no id was given twice.
    // Inserting the same group again yields a new id each time.
    std::set<ObjectID> all;
    for (const auto& v : ids)
        all.insert(v.begin(), v.end());
    EXPECT_EQ(all.size(), 2000u);
}

TEST(Registry, UriReadCallbackSlotAndBlacklist)
{
    Registry* reg = Registry::instance();
    osg::ref_ptr<URIReadCallback> cb = new Answering;
    reg->setURIReadCallback(cb.get());
    EXPECT_EQ(reg->getURIReadCallback(), cb.get());
    reg->setURIReadCallback(nullptr);
    EXPECT_EQ(reg->getURIReadCallback(), nullptr);

    // Starts from an empty list, because entries from elsewhere in the process would spoil the
    // count below.
    reg->clearBlacklist();
    EXPECT_FALSE(reg->isBlacklisted("http://a/b.png"));
    reg->blacklist("http://a/b.png");
    // A repeated name must not be counted twice.
    reg->blacklist("http://a/b.png");
    EXPECT_TRUE(reg->isBlacklisted("http://a/b.png"));
    EXPECT_EQ(reg->getNumBlacklistedFilenames(), 1u);
    reg->clearBlacklist();
    EXPECT_EQ(reg->getNumBlacklistedFilenames(), 0u);

    osg::ref_ptr<osgDB::Options> fresh = Registry::cloneOrCreateOptions();
    ASSERT_TRUE(fresh.valid());
    fresh->setOptionString("x");
    // Given options are cloned: the copy is another object with the same option string, so a
    // caller can change it without touching the source.
    osg::ref_ptr<osgDB::Options> copy = Registry::cloneOrCreateOptions(fresh.get());
    EXPECT_NE(copy.get(), fresh.get());
    EXPECT_EQ(copy->getOptionString(), "x");
}

TEST(Registry, CapabilitiesReportGlsl)
{
    const Capabilities& caps = Registry::capabilities();
    EXPECT_TRUE(caps.supportsGLSL());
    EXPECT_TRUE(caps.supportsGLSL(1.2f));
    EXPECT_GE(caps.getNumProcessors(), 1);
    EXPECT_EQ(&caps, &Registry::instance()->capabilities());
}

TEST(Registry, ShaderGeneratorSharesEqualDrawableStates)
{
    osg::ref_ptr<osg::Geode> geode = new osg::Geode();
    geode->getOrCreateStateSet()->addUniform(new osg::Uniform("own", 1));
    osg::StateSet* nodeState = geode->getStateSet();
    osg::ref_ptr<osg::Geometry> a = new osg::Geometry();
    osg::ref_ptr<osg::Geometry> b = new osg::Geometry();
    osg::ref_ptr<osg::Geometry> c = new osg::Geometry();
    // a and b get separate state sets with equal contents, while c differs only in the lighting
    // value.
    for (osg::Geometry* g : {a.get(), b.get()})
        g->getOrCreateStateSet()->setMode(GL_LIGHTING, osg::StateAttribute::OFF);
    c->getOrCreateStateSet()->setMode(GL_LIGHTING, osg::StateAttribute::ON);
    geode->addDrawable(a.get());
    geode->addDrawable(b.get());
    geode->addDrawable(c.get());

    osg::ref_ptr<StateSetCache> cache = new StateSetCache();
    Registry::shaderGenerator().run(geode.get(), "fill", cache.get());
    EXPECT_EQ(geode->getName(), "fill");
    EXPECT_EQ(a->getStateSet(), b->getStateSet());
    EXPECT_NE(a->getStateSet(), c->getStateSet());
    // The geode's own state set must stay in place; sharing applies to the drawables.
    EXPECT_EQ(geode->getStateSet(), nodeState);
    // Three drawables leave two entries: lighting OFF, shared by a and b, and lighting ON for c.
    EXPECT_EQ(cache->size(), 2u);

    // A named node keeps its name; no cache, no change; null is harmless.
    osg::ref_ptr<osg::Group> named = new osg::Group();
    named->setName("tile");
    Registry::shaderGenerator().run(named.get(), "other", nullptr);
    EXPECT_EQ(named->getName(), "tile");
    Registry::shaderGenerator().run(nullptr, "x", new StateSetCache());

    // Dynamic state sets are not shared.
    osg::ref_ptr<osg::StateSet> dynamic = new osg::StateSet();
    dynamic->setDataVariance(osg::Object::DYNAMIC);
    osg::ref_ptr<osg::StateSet> out;
    // False means that nothing was shared, but out still receives the input, so a caller can use
    // it either way. Sharing a dynamic state set would let a later change to one user show up in
    // the others.
    EXPECT_FALSE(cache->share(dynamic, out));
    EXPECT_EQ(out, dynamic);
}

TEST(Registry, RasterCacheIsBoundedOnceGdalStarts)
{
    // Opening any "gdal" source starts GDAL (even one whose file is missing).
    Config c;
    c.set("driver", "gdal");
    c.set("url", "/nonexistent/raster.tif");
    osg::ref_ptr<TileSource> source = TileSourceFactory::create(TileSourceOptions(ConfigOptions(c)));
    ASSERT_TRUE(source.valid());
    // The result is ignored, since the file does not exist; the call matters only for starting
    // GDAL.
    source->open();
    // GDAL alone would take 5 % of the machine's memory.
    if (!CPLGetConfigOption("GDAL_CACHEMAX", nullptr)) {
        // Checked only when GDAL_CACHEMAX is unset, as a machine that configures it may have
        // another limit.
        EXPECT_EQ(Registry::getRasterCacheSizeMB(), Registry::DEFAULT_RASTER_CACHE_MB);
    }
    Registry::setRasterCacheSizeMB(64);
    // The registry counts in megabytes and GDAL in bytes: 64 * 2^20 = 67108864.
    EXPECT_EQ(GDALGetCacheMax64(), 64ll << 20);
    // The limit holds for the whole process, so the default is restored for whatever runs next.
    Registry::setRasterCacheSizeMB(Registry::DEFAULT_RASTER_CACHE_MB);
    EXPECT_EQ(Registry::getRasterCacheSizeMB(), Registry::DEFAULT_RASTER_CACHE_MB);
}
