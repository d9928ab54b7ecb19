// Model flattening: the worker over paged tiles written with osgDB, the scene
// swap and "flatten_list", cancelling, unsafe tile names, and the tool with its
// thread and progress dialog.
#include "ModelFlatten.h"
#include "FlattenProcess.h"
#include "FlattenVisitor.h"
#include "TestSupport.h"
#include "ToolsFixture.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <osgDB/ReadFile>
#include <osgDB/WriteFile>
#include <osgEarth/ModelLayer>

#include <gtest/gtest.h>

using namespace tools_test;

namespace {

// A grid of (n + 1)^2 vertices over [x0, x0 + size]^2 at height z, as triangles.
osg::ref_ptr<osg::Geode> grid(float x0, float size, float z, const std::string& name = std::string())
{
    // x0 moves the square along both axes: 100 with size 10 covers 100 to 110 in x and in y.
    osg::ref_ptr<osg::Geode> geode =
        quad({x0, x0, z}, {x0 + size, x0, z}, {x0 + size, x0 + size, z}, {x0, x0 + size, z});
    geode->setName(name);
    return geode;
}

// Writes two tiles to a temporary folder and builds the group that stands for the loaded model.
// The squares used as polygons reach from -1 to 11, so they hold the tile at 0 to 10 and miss the
// one at 100 to 110.
class ModelFlattenTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        folder = dir.path().toStdString();
        tiles = new osg::Group;
        addTile("Tile_+000_+000", 0.0f);   // under the polygon
        addTile("Tile_+001_+000", 100.0f); // outside it
        // The flag is static, so a cancel left by another test would stop the worker before its
        // first tile.
        FlattenProcess::cancelFlag = false;
    }
    // A top-level tile file holding a paged node over its level file, and the
    // paged node of the tile group that names it.
    void addTile(const std::string& name, float x0)
    {
        // The level file is written under the name that the tile's paged node refers to.
        // Flattening has to follow that name to reach it.
        osgDB::writeNodeFile(*grid(x0, 10, 5, name + "_L17_3.osgb"), folder + "/" + name + "_L17_3.osgb");
        osg::ref_ptr<osg::PagedLOD> content = new osg::PagedLOD;
        content->addChild(grid(x0, 10, 5).get(), 0, 100);
        // Child 0 is stored in the tile file itself and child 1 is named as an external file, so
        // flattening must change both the geometry and this name.
        content->setFileName(1, name + "_L17_3.osgb");
        content->setRange(1, 100, 1e6);
        osgDB::writeNodeFile(*content, folder + "/" + name + ".osgb");
        osg::ref_ptr<osg::PagedLOD> top = new osg::PagedLOD;
        // The node in the scene carries the file's name and folder, which together lead the worker
        // to the tile on disk.
        top->setName(name + ".osgb");
        top->setDatabasePath(folder + "/");
        top->addChild(grid(x0, 10, 5).get(), 0, 1e7);
        tiles->addChild(top.get());
    }
    osg::ref_ptr<osg::Vec2Array> square(float lo, float hi)
    {
        osg::ref_ptr<osg::Vec2Array> b = new osg::Vec2Array;
        b->push_back({lo, lo});
        b->push_back({hi, lo});
        b->push_back({hi, hi});
        b->push_back({lo, hi});
        return b;
    }
    // Returns the height of the first vertex found, or -1e9 if there is no geometry. The node must
    // not be null.
    static float firstZ(osg::Node* node)
    {
        struct Finder : osg::NodeVisitor
        {
            // Visiting all children makes the result independent of the LOD ranges. Files that a
            // paged node names are not loaded by this visitor, so a tile gives the height of its
            // built-in child.
            Finder() : osg::NodeVisitor(TRAVERSE_ALL_CHILDREN) {}
            void apply(osg::Geode& g) override
            {
                // A height below -1e8 means that nothing has been found yet, so later geodes do
                // not overwrite the first one.
                if (z < -1e8f && g.getNumDrawables()) {
                    z = static_cast<osg::Vec3Array*>(g.getDrawable(0)->asGeometry()->getVertexArray())->front().z();
                }
            }
            float z = -1e9f;
        } f;
        node->accept(f);
        return f.z;
    }
    bool exists(const std::string& name) const
    {
        return QFileInfo::exists(QString::fromStdString(folder + "/" + name));
    }

    QTemporaryDir dir;
    std::string folder;
    osg::ref_ptr<osg::Group> tiles;
};

TEST_F(ModelFlattenTest, FlattensTheTilesUnderThePolygonIntoTildeFiles)
{
    osg::ref_ptr<osgEarth::ModelLayer> layer = new osgEarth::ModelLayer;
    FlattenProcess worker;
    int progress = -1;
    QObject::connect(&worker, &FlattenProcess::updateProgress, [&](int i) { progress = i; });
    // Called directly, the worker runs on this thread, so the files are complete when it returns
    // and nothing has to be waited for.
    worker.doFlatten(layer.get(), tiles.get(), QStringList(), square(-1, 11).get(), 13.0);
    EXPECT_EQ(progress, 1);
    EXPECT_TRUE(exists("Tile_+000_+000~.osgb"));
    EXPECT_TRUE(exists("Tile_+000_+000_L17_3~.osgb"));
    EXPECT_FALSE(exists("Tile_+001_+000~.osgb"));
    EXPECT_FALSE(exists("Tile_+001_+000_L17_3~.osgb"));

    // Originals untouched; the new tile points at the new level file.
    osg::ref_ptr<osg::Node> original = osgDB::readRefNodeFile(folder + "/Tile_+000_+000_L17_3.osgb");
    EXPECT_FLOAT_EQ(firstZ(original.get()), 5.0f);
    osg::ref_ptr<osg::Node> level = osgDB::readRefNodeFile(folder + "/Tile_+000_+000_L17_3~.osgb");
    EXPECT_FLOAT_EQ(firstZ(level.get()), 13.0f);
    osg::ref_ptr<osg::Node> top = osgDB::readRefNodeFile(folder + "/Tile_+000_+000~.osgb");
    auto* plod = dynamic_cast<osg::PagedLOD*>(top.get());
    ASSERT_NE(plod, nullptr);
    EXPECT_EQ(plod->getFileName(1), "Tile_+000_+000_L17_3~.osgb");
    // The child stored in the tile is flattened as well as the level file, so both levels of
    // detail lie at the same height.
    EXPECT_FLOAT_EQ(firstZ(plod), 13.0f);

    // The swap, on the caller's (GUI) thread.
    worker.applyToScene(layer.get(), tiles.get());
    // The replacement is added behind the two originals. The flattened original stays in the group
    // with node mask 0, which hides it without removing it.
    ASSERT_EQ(tiles->getNumChildren(), 3u);
    EXPECT_EQ(tiles->getChild(0)->getNodeMask(), 0u);
    EXPECT_NE(tiles->getChild(1)->getNodeMask(), 0u);
    std::string list;
    layer->getUserValue("flatten_list", list);
    EXPECT_EQ(list, "Tile_+000_+000~,"); // a first run keeps the empty old name

    // A second run flattens the replacement, not the hidden original again.
    FlattenProcess again;
    // The run starts from the tile that already has a tilde. It writes to the same name again
    // instead of adding a second tilde, and the swap leaves the number of children at three.
    again.doFlatten(layer.get(), tiles.get(), QStringList(), square(-1, 11).get(), 20.0);
    again.applyToScene(layer.get(), tiles.get());
    EXPECT_EQ(tiles->getNumChildren(), 3u);
    osg::ref_ptr<osg::Node> second = osgDB::readRefNodeFile(folder + "/Tile_+000_+000~.osgb");
    auto* plod2 = dynamic_cast<osg::PagedLOD*>(second.get());
    ASSERT_NE(plod2, nullptr);
    EXPECT_EQ(plod2->getFileName(1), "Tile_+000_+000_L17_3~.osgb");
    EXPECT_FALSE(exists("Tile_+000_+000~~.osgb"));
}

TEST_F(ModelFlattenTest, CancelBeforeTheFirstTileChangesNothing)
{
    FlattenProcess worker;
    FlattenProcess::cancelFlag = true;
    bool finished = false;
    QObject::connect(&worker, &FlattenProcess::finished, [&] { finished = true; });
    worker.doFlatten(nullptr, tiles.get(), QStringList(), square(-1, 11).get(), 13.0);
    EXPECT_TRUE(finished);
    EXPECT_TRUE(worker.wasCancelled());
    // The worker clears the shared flag when it stops, so the next run can start, and keeps the
    // outcome in wasCancelled().
    EXPECT_FALSE(FlattenProcess::cancelFlag);
    // After a cancel there are no results to swap in, so the call leaves the group as it was and
    // accepts a null layer.
    worker.applyToScene(nullptr, tiles.get());
    EXPECT_EQ(tiles->getNumChildren(), 2u);
    EXPECT_FALSE(exists("Tile_+000_+000~.osgb"));
}

TEST_F(ModelFlattenTest, TileNamesLeavingTheirFolderAreRefused)
{
    const struct
    {
        const char* name;
        // Safe names are relative and stay below their folder. "a/../../b.osgb" goes down one
        // level and up two, so it ends outside; absolute paths, URLs, drive letters and the empty
        // name are refused too.
        bool safe;
    } names[] = {{"Tile_+000_+000.osgb", true}, {"Data/Tile_L17.osgb", true},
                 {"../Tile.osgb", false},       {"a/../../b.osgb", false},
                 {"/tmp/x.osgb", false},        {"http://host/x.osgb", false},
                 {"C:\\x.osgb", false},         {"", false}};
    for (const auto& n : names) {
        EXPECT_EQ(FlattenVisitor::isSafeFileName(n.name), n.safe) << n.name;
    }
    // A tile naming a file outside its folder is neither read nor written.
    QDir(dir.path()).mkdir("layer");
    auto* top = static_cast<osg::PagedLOD*>(tiles->getChild(0));
    top->setDatabasePath(folder + "/layer/");
    // From the layer folder this name leads to the real first tile, which lies under the polygon.
    // The file could be found and flattened, so it is the check of the name that keeps the results
    // empty.
    top->setName("../Tile_+000_+000.osgb");
    FlattenProcess worker;
    worker.doFlatten(nullptr, tiles.get(), QStringList(), square(-1, 11).get(), 13.0);
    EXPECT_TRUE(worker.results().empty());
    EXPECT_FALSE(exists("Tile_+000_+000~.osgb"));
}

TEST(FlattenList, MergesTheNewNamesBeforeTheOldOnes)
{
    // The cases: a name already listed moves to the front without being doubled; an empty list
    // leaves a trailing comma; the tilde name takes the place of the plain one; and a level file
    // alone changes nothing, since the list holds top-level tiles.
    const struct
    {
        const char* old;
        QStringList written;
        bool changed;
        const char* result;
    } cases[] = {
        {"Tile_+000_+000~,Tile_+001_+002~",
         {"/d/Tile_+001_+002_L17_3~.osgb", "/d/Tile_+001_+002~.osgb"},
         true,
         "Tile_+001_+002~,Tile_+000_+000~"},
        {"", {"/d/Tile_+001_+002~.osgb"}, true, "Tile_+001_+002~,"},
        {"Tile_+000_+000", {"/d/Tile_+000_+000~.osgb"}, true, "Tile_+000_+000~"},
        {"Tile_+000_+000~", {"/d/Tile_+000_+000_L17~.osgb"}, false, ""},
    };
    for (const auto& c : cases) {
        QString merged;
        EXPECT_EQ(FlattenProcess::mergeFlattenList(c.old, c.written, merged), c.changed) << c.old;
        // The merged text is compared only when the function reports a change.
        if (c.changed) {
            EXPECT_EQ(merged, QString(c.result)) << c.old;
        }
    }
}

TEST(FlattenVisitorTest, VerticesOnTheEdgeCrossingCountAsInside)
{
    osg::ref_ptr<osg::Vec2Array> triangle = new osg::Vec2Array;
    triangle->push_back({0, 0});
    triangle->push_back({10, 0});
    triangle->push_back({0, 10});
    FlattenVisitor v(nullptr, triangle.get(), 13.0);
    EXPECT_TRUE(v.inBoundary(1, 1));
    // The hypotenuse is the line x + y = 10, so 5, 5 lies on it and 6, 6, with a sum of 12, lies
    // beyond it.
    EXPECT_TRUE(v.inBoundary(5, 5)); // on the hypotenuse
    EXPECT_FALSE(v.inBoundary(6, 6));
    osg::ref_ptr<osg::Vec2Array> two = new osg::Vec2Array;
    two->push_back({0, 0});
    two->push_back({10, 10});
    // Two points enclose no area, so even 5, 5, which lies on the segment between them, is
    // outside.
    FlattenVisitor none(nullptr, two.get(), 13.0);
    EXPECT_FALSE(none.inBoundary(5, 5));
}

TEST(ModelFlattenTool, MeanHeightOfTheClicksAndTheRunEndsTheTool)
{
    ToolScene scene = makeToolScene(false, osg::Vec3d(0, 0, 0), 600.0);
    // A slope whose height is its x, so clicks at x 10, 12 and 17 are at 10, 12, 17.
    scene.models->addChild(quad({0, -50, 0}, {50, -50, 50}, {50, 50, 50}, {0, 50, 0}).get());
    // The group is empty, so the worker has no tiles to go through and the run ends quickly.
    osg::ref_ptr<osg::Group> tiles = new osg::Group;
    // The views must be published before the tool is made, because its constructor adds it to the
    // view's handlers.
    nav_test::PublishedViews published(scene.view.get(), nullptr, scene.map.mapNode.get(), nullptr);
    MousePicker::_lastDoubleClickTime = -100.0;
    osg::ref_ptr<ModelFlatten> tool =
        new ModelFlatten(tiles.get(), scene.map.root.get(), scene.map.mapNode.get(), nullptr);
    // A reference to the view's own list, so the searches below see the tool being removed.
    auto& handlers = scene.view->getEventHandlers();
    ASSERT_NE(std::find(handlers.begin(), handlers.end(), tool.get()), handlers.end());
    click(tool.get(), scene.view.get(), {10, 0, 10}, 50.0);
    click(tool.get(), scene.view.get(), {12, 10, 12}, 51.0);
    click(tool.get(), scene.view.get(), {17, 0, 17}, 52.0);
    // The double click's first press adds its point again, as the viewer sends it.
    const osg::Vec2d w = toWindow(scene.view.get(), {17, 0, 17});
    send(tool.get(), scene.view.get(), osgGA::GUIEventAdapter::DOUBLECLICK, w.x(), w.y(),
         osgGA::GUIEventAdapter::LEFT_MOUSE_BUTTON, 53.0);
    send(tool.get(), scene.view.get(), osgGA::GUIEventAdapter::RELEASE, w.x(), w.y(),
         osgGA::GUIEventAdapter::LEFT_MOUSE_BUTTON, 53.1);
    // (10 + 12 + 17) / 3 = 13. If the double click counted its point a second time, the mean would
    // be 56 / 4 = 14.
    EXPECT_NEAR(tool->avgHeight(), 13.0, 1e-3);
    ASSERT_NE(tool->progressDialog(), nullptr);
    EXPECT_EQ(tool->progressDialog()->windowModality(), Qt::ApplicationModal);
    // Waiting runs the event loop, which the end of the worker's thread needs in order to reach
    // the tool and take it off the view.
    EXPECT_TRUE(quorvia_test::waitUntil(
        [&] { return std::find(handlers.begin(), handlers.end(), tool.get()) == handlers.end(); }, 5000));
    EXPECT_FALSE(scene.map.root->containsNode(MousePicker::_drawRoot.get()));
    // Lets events that are still queued run while the tool and the scene exist.
    quorvia_test::spin(50);
}

TEST(ModelFlattenTool, RightClickEndsTheTool)
{
    ToolScene scene = makeToolScene(false, osg::Vec3d(0, 0, 0), 600.0);
    nav_test::PublishedViews published(scene.view.get(), nullptr, scene.map.mapNode.get(), nullptr);
    osg::ref_ptr<osg::Group> tiles = new osg::Group;
    osg::ref_ptr<ModelFlatten> tool =
        new ModelFlatten(tiles.get(), scene.map.root.get(), scene.map.mapNode.get(), nullptr);
    // Without a run in progress there is no thread to wait for, so the tool is off the view as
    // soon as this returns.
    tool->onRightButton();
    auto& handlers = scene.view->getEventHandlers();
    EXPECT_EQ(std::find(handlers.begin(), handlers.end(), tool.get()), handlers.end());
}

} // namespace
