/*
 * Checks a map's ordered layer list, the reports it sends on changes, the snapshots taken of it,
 * its settings, and layers that read tiles through a driver. The list tests share a fixture of
 * named layers and read the order back as one string, so a literal such as ABCD states a whole
 * expected list. A recording callback turns reports into text, which lets a test compare their
 * order and positions in one step. The tile tests first register a small source under a driver
 * name, then build layers from a Config that names it; the source is opened by the layer, not by
 * the test.
 */
#include <osgEarth/ImageLayer>
#include <osgEarth/Map>
#include <osgEarth/MapFrame>
#include <osgEarth/Progress>
#include <osgEarth/TileSource>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

using namespace osgEarth;

namespace {

// Returns a new layer that no one holds a reference to yet. The caller has to put it into a
// ref_ptr, which then owns it; the same goes for the two helpers below.
ImageLayer* image(const std::string& name)
{
    ImageLayerOptions o;
    o.name() = name;
    return new ImageLayer(o);
}

ElevationLayer* elevation(const std::string& name)
{
    ElevationLayerOptions o;
    o.name() = name;
    return new ElevationLayer(o);
}

ModelLayer* model(const std::string& name)
{
    ModelLayerOptions o;
    o.name() = name;
    return new ModelLayer(o);
}

// Joins the layer names in map order without a separator. With one-letter names each character is
// one position; a longer name such as C2 makes the string "ABC2D".
std::string names(const Map& map)
{
    std::string s;
    LayerVector layers;
    map.getLayers(layers);
    for (const auto& l : layers)
        s += l->getName();
    return s;
}

// The element type of the vector selects what getLayers() delivers: only the layers of type T,
// still in map order.
template <typename T>
std::string typedNames(const Map& map)
{
    std::vector<osg::ref_ptr<T>> layers;
    map.getLayers(layers);
    std::string s;
    for (const auto& l : layers)
        s += l->getName();
    return s;
}

// Records every report of a map as a short text.
struct Recorder : public MapCallback
{
    // An entry holds the layer name and its positions, such as "add E@1" or "move E 1>4". Reports
    // without a layer are single words.
    std::vector<std::string> log;
    // When set, onLayerAdded reads this map while it is being called. The plain pointer does not
    // keep the map alive, so the map must outlive the reports.
    const Map* map = nullptr;
    // The layer count as seen from inside the latest onLayerAdded; it stays 0 while no map is set.
    unsigned countSeen = 0;

    void onLayerAdded(Layer* layer, unsigned index) override
    {
        log.push_back("add " + layer->getName() + "@" + std::to_string(index));
        if (map)
            countSeen = map->getNumLayers(); // reading the map from a callback must not deadlock
    }
    void onLayerRemoved(Layer* layer, unsigned index) override
    {
        log.push_back("remove " + layer->getName() + "@" + std::to_string(index));
    }
    void onLayerMoved(Layer* layer, unsigned from, unsigned to) override
    {
        log.push_back("move " + layer->getName() + " " + std::to_string(from) + ">" + std::to_string(to));
    }
    void onBeginUpdate() override { log.push_back("begin"); }
    void onEndUpdate() override { log.push_back("end"); }
    void onMapChanged() override { log.push_back("changed"); }
};

// Starts each test with the list A, B, C, D, where A and C are images, B is elevation and D is a
// model. The layer e is created but not added, so it can serve as a new layer or as one the map
// lacks.
class MapListTest : public ::testing::Test
{
protected:
    // Replaces the map and all five layers, so it can also be called in the middle of a test to
    // start over.
    void SetUp() override
    {
        map = new Map();
        a = image("A");
        b = elevation("B");
        c = image("C");
        d = model("D");
        e = image("E");
        for (Layer* l : {a.get(), b.get(), c.get(), d.get()})
            map->addLayer(l);
    }

    osg::ref_ptr<Map> map;
    // These references keep a layer alive after the map has dropped it, so tests may still use it
    // for lookups or add it again.
    osg::ref_ptr<Layer> a, b, c, d, e;
};

// One row of the table: an operation and the names expected afterwards in the whole list, among
// the images and among the elevation layers. The layers are passed in and not captured, because
// the fixture replaces them for each row.
struct ListCase
{
    const char* what;
    std::function<void(Map&, Layer* a, Layer* b, Layer* c, Layer* d, Layer* e)> op;
    const char* all;
    const char* images;
    const char* elevations;
};

} // namespace

TEST_F(MapListTest, OperationsKeepTheListAndTheTypedListsInStep)
{
    // A move gives the position the layer has afterwards: moving A to 3 turns ABCD into BCDA, and
    // moving D to 1 gives ADBC. An index beyond the end, such as 99 or 50, means the last place.
    // Unknown, repeated and null layers leave the list as it was.
    const ListCase cases[] = {
        {"add", [](Map& m, Layer*, Layer*, Layer*, Layer*, Layer* e) { m.addLayer(e); }, "ABCDE", "ACE", "B"},
        {"insert at the front", [](Map& m, Layer*, Layer*, Layer*, Layer*, Layer* e) { m.insertLayer(e, 0); }, "EABCD",
         "EAC", "B"},
        {"insert in the middle", [](Map& m, Layer*, Layer*, Layer*, Layer*, Layer* e) { m.insertLayer(e, 2); }, "ABECD",
         "AEC", "B"},
        {"insert beyond the end", [](Map& m, Layer*, Layer*, Layer*, Layer*, Layer* e) { m.insertLayer(e, 99); },
         "ABCDE", "ACE", "B"},
        {"move to the front", [](Map& m, Layer*, Layer*, Layer* c, Layer*, Layer*) { m.moveLayer(c, 0); }, "CABD", "CA",
         "B"},
        {"move to the end", [](Map& m, Layer* a, Layer*, Layer*, Layer*, Layer*) { m.moveLayer(a, 3); }, "BCDA", "CA",
         "B"},
        {"move beyond the end", [](Map& m, Layer* a, Layer*, Layer*, Layer*, Layer*) { m.moveLayer(a, 50); }, "BCDA",
         "CA", "B"},
        {"move onto a target's place", [](Map& m, Layer*, Layer*, Layer*, Layer* d, Layer*) { m.moveLayer(d, 1); },
         "ADBC", "AC", "B"},
        {"move to its own place", [](Map& m, Layer*, Layer* b, Layer*, Layer*, Layer*) { m.moveLayer(b, 1); }, "ABCD",
         "AC", "B"},
        {"move a layer the map lacks", [](Map& m, Layer*, Layer*, Layer*, Layer*, Layer* e) { m.moveLayer(e, 0); },
         "ABCD", "AC", "B"},
        {"remove", [](Map& m, Layer*, Layer* b, Layer*, Layer*, Layer*) { m.removeLayer(b); }, "ACD", "AC", ""},
        {"remove a layer the map lacks", [](Map& m, Layer*, Layer*, Layer*, Layer*, Layer* e) { m.removeLayer(e); },
         "ABCD", "AC", "B"},
        {"add a layer twice", [](Map& m, Layer* a, Layer*, Layer*, Layer*, Layer*) { m.addLayer(a); }, "ABCD", "AC",
         "B"},
        {"insert a layer twice", [](Map& m, Layer*, Layer*, Layer* c, Layer*, Layer*) { m.insertLayer(c, 0); }, "ABCD",
         "AC", "B"},
        {"add null", [](Map& m, Layer*, Layer*, Layer*, Layer*, Layer*) { m.addLayer(nullptr); }, "ABCD", "AC", "B"},
        {"typed remove",
         [](Map& m, Layer* a, Layer*, Layer*, Layer*, Layer*) { m.removeImageLayer(static_cast<ImageLayer*>(a)); },
         "BCD", "C", "B"},
    };
    for (const ListCase& tc : cases) {
        // Each row needs a fresh ABCD; otherwise it would start from the list the row before left
        // behind.
        SetUp();
        tc.op(*map, a.get(), b.get(), c.get(), d.get(), e.get());
        EXPECT_EQ(names(*map), tc.all) << tc.what;
        EXPECT_EQ(typedNames<ImageLayer>(*map), tc.images) << tc.what;
        EXPECT_EQ(typedNames<ElevationLayer>(*map), tc.elevations) << tc.what;
        // This works because image names here have one letter: "ACE" has length 3 and stands for
        // three image layers.
        EXPECT_EQ(map->getNumImageLayers(), std::string(tc.images).size()) << tc.what;
        // Looking up a layer by position and then its position by layer must lead back to the same
        // index, also after the list was reordered.
        for (unsigned i = 0; i < map->getNumLayers(); ++i)
            EXPECT_EQ(map->getIndexOfLayer(map->getLayerAt(i)), i) << tc.what;
    }
}

TEST_F(MapListTest, TypedQueriesAndPositions)
{
    // Typed positions count only layers of that type: C is at 2 in the whole list but is image
    // number 1. An index past the end gives null.
    EXPECT_EQ(map->getImageLayerAt(1), c.get());
    EXPECT_EQ(map->getImageLayerAt(2), nullptr);
    EXPECT_EQ(map->getElevationLayerAt(0), b.get());
    EXPECT_EQ(map->getModelLayerAt(0), d.get());
    EXPECT_EQ(map->getNumTerrainMaskLayers(), 0u);
    EXPECT_EQ(map->getIndexOfLayer(c.get()), 2u);
    // A layer that is not found, or null, is answered with the number of layers, here 4. A caller
    // therefore has to compare the index with the count before using it.
    EXPECT_EQ(map->getIndexOfLayer(e.get()), map->getNumLayers());
    EXPECT_EQ(map->getIndexOfLayer(nullptr), map->getNumLayers());
    EXPECT_EQ(map->getLayerAt(4), nullptr);
    EXPECT_EQ(map->getLayerByName("D"), d.get());
    EXPECT_EQ(map->getLayerByUID(b->getUID()), b.get());
    // B exists, but as an elevation layer, so the typed lookup does not return it.
    EXPECT_EQ(map->getImageLayerByName("B"), nullptr);

    // Rebuilding a layer in place as the panels do: insert the copy at the
    // old one's position, then remove the old one.
    const unsigned pos = map->getIndexOfLayer(map->getImageLayerAt(1));
    osg::ref_ptr<ImageLayer> copy = image("C2");
    // The position is 2, so the list becomes A, B, C2, C, D. Removing C then leaves the copy in
    // the old place, both in the whole list and among the images.
    map->insertLayer(copy.get(), pos);
    map->removeLayer(c.get());
    EXPECT_EQ(names(*map), "ABC2D");
    EXPECT_EQ(map->getImageLayerAt(1), copy.get());
}

TEST_F(MapListTest, OneFeatureSourceLayerSitsInTwoMaps)
{
    osg::ref_ptr<Map> map2d = new Map();
    Features::FeatureSourceLayerOptions o;
    o.name() = "roads";
    osg::ref_ptr<Features::FeatureSourceLayer> fs = new Features::FeatureSourceLayer(o);
    map->addLayer(fs.get());
    map2d->addLayer(fs.get());
    EXPECT_EQ(map->getFeatureSourceLayerAt(0), fs.get());
    EXPECT_EQ(map2d->getFeatureSourceLayerAt(0), fs.get());
    // Removing the layer from one map must not touch the other, as each map keeps its own list.
    map->removeLayer(fs.get());
    EXPECT_EQ(map->getNumFeatureSourceLayers(), 0u);
    EXPECT_EQ(map2d->getNumFeatureSourceLayers(), 1u);
}

TEST_F(MapListTest, CallbacksReportEachChangeWithItsPositions)
{
    osg::ref_ptr<Recorder> rec = new Recorder();
    rec->map = map.get();
    map->addMapCallback(rec.get());
    // The revision is remembered after the fixture's own adds, so the check below counts only the
    // changes made in this test.
    const Revision r0 = map->getDataModelRevision();

    // The list goes from ABCD to AEBCD, then ABCDE, then BCDE. By then B is already at 0, so the
    // last move changes nothing.
    map->insertLayer(e.get(), 1);
    map->moveLayer(e.get(), 4);
    map->removeLayer(a.get());
    map->moveLayer(b.get(), 0); // already first: no report
    map->mapChange();

    const std::vector<std::string> expected = {"add E@1", "move E 1>4", "remove A@0", "changed"};
    EXPECT_EQ(rec->log, expected);
    // The new layer is already in the list when its report arrives, so the callback counts 5 and
    // not 4.
    EXPECT_EQ(rec->countSeen, 5u);
    // Insert, move, remove and mapChange() each raise the revision by one. The move to the same
    // place does not, so it makes no reader refresh for nothing.
    EXPECT_EQ(map->getDataModelRevision(), r0 + 4);

    // After the callback is removed, a further add must leave its log as it was.
    map->removeMapCallback(rec.get());
    map->addLayer(a.get());
    EXPECT_EQ(rec->log.size(), expected.size());
}

TEST_F(MapListTest, UpdatesInsideABracketAreDeliveredWhenItCloses)
{
    osg::ref_ptr<Recorder> rec = new Recorder();
    map->addMapCallback(rec.get());

    map->endUpdate(); // without a bracket: nothing
    EXPECT_TRUE(rec->log.empty());

    map->beginUpdate();
    EXPECT_TRUE(map->isUpdating());
    map->addLayer(e.get());
    // Brackets are counted: the inner begin is not reported, and the inner end does not release
    // the held reports.
    map->beginUpdate(); // nested
    map->removeLayer(a.get());
    map->endUpdate();
    EXPECT_EQ(rec->log, std::vector<std::string>{"begin"}) << "held until the outer bracket closes";
    EXPECT_EQ(names(*map), "BCDE") << "the list itself changes at once";
    map->mapChange();
    map->endUpdate();
    EXPECT_FALSE(map->isUpdating());

    // Held reports keep the positions of the moment of change. E was added at 4 while A was still
    // there, and it is reported as @4 although it sits at 3 when the report is delivered.
    const std::vector<std::string> expected = {"begin", "add E@4", "remove A@0", "changed", "end"};
    EXPECT_EQ(rec->log, expected);
}

TEST_F(MapListTest, FrameFollowsTheMapWithoutKeepingItAlive)
{
    // The constructor already takes the first snapshot, so the frame is up to date without a call
    // to sync().
    MapFrame frame(map.get());
    EXPECT_EQ(frame.getNumLayers(), 4u);
    EXPECT_FALSE(frame.needsSync());
    EXPECT_EQ(frame.getImageLayers().size(), 2u);
    EXPECT_EQ(frame.getProfile(), map->getProfile());

    map->removeLayer(a.get());
    EXPECT_EQ(frame.getNumLayers(), 4u) << "a snapshot";
    EXPECT_TRUE(frame.needsSync());
    // sync() returns true when it had something to take over; the second call finds no newer
    // revision and returns false.
    EXPECT_TRUE(frame.sync());
    EXPECT_FALSE(frame.sync());
    EXPECT_EQ(frame.getNumLayers(), 3u);
    // With A gone, C has moved from 2 to 1 in the new snapshot.
    EXPECT_EQ(frame.getIndexOfLayer(c.get()), 1u);
    EXPECT_TRUE(frame.containsLayer(d->getUID()));
    EXPECT_FALSE(frame.containsLayer(a->getUID()));

    // This drops the fixture's reference, and the map goes with it as long as the frame holds no
    // owning one. The next sync() still reports a change, because it empties the snapshot.
    map = nullptr;
    EXPECT_FALSE(frame.isValid());
    EXPECT_TRUE(frame.sync());
    EXPECT_EQ(frame.getNumLayers(), 0u);
}

TEST(MapTest, DocumentConfigIsACopyReplacedWhole)
{
    osg::ref_ptr<Map> map = new Map();
    Config doc("map");
    doc.add(Config("viewpoints"));
    map->setDocumentConfig(doc);

    // A change to the fetched Config stays local until it is handed back with setDocumentConfig().
    Config copy = map->getDocumentConfig();
    copy.add("annotations", "x");
    EXPECT_FALSE(map->getDocumentConfig().hasChild("annotations"));
    map->setDocumentConfig(copy);
    EXPECT_EQ(map->getDocumentConfig(), copy);
}

TEST(MapTest, ProfileFollowsTheOptions)
{
    osg::ref_ptr<Map> globe = new Map();
    ASSERT_NE(globe->getProfile(), nullptr);
    EXPECT_TRUE(globe->isGeocentric());
    EXPECT_TRUE(globe->getSRS()->isGeographic());

    // A projected map without a named profile falls back to a Mercator one.
    MapOptions flat;
    flat.coordSysType() = MapOptions::CSTYPE_PROJECTED;
    osg::ref_ptr<Map> projected = new Map(flat);
    EXPECT_FALSE(projected->isGeocentric());
    EXPECT_TRUE(projected->getSRS()->isMercator());

    MapOptions named;
    // A named profile decides the SRS. In the next check the temporary ref_ptr owns the map until
    // the whole expression has been evaluated, so the SRS pointer is still good when it is used.
    named.profile() = ProfileOptions("spherical-mercator");
    EXPECT_TRUE(osg::ref_ptr<Map>(new Map(named))->getSRS()->isSphericalMercator());
}

// --- layers over a tile source ---------------------------------------------------------------

namespace {

// A tile source of the geodetic profile whose tiles hold their level as
// pixel value, and heights with one no-data post.
class LevelSource : public TileSource
{
public:
    explicit LevelSource(const TileSourceOptions& o) : TileSource(o) {}

    // Counts the calls of initialize() over all instances. It is atomic because layers may be
    // opened from several threads.
    static std::atomic<int> initializations;

    Status initialize(const osgDB::Options*) override
    {
        // Counted before the outcome is known, so a failing attempt is included.
        ++initializations;
        // The delay keeps the first opening busy long enough for other threads to arrive while it
        // is still running.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        // The flag comes from the layer's Config, where layerConf() can add it, and lets a test
        // make the opening fail.
        if (getOptions().getConfig().value("fail") == "true")
            return Status(Status::ResourceUnavailable, "no data here");
        setProfile(Profile::createNamed(Profile::GLOBAL_GEODETIC));
        return Status::OK();
    }

    osg::Image* createImage(const TileKey& key, ProgressCallback*) override
    {
        osg::Image* image = new osg::Image();
        // Sixteen pixels of one byte each, which is the range filled below. A tile of level 2 thus
        // holds the value 2 throughout, and a test can tell from one pixel which level was read.
        image->allocateImage(4, 4, 1, GL_LUMINANCE, GL_UNSIGNED_BYTE);
        std::fill(image->data(), image->data() + 16, static_cast<unsigned char>(key.getLOD()));
        return image;
    }

    // The key is ignored, so all tiles have the same four posts: a plain height, one marked as no
    // data, one out of range, and one below sea level that is still a real height.
    osg::HeightField* createHeightField(const TileKey&, ProgressCallback*) override
    {
        osg::HeightField* hf = new osg::HeightField();
        hf->allocate(2, 2);
        hf->setHeight(0, 0, 100.0f);
        hf->setHeight(1, 0, getNoDataValue());
        hf->setHeight(0, 1, 50000.0f); // above the valid range
        hf->setHeight(1, 1, -5.0f);
        return hf;
    }
};

std::atomic<int> LevelSource::initializations{0};

// Keeps the driver registered for the length of a scope. The destructor takes it out again even
// when a failed ASSERT leaves the test early.
struct DriverRegistration
{
    DriverRegistration()
    {
        TileSourceFactory::registerDriver("test_levels", [](const TileSourceOptions& o) { return new LevelSource(o); });
    }
    ~DriverRegistration() { TileSourceFactory::unregisterDriver("test_levels"); }
};

// Builds the Config of a layer that reads from the driver above. The key is the layer kind, such
// as "image", and extra names one flag to set to true, such as "fail".
Config layerConf(const std::string& key, const std::string& extra = std::string())
{
    Config c(key);
    c.add("name", "levels");
    c.add("driver", "test_levels");
    if (!extra.empty())
        c.add(extra, "true");
    return c;
}

} // namespace

TEST(TerrainLayerTest, ImagesComeFromTheTileSourceWithinTheLayersLevels)
{
    DriverRegistration reg;
    Config conf = layerConf("image");
    // Level 2 is within this limit and level 4 is beyond it; both are read below.
    conf.add("max_level", "3");
    osg::ref_ptr<ImageLayer> layer = new ImageLayer(ImageLayerOptions(conf));
    const Profile* geodetic = Profile::createNamed(Profile::GLOBAL_GEODETIC);

    // The layer has not been opened explicitly, so this first read has to open the source. That is
    // why the source and the profile are checked only afterwards.
    GeoImage img = layer->createImage(TileKey(2, 1, 1, geodetic));
    ASSERT_TRUE(img.valid());
    EXPECT_EQ(*img.getImage()->data(), 2);
    EXPECT_TRUE(img.getExtent() == TileKey(2, 1, 1, geodetic).getExtent());
    ASSERT_NE(layer->getTileSource(), nullptr);
    EXPECT_TRUE(layer->getProfile()->isEquivalentTo(geodetic));

    EXPECT_FALSE(layer->createImage(TileKey(4, 0, 0, geodetic)).valid()) << "beyond max_level";
    // An invalid key gives no image, and neither does a key of another profile: the layer does not
    // reproject tiles here.
    EXPECT_FALSE(layer->createImage(TileKey()).valid());
    EXPECT_FALSE(layer->createImage(TileKey(1, 0, 0, Profile::createNamed(Profile::SPHERICAL_MERCATOR))).valid());

    // The blacklist compares keys by value, so a second TileKey object with the same numbers is
    // refused too.
    layer->getTileSource()->getBlacklist()->add(TileKey(1, 0, 0, geodetic));
    EXPECT_FALSE(layer->createImage(TileKey(1, 0, 0, geodetic)).valid()) << "blacklisted";

    // This key is within the levels and not blacklisted, so cancelling remains as the reason for
    // the empty result.
    osg::ref_ptr<ProgressCallback> progress = new ProgressCallback();
    progress->cancel();
    EXPECT_FALSE(layer->createImage(TileKey(1, 1, 0, geodetic), progress.get()).valid());
}

TEST(TerrainLayerTest, OpeningFailuresAreStatusesNotCrashes)
{
    DriverRegistration reg;
    struct Case
    {
        const char* what;
        Config conf;
    } cases[] = {
        {"unknown driver",
         [] {
             // The lambda is called on the spot, which allows a Config to be filled inside the
             // initializer of the table.
             Config c("image");
             c.add("driver", "no_such_driver");
             return c;
         }()},
        {"no driver", Config("image")},
        {"source fails", layerConf("image", "fail")},
    };
    const Profile* geodetic = Profile::createNamed(Profile::GLOBAL_GEODETIC);
    for (const Case& tc : cases) {
        osg::ref_ptr<Map> map = new Map();
        osg::ref_ptr<ImageLayer> layer = new ImageLayer(ImageLayerOptions(tc.conf));
        // A layer that cannot be opened still joins the map and carries the error in its status.
        // The status is read before any tile is requested.
        map->addLayer(layer.get());
        EXPECT_EQ(map->getNumLayers(), 1u) << tc.what << ": still added";
        EXPECT_TRUE(layer->getStatus().isError()) << tc.what;
        EXPECT_FALSE(layer->getStatus().toString().empty()) << tc.what;
        EXPECT_FALSE(layer->createImage(TileKey(0, 0, 0, geodetic)).valid()) << tc.what;
    }
}

TEST(TerrainLayerTest, DisabledLayerIsNotOpened)
{
    DriverRegistration reg;
    Config conf = layerConf("image");
    conf.add("enabled", "false");
    osg::ref_ptr<ImageLayer> layer = new ImageLayer(ImageLayerOptions(conf));
    // Neither adding the layer to a map nor asking it for a tile may open it while it is disabled.
    osg::ref_ptr<Map> map = new Map();
    map->addLayer(layer.get());
    EXPECT_FALSE(layer->isOpen());
    EXPECT_EQ(layer->getTileSource(), nullptr);
    EXPECT_FALSE(layer->createImage(TileKey(0, 0, 0, Profile::createNamed(Profile::GLOBAL_GEODETIC))).valid());
    // Enabling the layer makes it possible to open it, and the explicit open() then succeeds with
    // the same Config.
    layer->setEnabled(true);
    EXPECT_TRUE(layer->open().isOK());
}

TEST(TerrainLayerTest, HeightsWithoutDataFollowTheNodataPolicy)
{
    DriverRegistration reg;
    const TileKey key(0, 0, 0, Profile::createNamed(Profile::GLOBAL_GEODETIC));
    struct Case
    {
        const char* policy;
        // The height expected where the source has no usable value: 0 under "msl", which puts sea
        // level there, and the no-data value in the other rows.
        float missing;
    } cases[] = {{"", NO_DATA_VALUE}, {"interpolate", NO_DATA_VALUE}, {"msl", 0.0f}};
    for (const Case& tc : cases) {
        Config conf = layerConf("elevation");
        // A row whose policy has no characters leaves the key out of the Config, so the layer's
        // default applies.
        if (*tc.policy)
            conf.add("nodata_policy", tc.policy);
        osg::ref_ptr<ElevationLayer> layer = new ElevationLayer(ElevationLayerOptions(conf));
        GeoHeightField hf = layer->createHeightField(key);
        ASSERT_TRUE(hf.valid()) << tc.policy;
        EXPECT_FLOAT_EQ(hf.getHeightField()->getHeight(0, 0), 100.0f);
        // Both the marked post and the one at 50000 count as missing and get the same result. The
        // -5 must stay in each row, which shows that "msl" fills gaps and does not raise heights
        // below zero.
        EXPECT_FLOAT_EQ(hf.getHeightField()->getHeight(1, 0), tc.missing) << tc.policy;
        EXPECT_FLOAT_EQ(hf.getHeightField()->getHeight(0, 1), tc.missing) << tc.policy;
        EXPECT_FLOAT_EQ(hf.getHeightField()->getHeight(1, 1), -5.0f);
    }
}

TEST(TerrainLayerTest, ConcurrentFirstReadsOpenTheSourceOnce)
{
    DriverRegistration reg;
    // The counter is static and still holds the openings of earlier tests.
    LevelSource::initializations = 0;
    osg::ref_ptr<ImageLayer> layer = new ImageLayer(ImageLayerOptions(layerConf("image")));
    const Profile* geodetic = Profile::createNamed(Profile::GLOBAL_GEODETIC);
    std::atomic<int> valid{0};
    std::vector<std::thread> threads;
    // Eight threads share the four columns of level 1, so threads 1 and 5 ask for the same tile.
    // The index is captured by value because the loop changes it while threads are running; the
    // rest is captured by reference.
    for (unsigned i = 0; i < 8; ++i) {
        threads.emplace_back([&, i] {
            if (layer->createImage(TileKey(1, i % 4, 0, geodetic)).valid())
                ++valid;
        });
    }
    // All threads must be finished before the counters are read and before the locals they refer
    // to go out of scope.
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(LevelSource::initializations, 1);
    EXPECT_EQ(valid, 8);
}
