// Which places and labels declutter: as their style's text and icon symbols
// say, on when neither says; KML placemarks follow the read's setting.
#include <osgEarth/DeclutterBin>
#include <osgEarthAnnotation/LabelNode>
#include <osgEarthAnnotation/PlaceNode>
#include <osgEarthDrivers/kml/KMLOptions>

#include <QFile>
#include <QTemporaryDir>

#include <osg/NodeVisitor>
#include <osgDB/Options>
#include <osgDB/Registry>

#include <gtest/gtest.h>

using namespace osgEarth;
using namespace osgEarth::Annotation;

namespace {

// True when some node below (or at) node draws through the decluttering bin.
bool declutters(osg::Node* node)
{
    // Decluttering may be switched on at any depth below the annotation, so the whole subgraph is
    // searched.
    struct Finder : public osg::NodeVisitor
    {
        Finder() : osg::NodeVisitor(TRAVERSE_ALL_CHILDREN) {}
        void apply(osg::Node& n) override
        {
            // The result latches, so one active node is enough and later ones cannot reset it.
            found = found || DeclutterBin::isActive(&n);
            traverse(n);
        }
        bool found = false;
    } finder;
    node->accept(finder);
    return finder.found;
}

Symbology::Style styleOf(const std::string& css)
{
    // The type child marks the text as CSS for the Style constructor.
    Config conf("style", css);
    conf.add("type", "text/css");
    return Symbology::Style(conf);
}

osg::ref_ptr<osg::Image> icon()
{
    // Only the presence of an image matters here, so the pixels are left unset.
    osg::ref_ptr<osg::Image> image = new osg::Image();
    image->allocateImage(4, 4, 1, GL_RGBA, GL_UNSIGNED_BYTE);
    return image;
}

} // namespace

TEST(DeclutterStyle, PlacesAndLabelsDeclutterAsTheirStyleSays)
{
    struct Case
    {
        const char* css;
        bool declutters;
    };
    // A true from either symbol turns decluttering on, even against a false from the other, as the
    // last case shows. It is off when at least one says false and none says true. A style that
    // mentions neither, such as one with only a text size, leaves it on.
    const Case cases[] = {
        {"", true},
        {"text-size: 25;", true},
        {"text-declutter: true;", true},
        // The style the annotation panel stores for places, and the
        // measuring labels' style.
        {"altitude-clamping: terrain; text-declutter: false; text-size: 25;", false},
        {"text-fill: #ff0000; text-declutter: false; render-lighting: false;", false},
        {"icon-declutter: false;", false},
        {"text-declutter: false; icon-declutter: false;", false},
        {"text-declutter: false; icon-declutter: true;", true},
    };
    const GeoPoint at(SpatialReference::create("wgs84"), 10, 20, 0, ALTMODE_ABSOLUTE);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.css);
        // The temporary image reference lasts until this statement ends, which covers the
        // constructor call.
        osg::ref_ptr<PlaceNode> place = new PlaceNode(at, "Place", styleOf(c.css), icon().get());
        EXPECT_EQ(declutters(place.get()), c.declutters);
        osg::ref_ptr<PlaceNode> onTop = new PlaceNode(at, "Label", styleOf(c.css), nullptr, true);
        // This place has no icon image, yet the icon symbol's setting must still count, so the
        // expectation is the same.
        EXPECT_EQ(declutters(onTop.get()), c.declutters);
        osg::ref_ptr<LabelNode> label = new LabelNode(at, "Label", styleOf(c.css));
        EXPECT_EQ(declutters(label.get()), c.declutters);
    }

    // A changed style is followed.
    osg::ref_ptr<PlaceNode> place = new PlaceNode(at, "Place", Symbology::Style(), icon().get());
    EXPECT_TRUE(declutters(place.get()));
    // The place was decluttering a line earlier, so this shows that setStyle applies the setting
    // again and not just at construction.
    place->setStyle(styleOf("text-declutter: false;"));
    EXPECT_FALSE(declutters(place.get()));
}

TEST(DeclutterStyle, KmlPlacemarksFollowTheReadsDeclutterSetting)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("place.kml");
    {
        // The inner block closes the file, which flushes it to disk before the reader opens it.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(R"(<?xml version="1.0" encoding="UTF-8"?>
<kml xmlns="http://www.opengis.net/kml/2.2">
  <Placemark><name>Tower</name><Point><coordinates>2.29,48.85,0</coordinates></Point></Placemark>
</kml>)");
    }
    for (bool declutter : {true, false}) {
        SCOPED_TRACE(declutter);
        Drivers::KMLOptions kml;
        kml.declutter() = declutter;
        kml.defaultIconSymbol() = new Symbology::IconSymbol();
        kml.defaultTextSymbol() = new Symbology::TextSymbol();
        osg::ref_ptr<osgDB::Options> options = new osgDB::Options();
        // The options store only a raw pointer, so kml has to stay alive until the read is done.
        // Here both live for the same pass of the loop.
        options->setPluginData("osgEarth::KMLOptions", &kml);
        // The ref_ptr takes its reference before the temporary read result is destroyed; a raw
        // pointer would be left dangling.
        osg::ref_ptr<osg::Node> node =
            osgDB::Registry::instance()->readNode(path.toStdString(), options.get(), false).getNode();
        ASSERT_TRUE(node.valid());
        EXPECT_EQ(declutters(node.get()), declutter);
    }
}
