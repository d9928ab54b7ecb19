/*
 * Runs the texture visitor over two textured nodes and checks which images it compresses. The
 * traversal collects the textures, and compressImages() is then called to convert them.
 */
#include "CompressTexturesVisitor.h"

#include <gtest/gtest.h>
#include <osg/Geode>
#include <osg/Image>
#include <osg/Texture2D>

namespace {

osg::ref_ptr<osg::Texture2D> texture(int s, int t)
{
    osg::ref_ptr<osg::Image> image = new osg::Image;
    image->allocateImage(s, t, 1, GL_RGB, GL_UNSIGNED_BYTE);
    for (int i = 0; i < s * t * 3; ++i) {
        // The cast wraps at 256, which gives varied pixels; rows have no padding, so s * t * 3
        // bytes fill the image.
        image->data()[i] = (unsigned char)(i * 7);
    }
    return new osg::Texture2D(image.get());
}

} // namespace

TEST(CompressTexturesGl, Dxt1OnlyForImagesOfAtLeast32By32)
{
    osg::ref_ptr<osg::Geode> a = new osg::Geode, b = new osg::Geode;
    // Both images have 1024 pixels, so the shorter side of 16, not the area, keeps the second one
    // uncompressed.
    osg::ref_ptr<osg::Texture2D> large = texture(32, 32), narrow = texture(16, 64);
    a->getOrCreateStateSet()->setTextureAttribute(0, large.get());
    b->getOrCreateStateSet()->setTextureAttribute(0, narrow.get());
    osg::ref_ptr<osg::Group> root = new osg::Group;
    root->addChild(a);
    root->addChild(b);
    CompressTexturesVisitor visitor;
    root->accept(visitor);
    ASSERT_EQ(visitor.textures().size(), 2u);
    ASSERT_TRUE(visitor.compressImages());
    EXPECT_TRUE(large->getImage()->isCompressed());
    EXPECT_EQ(large->getImage()->getInternalTextureFormat(), GLint(GL_COMPRESSED_RGB_S3TC_DXT1_EXT));
    EXPECT_FALSE(narrow->getImage()->isCompressed());
    EXPECT_EQ(narrow->getImage()->s(), 16);
}
