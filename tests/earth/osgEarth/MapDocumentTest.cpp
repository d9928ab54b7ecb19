/*
 * Checks that a map document survives being read into a Map and written out again. Texts and files
 * go in through MapDocument::read or the osgDB plug-in, and what comes out is parsed separately
 * into a Config and compared with the input, block by block or byte by byte. Layers live in the
 * Map while the other blocks stay in a document Config, so many checks look at both halves.
 * Further cases cover relative paths after a save to another folder, broken input, and saves that
 * fail and must leave the old file alone.
 */
#include <osgEarth/MapDocument>
#include <osgEarth/MapNode>
#include <osgEarth/URI>
#include <osgEarth/XmlUtils>

#include "FullFolder.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <osgDB/ReadFile>
#include <osgDB/Registry>
#include <osgDB/WriteFile>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <fstream>
#include <sstream>

using namespace osgEarth;

namespace {

// The "map" Config of a document text.
Config parseMap(const std::string& text)
{
    // Goes past MapDocument on purpose: the result shows what stands in the text, not what a Map
    // made of it. Text that does not parse gives an empty Config.
    std::istringstream in(text);
    osg::ref_ptr<XmlDocument> doc = XmlDocument::load(in);
    return doc.valid() ? doc->getConfig().child("map") : Config();
}

Config parseFile(const std::string& path)
{
    std::ifstream in(path.c_str());
    std::stringstream buf;
    buf << in.rdbuf();
    return parseMap(buf.str());
}

std::string written(const Map* map)
{
    // An EXPECT, so a failed write is reported here while the caller still gets whatever text was
    // produced.
    std::ostringstream out;
    EXPECT_TRUE(MapDocument::write(map, out).isOK());
    return out.str();
}

osg::ref_ptr<Map> readText(const std::string& text, Status* status = nullptr,
                           const std::string& referrer = "/maps/test.earth")
{
    // A stream has no location of its own, so the referrer supplies the one that relative paths
    // resolve against. The returned map is null when the read fails, which callers must check
    // before using it.
    std::istringstream in(text);
    osg::ref_ptr<Map> map;
    const Status s = MapDocument::read(in, URIContext(referrer), map);
    if (status)
        *status = s;
    return map;
}

std::string demoPath()
{
    return (quorvia_test::dataDir() + "/demo_en_offline.earth").toStdString();
}

} // namespace

TEST(MapDocumentTest, BundledDemoMapReadsAndWritesBackWhole)
{
    osg::ref_ptr<Map> map;
    const Status s = MapDocument::read(demoPath(), map);
    // The status text goes into the failure message, as it is the one place that tells why a read
    // failed.
    ASSERT_TRUE(s.isOK()) << s.toString();
    ASSERT_TRUE(map.valid());

    EXPECT_EQ(map->getMapName(), "Demo (offline)");
    EXPECT_TRUE(map->isGeocentric());
    EXPECT_TRUE(map->getProfile()->isEquivalentTo(Profile::createNamed(Profile::GLOBAL_GEODETIC)));
    // ASSERT, because the layer at index 0 is used right after.
    ASSERT_EQ(map->getNumImageLayers(), 1u);
    ImageLayer* layer = map->getImageLayerAt(0);
    EXPECT_EQ(layer->getName(), "Blue Marble");
    EXPECT_EQ(layer->getImageLayerOptions().driver().getDriver(), "gdal");
    EXPECT_EQ(layer->getImageLayerOptions().is2d3d().get(), "map_2d_3d");
    EXPECT_EQ(map->getMapOptions().terrain().value("max_lod"), "8");

    // The document Config holds what is not a layer, such as the version and the viewpoints.
    const Config doc = map->getDocumentConfig();
    EXPECT_EQ(doc.value("version"), "2");
    EXPECT_EQ(doc.child("viewpoints").child("viewpoint").value("range"), "20000000");
    EXPECT_FALSE(doc.hasChild("image")) << "layers live in the map, not in the document";

    // Relative paths resolve against the document.
    const URI url(layer->getConfig().child("url"));
    // base() is the path as written in the document; full() is that path resolved against the
    // document's folder.
    EXPECT_EQ(url.base(), "bluemarble.vrt");
    EXPECT_EQ(QString::fromStdString(url.full()), quorvia_test::dataDir() + "/bluemarble.vrt");

    // Written back, every block of the original stands as it was.
    QTemporaryDir dir;
    const std::string out = (dir.path() + "/copy.earth").toStdString();
    ASSERT_TRUE(MapDocument::write(map.get(), out).isOK());
    const Config original = parseFile(demoPath());
    Config copy = parseFile(out);
    // Two empty Configs would compare equal, so a failed parse has to be ruled out before the
    // comparison below means anything.
    ASSERT_FALSE(original.empty());
    // No temporary file may be left beside the saved document.
    EXPECT_FALSE(QFile::exists(QString::fromStdString(out + ".part")));

    // Saved into another folder, the relative image path is rewritten so it
    // still names the same file; everything else stands as it was.
    Config* image = copy.mutable_child("image");
    ASSERT_NE(image, nullptr);
    const QString rebased = QString::fromStdString(image->value("url"));
    EXPECT_NE(rebased, "bluemarble.vrt");
    // absoluteFilePath leaves an absolute path alone and joins a relative one to the new folder,
    // and cleanPath then removes the ".." steps. The check is thus about which file is named, not
    // how the path is spelled.
    EXPECT_EQ(QDir::cleanPath(QDir(dir.path()).absoluteFilePath(rebased)), quorvia_test::dataDir() + "/bluemarble.vrt");
    // Undoes the one permitted difference, so that the rest of the document can be compared as a
    // whole. mutable_child points into copy, so this edits copy itself.
    image->mutable_child("url")->setValue("bluemarble.vrt");
    EXPECT_EQ(copy, original) << copy.toJSON(true) << "\n" << original.toJSON(true);

    // Saved beside the original's files, nothing is rewritten.
    QFile::copy(QString::fromStdString(demoPath()), dir.path() + "/same.earth");
    osg::ref_ptr<Map> local;
    ASSERT_TRUE(MapDocument::read((dir.path() + "/same.earth").toStdString(), local).isOK());
    ASSERT_TRUE(MapDocument::write(local.get(), (dir.path() + "/again.earth").toStdString()).isOK());
    // The image file was not copied into this folder, so the path stays as written by comparing
    // folders and not by finding the file.
    EXPECT_EQ(parseFile((dir.path() + "/again.earth").toStdString()).child("image").value("url"), "bluemarble.vrt");
}

TEST(MapDocumentTest, SavingInPlaceThroughALinkedFolderKeepsThePaths)
{
    // The document lives in data/ and is reached through build/data, a link
    // to it, as the host reaches its bundled map.
    QTemporaryDir dir;
    // The real folder holds the document and its image; build/data is then a second way to reach
    // both.
    const QString real = dir.path() + "/data";
    ASSERT_TRUE(QDir().mkpath(real));
    ASSERT_TRUE(QDir().mkpath(dir.path() + "/build"));
    ASSERT_TRUE(QFile::copy(QString::fromStdString(demoPath()), real + "/demo.earth"));
    ASSERT_TRUE(QFile::copy(quorvia_test::dataDir() + "/bluemarble.vrt", real + "/bluemarble.vrt"));
    // Qt takes the target first and the name of the link second.
    ASSERT_TRUE(QFile::link(real, dir.path() + "/build/data"));
    const std::string linked = (dir.path() + "/build/data/demo.earth").toStdString();

    osg::ref_ptr<Map> map;
    ASSERT_TRUE(MapDocument::read(linked, map).isOK());
    // The second round saves a map read from the first save, so a path that grows or shifts a
    // little with each save would show up here.
    for (int save = 1; save <= 2; ++save) {
        ASSERT_TRUE(MapDocument::write(map.get(), linked).isOK());
        EXPECT_EQ(parseFile(linked).child("image").value("url"), "bluemarble.vrt") << "save " << save;
        ASSERT_TRUE(MapDocument::read(linked, map).isOK());
    }
    ASSERT_EQ(map->getNumImageLayers(), 1u);
    // The text of a path can look right and still lead nowhere, so the layer's own status is
    // checked as well.
    EXPECT_TRUE(map->getImageLayerAt(0)->getStatus().isOK()) << map->getImageLayerAt(0)->getStatus().toString();

    // Saved through the link into another folder, the path still names the
    // same file from there.
    ASSERT_TRUE(QDir().mkpath(dir.path() + "/build/other"));
    const std::string other = (dir.path() + "/build/other/demo.earth").toStdString();
    ASSERT_TRUE(MapDocument::write(map.get(), other).isOK());
    const QString rebased = QString::fromStdString(parseFile(other).child("image").value("url"));
    // Both sides are resolved through links, since the same file can be reached by build/data and
    // by data. canonicalFilePath is empty for a file that does not exist, so a path leading
    // nowhere fails the comparison.
    EXPECT_EQ(QFileInfo(QDir(dir.path() + "/build/other").absoluteFilePath(rebased)).canonicalFilePath(),
              QFileInfo(real + "/bluemarble.vrt").canonicalFilePath());
}

TEST(MapDocumentTest, UnknownBlocksAndCodeBlocksRoundTrip)
{
    // Mixes layers, known blocks, blocks the reader has no use for, attributes, style text and a
    // block with text around a child element. Each key occurs once on the top level, which the
    // block-by-block comparison below relies on.
    const std::string text = R"(<?xml version="1.0" encoding="UTF-8"?>
<map name="everything" type="projected" version="2">
  <options>
    <profile>
      <srs>epsg:3857</srs>
      <xmin>-20037508.34</xmin><ymin>-20037508.34</ymin><xmax>20037508.34</xmax><ymax>20037508.34</ymax>
    </profile>
    <terrain driver="rex" tile_size="17"><color>#ffffffff</color></terrain>
    <cache type="filesystem"><path>cache</path></cache>
    <proxy><host>127.0.0.1</host><port>8080</port></proxy>
    <future_option>kept</future_option>
  </options>
  <image name="a" driver="xyz"><url>http://tiles.example/{z}/{x}/{y}.png</url><profile>spherical-mercator</profile>
    <color_filters><gamma><rgb>1.1 1.1 1.1</rgb></gamma></color_filters></image>
  <annotations>
    <place name="p"><position><long>1</long><lat>2</lat></position><style type="text/css">icon: "a b.png";</style></place>
    <unknown_kind name="u"/>
  </annotations>
  <heightfield name="old" driver="gdal"><url>dem.tif</url></heightfield>
  <viewpoints><viewpoint name="v"><long>1</long></viewpoint></viewpoints>
  <extensions><sky hours="12"/></extensions>
  <geodetic_graticule name="grid"><visible>false</visible><color>#ffff00</color></geodetic_graticule>
  <utm_graticule><gzd_style type="text/css">stroke: #ff0000;</gzd_style></utm_graticule>
  <contour_map><enabled>true</enabled><opacity>0.5</opacity></contour_map>
  <vertical_scale><enabled>false</enabled><scale>2.0</scale></vertical_scale>
  <model name="m" driver="simple"><url>plane.osgb</url><long>1</long><is2d3d>map_3d</is2d3d></model>
  <feature_model name="fm"><features driver="ogr"><url>roads.shp</url></features><flag_without_value/></feature_model>
  <feature_source name="fs" driver="ogr"><url>rivers.shp</url></feature_source>
  <feature_mask name="hole"><features driver="ogr"><geometry>POLYGON((1 1 0,2 1 0,2 2 0))</geometry></features></feature_mask>
  <shader_block>uniform float x;<define>X</define>more text</shader_block>
  <lod_blending><duration>0.25</duration></lod_blending>
</map>
)";
    Status s;
    osg::ref_ptr<Map> map = readText(text, &s);
    ASSERT_TRUE(s.isOK()) << s.toString();
    ASSERT_TRUE(map.valid());
    EXPECT_FALSE(map->isGeocentric());
    // The six are image, heightfield, model, feature_model, feature_source and feature_mask. The
    // two graticules are not counted, although Layer::create can make layers from their keys.
    EXPECT_EQ(map->getNumLayers(), 6u);
    EXPECT_EQ(map->getNumImageLayers(), 1u);
    EXPECT_EQ(map->getNumElevationLayers(), 1u);
    EXPECT_EQ(map->getNumModelLayers(), 1u);
    EXPECT_EQ(map->getNumFeatureModelLayers(), 1u);
    EXPECT_EQ(map->getNumFeatureSourceLayers(), 1u);
    EXPECT_EQ(map->getNumTerrainMaskLayers(), 1u);
    // The older block name is kept: the layer counts as elevation but still writes "heightfield".
    EXPECT_EQ(map->getLayerByName("old")->getConfig().key(), "heightfield");
    EXPECT_EQ(map->getMapOptions().proxySettings().hostName(), "127.0.0.1");
    EXPECT_TRUE(map->getSRS()->isSphericalMercator());

    // The graticules and every other non-layer block stay in the document, in order.
    const Config doc = map->getDocumentConfig();
    // Comparing the list of keys checks order and completeness in one step. Options and layers
    // must be missing from it, because the map holds those itself.
    std::vector<std::string> keys;
    for (const Config& c : doc.children())
        keys.push_back(c.key());
    const std::vector<std::string> expectedKeys = {
        "version",       "annotations", "viewpoints",     "extensions",   "geodetic_graticule",
        "utm_graticule", "contour_map", "vertical_scale", "shader_block", "lod_blending"};
    EXPECT_EQ(keys, expectedKeys);

    // Write, read again, write again: the same document, and each original block intact.
    const std::string first = written(map.get());
    osg::ref_ptr<Map> again = readText(first);
    ASSERT_TRUE(again.valid()) << first;
    // The first write may lay the text out differently from the input, but from then on a read and
    // a write must change nothing.
    EXPECT_EQ(written(again.get()), first);

    const Config original = parseMap(text);
    const Config copy = parseMap(first);
    for (const Config& block : original.children()) {
        // Blocks are looked up by key and not by position, so this loop does not check their
        // order. Attributes such as "version" are children too and are compared the same way.
        const ConfigSet inCopy = copy.children(block.key());
        ASSERT_FALSE(inCopy.empty()) << block.key();
        EXPECT_EQ(inCopy.front(), block) << block.key() << "\n" << inCopy.front().toJSON(true);
    }
    // The loop above finds lost or changed blocks; equal counts also rule out added ones.
    EXPECT_EQ(copy.children().size(), original.children().size());
    // The text before and after the <define> child is joined into one value: "uniform float x;"
    // and "more text".
    EXPECT_EQ(copy.child("shader_block").value(), "uniform float x;more text");
    // The key is compared because an element without text has no value to look at.
    EXPECT_EQ(copy.child("feature_model").child("flag_without_value").key(), "flag_without_value");
}

TEST(MapDocumentTest, EditedOptionsInTheDocumentAreWrittenOut)
{
    osg::ref_ptr<Map> map = readText("<map name=\"n\"><options><lighting>true</lighting></options></map>");
    ASSERT_TRUE(map.valid());
    // The starting point: the option comes out as it was read, before the document is edited.
    EXPECT_EQ(parseMap(written(map.get())).child("options").value("lighting"), "true");

    // This is a copy, so the edits below have no effect on the map until setDocumentConfig hands
    // it back.
    Config doc = map->getDocumentConfig();
    Config options("options");
    options.add("lighting", "false");
    options.add("name", "edited");
    // An options block put into the document takes the place of the options the map was read with
    // when the map is written.
    doc.add(options);
    map->setDocumentConfig(doc);
    const Config out = parseMap(written(map.get()));
    EXPECT_EQ(out.child("options").value("lighting"), "false");
    EXPECT_EQ(out.value("name"), "edited") << "the name goes on the map element";
    EXPECT_FALSE(out.child("options").hasChild("name"));
    // The edited block must replace the earlier one; two options blocks would leave it to the
    // reader which one counts.
    EXPECT_EQ(out.children("options").size(), 1u);
}

TEST(MapDocumentTest, MalformedDocumentsGiveAnErrorStatus)
{
    const struct
    {
        const char* what;
        // A std::string and not a char pointer, because the row of binary bytes contains zeros and
        // is built with its length of 16; a C string would end at the first zero.
        std::string text;
    } cases[] = {
        {"empty", ""},
        {"plain text", "this is not a map"},
        {"unclosed element", "<map name=\"x\"><image>"},
        {"mismatched tags", "<map><image></map></image>"},
        {"broken attribute", "<map name=\"x><image/></map>"},
        {"no map element", "<mapx><image driver=\"gdal\"/></mapx>"},
        {"unknown map type", "<map type=\"banana\"/>"},
        {"binary bytes", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)},
        {"text outside elements", "<map/>trailing"},
    };
    for (const auto& tc : cases) {
        // Made anew for each row, so an error from the row before cannot pass for this one's.
        Status s;
        osg::ref_ptr<Map> map = readText(tc.text, &s);
        EXPECT_TRUE(s.isError()) << tc.what;
        EXPECT_FALSE(s.message().empty()) << tc.what;
        // The map must be null as well: a caller gets a whole map or none, not the part read
        // before the error.
        EXPECT_FALSE(map.valid()) << tc.what;
    }

    osg::ref_ptr<Map> map;
    const Status missing = MapDocument::read("/no/such/folder/none.earth", map);
    // A file that cannot be reached has a code of its own, so callers can tell it apart from other
    // failures.
    EXPECT_EQ(missing.code(), Status::ResourceUnavailable);
    EXPECT_FALSE(map.valid());
}

TEST(MapDocumentTest, OddLayerBlocksAreReadWithoutHarm)
{
    Status s;
    osg::ref_ptr<Map> map = readText("<map><image><min_level>abc</min_level></image><image/>"
                                     "<elevation name=\"e\" driver=\"no_such_driver\"/><model/></map>",
                                     &s);
    ASSERT_TRUE(s.isOK());
    ASSERT_TRUE(map.valid());
    // Two images, one elevation and one model. An empty block still makes a layer, and an unknown
    // driver does not fail the whole document.
    EXPECT_EQ(map->getNumLayers(), 4u);
    EXPECT_EQ(map->getImageLayerAt(0)->getMinLevel(), 0u) << "an unreadable value keeps the default";
    // The unknown driver is reported on the layer it belongs to, while the read itself was OK.
    EXPECT_TRUE(map->getElevationLayerAt(0)->getStatus().isError());
    // The written text is the user's "abc" and not the default 0 that was used in its place, so a
    // save does not lose the entry.
    EXPECT_EQ(parseMap(written(map.get())).child("image").value("min_level"), "abc") << "and is kept";
}

TEST(MapDocumentTest, WriteFailuresAreReportedAndLeaveTheOldFile)
{
    osg::ref_ptr<Map> map = readText("<map name=\"x\"/>");
    ASSERT_TRUE(map.valid());
    EXPECT_TRUE(MapDocument::write(map.get(), "/no/such/folder/x.earth").isError());
    // A null map is turned down with a status, like a folder that does not exist.
    EXPECT_TRUE(MapDocument::write(nullptr, "/tmp/never.earth").isError());

    QTemporaryDir dir;
    // A name so long that no temporary name beside it fits makes the write fail.
    const std::string path = (dir.path() + "/" + QString(243, 'o') + ".earth").toStdString();
    // 243 letters and ".earth" make 249 bytes, which fits the usual limit of 255 for a file name
    // but leaves just 6 for anything added to it. The unnamed stream is destroyed at the end of
    // the statement, so the text is in the file before it is read.
    std::ofstream(path) << "<map name=\"old\"/>";
    ASSERT_EQ(parseFile(path).value("name"), "old");
    EXPECT_TRUE(MapDocument::write(map.get(), path).isError());
    // The failed save must not have emptied or cut short the document that was there.
    EXPECT_EQ(parseFile(path).value("name"), "old");
}

// A small document stays in the file's buffer until the end: a full disk
// shows only then, and the save must fail there and keep the old document.
TEST(MapDocumentTest, SavingOntoAFullDiskFailsAndKeepsTheOldDocument)
{
    quorvia_test::FullFolder disk;
    // Where the small disk cannot be mounted the test is skipped with the reason, since it could
    // prove nothing there.
    if (!disk.mounted())
        GTEST_SKIP() << disk.why().toStdString();
    osg::ref_ptr<Map> map = readText("<map name=\"new\"/>");
    ASSERT_TRUE(map.valid());
    const std::string path = disk.filePath("doc.earth").toStdString();
    // The old document has to be written before fill() uses up the space.
    std::ofstream(path) << "<map name=\"old\"/>";
    ASSERT_TRUE(disk.fill());
    const Status s = MapDocument::write(map.get(), path);
    EXPECT_TRUE(s.isError());
    // The message names the document, so the user can tell which save failed.
    EXPECT_NE(s.message().find("doc.earth"), std::string::npos) << s.message();
    EXPECT_EQ(parseFile(path).value("name"), "old");
    // A partly written temporary file whose name begins with "doc" would show up in this list.
    EXPECT_EQ(QDir(disk.path()).entryList({"doc*"}, QDir::Files | QDir::Hidden), QStringList({"doc.earth"}));
}

TEST(MapDocumentTest, SavesKeepTheModeAndFollowNoPlantedName)
{
    osg::ref_ptr<Map> map = readText("<map name=\"new\"/>");
    ASSERT_TRUE(map.valid());
    QTemporaryDir dir;
    const QString path = dir.path() + "/doc.earth";
    const QString victim = dir.path() + "/victim.txt";
    std::ofstream(path.toStdString()) << "<map name=\"old\"/>";
    std::ofstream(victim.toStdString()) << "mine";
    // Owner-only access is narrower than what a new file usually gets, so a save that swaps in a
    // new file without carrying the mode over is noticed.
    ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner));
    // A link now waits at a name a save might pick for its temporary file. Opening that name for
    // writing would follow the link and overwrite victim.txt.
    ASSERT_TRUE(QFile::link(victim, path + ".part"));
    ASSERT_TRUE(MapDocument::write(map.get(), path.toStdString()).isOK());
    EXPECT_EQ(parseFile(path.toStdString()).value("name"), "new");
    // Qt reports the rights of the running user apart from those of the owner, so the two flags
    // set above come back as four.
    EXPECT_EQ(QFileInfo(path).permissions(), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
    QFile kept(victim);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "mine");
    // The link is still there under its name, and the save has left no further file.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::System | QDir::NoDotAndDotDot),
              (QStringList{"doc.earth", "doc.earth.part", "victim.txt"}));
}

TEST(MapDocumentTest, OsgDbReadsAndWritesEarthFiles)
{
    osg::ref_ptr<osg::Object> obj = osgDB::readObjectFile(demoPath());
    // A plain pointer into the object that obj keeps alive, so it must not be used after obj is
    // gone.
    Map* map = dynamic_cast<Map*>(obj.get());
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->getNumImageLayers(), 1u);

    QTemporaryDir dir;
    const std::string out = (dir.path() + "/osgdb.earth").toStdString();
    ASSERT_TRUE(osgDB::writeObjectFile(*map, out));
    Config copy = parseFile(out);
    // Checked before the next line follows the pointer into the copy.
    ASSERT_NE(copy.mutable_child("image"), nullptr);
    copy.mutable_child("image")->mutable_child("url")->setValue("bluemarble.vrt"); // rebased onto the new folder
    EXPECT_EQ(copy, parseFile(demoPath()));

    const std::string bad = (dir.path() + "/bad.earth").toStdString();
    std::ofstream(bad) << "<map><image>";
    // Through osgDB a document that does not parse comes back as a null object; there is no Status
    // to ask.
    EXPECT_EQ(osgDB::readObjectFile(bad), nullptr);
}

TEST(MapDocumentTest, OsgDbReadsEarthFilesAsMapNodes)
{
    // The same file as in the test before, but asked for as a node: the plug-in then wraps the map
    // in a MapNode.
    osg::ref_ptr<osg::Node> node = osgDB::readNodeFile(demoPath());
    MapNode* mapNode = dynamic_cast<MapNode*>(node.get());
    ASSERT_NE(mapNode, nullptr);
    ASSERT_NE(mapNode->getMap(), nullptr);
    EXPECT_EQ(mapNode->getMap()->getNumImageLayers(), 1u);
    // The node must come with its terrain engine, not just with the map.
    EXPECT_NE(mapNode->getTerrainEngine(), nullptr);

    // The stream form, with the document's folder as the referrer.
    std::ifstream in(demoPath().c_str());
    osgDB::ReaderWriter* rw = osgDB::Registry::instance()->getReaderWriterForExtension("earth");
    ASSERT_NE(rw, nullptr);
    osg::ref_ptr<osgDB::Options> options = new osgDB::Options;
    // Puts the document's path into the options, the one way for the plug-in to learn where the
    // stream came from.
    URIContext(demoPath()).store(options.get());
    osgDB::ReaderWriter::ReadResult streamed = rw->readNode(in, options.get());
    // The read result owns the node, so this pointer is good for as long as streamed lives.
    MapNode* streamedNode = dynamic_cast<MapNode*>(streamed.getNode());
    ASSERT_NE(streamedNode, nullptr);
    EXPECT_EQ(streamedNode->getMap()->getNumImageLayers(), 1u);

    QTemporaryDir dir;
    const std::string bad = (dir.path() + "/bad.earth").toStdString();
    std::ofstream(bad) << "<map><image>";
    EXPECT_EQ(osgDB::readNodeFile(bad), nullptr);
    std::istringstream badIn("<map><image>");
    // Without options there is no referrer, and the broken text must still end in a null node.
    EXPECT_EQ(rw->readNode(badIn, nullptr).getNode(), nullptr);
}

TEST(MapDocumentTest, NamesOnTheElementAndInTheOptionsBothSurvive)
{
    osg::ref_ptr<Map> map =
        readText("<map name=\"outer\" type=\"geocentric\"><options><name>inner</name></options></map>");
    ASSERT_TRUE(map.valid());
    // The name in the options wins over the one on the map element.
    EXPECT_EQ(map->getMapName(), "inner");
    const Config out = parseMap(written(map.get()));
    // The winning name must not overwrite the other on saving: both places keep the text they were
    // read with.
    EXPECT_EQ(out.value("name"), "outer");
    EXPECT_EQ(out.child("options").value("name"), "inner");
    EXPECT_EQ(out.value("type"), "geocentric");
}

TEST(MapDocumentTest, OsgDbWritesTheMapNodesDocument)
{
    osg::ref_ptr<osg::Node> node = osgDB::readNodeFile(demoPath());
    osg::ref_ptr<MapNode> mapNode = dynamic_cast<MapNode*>(node.get());
    ASSERT_TRUE(mapNode.valid());
    // A block edited through the map node only, as the panels do.
    Config doc = mapNode->getDocumentConfig();
    Config contour("contour_map");
    contour.add("opacity", "0.4");
    // Removing first keeps a single block of this key, as add would put a second one beside it.
    doc.remove("contour_map");
    doc.add(contour);
    mapNode->setDocumentConfig(doc);
    // The edit lives in the node alone. The saved file can therefore have it just by taking the
    // node's document and not the map's.
    EXPECT_FALSE(mapNode->getMap()->getDocumentConfig().hasChild("contour_map"));

    QTemporaryDir dir;
    // The map node is found below the node handed over.
    osg::ref_ptr<osg::Group> root = new osg::Group();
    root->addChild(mapNode.get());
    const std::string out = (dir.path() + "/node.earth").toStdString();
    // The group is handed over and not the map node, so the writer has to search its children.
    ASSERT_TRUE(osgDB::writeNodeFile(*root, out));
    const Config saved = parseFile(out);
    EXPECT_EQ(saved.child("contour_map").value("opacity"), "0.4");
    // The layers come from the map and are written once, although the document came from the node.
    EXPECT_EQ(saved.children("image").size(), 1u);

    // Read back, it is the same document.
    osg::ref_ptr<osg::Node> again = osgDB::readNodeFile(out);
    MapNode* reread = dynamic_cast<MapNode*>(again.get());
    ASSERT_NE(reread, nullptr);
    EXPECT_EQ(reread->getDocumentConfig().child("contour_map").value("opacity"), "0.4");
    EXPECT_EQ(reread->getMap()->getNumImageLayers(), 1u);

    // The stream form writes the same text.
    osgDB::ReaderWriter* rw = osgDB::Registry::instance()->getReaderWriterForExtension("earth");
    ASSERT_NE(rw, nullptr);
    std::ostringstream streamed;
    // Null options are allowed for writing too.
    EXPECT_TRUE(rw->writeNode(*mapNode, streamed, nullptr).success());
    EXPECT_EQ(parseMap(streamed.str()).child("contour_map").value("opacity"), "0.4");

    // Without a map node nothing is written.
    osg::ref_ptr<osg::Group> plain = new osg::Group();
    const std::string none = (dir.path() + "/none.earth").toStdString();
    // The write must report failure, and the next line makes sure that no empty file was created
    // on the way.
    EXPECT_FALSE(osgDB::writeNodeFile(*plain, none));
    EXPECT_FALSE(QFile::exists(QString::fromStdString(none)));
}

TEST(MapDocumentTest, UnknownAttributesKeepTheirTextThroughASave)
{
    // Blanks at the ends and a double blank inside make any trimming or collapsing of attribute
    // text visible.
    const std::string text = "<map name=\"m\" marker=\" x \" note=\"a  b \"><options><terrain min_lod=\"2\"/></options>"
                             "<image name=\"i\" driver=\"debug\"/><extra> kept </extra></map>";
    osg::ref_ptr<Map> map = readText(text);
    ASSERT_TRUE(map.valid());
    // One full save and reopen lies between the text above and the values checked below.
    osg::ref_ptr<Map> again = readText(written(map.get()));
    ASSERT_TRUE(again.valid());
    const Config doc = again->getDocumentConfig();
    EXPECT_EQ(doc.value("marker"), " x ");
    EXPECT_EQ(doc.value("note"), "a  b ");
    // Element text is read trimmed, while the attributes above keep their blanks.
    EXPECT_EQ(doc.value("extra"), "kept");
    EXPECT_EQ(again->getNumLayers(), 1u);
}

TEST(MapDocumentTest, CommentsAndTextAsWrittenSurviveOpenAndSave)
{
    // A document in the form a save writes: it comes back byte for byte,
    // with its comments where they stood and text with its blanks.
    const std::string text = R"(<?xml version="1.0" encoding="UTF-8"?>
<!-- Made by hand: keep this note. -->
<map name="commented" type="projected" version="2">
    <!-- The tiles come from the debug driver. -->
    <image name="grid" driver="debug">
        <!-- inside the layer -->
        <note>  two spaces each side  </note>
        <!-- at the end of the layer -->
    </image>
    <!--
        before the viewpoints,
        on lines of its own
    -->
    <viewpoints>
        <viewpoint name="home" range="1000"/>
    </viewpoints>
    <title>
        indented text
    </title>
    <!-- at the end of the map -->
</map>
<!-- after the map -->
)";
    osg::ref_ptr<Map> map = readText(text);
    ASSERT_TRUE(map.valid());
    ASSERT_EQ(map->getNumImageLayers(), 1u);
    // Readers see the text trimmed, as before.
    EXPECT_EQ(map->getImageLayerAt(0)->getConfig().value("note"), "two spaces each side");
    EXPECT_EQ(map->getDocumentConfig().value("title"), "indented text");
    // Compared as one string, so indentation, line ends, comments outside the map element and the
    // final newline all count.
    EXPECT_EQ(written(map.get()), text);

    // Through a file and a map node, as the host saves.
    QTemporaryDir dir;
    const std::string path = (dir.path() + "/commented.earth").toStdString();
    {
        // Binary mode, here and for the read below, keeps line ends from being translated, which
        // could hide or cause a difference. The inner block closes the file before it is opened
        // again.
        std::ofstream out(path.c_str(), std::ios::binary);
        out << text;
    }
    osg::ref_ptr<Map> opened;
    ASSERT_TRUE(MapDocument::read(path, opened).isOK());
    osg::ref_ptr<MapNode> node = new MapNode(opened.get());
    // This overload writes the given document in place of the map's own, so comments and blanks
    // also have to survive the way through the node.
    ASSERT_TRUE(MapDocument::write(opened.get(), node->getDocumentConfig(), path).isOK());
    std::ifstream in(path.c_str(), std::ios::binary);
    std::stringstream saved;
    saved << in.rdbuf();
    EXPECT_EQ(saved.str(), text);
}

TEST(MapDocumentTest, ChangedTextIsWrittenAsItNowIsAndCommentsStay)
{
    osg::ref_ptr<Map> map = readText("<map><!-- a --><title>  old  </title><extra> kept </extra></map>");
    ASSERT_TRUE(map.valid());
    Config doc = map->getDocumentConfig();
    // Changes the copy alone; the map still has the old title, which the last check relies on.
    doc.mutable_child("title")->setValue("new");
    // Written from the map after the copy was edited, to show that the edit did not reach the map.
    const std::string out = written(map.get());
    std::ostringstream edited;
    // The same map written with the edited document, so the two texts differ by the edit alone.
    ASSERT_TRUE(MapDocument::write(map.get(), doc, edited).isOK());
    // The new value is written without the blanks of the old one, and the comment keeps its place
    // before the title, each on a line of its own.
    EXPECT_NE(edited.str().find("<!-- a -->\n    <title>new</title>"), std::string::npos) << edited.str();
    // An element that was not edited keeps its blanks although its neighbour changed.
    EXPECT_NE(edited.str().find("<extra> kept </extra>"), std::string::npos) << edited.str();
    // The map's own document still writes the old title with its blanks.
    EXPECT_NE(out.find("<title>  old  </title>"), std::string::npos) << out;
}
