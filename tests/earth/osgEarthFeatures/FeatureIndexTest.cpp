// From an object id back to the feature drawn with it.
#include <osgEarth/Registry>
#include <osgEarthFeatures/FeatureSourceIndex>
#include <osgEarthSymbology/Geometry>

#include <gtest/gtest.h>

#include <osg/Group>

using namespace osgEarth;
using namespace osgEarth::Features;

namespace {

// Makes a feature at 10 E, 20 N whose feature id is the given one. Only the id matters here: it is
// the key getObjectID() is asked for later.
osg::ref_ptr<Feature> featureWith(FeatureID fid)
{
    osg::ref_ptr<Symbology::Geometry> point = new Symbology::Point();
    point->push_back(osg::Vec3d(10, 20, 0));
    return new Feature(point.get(), SpatialReference::create("wgs84"), Symbology::Style(), fid);
}

} // namespace

TEST(FeatureIndex, IdsLeadFromTheObjectIndexToTheFeature)
{
    ObjectIndex* objects = Registry::instance()->getObjectIndex();
    osg::ref_ptr<FeatureSourceIndex> index = new FeatureSourceIndex();
    osg::ref_ptr<osg::Group> a = new osg::Group(), b = new osg::Group();
    osg::ref_ptr<Feature> fa = featureWith(7), fb = featureWith(9);
    const ObjectID ida = index->tagNode(a.get(), fa.get());
    const ObjectID idb = index->tagNode(b.get(), fb.get());
    ASSERT_NE(ida, 0u);
    ASSERT_NE(ida, idb);
    EXPECT_EQ(index->size(), 2);

    // What a picker's callback does with a hit.
    osg::ref_ptr<FeatureIndex> found = objects->get<FeatureIndex>(idb);
    ASSERT_TRUE(found.valid());
    EXPECT_EQ(found->getFeature(idb), fb.get());
    EXPECT_EQ(found->getFeature(ida), fa.get());
    EXPECT_EQ(found->getObjectID(7), ida);
    // Feature id 8 was never tagged, so the reverse lookup answers 0, the value that stands for no
    // object. The forward lookup of an unknown object id gives null instead.
    EXPECT_EQ(found->getObjectID(8), 0u);
    EXPECT_EQ(found->getFeature(idb + 1000), nullptr);
    // The node carries its id for the shaders.
    unsigned value = 0;
    ASSERT_NE(b->getStateSet(), nullptr);
    ASSERT_NE(b->getStateSet()->getUniform(objects->getObjectIDUniformName()), nullptr);
    b->getStateSet()->getUniform(objects->getObjectIDUniformName())->get(value);
    EXPECT_EQ(value, idb);

    // Without a node or without a feature there is nothing to tag, and the result is again 0.
    EXPECT_EQ(index->tagNode(nullptr, fa.get()), 0u);
    EXPECT_EQ(index->tagNode(a.get(), nullptr), 0u);

    // Gone with the index.
    found = nullptr;
    // Both references have to go, since either one keeps the index alive. The nodes still exist at
    // this point, so the failed lookup shows that the ids last only as long as the index.
    index = nullptr;
    EXPECT_FALSE(objects->get<FeatureIndex>(ida).valid());
}
