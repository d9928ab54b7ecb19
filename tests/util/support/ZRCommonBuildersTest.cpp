// Scene builders and shader loaders of the toolbox.
#include "ZRCommon.h"

#include <QTemporaryDir>
#include <fstream>
#include <gtest/gtest.h>
#include <osg/AnimationPath>
#include <osg/Geode>
#include <osg/Geometry>
#include <osg/Image>
#include <osg/MatrixTransform>
#include <osg/ShapeDrawable>
#include <osgDB/Registry>
#include <osgEarth/Map>
#include <osgEarth/MapNode>
#include <osgEarth/Registry>
#include <osgEarthAnnotation/PlaceNode>
#include <osgEarthSymbology/TextSymbol>
#include <osgText/Text>

namespace {

// Null for a missing or empty geode, and also when the first drawable is not a geometry.
osg::Geometry* firstGeometry(osg::Geode* geode)
{
    return geode && geode->getNumDrawables() ? geode->getDrawable(0)->asGeometry() : nullptr;
}

// The geode's first drawable must be a geometry, as the result is used unchecked. Without a colour
// array the answer is -1 in each component, which expectUnit rejects.
osg::Vec4 overallColor(osg::Geode* geode)
{
    auto* colors = dynamic_cast<osg::Vec4Array*>(firstGeometry(geode)->getColorArray());
    return colors && !colors->empty() ? (*colors)[0] : osg::Vec4(-1, -1, -1, -1);
}

// Red, green and blue must lie within 0 to 1, while alpha has to be exactly one half.
void expectUnit(const osg::Vec4& c)
{
    for (int k = 0; k < 3; ++k) {
        EXPECT_GE(c[k], 0.0f);
        EXPECT_LE(c[k], 1.0f);
    }
    EXPECT_FLOAT_EQ(c.a(), 0.5f);
}

// Callers use release() to hand the array over as a bare pointer without a remaining reference, so
// the builder that receives it has to take ownership.
osg::ref_ptr<osg::Vec3Array> twoPoints()
{
    osg::ref_ptr<osg::Vec3Array> v = new osg::Vec3Array;
    v->push_back(osg::Vec3(0, 0, 0));
    v->push_back(osg::Vec3(1, 1, 1));
    return v;
}

} // namespace

TEST(ZRCommonImages, ToOSGImageWithAlphaFlipsRowsAndSwapsToRgba)
{
    QImage q(2, 2, QImage::Format_ARGB32);
    q.fill(QColor(255, 0, 0, 255));
    // QImage counts rows from the top and osg::Image from the bottom. With two rows, Qt's pixel
    // (x, y) lands at data(x, 1 - y), so this one is looked up at data(0, 1).
    q.setPixelColor(0, 0, QColor(0, 0, 255, 255)); // opaque blue, first row
    // The low alpha tells plain bytes from premultiplied ones: multiplied in, red 10 would become
    // about 2 (10 * 40 / 255).
    q.setPixelColor(1, 0, QColor(10, 20, 30, 40));
    osg::ref_ptr<osg::Image> image = ZRCommon::ToOSGImageWithAlpha(&q);
    ASSERT_EQ(image->s(), 2);
    ASSERT_EQ(image->t(), 2);
    EXPECT_EQ(image->getPixelFormat(), GLenum(GL_RGBA));
    const unsigned char* blue = image->data(0, 1);
    EXPECT_EQ(blue[0], 0);
    EXPECT_EQ(blue[1], 0);
    EXPECT_EQ(blue[2], 255);
    EXPECT_EQ(blue[3], 255);
    const unsigned char* red = image->data(0, 0);
    EXPECT_EQ(red[0], 255);
    EXPECT_EQ(red[2], 0);
    // QImage keeps ARGB32 unpremultiplied: the bytes come through as given.
    const unsigned char* other = image->data(1, 1);
    EXPECT_EQ(other[0], 10);
    EXPECT_EQ(other[1], 20);
    EXPECT_EQ(other[2], 30);
    EXPECT_EQ(other[3], 40);
}

TEST(ZRCommonImages, ToQImageSharesTheBufferAnd3DImageStacksSlices)
{
    osg::ref_ptr<osg::Image> image = new osg::Image;
    image->allocateImage(3, 2, 1, GL_RGBA, GL_UNSIGNED_BYTE);
    std::unique_ptr<QImage> q(ZRCommon::ToQImageWithAlpha(image.get()));
    // constBits() does not detach, so equal addresses show that the QImage borrows the pixels. The
    // osg image must therefore outlive it; here q is declared later and destroyed first.
    EXPECT_EQ(q->constBits(), image->data());
    EXPECT_EQ(q->width(), 3);
    EXPECT_EQ(q->format(), QImage::Format_RGB32);

    // The same image twice is enough, since only the depth of the stack is checked.
    std::vector<osg::ref_ptr<osg::Image>> slices{image, image};
    osg::ref_ptr<osg::Image> cube = ZRCommon::make3DImage(slices);
    ASSERT_TRUE(cube.valid());
    EXPECT_EQ(cube->r(), 2);
    // One null slice makes the whole call return null; it is not skipped.
    slices.push_back(nullptr);
    EXPECT_EQ(ZRCommon::make3DImage(slices), nullptr);
}

TEST(ZRCommonImages, CreatImageLooksOnTheDataPathAndPutsTheBottomRowFirst)
{
    // A file that cannot be found gives an empty image, not null, so callers must test the size.
    osg::ref_ptr<osg::Image> missing = ZRCommon::CreatImage("no/such/image.png");
    EXPECT_EQ(missing->s(), 0);
    EXPECT_EQ(missing->t(), 0);

    QTemporaryDir dir;
    QImage q(2, 2, QImage::Format_ARGB32);
    q.fill(QColor(0, 255, 0, 255));
    q.setPixelColor(0, 1, QColor(255, 0, 0, 255)); // bottom left, red
    ASSERT_TRUE(q.save(dir.filePath("mark.png")));
    osgDB::FilePathList& paths = osgDB::Registry::instance()->getDataFilePathList();
    // The path list is global to the process. It is restored before the first ASSERT, which could
    // leave the test early and let the folder leak into later tests.
    paths.push_back(dir.path().toStdString());
    osg::ref_ptr<osg::Image> image = ZRCommon::CreatImage("mark.png");
    paths.pop_back();
    ASSERT_EQ(image->s(), 2);
    ASSERT_EQ(image->t(), 2);
    EXPECT_EQ(image->getPixelFormat(), GLenum(GL_RGBA));
    // Red was set in Qt's row 1, the lowest of two, and must come out as row 0.
    const unsigned char* first = image->data(0, 0);
    EXPECT_EQ(first[0], 255);
    EXPECT_EQ(first[1], 0);
    EXPECT_EQ(first[3], 255);
    EXPECT_EQ(image->data(0, 1)[1], 255); // top left, green
}

TEST(ZRCommonColours, PaletteAndRandomColoursStayWithinZeroToOne)
{
    for (int i = 0; i < 50; ++i) {
        expectUnit(ZRCommon::randomColor());
    }
    // Indices 0 to 99 pick a fixed colour; 100, 1000 and negative ones fall back to a random
    // colour.
    struct Case
    {
        int index;
        bool fromPalette;
    } cases[] = {{0, true}, {5, true}, {99, true}, {100, false}, {-1, false}, {1000, false}};
    for (const Case& c : cases) {
        osg::ref_ptr<osg::Geode> a = ZRCommon::createPath(twoPoints().release(), c.index);
        osg::ref_ptr<osg::Geode> b = ZRCommon::createPath(twoPoints().release(), c.index);
        expectUnit(overallColor(a.get()));
        expectUnit(overallColor(b.get()));
        // Two paths with one index must match in the palette range. Random colours may differ or
        // happen to agree, so nothing is claimed about them.
        if (c.fromPalette) {
            EXPECT_EQ(overallColor(a.get()), overallColor(b.get())) << c.index;
        }
    }
}

TEST(ZRCommonBuilders, GalaxyDrawsThePointsItMakes)
{
    // Points are made in pairs, n / 2 of them in whole numbers: 5 gives 2 pairs and so 4 points,
    // and 1 gives none.
    struct Case
    {
        unsigned n, points;
    } cases[] = {{6, 6}, {5, 4}, {1, 0}, {0, 0}};
    for (const Case& c : cases) {
        std::srand(7);
        osg::ref_ptr<osg::Geode> g = ZRCommon::makeGalaxy(c.n);
        osg::Geometry* geom = firstGeometry(g.get());
        ASSERT_NE(geom, nullptr);
        auto* v = static_cast<osg::Vec3Array*>(geom->getVertexArray());
        EXPECT_EQ(v->size(), c.points) << c.n;
        auto* da = static_cast<osg::DrawArrays*>(geom->getPrimitiveSet(0));
        // The draw count has to follow the points really made. Using n itself would read past the
        // vertex array for odd values, as with 5 against 4 points.
        EXPECT_EQ(static_cast<unsigned>(da->getCount()), c.points) << c.n;
        for (const osg::Vec3& p : *v) {
            EXPECT_LE(std::fabs(p.z()), 1.5f + 1e-5f);
        }
    }
    // At theta 0 the first two points are the offsets themselves, both yellow.
    std::srand(11);
    // Replays the builder's first two random numbers, each scaled to 0 to 2. The declarators are
    // initialised from left to right, so a is the first draw and b the second. Seeding again with
    // 11 lets the builder start from the same sequence.
    const double a = std::rand() / double(RAND_MAX) * 2, b = std::rand() / double(RAND_MAX) * 2;
    std::srand(11);
    osg::ref_ptr<osg::Geode> g = ZRCommon::makeGalaxy(6);
    osg::Geometry* geom = firstGeometry(g.get());
    auto* v = static_cast<osg::Vec3Array*>(geom->getVertexArray());
    // The tolerance covers the rounding from double to the float vertices.
    EXPECT_NEAR((*v)[0].x(), a, 1e-5);
    EXPECT_NEAR((*v)[0].y(), b, 1e-5);
    auto* colors = static_cast<osg::Vec4Array*>(geom->getColorArray());
    EXPECT_EQ((*colors)[0], osg::Vec4(1, 1, 0, 1));
    EXPECT_EQ((*colors)[1], osg::Vec4(1, 1, 0, 1));
}

TEST(ZRCommonBuilders, SharedLineGroupStaysUnderTheFirstParent)
{
    osg::ref_ptr<osg::Group> a = new osg::Group, b = new osg::Group;
    ZRCommon::createLine(twoPoints().release(), a.get(), osg::Vec3d(1, 2, 3));
    // The group that holds the lines is shared by all calls and is attached on the first one. The
    // second line therefore joins the group under a, and b stays empty.
    ZRCommon::createLine(twoPoints().release(), b.get(), osg::Vec3d(4, 5, 6));
    ASSERT_EQ(a->getNumChildren(), 1u);
    EXPECT_EQ(b->getNumChildren(), 0u);
    osg::Group* lines = a->getChild(0)->asGroup();
    // The group outlives a single call, so it may hold lines from elsewhere in the same run. That
    // is why the count is a lower bound and the newest line is looked up from the end.
    ASSERT_GE(lines->getNumChildren(), 2u);
    auto* last = dynamic_cast<osg::MatrixTransform*>(lines->getChild(lines->getNumChildren() - 1));
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->getMatrix().getTrans(), osg::Vec3d(4, 5, 6));
}

TEST(ZRCommonBuilders, ShapeBoxAndAnimationPath)
{
    osg::ref_ptr<osg::Geode> g = ZRCommon::createShape(ZRCommon::box);
    auto* sd = dynamic_cast<osg::ShapeDrawable*>(g->getDrawable(0));
    ASSERT_NE(sd, nullptr);
    auto* box = dynamic_cast<const osg::Box*>(sd->getShape());
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->getCenter(), osg::Vec3(0, 0, 0));
    // Half lengths of 0.0005 mean an edge of 0.001.
    EXPECT_FLOAT_EQ(box->getHalfLengths().x(), 0.0005f);
    // A value outside the known shapes gives a geode without drawables, not a null pointer.
    EXPECT_EQ(ZRCommon::createShape(ZRCommon::shapeType(9))->getNumDrawables(), 0u);
    // Every shape shares one back-face cull.
    EXPECT_EQ(g->getStateSet()->getAttribute(osg::StateAttribute::CULLFACE),
              ZRCommon::createShape(ZRCommon::sphere)->getStateSet()->getAttribute(osg::StateAttribute::CULLFACE));

    // The first argument is the radius and the second the number of control points, as the checks
    // below show.
    osg::ref_ptr<osg::AnimationPathCallback> cb = ZRCommon::createAnimationPathCallback(10.0f, 32.0f);
    const auto& points = cb->getAnimationPath()->getTimeControlPointMap();
    ASSERT_EQ(points.size(), 32u);
    EXPECT_NEAR(points.begin()->second.getPosition().y(), 10.0, 1e-9);
    // The angle step is a full turn divided by 31, because 32 points enclose 31 steps and the last
    // closes the circle. At time 8 the angle is about 1.62 radians, so x is about 9.99. The key
    // can be looked up exactly because 8.0 has no rounding error.
    EXPECT_NEAR(points.find(8.0)->second.getPosition().x(), std::sin(8 * 0.2026834) * 10.0, 1e-9);
    EXPECT_DOUBLE_EQ(cb->getTimeOffset(), -3.0);
}

TEST(ZRCommonShaders, FixedTextsAndLoaders)
{
    for (const char* text :
         {ZRCommon::slopVert, ZRCommon::slopFrag, ZRCommon::highLightVert, ZRCommon::highLightFrag}) {
        // rfind with position 0 can match at the very start only, so this is a prefix test. GLSL
        // wants the version line ahead of any other statement.
        EXPECT_EQ(std::string(text).rfind("#version 330 compatibility", 0), 0u);
    }
    QTemporaryDir dir;
    const std::string plain = dir.filePath("a.glsl").toStdString();
    const std::string geom = dir.filePath("b.glsl").toStdString();
    // The temporary stream is closed at the end of the statement, so the text is on disk before it
    // is loaded.
    std::ofstream(plain) << "void a(){}\n";
    std::ofstream(geom) << "#ifdef _GEOMETRY_\n#endif\n";

    EXPECT_EQ(ZRCommon::loadShaderFile(QString::fromStdString(plain), true),
              "#version 330 compatibility\n\nvoid a(){}\n");
    EXPECT_EQ(ZRCommon::loadShaderFile(QString::fromStdString(plain), false), "void a(){}\n");
    // A missing file adds no text, but the header is still written when asked for.
    EXPECT_EQ(ZRCommon::loadShaderFile(dir.filePath("missing.glsl"), true), "#version 330 compatibility\n\n");

    std::string v = "v", f = "f", g = "unchanged";
    ZRCommon::loadShaderFile({plain}, v, f, g);
    // The stage's define stands between the version line and the file text, so one source can
    // serve several stages through #ifdef blocks.
    EXPECT_EQ(v, "#version 330 compatibility\n\n#define _VERTEX_ \n void a(){}\n");
    EXPECT_EQ(f, "#version 330 compatibility\n\n#define _FRAGMENT_ \n void a(){}\n");
    // None of the loaded files mentions _GEOMETRY_, so the geometry output is left alone.
    EXPECT_EQ(g, "unchanged");

    ZRCommon::loadShaderFile({plain, geom}, v, f, g);
    // One file with the marker is enough to fill the geometry output. It then gets the text of
    // both files in list order, not just of the one that has the marker.
    EXPECT_EQ(g, "#version 330 compatibility\n\n#define _GEOMETRY_ \n void a(){}\n#ifdef _GEOMETRY_\n#endif\n");

    // An unreadable file: a message on standard error, no exception, outputs kept.
    std::string v2 = "v", f2 = "f", g2 = "g";
    testing::internal::CaptureStderr();
    EXPECT_NO_THROW(ZRCommon::loadShaderFile({plain, dir.filePath("missing.glsl").toStdString()}, v2, f2, g2));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Cannot open file "), std::string::npos);
    // The first file is readable, yet none of its text reaches the outputs: they are assigned only
    // once the whole list has loaded.
    EXPECT_EQ(v2 + f2 + g2, "vfg");
}

TEST(ZRCommonBuilders, LabelsAndPlaceMarks)
{
    // Six bytes, three to each character. Read as single-byte text they would give a length of 6,
    // not 2.
    osg::ref_ptr<osg::Geode> label = ZRCommon::createLabelNode("\xe5\x8c\x97\xe4\xba\xac", QColor(10, 20, 30));
    auto* text = dynamic_cast<osgText::Text*>(label->getDrawable(0));
    ASSERT_NE(text, nullptr);
    // UTF-8 in, two characters out; colour components taken as they are, unscaled.
    EXPECT_EQ(text->getText().size(), 2u);
    EXPECT_EQ(text->getText()[0], 0x5317u);
    EXPECT_EQ(text->getColor(), osg::Vec4(10, 20, 30, 1));
    // Compares pointers: the label uses osgEarth's shared default font and does not load one of
    // its own.
    EXPECT_EQ(text->getFont(), osgEarth::Registry::instance()->getDefaultFont());

    const osgEarth::Symbology::Style style = ZRCommon::initPlaceStyle();
    ASSERT_TRUE(style.has<osgEarth::Symbology::TextSymbol>());
    EXPECT_FLOAT_EQ(float(style.get<osgEarth::Symbology::TextSymbol>()->size()->eval()), 25.0f);
    // With decluttering off, osgEarth does not hide labels that overlap.
    EXPECT_FALSE(style.get<osgEarth::Symbology::TextSymbol>()->declutter().get());

    osg::ref_ptr<osgEarth::Map> map = new osgEarth::Map;
    osg::ref_ptr<osgEarth::MapNode> mapNode = new osgEarth::MapNode(map.get());
    for (bool red : {true, false}) {
        osg::ref_ptr<osgEarth::Annotation::PlaceNode> place = ZRCommon::createPlaceNode("NY", red, mapNode.get());
        EXPECT_EQ(place->getText(), "NY");
        // The position is fixed inside the builder, as the caller passes none; x is the longitude
        // and y the latitude, in degrees.
        EXPECT_DOUBLE_EQ(place->getPosition().x(), -74.0);
        EXPECT_DOUBLE_EQ(place->getPosition().y(), 40.71);
        const auto* ts = place->getStyle().get<osgEarth::Symbology::TextSymbol>();
        ASSERT_NE(ts, nullptr);
        EXPECT_EQ(ts->fill()->color(), red ? osgEarth::Color::Red : osgEarth::Color::Blue);
    }
}
