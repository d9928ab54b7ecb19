// Loading a viewer program's scene from its command line.
#include <osgEarth/MapNode>
#include <osgEarthUtil/EarthManipulator>
#include <osgEarthUtil/ExampleResources>

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <osgViewer/Viewer>

#include <fstream>
#include <string>
#include <vector>

using namespace osgEarth;

namespace {

// An argument parser over its own copy of the texts.
struct Args
{
    // The pointers aim into the strings of storage, and the parser keeps the addresses of argc and
    // of the pointer array. An Args therefore has to stay where it was built, and its texts must
    // not change size afterwards.
    explicit Args(std::vector<std::string> texts) : storage(std::move(texts))
    {
        // Taken by reference: the address of a loop copy would dangle after each round.
        for (std::string& s : storage)
            pointers.push_back(&s[0]);
        // The parser lowers this count through its address when it removes an argument, so argc
        // tells a test how many texts are left.
        argc = static_cast<int>(pointers.size());
        parser.reset(new osg::ArgumentParser(&argc, pointers.data()));
    }
    std::vector<std::string> storage;
    std::vector<char*> pointers;
    int argc = 0;
    std::unique_ptr<osg::ArgumentParser> parser;
};

} // namespace

TEST(MapNodeHelper, LoadsTheMapDocumentOfTheCommandLine)
{
    const std::string demo = (quorvia_test::dataDir() + "/demo_en_offline.earth").toStdString();
    // The first text stands for the program name, as in a real argv.
    Args args({"viewer", demo});
    Util::MapNodeHelper helper;
    osg::ref_ptr<osgViewer::Viewer> viewer = new osgViewer::Viewer();
    osg::ref_ptr<osg::Group> root = helper.load(*args.parser, viewer.get());
    ASSERT_TRUE(root.valid());
    MapNode* mapNode = MapNode::findMapNode(root.get());
    ASSERT_NE(mapNode, nullptr);
    EXPECT_EQ(mapNode->getMap()->getNumImageLayers(), 1u);

    // The manipulator shares the parser and takes nothing from it.
    Args more({"viewer", "--other", demo});
    osg::ref_ptr<Util::EarthManipulator> manip = new Util::EarthManipulator(*more.parser);
    EXPECT_EQ(more.argc, 3);
    EXPECT_FALSE(helper.usage().empty());
}

TEST(MapNodeHelper, NothingLoadedGivesNull)
{
    QTemporaryDir dir;
    const std::string bad = (dir.path() + "/bad.earth").toStdString();
    // The temporary stream closes at the end of this statement, so the unfinished XML is on disk
    // before load reads it.
    std::ofstream(bad) << "<map><image>";
    const struct
    {
        std::vector<std::string> args;
    } cases[] = {
        {{"viewer"}},
        {{"viewer", (dir.path() + "/missing.earth").toStdString()}},
        {{"viewer", bad}},
    };
    Util::MapNodeHelper helper;
    for (const auto& c : cases) {
        Args args(c.args);
        // The ref_ptr owns whatever comes back, so an unexpected group is released too.
        EXPECT_EQ(osg::ref_ptr<osg::Group>(helper.load(*args.parser)), nullptr) << c.args.size();
    }
}
