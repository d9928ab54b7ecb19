// The KML/KMZ reader through osgDB: placemarks, folders, lines, polygons,
// styles, a KMZ archive zipped here, and malformed input.

#include "DriverFixtures.h"

#include <osgEarth/Map>
#include <osgEarth/MapNode>
#include <osgEarth/MapOptions>
#include <osgEarthAnnotation/AnnotationData>
#include <osgEarthAnnotation/FeatureNode>
#include <osgEarthAnnotation/PlaceBatch>
#include <osgEarthAnnotation/PlaceNode>
#include <osgEarthDrivers/kml/KMLOptions>
#include <osgEarthSymbology/LineSymbol>
#include <osgEarthSymbology/PolygonSymbol>

#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <osgDB/FileNameUtils>
#include <osgDB/ReadFile>
#include <osgDB/Registry>

#include <zip.h>

#include <chrono>
#include <fcntl.h>
#include <functional>
#include <future>
#include <sys/stat.h>
#include <unistd.h>

using namespace osgEarth;
using namespace osgEarth::Annotation;

namespace {

// The point is longitude, latitude, altitude and lies slightly off the LookAt's 2.29 and 48.85, so
// a reader that mixed up the two would miss the position checks, which allow just 1e-9. The range
// of 1500 and the name and description are asserted word for word as well.
const char* const kPlacemark = R"(<?xml version="1.0" encoding="UTF-8"?>
<kml xmlns="http://www.opengis.net/kml/2.2">
  <Placemark>
    <name>Tower</name>
    <description>A tall tower</description>
    <LookAt><longitude>2.29</longitude><latitude>48.85</latitude><altitude>0</altitude>
      <heading>10</heading><tilt>45</tilt><range>1500</range></LookAt>
    <Point><coordinates>2.2945,48.8584,30</coordinates></Point>
  </Placemark>
</kml>)";

// KML colours are written aabbggrr: ff0000ff is opaque red and 7f00ff00 is green with alpha 127 of
// 255. Road reaches the style through the style map and Field names it directly, so both ways of
// resolving a styleUrl are covered. Both rings of the polygon repeat their first point at the end.
const char* const kFolder = R"(<?xml version="1.0" encoding="UTF-8"?>
<kml xmlns="http://www.opengis.net/kml/2.2">
<Document>
  <name>Doc</name>
  <Style id="red"><LineStyle><color>ff0000ff</color><width>3</width></LineStyle>
    <PolyStyle><color>7f00ff00</color></PolyStyle></Style>
  <StyleMap id="redmap"><Pair><key>normal</key><styleUrl>#red</styleUrl></Pair></StyleMap>
  <Folder>
    <name>Shapes</name>
    <Placemark><name>Road</name><styleUrl>#redmap</styleUrl>
      <LineString><coordinates>10,10,0 11,11,0
        12,10.5,0</coordinates></LineString></Placemark>
    <Placemark><name>Field</name><styleUrl>#red</styleUrl>
      <Polygon><outerBoundaryIs><LinearRing><coordinates>
        20,20 21,20 21,21 20,21 20,20</coordinates></LinearRing></outerBoundaryIs>
        <innerBoundaryIs><LinearRing><coordinates>20.2,20.2 20.4,20.2 20.4,20.4 20.2,20.2</coordinates></LinearRing></innerBoundaryIs>
      </Polygon></Placemark>
  </Folder>
</Document>
</kml>)";

void writeFile(const QString& path, const QByteArray& bytes)
{
    // WriteOnly truncates, so a test may write the same path twice and read just the newer text.
    // The file is closed when f goes out of scope, which flushes the bytes before the caller reads
    // them.
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

void zipKml(const QString& path, const char* entryName, const char* text)
{
    // A failed ASSERT in here returns from this helper alone; the calling test goes on unless it
    // wraps the call in ASSERT_NO_FATAL_FAILURE.
    int err = 0;
    zip_t* z = zip_open(path.toStdString().c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    ASSERT_NE(z, nullptr);
    // The final 0 tells libzip not to free the buffer. It reads the text when the archive is
    // closed, so the text must stay alive until zip_close returns.
    zip_source_t* src = zip_source_buffer(z, text, strlen(text), 0);
    ASSERT_NE(src, nullptr);
    ASSERT_GE(zip_file_add(z, entryName, src, ZIP_FL_OVERWRITE), 0);
    ASSERT_EQ(zip_close(z), 0);
}

// An archive of several entries (name, bytes).
void zipEntries(const QString& path, const std::vector<std::pair<std::string, QByteArray>>& entries)
{
    int err = 0;
    zip_t* z = zip_open(path.toStdString().c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    ASSERT_NE(z, nullptr);
    for (const auto& [name, bytes] : entries) {
        // The length is passed explicitly, so entries may hold binary data such as a PNG with zero
        // bytes. The bytes are borrowed from the caller's vector, which outlives the zip_close
        // below.
        zip_source_t* src = zip_source_buffer(z, bytes.constData(), zip_uint64_t(bytes.size()), 0);
        ASSERT_NE(src, nullptr);
        // Once added, the source belongs to the archive and must not be freed here. A negative
        // index means that the entry was not added.
        ASSERT_GE(zip_file_add(z, name.c_str(), src, ZIP_FL_OVERWRITE), 0);
    }
    // The archive is written to disk at this point; before it, the path holds nothing a reader
    // could open.
    ASSERT_EQ(zip_close(z), 0);
}

// Annotation nodes under a graph, in traversal order.
class Collect : public osg::NodeVisitor
{
public:
    // Traversing all children also enters the ones a switch or a level of detail would leave out,
    // so the counts do not depend on what is currently shown.
    Collect() : osg::NodeVisitor(TRAVERSE_ALL_CHILDREN) {}
    void apply(osg::Node& node) override
    {
        // OSG's apply overloads for groups, transforms and the like fall back to this one, so a
        // single override with a cast sees node types of all kinds.
        if (auto* a = dynamic_cast<AnnotationNode*>(&node))
            nodes.push_back(a);
        // The traversal continues below an annotation too, so annotations nested in another one
        // are collected after their parent.
        traverse(node);
    }
    // Plain pointers that hold no reference: they are valid just as long as the visited graph is
    // kept alive.
    std::vector<AnnotationNode*> nodes;
};

// A null graph gives an empty list, so a failed read shows up as a wrong count instead of a crash.
std::vector<AnnotationNode*> annotations(osg::Node* graph)
{
    Collect c;
    if (graph)
        graph->accept(c);
    return c.nodes;
}

// Gives each test its own folder and reader options. A test either calls read and looks at the
// result itself, or goes through readFound or writeAndFind, which leave the scene and its
// annotations in the members.
class KMLReaderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        kml.declutter() = true;
        kml.defaultIconSymbol() = new Symbology::IconSymbol();
        kml.defaultIconSymbol()->url() = Symbology::StringExpression("../data/placemark32.png");
        kml.defaultTextSymbol() = new Symbology::TextSymbol();
        kml.defaultTextSymbol()->halo() = Symbology::Stroke(0.3f, 0.3f, 0.3f, 1.0f);
        options = new osgDB::Options();
        // Plugin data is a bare pointer to the kml member, not a copy. A test can therefore change
        // kml after SetUp and the next read sees it, and the options must not be used after the
        // fixture is gone.
        options->setPluginData("osgEarth::KMLOptions", &kml);
    }

    // Returns null when the read fails; the reason then lies in the message, if the caller asked
    // for it.
    osg::ref_ptr<osg::Node> read(const QString& path, std::string* message = nullptr)
    {
        // Going through the registry gives the whole ReadResult, with its error message, where
        // osgDB::readNodeFile would return just the node. The last argument turns off building a
        // KdTree.
        osgDB::ReaderWriter::ReadResult r =
            osgDB::Registry::instance()->readNode(path.toStdString(), options.get(), false);
        if (message)
            *message = r.message();
        // The node is put into the returned ref_ptr before r is destroyed, so it survives the
        // result that owned it.
        return r.getNode();
    }

    // Reads the file and expects a scene of n annotations: the scene and
    // what was found in it are kept.
    void readFound(const QString& path, size_t n)
    {
        // Assigning the member releases the scene of an earlier call, so annotation pointers taken
        // from that scene must no longer be used.
        scene = read(path);
        ASSERT_TRUE(scene.valid());
        found = annotations(scene.get());
        ASSERT_EQ(found.size(), n);
    }

    // Writes the text as the named file of the folder, then reads it as readFound.
    void writeAndFind(const char* name, const QByteArray& text, size_t n)
    {
        const QString path = dir.filePath(name);
        writeFile(path, text);
        readFound(path, n);
    }

    // Members are destroyed in reverse order: the scene goes first, then the options, then the
    // KMLOptions they point to, and the folder with its files is removed last.
    QTemporaryDir dir;
    Drivers::KMLOptions kml;
    osg::ref_ptr<osgDB::Options> options;
    osg::ref_ptr<osg::Node> scene;
    // Points into scene without owning anything, in the order of the traversal; the tests rely on
    // that order when they index it.
    std::vector<AnnotationNode*> found;
};

} // namespace

TEST_F(KMLReaderTest, APlacemarkBecomesAPlaceWithItsData)
{
    // The wrapper ends the test when the helper failed; without it nodes[0] below would index an
    // empty list.
    ASSERT_NO_FATAL_FAILURE(writeAndFind("place.kml", kPlacemark, 1));
    const auto& nodes = found;
    auto* place = dynamic_cast<PlaceNode*>(nodes[0]);
    ASSERT_NE(place, nullptr);
    EXPECT_EQ(place->getText(), "Tower");
    EXPECT_NEAR(place->getPosition().x(), 2.2945, 1e-9);
    EXPECT_NEAR(place->getPosition().y(), 48.8584, 1e-9);
    EXPECT_NEAR(place->getPosition().z(), 30.0, 1e-9);
    // The default text symbol of the options styles the label.
    ASSERT_NE(place->getStyle().get<Symbology::TextSymbol>(), nullptr);
    EXPECT_TRUE(place->getStyle().get<Symbology::TextSymbol>()->halo().isSet());

    AnnotationData* data = place->getAnnotationData();
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->getName(), "Tower");
    EXPECT_EQ(data->getDescription(), "A tall tower");
    // The viewpoint comes from the LookAt element, and its range is compared in metres, as KML
    // gives it.
    ASSERT_NE(data->getViewpoint(), nullptr);
    EXPECT_NEAR(data->getViewpoint()->range()->as(Units::METERS), 1500.0, 1e-9);
}

TEST_F(KMLReaderTest, AFolderWithALineAndAPolygon)
{
    ASSERT_NO_FATAL_FAILURE(writeAndFind("shapes.kml", kFolder, 2));
    const auto& nodes = found;

    // The traversal meets the placemarks in document order, so the road comes first and the field
    // second.
    auto* road = dynamic_cast<FeatureNode*>(nodes[0]);
    auto* field = dynamic_cast<FeatureNode*>(nodes[1]);
    ASSERT_NE(road, nullptr);
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(road->getAnnotationData()->getName(), "Road");
    EXPECT_EQ(field->getAnnotationData()->getName(), "Field");

    ASSERT_EQ(road->getFeature()->getGeometry()->getType(), Symbology::Geometry::TYPE_LINESTRING);
    EXPECT_EQ(road->getFeature()->getGeometry()->size(), 3u);
    auto* poly = dynamic_cast<const Symbology::Polygon*>(field->getFeature()->getGeometry());
    ASSERT_NE(poly, nullptr);
    // The outer ring has five coordinate tuples, the fifth equal to the first. The geometry keeps
    // four, since a ring is closed implicitly and the repeated point is dropped.
    EXPECT_EQ(poly->size(), 4u);
    EXPECT_EQ(poly->getHoles().size(), 1u);

    // The shared style, through the style map too: red line 3 wide, half green fill.
    const auto* line = road->getStyle().get<Symbology::LineSymbol>();
    ASSERT_NE(line, nullptr);
    // Read as aabbggrr, ff0000ff has red ff and blue 00. Taken for rrggbbaa it would also give
    // red, but blue would then be 1, which the next line rules out.
    EXPECT_FLOAT_EQ(line->stroke()->color().r(), 1.0f);
    EXPECT_FLOAT_EQ(line->stroke()->color().b(), 0.0f);
    EXPECT_FLOAT_EQ(line->stroke()->width().get(), 3.0f);
    const auto* fill = field->getStyle().get<Symbology::PolygonSymbol>();
    ASSERT_NE(fill, nullptr);
    EXPECT_FLOAT_EQ(fill->fill()->color().g(), 1.0f);
    // The alpha byte 7f is 127, so the fill is 127 / 255, about 0.498, and not exactly one half.
    EXPECT_NEAR(fill->fill()->color().a(), 127.0 / 255.0, 1e-6);

    // Document and folder are named groups carrying their data, nested.
    osg::Group* root = scene->asGroup();
    ASSERT_NE(root, nullptr);
    // The root holds the Document as its single child, the Document holds the Folder, and the
    // Folder holds the two placemarks; the checks below walk down in that order.
    ASSERT_EQ(root->getNumChildren(), 1u);
    auto* docData = dynamic_cast<AnnotationData*>(root->getChild(0)->getUserData());
    ASSERT_NE(docData, nullptr);
    EXPECT_EQ(docData->getName(), "Doc");
    osg::Group* folder = root->getChild(0)->asGroup()->getChild(0)->asGroup();
    ASSERT_NE(folder, nullptr);
    EXPECT_EQ(dynamic_cast<AnnotationData*>(folder->getUserData())->getName(), "Shapes");
    EXPECT_EQ(folder->getNumChildren(), 2u);
}

TEST_F(KMLReaderTest, AKmzArchiveIsReadThroughItsDocKml)
{
    const QString path = dir.filePath("zipped.kmz");
    // The same text as in the plain file test, so the two annotations expected below show that the
    // archive gives the same content.
    zipKml(path, "doc.kml", kFolder);
    osg::ref_ptr<osg::Node> node = read(path);
    ASSERT_TRUE(node.valid());
    EXPECT_EQ(annotations(node.get()).size(), 2u);

    // An archive without doc.kml takes its first KML entry.
    const QString other = dir.filePath("other.kmz");
    // The entry lies in a subfolder and has another name, so it can be found neither by the name
    // doc.kml nor by looking at the top level alone.
    zipKml(other, "places/place.kml", kPlacemark);
    node = read(other);
    ASSERT_TRUE(node.valid());
    EXPECT_EQ(annotations(node.get()).size(), 1u);
}

TEST_F(KMLReaderTest, IconsOfAKmzComeFromTheArchive)
{
    // The sides differ, 12 by 10, so swapped width and height would be noticed in the size checks
    // at the end.
    const QByteArray png = quorvia_test::pngOf(Qt::red, 12, 10);
    ASSERT_FALSE(png.isEmpty());
    const QByteArray doc = R"(<kml><Document>
      <Style id="s"><IconStyle><Icon><href>files/icon.png</href></Icon></IconStyle></Style>
      <Placemark><name>P</name><styleUrl>#s</styleUrl><Point><coordinates>1,2</coordinates></Point></Placemark>
      </Document></kml>)";
    const QString path = dir.filePath("icons.kmz");
    // The picture is written into the archive and nowhere else in the folder, so an icon of this
    // size can have come just from the entry that the href names.
    zipEntries(path, {{"doc.kml", doc}, {"files/icon.png", png}});
    ASSERT_NO_FATAL_FAILURE(readFound(path, 1));
    const auto& nodes = found;
    auto* place = dynamic_cast<PlaceNode*>(nodes[0]);
    ASSERT_NE(place, nullptr);
    ASSERT_NE(place->getIconImage(), nullptr);
    EXPECT_EQ(place->getIconImage()->s(), 12);
    EXPECT_EQ(place->getIconImage()->t(), 10);
}

TEST_F(KMLReaderTest, OnAProjectedMapNodeThePlacesAreProjected)
{
    Config conf("options");
    conf.set("type", "projected");
    osg::ref_ptr<Map> map = new Map(MapOptions(ConfigOptions(conf)));
    osg::ref_ptr<MapNode> mapNode = new MapNode(map.get());
    // Again a bare pointer: mapNode, held by the local ref_ptr, has to live until the read is
    // over.
    options->setPluginData("osgEarth::MapNode", mapNode.get());
    ASSERT_NO_FATAL_FAILURE(writeAndFind("place.kml", kPlacemark, 1));
    const auto& nodes = found;
    auto* place = dynamic_cast<PlaceNode*>(nodes[0]);
    ASSERT_NE(place, nullptr);
    EXPECT_TRUE(place->getPosition().getSRS()->isEquivalentTo(mapNode->getMapSRS()));
    // Longitude becomes metres along the equator of a sphere with radius 6378137: 2.2945 degrees
    // times about 111319.49 metres per degree is roughly 255423, checked to within one metre.
    EXPECT_NEAR(place->getPosition().x(), 2.2945 * 6378137.0 * osg::PI / 180.0, 1.0);
}

TEST_F(KMLReaderTest, MalformedInputGivesAnErrorNotACrash)
{
    struct Case
    {
        const char* name;
        QByteArray bytes;
    };
    // The cases fail at different stages: XML that stops with its elements still open, text
    // without markup, no bytes at all, XML with a foreign root, coordinates that give no geometry,
    // and a file with the first bytes of a zip but no archive behind them.
    const Case cases[] = {
        {"truncated.kml", QByteArray(kFolder).left(300)},
        {"notxml.kml", "this is not xml at all"},
        {"empty.kml", ""},
        {"foreign.kml", "<html><body>hello</body></html>"},
        {"badcoords.kml", "<kml><Placemark><Point><coordinates>a,b</coordinates></Point>"
                          "<LineString><coordinates>1,2</coordinates></LineString></Placemark></kml>"},
        {"broken.kmz", "PK\x03\x04 not really a zip"},
    };
    for (const Case& c : cases) {
        const QString path = dir.filePath(c.name);
        writeFile(path, c.bytes);
        // A new string for each case, so that a message left by the case before cannot satisfy the
        // check.
        std::string message;
        osg::ref_ptr<osg::Node> node = read(path, &message);
        if (QByteArray(c.name) == "badcoords.kml") {
            // Well-formed but unusable geometry: a scene without annotations.
            ASSERT_TRUE(node.valid()) << c.name;
            EXPECT_TRUE(annotations(node.get()).empty()) << c.name;
        } else {
            // A refused file must give both a null node and a reason; a silent null would leave
            // the user without an explanation.
            EXPECT_FALSE(node.valid()) << c.name;
            EXPECT_FALSE(message.empty()) << c.name;
        }
    }

    // This archive is well formed and has an entry, but no KML in it. The message has to name
    // doc.kml so that the user learns what was looked for.
    const QString noDoc = dir.filePath("nodoc.kmz");
    zipKml(noDoc, "readme.txt", "no kml here");
    std::string message;
    EXPECT_FALSE(read(noDoc, &message).valid());
    EXPECT_NE(message.find("doc.kml"), std::string::npos);
}

TEST_F(KMLReaderTest, DeepNestingIsRefusedWithAMessage)
{
    // Far deeper than any real document: the reader says so instead of
    // running out of stack while building or destroying the elements.
    const int depth = 50000;
    // Each Folder opened is closed again and the innermost one holds a usable placemark, so the
    // depth is the one thing the reader can object to.
    QByteArray text = "<kml>";
    for (int i = 0; i < depth; ++i)
        text += "<Folder>";
    text += "<Placemark><Point><coordinates>1,2</coordinates></Point></Placemark>";
    for (int i = 0; i < depth; ++i)
        text += "</Folder>";
    text += "</kml>";
    const QString path = dir.filePath("deep.kml");
    writeFile(path, text);
    std::string message;
    EXPECT_FALSE(read(path, &message).valid());
    EXPECT_NE(message.find("deeper"), std::string::npos) << message;

    // 500 levels are still read.
    QByteArray fine = "<kml>";
    for (int i = 0; i < 500; ++i)
        fine += "<Folder>";
    fine += "<Placemark><Point><coordinates>1,2</coordinates></Point></Placemark>";
    for (int i = 0; i < 500; ++i)
        fine += "</Folder>";
    fine += "</kml>";
    // Overwrites the deep document under the same name; the shorter text replaces it completely.
    writeFile(path, fine);
    // The temporary returned by read lives until the end of this statement, long enough for the
    // annotations to be counted.
    EXPECT_EQ(annotations(read(path).get()).size(), 1u);
}

TEST_F(KMLReaderTest, InfiniteAndHugeLongitudesDoNotHang)
{
    // "inf" tuples are skipped; a huge but finite longitude is drawn
    // without stepping through it a turn at a time.
    const QString path = dir.filePath("huge.kml");
    // In the first line two of three tuples are infinite, which leaves the single point 1,1, too
    // few for a line, so it gives no annotation. The values 1e300 and 1e308 still fit a double,
    // whose limit is about 1.8e308, so the second line keeps its points.
    writeFile(path, "<kml><Document>"
                    "<Placemark><name>Inf</name><LineString><coordinates>inf,0 1,1 -inf,2</coordinates>"
                    "</LineString></Placemark>"
                    "<Placemark><name>Huge</name><LineString><coordinates>1e300,0 0,1 1e308,2</coordinates>"
                    "</LineString></Placemark>"
                    "</Document></kml>");
    ASSERT_NO_FATAL_FAILURE(readFound(path, 1));
    const auto& nodes = found;
    auto* line = dynamic_cast<FeatureNode*>(nodes[0]);
    ASSERT_NE(line, nullptr);
    // The name shows that the one annotation found is the huge line and not the infinite one.
    EXPECT_EQ(line->getName(), "Huge");
}

TEST_F(KMLReaderTest, AKmzIconIsDecodedOnceForAllItsPlacemarks)
{
    const QByteArray png = quorvia_test::pngOf(Qt::blue, 8, 8);
    ASSERT_FALSE(png.isEmpty());
    QByteArray doc = "<kml><Document><Style id=\"s\"><IconStyle><Icon><href>icon.png</href></Icon></IconStyle>"
                     "</Style>";
    for (int i = 0; i < 50; ++i)
        doc += "<Placemark><styleUrl>#s</styleUrl><Point><coordinates>" + QByteArray::number(i) +
               ",1</coordinates></Point></Placemark>";
    doc += "</Document></kml>";
    const QString path = dir.filePath("shared.kmz");
    zipEntries(path, {{"doc.kml", doc}, {"icon.png", png}});
    // A local scene that hides the fixture's member of the same name; it keeps the nodes alive
    // while their icons are compared.
    osg::ref_ptr<osg::Node> scene = read(path);
    const auto nodes = annotations(scene.get());
    ASSERT_EQ(nodes.size(), 50u);
    const osg::Image* first = static_cast<PlaceNode*>(nodes[0])->getIconImage();
    ASSERT_NE(first, nullptr);
    // Compares addresses, not pixels: fifty equal copies of the picture would fail here.
    for (AnnotationNode* n : nodes)
        EXPECT_EQ(static_cast<PlaceNode*>(n)->getIconImage(), first);
}

namespace {

// A line of /proc/self/status in kilobytes ("VmRSS", "VmHWM"), 0 when absent.
long statusKb(const char* key)
{
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    // The key is passed with its colon. For "VmRSS:", a line such as "VmRSS:", a tab and "1234 kB"
    // loses the key and the tab, is trimmed, and its first word gives 1234.
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(int(strlen(key)) + 1).trimmed().split(' ').value(0).toLong();
    return 0;
}

// Counts the image reads of one file that reach a decoder.
class CountingReads : public osgDB::Registry::ReadFileCallback
{
public:
    explicit CountingReads(std::string file) : file(std::move(file)) {}
    // The registry calls this in place of its own reading, so the override has to pass the request
    // on to the base class, which does the actual read; otherwise no image would load while the
    // callback is installed.
    osgDB::ReaderWriter::ReadResult readImage(const std::string& name, const osgDB::Options* options) override
    {
        // Compares the name without its folders, so relative and absolute paths to the file count
        // alike.
        if (osgDB::getSimpleFileName(name) == file)
            ++count;
        return osgDB::Registry::ReadFileCallback::readImage(name, options);
    }
    std::string file;
    int count = 0;
};

// The icon quad of a place: the first textured drawable under it.
const osg::StateSet* iconState(osg::Node* place)
{
    struct Find : osg::NodeVisitor
    {
        Find() : osg::NodeVisitor(TRAVERSE_ALL_CHILDREN) {}
        void apply(osg::Drawable& d) override
        {
            // The check on found keeps the first match; later drawables, such as the textured
            // glyphs of a label, do not replace it.
            if (!found && d.getStateSet() && d.getStateSet()->getTextureAttribute(0, osg::StateAttribute::TEXTURE))
                found = d.getStateSet();
        }
        const osg::StateSet* found = nullptr;
    } find;
    place->accept(find);
    // The state set is still owned by the drawable, so the pointer may be used just while the
    // place is alive.
    return find.found;
}

} // namespace

TEST_F(KMLReaderTest, ANamedPipeIsRefusedWithoutWaitingOnIt)
{
    for (const char* name : {"pipe.kml", "pipe.kmz"}) {
        SCOPED_TRACE(name);
        const QByteArray fifo = QFile::encodeName(dir.filePath(name));
        ASSERT_EQ(mkfifo(fifo.constData(), 0600), 0);
        // Read on a worker with a deadline: opening a named pipe for reading
        // waits for a writer, which the test gives it should the read hang.
        std::string message;
        // The future is named read too, which is why the call inside the lambda needs this->. The
        // message is written on the worker and may be looked at here just after the future is
        // done.
        std::future<bool> read =
            std::async(std::launch::async, [&] { return this->read(dir.filePath(name), &message).valid(); });
        if (read.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
            // Opening for writing lets a reader blocked in open go on, and closing again gives it
            // the end of the file. O_NONBLOCK makes this open fail at once when no reader is
            // waiting, so the test itself cannot hang here.
            const int writer = ::open(fifo.constData(), O_WRONLY | O_NONBLOCK);
            if (writer >= 0)
                ::close(writer);
            // The worker uses message and the fixture by reference, so it must have finished
            // before the test leaves this scope.
            read.wait();
            FAIL() << "the read waited on the pipe";
        }
        EXPECT_FALSE(read.get());
        EXPECT_NE(message.find("not a regular file"), std::string::npos) << message;
    }
}

TEST_F(KMLReaderTest, ALargeDocumentCostsLittleMoreThanItsText)
{
#ifdef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "AddressSanitizer's red zones and quarantine are part of the peak memory";
#endif
    // On Linux, writing 5 to clear_refs sets the peak resident size, VmHWM, back to the current
    // one. Without that, a higher peak from an earlier test would hide or distort what the read
    // costs.
    QFile clear("/proc/self/clear_refs");
    if (!clear.open(QIODevice::WriteOnly) || clear.write("5") != 1)
        GTEST_SKIP() << "the peak memory of this process cannot be reset here";
    clear.close();
    // One placemark whose description holds 48 MB of text, as text or as
    // CDATA, in an archive or in a file of its own.
    const int size = 48 * 1024 * 1024;
    const struct
    {
        const char* name;
        const char* open;
        const char* close;
    } cases[] = {
        {"text.kmz", "", ""},
        {"cdata.kmz", "<![CDATA[", "]]>"},
        {"text.kml", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        long textKb = 0;
        const QString path = dir.filePath(c.name);
        {
            // The text lives in a block of its own, so its 48 MB are released before the starting
            // size is taken; the read is then measured without the test's own copy.
            const QByteArray text = QByteArray("<kml><Placemark><name>a</name><description>") + c.open +
                                    QByteArray(size, 'x') + c.close +
                                    "</description><Point><coordinates>1,2</coordinates></Point></Placemark></kml>";
            if (path.endsWith(".kmz"))
                zipEntries(path, {{"doc.kml", text}});
            else
                writeFile(path, text);
            textKb = long(text.size() / 1024);
        }
        {
            // Another block, so that the file is closed, and the buffered write with it, before
            // the memory is read.
            QFile again("/proc/self/clear_refs");
            ASSERT_TRUE(again.open(QIODevice::WriteOnly));
            again.write("5");
        }
        const long before = statusKb("VmRSS:");
        std::string message;
        osg::ref_ptr<osg::Node> node = read(path, &message);
        ASSERT_TRUE(node.valid()) << message;
        // The highest size reached since the reset less the size before the read, so it includes
        // memory that the reader took and had already given back.
        const long grown = statusKb("VmHWM:") - before;
        // The scene keeps the description (once); reading it costs less than
        // as much again (about 1.4 times the text in a fresh process, up to
        // twice after other tests have shaped the heap; holding the text and
        // the parser's copy of it would cost three times and more).
        EXPECT_LT(grown, textKb * 5 / 2) << grown / 1024 << " MB for " << textKb / 1024 << " MB of text";
        const std::vector<AnnotationNode*> places = annotations(node.get());
        ASSERT_EQ(places.size(), 1u);
        ASSERT_NE(places[0]->getAnnotationData(), nullptr);
        // The full length shows that the small memory use was not bought by cutting the
        // description short.
        EXPECT_EQ(places[0]->getAnnotationData()->getDescription().size(), size_t(size));
    }
}

TEST_F(KMLReaderTest, ALongTextIsReadWholeWhateverItHolds)
{
    // Texts of a few megabytes: characters of one to three bytes, entities,
    // character references and line ends, as text and as CDATA, so that the
    // runs the parser is given end at every kind of place.
    QByteArray text;
    QByteArray cdata;
    QByteArray wantText;
    QByteArray wantCdata;
    // One repeat mixes a two-byte and a three-byte UTF-8 character, named entities, a numeric
    // reference and a CR LF line end. XML turns CR LF into a single LF, and &#233; into the same
    // two bytes as the character written out, as the decoded form shows.
    const QByteArray unit = "ab \xC3\xA9 \xE6\xB0\xB4 &amp; &#233; &lt;x&gt;\r\n";
    const QByteArray decoded = "ab \xC3\xA9 \xE6\xB0\xB4 & \xC3\xA9 <x>\n";
    // In CDATA the markup and &amp; stay as they are, and ]] ends the section just when > follows.
    // The brackets here are there to tempt a parser into stopping early or losing one; of this
    // unit, the line end alone changes.
    const QByteArray cdataUnit = "a]]b \xE6\xB0\xB4 <i>&amp;</i>]\r\n";
    const QByteArray cdataDecoded = "a]]b \xE6\xB0\xB4 <i>&amp;</i>]\n";
    // The padding grows from 0 to 6 and from 0 to 4 letters and starts over, so the repeats shift
    // against any fixed block size and a block may end inside a character, an entity or a line
    // end.
    for (int i = 0; text.size() < 3 * 1024 * 1024 + 7; ++i) {
        text += unit + QByteArray(i % 7, 'z');
        wantText += decoded + QByteArray(i % 7, 'z');
        cdata += cdataUnit + QByteArray(i % 5, 'y');
        wantCdata += cdataDecoded + QByteArray(i % 5, 'y');
    }
    const QByteArray doc = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<kml><Document><Placemark><name>t</name>"
                           "<description>" +
                           text + "</description><Point><coordinates>1,2</coordinates></Point></Placemark>" +
                           "<Placemark><name>c</name><description><![CDATA[" + cdata +
                           "]]></description><Point><coordinates>1,2</coordinates></Point></Placemark>"
                           "</Document></kml>";
    for (const char* name : {"long.kml", "long.kmz"}) {
        SCOPED_TRACE(name);
        const QString path = dir.filePath(name);
        if (path.endsWith(".kmz"))
            zipEntries(path, {{"doc.kml", doc}});
        else
            writeFile(path, doc);
        std::string message;
        osg::ref_ptr<osg::Node> node = read(path, &message);
        ASSERT_TRUE(node.valid()) << message;
        const std::vector<AnnotationNode*> places = annotations(node.get());
        ASSERT_EQ(places.size(), 2u);
        // A description is kept without the blanks around it.
        EXPECT_TRUE(places[0]->getAnnotationData()->getDescription() == wantText.trimmed().toStdString());
        // Compared inside EXPECT_TRUE and not with EXPECT_EQ, which would print megabytes of text
        // on a failure.
        EXPECT_TRUE(places[1]->getAnnotationData()->getDescription() == wantCdata.trimmed().toStdString());
    }
}

TEST_F(KMLReaderTest, AnIconFileUsedByAThousandPlacesIsDecodedOnce)
{
    QImage icon(8, 8, QImage::Format_RGBA8888);
    icon.fill(Qt::red);
    const QString iconPath = dir.filePath("thousand.png");
    ASSERT_TRUE(icon.save(iconPath, "PNG"));
    // A KML whose style links the file, and document places whose style
    // names it: each way, 1,000 places.
    const struct
    {
        const char* what;
        std::function<std::vector<osg::ref_ptr<osg::Node>>()> make;
    } cases[] = {
        {"KML placemarks",
         [&] {
             // The href is relative and the picture lies beside the KML file, so the reader has to
             // resolve it against the document's folder.
             QByteArray doc = "<kml><Document><Style id=\"s\"><IconStyle><Icon><href>thousand.png</href></Icon>"
                              "</IconStyle></Style>";
             for (int i = 0; i < 1000; ++i)
                 doc += "<Placemark><styleUrl>#s</styleUrl><Point><coordinates>" + QByteArray::number(i % 180) +
                        ",1</coordinates></Point></Placemark>";
             doc += "</Document></kml>";
             writeFile(dir.filePath("thousand.kml"), doc);
             // Holding references keeps the places alive after the local scene is released at the
             // end of the lambda.
             std::vector<osg::ref_ptr<osg::Node>> out;
             osg::ref_ptr<osg::Node> scene = read(dir.filePath("thousand.kml"));
             for (AnnotationNode* n : annotations(scene.get()))
                 out.push_back(n);
             return out;
         }},
        {"document places",
         [&] {
             std::vector<osg::ref_ptr<osg::Node>> out;
             // These places are built straight from a Config, without the KML reader, so sharing
             // the picture cannot rest on something that reader does alone. The longitudes run
             // from 0 to 179 and start over.
             for (int i = 0; i < 1000; ++i) {
                 Config conf("place");
                 conf.add("text", "p" + std::to_string(i));
                 conf.add(Config("style", "icon:\"" + iconPath.toStdString() + "\";"));
                 Config position("position");
                 position.add("long", std::to_string(i % 180));
                 position.add("lat", "1");
                 conf.add(position);
                 out.push_back(new PlaceNode(nullptr, conf, nullptr));
             }
             return out;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        osg::ref_ptr<CountingReads> counter = new CountingReads("thousand.png");
        // The callback is global to the process, so it is installed just round the making of the
        // places and taken out before the checks; a failing ASSERT then cannot leave it behind for
        // other tests.
        osgDB::Registry::instance()->setReadFileCallback(counter.get());
        const std::vector<osg::ref_ptr<osg::Node>> places = c.make();
        osgDB::Registry::instance()->setReadFileCallback(nullptr);
        ASSERT_EQ(places.size(), 1000u);
        // Exactly one, for each case with its own counter: a picture decoded per place would give
        // 1000, and one taken over from the case before would give 0.
        EXPECT_EQ(counter->count, 1);
        // One texture state for all of them.
        const osg::StateSet* first = iconState(places.front().get());
        ASSERT_NE(first, nullptr);
        // The same state set by address, which lets OSG draw the icons without changing state
        // between them.
        for (const auto& p : places)
            ASSERT_EQ(iconState(p.get()), first);
    }
}

TEST_F(KMLReaderTest, TheElementsTheSceneLeavesOutAreCountedByKind)
{
    const QString path = dir.filePath("skipped.kml");
    // Four elements of three kinds have no node in the scene. The placemark with the track is left
    // without geometry, so of the two placemarks just the one with a point gives an annotation.
    writeFile(path, R"(<kml xmlns:gx="http://www.google.com/kml/ext/2.2"><Document>
      <GroundOverlay><name>g</name></GroundOverlay>
      <ScreenOverlay><name>s1</name></ScreenOverlay><ScreenOverlay><name>s2</name></ScreenOverlay>
      <Placemark><name>track</name><gx:Track><when>2020-01-01</when><gx:coord>1 2 3</gx:coord></gx:Track></Placemark>
      <Placemark><name>kept</name><Point><coordinates>1,2</coordinates></Point></Placemark>
    </Document></kml>)");
    osg::ref_ptr<osg::Node> scene = read(path);
    ASSERT_TRUE(scene.valid());
    EXPECT_EQ(annotations(scene.get()).size(), 1u);
    std::string skipped;
    // The summary hangs on the root of the scene as a user value: one line per kind, with the name
    // as written, prefix included, a space, the count and a line end.
    ASSERT_TRUE(scene->getUserValue(std::string(Drivers::KMLOptions::skippedElementsKey), skipped));
    EXPECT_EQ(skipped, "GroundOverlay 1\nScreenOverlay 2\ngx:Track 1\n");

    // A file of drawn elements alone carries no such value.
    const QString plain = dir.filePath("plain.kml");
    writeFile(plain, kPlacemark);
    osg::ref_ptr<osg::Node> whole = read(plain);
    ASSERT_TRUE(whole.valid());
    // The test is that the value is absent, not that it is empty, so a caller can take its
    // presence as the sign that something was left out.
    EXPECT_FALSE(whole->getUserValue(std::string(Drivers::KMLOptions::skippedElementsKey), skipped));
}

TEST_F(KMLReaderTest, PlacesOfOneIconThatDoNotDeclutterShareABatchWhenAskedFor)
{
    for (const char* name : {"a.png", "b.png"}) {
        QImage icon(8, 8, QImage::Format_RGBA8888);
        icon.fill(name[0] == 'a' ? Qt::red : Qt::blue);
        ASSERT_TRUE(icon.save(dir.filePath(name), "PNG"));
    }
    // The icons come in the order a, b, a, so places of one icon must be brought together even
    // when another place stands between them.
    writeFile(dir.filePath("batch.kml"),
              "<kml><Document><Style id=\"a\"><IconStyle><Icon><href>a.png</href></Icon></IconStyle></Style>"
              "<Style id=\"b\"><IconStyle><Icon><href>b.png</href></Icon></IconStyle></Style>"
              "<Placemark><styleUrl>#a</styleUrl><Point><coordinates>1,1</coordinates></Point></Placemark>"
              "<Placemark><styleUrl>#b</styleUrl><Point><coordinates>2,1</coordinates></Point></Placemark>"
              "<Placemark><name>A</name><styleUrl>#a</styleUrl><Point><coordinates>3,1</coordinates></Point>"
              "</Placemark></Document></kml>");
    // Batches need both batching switched on and decluttering switched off; the middle row shows
    // that decluttering wins when both are asked for. Two icons give two batches.
    const struct
    {
        bool batch, declutter;
        unsigned batches;
    } cases[] = {{true, false, 2u}, {true, true, 0u}, {false, false, 0u}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "batch " << c.batch << ", declutter " << c.declutter);
        // The reader options point to this member, so changing it here is enough for the next
        // read.
        kml.batchPlaces() = c.batch;
        kml.declutter() = c.declutter;
        osg::ref_ptr<osg::Node> scene = read(dir.filePath("batch.kml"));
        ASSERT_TRUE(scene.valid());
        osg::Group* document = scene->asGroup()->getChild(0)->asGroup();
        ASSERT_NE(document, nullptr);
        std::vector<PlaceBatch*> batches;
        // Batches are looked for among the Document's direct children, so one placed deeper in the
        // scene would not be counted.
        for (unsigned i = 0; i < document->getNumChildren(); ++i) {
            if (auto* b = dynamic_cast<PlaceBatch*>(document->getChild(i)))
                batches.push_back(b);
        }
        ASSERT_EQ(batches.size(), c.batches);
        const auto nodes = annotations(scene.get());
        // The three places stay in the scene as annotations whether they are batched or not.
        ASSERT_EQ(nodes.size(), 3u);
        std::vector<PlaceNode*> places;
        for (AnnotationNode* n : nodes)
            places.push_back(dynamic_cast<PlaceNode*>(n));
        if (c.batches == 0) {
            for (PlaceNode* p : places)
                EXPECT_EQ(p->getBatch(), nullptr);
            continue;
        }
        // The two places of icon a share one batch, the one of icon b has its own.
        ASSERT_NE(places[0]->getBatch(), nullptr);
        EXPECT_EQ(places[0]->getBatch(), places[2]->getBatch());
        ASSERT_NE(places[1]->getBatch(), nullptr);
        EXPECT_NE(places[1]->getBatch(), places[0]->getBatch());
        // The batch draws with the very image its places hold, compared by address, not with a
        // copy.
        EXPECT_EQ(places[0]->getBatch()->getImage(), places[0]->getIconImage());
        EXPECT_EQ(places[0]->getBatch()->getNumPlaces(), 2u);
        // The named place keeps its text as its own.
        EXPECT_EQ(places[2]->getText(), "A");
    }
}
