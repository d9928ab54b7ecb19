// Opening a document read on a worker (the Open command's way): it ends as a
// direct open, a later open wins over a read still running, one read runs at
// a time, a dropped read stops at its next step, a document that does not
// read (or is no regular file) is reported and changes nothing, a closed
// window shows none.
#include "AnnotatedMap.h"
#include "BackgroundTask.h"
#include "HostDocument.h"
#include "MainWindow.h"
#include "SceneWidget.h"
#include "TestSupport.h"
#include "osgApp.h"

#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTreeWidgetItem>
#include <gtest/gtest.h>
#include <memory>
#include <osgEarth/MapNode>
#include <osgEarth/Progress>

#include <algorithm>
#include <atomic>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Writes text to path; the path, or empty when it cannot be written.
QString writeText(const QString& path, const QString& text)
{
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(text.toUtf8()) <= 0) {
        return QString();
    }
    return path;
}

// The annotated map with `places` more places after its own two elements.
QString writeMapWithPlaces(const QString& folder, const QString& name, int places)
{
    const QString annotated = quorvia_test::writeAnnotatedMap(folder);
    QFile in(annotated);
    if (!in.open(QIODevice::ReadOnly)) {
        return QString();
    }
    QString text = QString::fromUtf8(in.readAll());
    QString more;
    for (int i = 0; i < places; ++i) {
        more += QString("<place><text>many %1</text><position><long>%2</long><lat>10</lat><alt>0</alt></position>"
                        "</place>\n")
                    .arg(i)
                    .arg(i % 360 - 180);
    }
    text.replace("</annotations>", more + "</annotations>");
    return writeText(folder + "/" + name, text);
}

// A document that takes a while to read (5,000 places) and a small one, in a
// folder of their own.
struct LargeAndSmall
{
    QTemporaryDir dir;
    QString large = writeMapWithPlaces(dir.path(), "large.earth", 5000);
    QString small = writeMapWithPlaces(dir.path(), "small.earth", 1);
    bool ok() const { return dir.isValid() && !large.isEmpty() && !small.isEmpty(); }
};

// Every worker read the window started has ended and been let go.
bool readsEnded(const MainWindow& window)
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return !window.readingDocument() && window.findChildren<BackgroundTask*>().isEmpty();
}

// The names of the annotation rows, in tree order.
QStringList annotationRows(SceneWidget* dock)
{
    QStringList out;
    QTreeWidgetItem* top = dock->getTypeItem(SceneAnnotation);
    for (int i = 0; top && i < top->childCount(); ++i) {
        out << top->child(i)->toolTip(0);
    }
    return out;
}

// The map nodes hanging under a view's root.
unsigned mapNodesUnder(const osg::Group* root)
{
    unsigned count = 0;
    for (unsigned i = 0; i < root->getNumChildren(); ++i) {
        count += dynamic_cast<const osgEarth::MapNode*>(root->getChild(i)) ? 1 : 0;
    }
    return count;
}

} // namespace

TEST(MainWindowOpening, ADocumentReadOnAWorkerEndsAsADirectOpen)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = quorvia_test::writeAnnotatedMap(dir.path());
    MainWindow window;
    ASSERT_TRUE(window.openDocument(quorvia_test::dataDir() + "/demo_en_offline.earth"));
    osgEarth::MapNode* before = window.sceneRecord()->_mapNode.get();

    window.openDocumentInBackground(path);
    // The call only starts the read: the document shown so far stays until it ends.
    EXPECT_TRUE(window.readingDocument());
    EXPECT_EQ(window.sceneRecord()->_mapNode.get(), before);
    ASSERT_TRUE(quorvia_test::waitUntil([&] { return readsEnded(window); }, 60000));

    osgApp* app = window.sceneRecord();
    EXPECT_EQ(window.documentPath(), path);
    ASSERT_TRUE(app->_mapNode.valid());
    EXPECT_NE(app->_mapNode.get(), before);
    EXPECT_EQ(app->_mapNode->getMap(), app->_map.get());
    EXPECT_EQ(app->_mapNode2d->getMap(), app->_map2d.get());
    EXPECT_EQ(osgEarth::MapNode::findMapNode(window.view3d()->getSceneData()), app->_mapNode.get());
    EXPECT_EQ(osgEarth::MapNode::findMapNode(window.view2d()->getSceneData()), app->_mapNode2d.get());
    EXPECT_EQ(window.pluginOptions()->getPluginData("osgEarth::MapNode"), app->_mapNode.get());
    ASSERT_TRUE(quorvia_test::waitUntil([&] { return !window.sceneWidget()->annotationsReading(); }, 60000));
    EXPECT_EQ(annotationRows(window.sceneWidget()), QStringList({"area", "mark"}));
}

TEST(MainWindowOpening, AReadOvertakenByAnotherOpenLeavesOnlyTheOther)
{
    // The first document takes a while to read; the second is small.
    const LargeAndSmall docs;
    ASSERT_TRUE(docs.ok());
    const QString& large = docs.large;
    const QString& small = docs.small;
    const struct
    {
        const char* name;
        bool onWorker;
    } cases[] = {{"another read on a worker", true}, {"a direct open", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MainWindow window;
        window.openDocumentInBackground(large);
        if (c.onWorker) {
            window.openDocumentInBackground(small);
        } else {
            ASSERT_TRUE(window.openDocument(small));
        }
        // Both reads come back; only the second document is shown.
        ASSERT_TRUE(quorvia_test::waitUntil([&] { return readsEnded(window); }, 60000));
        EXPECT_EQ(window.documentPath(), small);
        SceneWidget* dock = window.sceneWidget();
        ASSERT_TRUE(quorvia_test::waitUntil([&] { return !dock->annotationsReading(); }, 60000));
        EXPECT_EQ(annotationRows(dock), QStringList({"area", "mark", "many 0"}));
        osgApp* app = window.sceneRecord();
        EXPECT_EQ(mapNodesUnder(app->_root.get()), 1u);
        EXPECT_EQ(mapNodesUnder(app->_root2d.get()), 1u);
        EXPECT_EQ(app->_mapNode->getDocumentConfig().child("annotations").children().size(), 3u);
    }
}

TEST(MainWindowOpening, ADocumentThatDoesNotReadOnAWorkerIsReportedAndChangesNothing)
{
    QTemporaryDir dir;
    const QString bad = writeText(dir.filePath("bad.earth"), "<map type=\"nonsense\"><image driver=\"gdal\">");
    ASSERT_FALSE(bad.isEmpty());
    const QString demo = quorvia_test::dataDir() + "/demo_en_offline.earth";

    MainWindow window;
    ASSERT_TRUE(window.openDocument(demo));
    osgEarth::MapNode* before = window.sceneRecord()->_mapNode.get();
    for (const QString& path : {bad, dir.filePath("missing.earth")}) {
        SCOPED_TRACE(path.toStdString());
        // The reason a direct open gives.
        QString error;
        ASSERT_FALSE(window.openDocument(path, &error));
        ASSERT_FALSE(error.isEmpty());

        window.openDocumentInBackground(path);
        ASSERT_TRUE(quorvia_test::waitUntil([&] { return readsEnded(window); }, 60000));
        auto* box = window.findChild<QMessageBox*>("openFailure");
        ASSERT_NE(box, nullptr);
        EXPECT_TRUE(box->isVisible());
        EXPECT_EQ(box->text(), QString("Can not open %1:\n%2").arg(path, error));
        EXPECT_EQ(window.sceneRecord()->_mapNode.get(), before);
        EXPECT_EQ(window.documentPath(), demo);
        EXPECT_EQ(mapNodesUnder(window.sceneRecord()->_root.get()), 1u);
        box->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(window.findChild<QMessageBox*>("openFailure"), nullptr);
    }
}

TEST(MainWindowOpening, AWindowClosedOrGoneDuringAReadShowsNothingOfIt)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = writeMapWithPlaces(dir.path(), "large.earth", 5000);
    const QString demo = quorvia_test::dataDir() + "/demo_en_offline.earth";
    {
        MainWindow window;
        window.show();
        ASSERT_TRUE(window.openDocument(demo));
        osgEarth::MapNode* before = window.sceneRecord()->_mapNode.get();
        window.openDocumentInBackground(path);
        window.close();
        EXPECT_FALSE(window.readingDocument());
        ASSERT_TRUE(quorvia_test::waitUntil([&] { return readsEnded(window); }, 60000));
        EXPECT_EQ(window.sceneRecord()->_mapNode.get(), before);
        EXPECT_EQ(window.documentPath(), demo);
    }
    // A window that goes while its worker reads waits for it.
    auto window = std::make_unique<MainWindow>();
    window->openDocumentInBackground(path);
    window.reset();
    SUCCEED();
}

TEST(MainWindowOpening, RepeatedOpensReadOneDocumentAtATime)
{
    const LargeAndSmall docs;
    ASSERT_TRUE(docs.ok());
    const QString& large = docs.large;
    const QString& small = docs.small;
    MainWindow window;
    // The most reads seen running at once.
    int most = 0;
    auto reads = [&] {
        const QList<BackgroundTask*> all = window.findChildren<BackgroundTask*>();
        most = std::max(most, int(std::count_if(all.begin(), all.end(), [](auto* r) { return r->isRunning(); })));
    };
    for (int i = 0; i < 6; ++i) {
        window.openDocumentInBackground(large);
        QCoreApplication::processEvents();
        reads();
    }
    window.openDocumentInBackground(small);
    EXPECT_TRUE(window.readingDocument());
    ASSERT_TRUE(quorvia_test::waitUntil(
        [&] {
            reads();
            return readsEnded(window);
        },
        60000));
    EXPECT_EQ(most, 1);
    // Only the last one asked for is shown.
    EXPECT_EQ(window.documentPath(), small);
    ASSERT_TRUE(quorvia_test::waitUntil([&] { return !window.sceneWidget()->annotationsReading(); }, 60000));
    EXPECT_EQ(annotationRows(window.sceneWidget()), QStringList({"area", "mark", "many 0"}));
}

namespace {

// A cancel that comes after the read has polled it a given number of times;
// counts the polls.
class CancelAfter : public osgEarth::ProgressCallback
{
public:
    explicit CancelAfter(int polls) : m_polls(polls) {}
    bool isCanceled() override
    {
        ++polled;
        return polled > m_polls || osgEarth::ProgressCallback::isCanceled();
    }
    std::atomic<int> polled{0};

private:
    const int m_polls;
};

} // namespace

TEST(MainWindowOpening, ADroppedReadStopsAtItsNextStep)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString large = writeMapWithPlaces(dir.path(), "large.earth", 5000);
    ASSERT_FALSE(large.isEmpty());
    // Polled all through, the read ends as it would without.
    osg::ref_ptr<CancelAfter> never = new CancelAfter(1 << 30);
    const HostDocument::Maps whole = HostDocument::read(large, never.get());
    ASSERT_TRUE(whole.status.isOK()) << whole.status.message();
    ASSERT_TRUE(whole.map3d.valid() && whole.map2d.valid());
    const int polls = never->polled;
    // The parse polls once per element: 5,000 places poll more than 10,000 times.
    EXPECT_GT(polls, 10000);

    for (const int after : {0, 10, 5000, polls - 1}) {
        SCOPED_TRACE(after);
        osg::ref_ptr<CancelAfter> cancel = new CancelAfter(after);
        const HostDocument::Maps maps = HostDocument::read(large, cancel.get());
        EXPECT_TRUE(maps.status.isError());
        EXPECT_EQ(maps.status.message(), "The reading of the map document was cancelled");
        EXPECT_FALSE(maps.map3d.valid());
        EXPECT_FALSE(maps.map2d.valid());
        // It stopped at the first poll that saw the cancel (and the checks
        // of the steps after it).
        EXPECT_LE(cancel->polled, after + 4);
    }
}

TEST(MainWindowOpening, APathThatIsNoRegularFileIsRefusedWithoutWaitingOnIt)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString fifo = dir.filePath("pipe.earth");
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString folder = dir.filePath("folder.earth");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString demo = quorvia_test::dataDir() + "/demo_en_offline.earth";
    for (const QString& path : {fifo, folder}) {
        SCOPED_TRACE(path.toStdString());
        // Read on a worker with a deadline: opening a named pipe for reading
        // waits for a writer, which the test gives it should the read hang.
        HostDocument::Maps maps;
        BackgroundTask read;
        read.start([&maps, path](osgEarth::ProgressCallback&) { maps = HostDocument::read(path); });
        if (!quorvia_test::waitUntil([&] { return read.isFinished(); }, 20000)) {
            const int writer = ::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK);
            if (writer >= 0) {
                ::close(writer);
            }
            read.wait();
            FAIL() << "the read waited on the path";
        }
        read.wait();
        ASSERT_TRUE(maps.status.isError());
        const QString reason = QString::fromStdString(maps.status.message());
        EXPECT_TRUE(reason.contains("is not a regular file")) << reason.toStdString();

        MainWindow window;
        ASSERT_TRUE(window.openDocument(demo));
        QString error;
        EXPECT_FALSE(window.openDocument(path, &error));
        EXPECT_EQ(error, reason);
        window.openDocumentInBackground(path);
        ASSERT_TRUE(quorvia_test::waitUntil([&] { return readsEnded(window); }, 20000));
        auto* box = window.findChild<QMessageBox*>("openFailure");
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->text(), QString("Can not open %1:\n%2").arg(path, reason));
        EXPECT_EQ(window.documentPath(), demo);
    }
}
