/*
 * Tests the IFC plug-in by writing small wall models into a scratch folder, reading them back and
 * checking names, bounds and statuses. Most tests call a ReaderWriterIFC owned by the fixture
 * directly; the last one goes through osgDB's registry and the loaded plug-in library instead. The
 * wall's length and distance fix the expected bounding sphere, which serves to tell one model from
 * another. Writing is tested apart from the node passed in, since what gets saved is the model
 * read last.
 */
#include "ReaderWriterIFC.h"
#include "IfcWall.h"
#include "PluginFolder.h"
#include "StatusCallback.h"

#include <QFile>
#include <QString>
#include <atomic>
#include <cmath>
#include <fstream>
#include <gtest/gtest.h>
#include <osg/Geometry>
#include <osg/NodeVisitor>
#include <osg/Switch>
#include <osgDB/ReadFile>
#include <osgDB/Registry>
#include <osgDB/WriteFile>
#include <sstream>
#include <thread>

namespace {

using Wall = quorvia_test::IfcWall;

std::string writeWall(const std::string& dir, const std::string& name, const Wall& wall)
{
    const std::string path = dir + "/" + name;
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before a reader opens the path.
    std::ofstream(path) << wall.text();
    return path;
}

std::string fileText(const std::string& path)
{
    // A file that cannot be opened gives an empty string, so callers check the text for something
    // they expect to find.
    std::ifstream in(path);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The switch children named name, directly under node.
int childrenNamed(const osg::Group& node, const std::string& name)
{
    // Looks at direct children only; a match deeper in the tree is not counted.
    int n = 0;
    for (unsigned i = 0; i < node.getNumChildren(); ++i) {
        n += node.getChild(i)->getName() == name ? 1 : 0;
    }
    return n;
}

class IFCReader : public ::testing::Test
{
protected:
    void SetUp() override
    {
        quorvia_test::useBuildPlugins();
        dir = quorvia_test::scratchDir();
    }
    osg::ref_ptr<osg::Node> read(const std::string& path)
    {
        // A failed read is recorded but does not stop the test, because ASSERT macros cannot be
        // used in a function that returns a value. Callers check the returned node before using
        // it.
        osgDB::ReaderWriter::ReadResult r = rw->readNode(path, nullptr);
        EXPECT_TRUE(r.success()) << path << ": " << r.statusMessage();
        return r.getNode();
    }
    std::string dir;
    // GoogleTest builds a new fixture for each test, so each one starts with its own reader.
    osg::ref_ptr<ReaderWriterIFC> rw = new ReaderWriterIFC;
};

} // namespace

TEST_F(IFCReader, FarModelsMoveToTheOriginOnlyWhenSmallForTheirDistance)
{
    struct Case
    {
        Wall wall;
        double radius; // expected bounding radius
        bool moved;    // centre moved to the origin (else the wall's centre stays at (x, 0, 1.5))
    };
    // The deciding figure is distance divided by radius: 20000 / 2.92 is about 6800 and the model
    // moves, while 20000 / 500 is 40 and it stays. The short wall's radius is about the square
    // root of 2.5² + 1.5², which is 2.92.
    const Case cases[] = {
        {{5.0, 20000.0, true}, 2.92, true},      // ratio ~6800
        {{1000.0, 20000.0, true}, 500.0, false}, // ratio 40
        {{5.0, 0.0, true}, 2.92, false},         // near the origin anyway
    };
    for (const Case& c : cases) {
        // Each case overwrites the same wall.ifc, so a result remembered by path would show up as
        // a wrong radius.
        const std::string path = writeWall(dir, "wall.ifc", c.wall);
        osg::ref_ptr<osg::Node> node = read(path);
        ASSERT_TRUE(node.valid());
        EXPECT_NE(dynamic_cast<osg::Switch*>(node.get()), nullptr);
        EXPECT_EQ(node->getName(), path);
        const osg::BoundingSphere b = node->getBound();
        // The tolerance is two percent of the radius: about 0.06 for the short wall and 10 for the
        // long one.
        EXPECT_NEAR(b.radius(), c.radius, c.radius * 0.02) << c.wall.length;
        const osg::Vec3 centre = c.moved ? osg::Vec3() : osg::Vec3(c.wall.x, 0.0, 1.5);
        EXPECT_LT((b.center() - centre).length(), 0.01) << c.wall.length << " at " << c.wall.x;
    }
}

TEST_F(IFCReader, ProductsOutsideTheSiteGetTheirOwnSwitch)
{
    const std::string outsideName = "IfcProduct objects outside spatial structure";
    // The last value of the wall decides whether it belongs to the site: true here, false for the
    // loose one.
    osg::ref_ptr<osg::Node> contained = read(writeWall(dir, "in.ifc", {5.0, 0.0, true}));
    osg::ref_ptr<osg::Node> loose = read(writeWall(dir, "out.ifc", {5.0, 0.0, false}));
    ASSERT_TRUE(contained.valid() && loose.valid());
    EXPECT_EQ(childrenNamed(*contained->asGroup(), outsideName), 0);
    ASSERT_EQ(childrenNamed(*loose->asGroup(), outsideName), 1);
    // The count of one asserted above guarantees that the checks inside this loop run exactly
    // once.
    for (unsigned i = 0; i < loose->asGroup()->getNumChildren(); ++i) {
        const osg::Node* child = loose->asGroup()->getChild(i);
        if (child->getName() == outsideName) {
            EXPECT_EQ(child->asGroup()->getNumChildren(), 1u);
            EXPECT_NEAR(child->getBound().radius(), 2.92, 0.1);
        }
    }
}

TEST_F(IFCReader, TwoReadsGiveIndependentNodes)
{
    osg::ref_ptr<osg::Node> first = read(writeWall(dir, "a.ifc", {5.0, 0.0, true}));
    ASSERT_TRUE(first.valid());
    const osg::BoundingSphere before = first->getBound();
    osg::ref_ptr<osg::Node> second = read(writeWall(dir, "b.ifc", {1000.0, 0.0, true}));
    ASSERT_TRUE(second.valid());
    EXPECT_NE(first.get(), second.get());
    // Without this, getBound would return the cached sphere, and a change the second read made to
    // the first node's children could go unnoticed.
    first->dirtyBound();
    EXPECT_NEAR(first->getBound().radius(), before.radius(), 1e-4);
    EXPECT_NEAR(second->getBound().radius(), 500.0, 10.0);
}

TEST_F(IFCReader, ThreadsReadingAtOnceEachGetTheirOwnModel)
{
    // Both files are complete before a thread starts, so the threads share nothing but the reader
    // and the result counter.
    const std::string small = writeWall(dir, "small.ifc", {5.0, 0.0, true});
    const std::string large = writeWall(dir, "large.ifc", {1000.0, 0.0, true});
    std::atomic<int> right{0};
    std::vector<std::thread> readers;
    for (int t = 0; t < 4; ++t) {
        // The loop variable t is captured by value because it changes while the threads run; the
        // rest is captured by reference and outlives them thanks to the joins below.
        readers.emplace_back([&, t] {
            for (int i = 0; i < 3; ++i) {
                // Odd threads read the long wall and even ones the short wall. A model mixed up
                // between threads would have a radius near 500 where 2.92 is expected, or the
                // reverse. The ref_ptr takes hold of the node before the temporary read result
                // goes away.
                osg::ref_ptr<osg::Node> node = rw->readNode(t % 2 ? large : small, nullptr).getNode();
                const double expected = t % 2 ? 500.0 : 2.92;
                if (node.valid() && std::abs(node->getBound().radius() - expected) < expected * 0.02) {
                    ++right;
                }
            }
        });
    }
    for (auto& r : readers) {
        r.join();
    }
    // Four threads with three reads each give twelve matches.
    EXPECT_EQ(right, 12);
}

TEST_F(IFCReader, ExtensionsAndMissingFiles)
{
    writeWall(dir, "WALL.IFC", {});
    struct Case
    {
        std::string name;
        osgDB::ReaderWriter::ReadResult::ReadStatus status;
    };
    // The upper-case name shows that the extension is matched without regard to case. No wall.obj
    // is ever written, yet the expected status is "not handled" and not "not found", so the
    // extension has to be judged before the file is looked for.
    const Case cases[] = {
        {dir + "/WALL.IFC", osgDB::ReaderWriter::ReadResult::FILE_LOADED},
        {dir + "/missing.ifc", osgDB::ReaderWriter::ReadResult::FILE_NOT_FOUND},
        {dir + "/wall.obj", osgDB::ReaderWriter::ReadResult::FILE_NOT_HANDLED},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(rw->readNode(c.name, nullptr).status(), c.status) << c.name;
        EXPECT_EQ(rw->readObject(c.name, nullptr).status(), c.status) << c.name;
    }
}

TEST_F(IFCReader, NonAsciiPathsOpen)
{
    const std::string path = writeWall(dir, "Mauer \xc3\xa4\xe5\xa2\x99.ifc", {});
    EXPECT_TRUE(read(path).valid());
}

TEST_F(IFCReader, WritesTheLastModelRead)
{
    // An empty node with no link to any IFC model; whatever turns up in the written files cannot
    // have come from it.
    osg::ref_ptr<osg::Node> unrelated = new osg::Node;
    const std::string before = dir + "/before.ifc";
    // Before any read, a write still succeeds and gives a file with a header but no wall.
    ASSERT_EQ(rw->writeNode(*unrelated, before, nullptr).status(), osgDB::ReaderWriter::WriteResult::FILE_SAVED);
    const std::string empty = fileText(before);
    EXPECT_NE(empty.find("FILE_NAME"), std::string::npos) << empty;
    EXPECT_EQ(empty.find("IFCWALL"), std::string::npos) << empty;

    ASSERT_TRUE(read(writeWall(dir, "wall.ifc", {})).valid());
    const std::string after = dir + "/after.ifc";
    // Uses writeObject where the first write used writeNode, so both entry points are covered.
    ASSERT_EQ(rw->writeObject(*unrelated, after, nullptr).status(), osgDB::ReaderWriter::WriteResult::FILE_SAVED);
    const std::string text = fileText(after);
    EXPECT_NE(text.find("IFCWALL"), std::string::npos) << text;
    EXPECT_NE(text.find("after.ifc"), std::string::npos);

    // A folder that does not exist makes the write report an error.
    EXPECT_EQ(rw->writeNode(*unrelated, dir + "/no/such/folder/x.ifc", nullptr).status(),
              osgDB::ReaderWriter::WriteResult::ERROR_IN_WRITING_FILE);
}

TEST_F(IFCReader, WritesOnlyNamesEndingInIfc)
{
    // With a model already read there is something to save, so the refusals below depend on the
    // name alone.
    ASSERT_TRUE(read(writeWall(dir, "wall.ifc", {})).valid());
    osg::ref_ptr<osg::Node> unrelated = new osg::Node;
    struct Case
    {
        const char* name;
        osgDB::ReaderWriter::WriteResult::WriteStatus status;
    };
    // Only the last extension counts: wall.ifc.osgt has .ifc in the middle and is still refused.
    // Case does not matter, so COPY.IFC is saved.
    const Case cases[] = {
        {"merged.osgb", osgDB::ReaderWriter::WriteResult::FILE_NOT_HANDLED},
        {"model.3dc", osgDB::ReaderWriter::WriteResult::FILE_NOT_HANDLED},
        {"wall.ifc.osgt", osgDB::ReaderWriter::WriteResult::FILE_NOT_HANDLED},
        {"noextension", osgDB::ReaderWriter::WriteResult::FILE_NOT_HANDLED},
        {"COPY.IFC", osgDB::ReaderWriter::WriteResult::FILE_SAVED},
    };
    for (const Case& c : cases) {
        const std::string path = dir + "/" + c.name;
        EXPECT_EQ(rw->writeNode(*unrelated, path, nullptr).status(), c.status) << c.name;
        EXPECT_EQ(rw->writeObject(*unrelated, path, nullptr).status(), c.status) << c.name;
        // Checked after both write calls, so neither of them may leave a file behind for a refused
        // name.
        EXPECT_EQ(QFile::exists(QString::fromStdString(path)), c.status == osgDB::ReaderWriter::WriteResult::FILE_SAVED)
            << c.name;
    }
}

TEST_F(IFCReader, BrokenFilesAreReadErrors)
{
    const std::string path = dir + "/broken.ifc";
    std::ofstream(path) << "this is no STEP file";
    EXPECT_EQ(rw->readNode(path, nullptr).status(), osgDB::ReaderWriter::ReadResult::ERROR_IN_READING_FILE);
}

namespace {

struct Received
{
    std::vector<osg::StatusCallback::Message> messages;
};

void receive(void* receiver, const osg::StatusCallback::Message& m)
{
    static_cast<Received*>(receiver)->messages.push_back(m);
}

} // namespace

TEST_F(IFCReader, TheLoadedPluginReportsThroughTheProcessStatusCallback)
{
    // Asking for the extension makes the registry load the plug-in library if needed; this reader
    // is a different object from the fixture's rw.
    osgDB::ReaderWriter* loaded = osgDB::Registry::instance()->getReaderWriterForExtension("ifc");
    ASSERT_NE(loaded, nullptr);
    EXPECT_STREQ(loaded->className(), "IFC reader/writer");

    Received received;
    osg::StatusCallback::getStatusCallback()->setMessageCallBack(&received, &receive);
    osg::ref_ptr<osg::Node> node = osgDB::readRefNodeFile(writeWall(dir, "wall.ifc", {5.0, 20000.0, true}));
    // The callback holds the address of a local variable, so it is removed before the next ASSERT
    // can leave the test early.
    osg::StatusCallback::getStatusCallback()->unsetMessageCallBack();
    ASSERT_TRUE(node.valid());
    // The wall lies 20000 away, so a centre at zero shows that the loaded plug-in shifts far
    // models too.
    EXPECT_NEAR(node->getBound().center().x(), 0.0, 0.01);
    bool progress = false;
    for (const auto& m : received.messages) {
        progress = progress || (m.type == osg::StatusCallback::MESSAGE_PROGRESS_VALUE && m.progressType == "geometry");
    }
    EXPECT_TRUE(progress) << received.messages.size() << " messages";

    // With the plug-in loaded, a model saved in another format is that
    // format's text, not the IFC model read last.
    const std::string osgt = dir + "/wall.osgt";
    ASSERT_TRUE(osgDB::writeNodeFile(*node, osgt));
    const std::string text = fileText(osgt);
    // Searching backwards from position 0 can match only at the very start, which makes this a
    // prefix test.
    EXPECT_EQ(text.rfind("#Ascii Scene", 0), 0u) << text.substr(0, 80);
    EXPECT_EQ(text.find("ISO-10303-21"), std::string::npos);
}
