// The shared model cache behind osgEarth's URI reads.
#include "ShareCallback.h"

#include <QDir>
#include <QTemporaryDir>
#include <atomic>
#include <gtest/gtest.h>
#include <osg/Group>
#include <osgDB/Options>
#include <osgDB/WriteFile>
#include <thread>
#include <vector>

namespace {

// Opens the protected lists to the tests.
class InspectableShareCallback : public ShareCallback
{
public:
    // Counts entries, not live nodes: an entry whose node was released by a prune still counts.
    // The lock is needed because readers on other threads change the same list.
    std::size_t nodeCount()
    {
        OpenThreads::ScopedLock<OpenThreads::Mutex> lock(_listMutex);
        return _nodeList.size();
    }
    // Hands back a bare pointer without a reference of its own. Compare it at once; do not keep it
    // across a prune, a clear or another read.
    osg::Node* stored(const std::string& name) { return getNodeByName(name); }
    // Looks the name up exactly as given, so pass it with single forward slashes, the form model()
    // returns. True also for an entry whose node is null, which tells a pruned entry from a
    // missing one.
    bool hasEntry(const std::string& name)
    {
        OpenThreads::ScopedLock<OpenThreads::Mutex> lock(_listMutex);
        return _nodeList.count(name) > 0;
    }
};

// Each test gets its own folder and its own cache, so the entry counts start from zero and file
// names cannot clash between tests.
class SharedModels : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure here makes gtest skip the test body, so no test runs without a folder or
        // with a null callback.
        ASSERT_TRUE(m_dir.isValid());
        m_callback = new InspectableShareCallback;
    }
    // A small model file: a group with one child, both named.
    std::string model(const std::string& file, const std::string& name = "model")
    {
        osg::ref_ptr<osg::Group> group = new osg::Group;
        group->setName(name);
        osg::ref_ptr<osg::Group> child = new osg::Group;
        child->setName("child");
        group->addChild(child.get());
        const std::string path = QDir(m_dir.path()).filePath(QString::fromStdString(file)).toStdString();
        // A name such as "data/tank.osgt" needs a subfolder that the new temporary folder does not
        // have yet.
        QDir().mkpath(QFileInfo(QString::fromStdString(path)).absolutePath());
        // EXPECT rather than ASSERT, because gtest's fatal checks need a function returning void.
        EXPECT_TRUE(osgDB::writeNodeFile(*group, path));
        return path;
    }
    // The result stays in m_last, which keeps the returned bare pointer alive until the next read
    // and lets a test look at the result code. Hold the node in a ref_ptr if it must outlive that.
    osg::Node* read(const std::string& uri, const osgDB::Options* options = nullptr)
    {
        m_last = m_callback->readNode(uri, options);
        return m_last.getNode();
    }

    QTemporaryDir m_dir;
    osg::ref_ptr<InspectableShareCallback> m_callback;
    // Holds a reference to the last node read, so it must be reset before a test relies on the
    // list being the sole owner.
    osgEarth::ReadResult m_last;
};

} // namespace

TEST_F(SharedModels, SameFileGivesTheSameNode)
{
    const std::string path = model("tank.osgt");
    osg::ref_ptr<osg::Node> first = read(path);
    osg::ref_ptr<osg::Node> second = read(path);
    ASSERT_TRUE(first.valid());
    EXPECT_EQ(first, second);
    EXPECT_EQ(m_callback->nodeCount(), 1u);
}

TEST_F(SharedModels, BackSlashesAndDoubledSlashesAreOneEntry)
{
    const std::string path = model("data/tank.osgt");
    const QString dir = m_dir.path();
    std::string backSlashed = path;
    std::replace(backSlashed.begin(), backSlashed.end(), '/', '\\');
    const std::string doubled = (dir + "/data//tank.osgt").toStdString();

    EXPECT_EQ(ShareCallback::normalisedName("D:\\data\\tank.ive"), "D:/data/tank.ive");
    EXPECT_EQ(ShareCallback::normalisedName("D:/data//tank.ive"), "D:/data/tank.ive");
    EXPECT_EQ(ShareCallback::normalisedName("http://host//a\\b.ive"), "http://host//a\\b.ive");

    // The cache is still empty here, so the file has to be opened from the backslashed spelling
    // itself. The next two reads must then find that entry.
    osg::ref_ptr<osg::Node> a = read(backSlashed);
    osg::ref_ptr<osg::Node> b = read(doubled);
    osg::ref_ptr<osg::Node> c = read(path);
    ASSERT_TRUE(a.valid());
    EXPECT_EQ(a, b);
    EXPECT_EQ(a, c);
    EXPECT_EQ(m_callback->nodeCount(), 1u);
}

TEST_F(SharedModels, CrashBugOptionAndUnsharedExtensionsReadAnew)
{
    const std::string path = model("tank.osgt");
    osg::ref_ptr<osgDB::Options> options = new osgDB::Options;
    // The same extension is shared in the test above; this option alone turns sharing off for the
    // read.
    options->setPluginStringData("PagedLOD::ForInstanceCrashBug", "true");
    // Both nodes are held at once. Nothing else owns them, so a freed first node could otherwise
    // give its address to the second and make the two look equal.
    osg::ref_ptr<osg::Node> a = read(path, options.get());
    osg::ref_ptr<osg::Node> b = read(path, options.get());
    ASSERT_TRUE(a.valid());
    EXPECT_NE(a, b);
    EXPECT_EQ(m_callback->nodeCount(), 0u);

    // ".osgx" is not in the shared list.
    const std::string xml = model("tank.osgx");
    osg::ref_ptr<osg::Node> c = read(xml);
    osg::ref_ptr<osg::Node> d = read(xml);
    ASSERT_TRUE(c.valid());
    EXPECT_NE(c, d);
    EXPECT_EQ(m_callback->nodeCount(), 0u);
    EXPECT_FALSE(ShareCallback::isSharedExtension("earth"));
    EXPECT_FALSE(ShareCallback::isSharedExtension("kml"));
    EXPECT_TRUE(ShareCallback::isSharedExtension("3dclouds"));
    // Case does not matter, and a name without an extension counts as shared too.
    EXPECT_TRUE(ShareCallback::isSharedExtension("GLTF"));
    EXPECT_TRUE(ShareCallback::isSharedExtension(""));
}

TEST_F(SharedModels, FailedReadsStoreNothing)
{
    // A missing local file is answered with "not found", and the failure leaves no empty entry
    // behind that would answer later reads.
    EXPECT_EQ(read((m_dir.path() + "/missing.ive").toStdString()), nullptr);
    EXPECT_EQ(m_last.code(), osgEarth::ReadResult::RESULT_NOT_FOUND);
    EXPECT_EQ(m_callback->nodeCount(), 0u);
    // A server address that cannot be read leaves the reading to the engine.
    EXPECT_EQ(read("http://127.0.0.1:1/missing.ive"), nullptr);
    EXPECT_EQ(m_last.code(), osgEarth::ReadResult::RESULT_NOT_IMPLEMENTED);
    EXPECT_EQ(m_callback->nodeCount(), 0u);
}

TEST_F(SharedModels, ListIsEmptiedOnceItHoldsMoreThanTwenty)
{
    // The size is checked before a node is added. The 21st read finds 20 entries, which is not
    // more than twenty, and makes 21. The 22nd finds 21, empties the list and stores itself,
    // leaving 1.
    for (int i = 0; i < 21; ++i) {
        ASSERT_NE(read(model("m" + std::to_string(i) + ".osgt")), nullptr);
    }
    EXPECT_EQ(m_callback->nodeCount(), 21u);
    const std::string last = model("last.osgt");
    ASSERT_NE(read(last), nullptr);
    EXPECT_EQ(m_callback->nodeCount(), 1u);
    EXPECT_TRUE(m_callback->hasEntry(last));
}

TEST_F(SharedModels, FollowingNodeIsCopiedPerReadAndVideoNodeIsReadAgain)
{
    // The name of the root node, not of the file, selects the treatment. The first read stores the
    // node and later reads get copies of it.
    const std::string following = model("follow.osgt", "FollowingNode");
    osg::ref_ptr<osg::Node> stored = read(following);
    osg::ref_ptr<osg::Node> copy1 = read(following);
    osg::ref_ptr<osg::Node> copy2 = read(following);
    ASSERT_TRUE(copy1.valid() && copy2.valid());
    EXPECT_NE(copy1, copy2);
    EXPECT_NE(copy1, stored);
    // The copies are shallow: each has its own root, but both roots point at the same child.
    EXPECT_EQ(copy1->asGroup()->getChild(0), copy2->asGroup()->getChild(0));
    EXPECT_EQ(m_callback->stored(following), stored.get());

    const std::string video = model("video.osgt", "videoNode");
    osg::ref_ptr<osg::Node> first = read(video);
    osg::ref_ptr<osg::Node> again = read(video);
    ASSERT_TRUE(again.valid());
    EXPECT_NE(first, again);
    // Unlike the copies above, even the child differs, so the whole graph was loaded from the file
    // again.
    EXPECT_NE(first->asGroup()->getChild(0), again->asGroup()->getChild(0));
    // The list keeps the first one.
    EXPECT_EQ(m_callback->stored(video), first.get());
}

TEST_F(SharedModels, PruneReleasesNodesOnlyTheListHolds)
{
    const std::string kept = model("kept.osgt");
    const std::string dropped = model("dropped.osgt");
    osg::ref_ptr<osg::Node> holder = read(kept);
    read(dropped);
    // m_last still refers to the dropped node. Without this reset the prune below would see a
    // second owner and keep it.
    m_last = osgEarth::ReadResult();
    // The argument decides whether a call prunes at all: 0, 5 and 10 leave the unowned node in
    // place, while 7 releases it.
    for (int n : {0, 5, 10}) {
        m_callback->prune(n);
        EXPECT_NE(m_callback->stored(dropped), nullptr) << n;
    }
    m_callback->prune(7);
    EXPECT_EQ(m_callback->stored(dropped), nullptr);
    EXPECT_TRUE(m_callback->hasEntry(dropped));
    EXPECT_EQ(m_callback->stored(kept), holder.get());
    EXPECT_EQ(m_callback->nodeCount(), 2u);
    // The emptied entry is filled again by the next read.
    EXPECT_NE(read(dropped), nullptr);
    EXPECT_NE(m_callback->stored(dropped), nullptr);

    m_callback->clearNodeList();
    EXPECT_EQ(m_callback->nodeCount(), 0u);
    // m_last holds the other node by now, so the one reference left is holder's and the list has
    // let go of this node.
    EXPECT_EQ(holder->referenceCount(), 1);
    m_callback->clearImageList();
}

TEST_F(SharedModels, TwoThreadsReadAndClearAtOnce)
{
    std::vector<std::string> files;
    for (int i = 0; i < 4; ++i) {
        files.push_back(model("t" + std::to_string(i) + ".osgt"));
    }
    std::atomic<int> failures{0};
    auto reader = [&](int offset) {
        for (int round = 0; round < 60; ++round) {
            // The readers start one file apart, so they keep working on the same four entries.
            const std::string& file = files[(round + offset) % files.size()];
            // Calls readNode directly, since read() would write the shared m_last from both
            // threads. The local result keeps the node alive even if the other thread clears the
            // list before the name is checked.
            osgEarth::ReadResult r = m_callback->readNode(file, nullptr);
            if (!r.getNode() || r.getNode()->getName() != "model") {
                ++failures;
            }
            // Clears after rounds 14, 29, 44 and 59; the prunes fall on rounds 3, 10, 17 and so
            // on, so reads meet both while they run.
            if (round % 15 == 14) {
                m_callback->clearNodeList();
            }
            if (round % 7 == 3) {
                m_callback->prune(round);
            }
        }
    };
    std::thread a(reader, 0), b(reader, 1);
    a.join();
    b.join();
    EXPECT_EQ(failures.load(), 0);
    // How many entries remain depends on whose clear came last, so only the upper bound, one entry
    // per file, is fixed.
    EXPECT_LE(m_callback->nodeCount(), files.size());
    // With the list settled, the same file is one node again.
    m_callback->clearNodeList();
    EXPECT_EQ(read(files[0]), read(files[0]));
}
