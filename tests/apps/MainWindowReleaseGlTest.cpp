// What a drawn document made is let go once another document takes its place
// and once its window closes: its maps, layers and map nodes, the nodes under
// them (terrain tiles included) and its annotation nodes in both views, and
// the views themselves. An object still alive after that is a leak, growing
// with every document a long session opens.
#include "AnnotatedMap.h"
#include "FrameScheduler.h"
#include "MainWindow.h"
#include "SceneWidget.h"
#include "TestSupport.h"
#include "osgApp.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <osg/NodeVisitor>
#include <osg/observer_ptr>
#include <osgEarth/Map>
#include <osgEarth/MapNode>
#include <osgEarthAnnotation/AnnotationNode>
#include <osgViewer/View>
#include <vector>

namespace {

using Watched = std::vector<osg::observer_ptr<osg::Referenced>>;

// Weak references to every node of a subgraph, paged children included.
struct WatchNodes : public osg::NodeVisitor
{
    explicit WatchNodes(Watched& out) : osg::NodeVisitor(TRAVERSE_ALL_CHILDREN), watched(out) {}
    void apply(osg::Node& node) override
    {
        watched.emplace_back(&node);
        traverse(node);
    }
    Watched& watched;
};

// Weak references to every annotation node under a view's scene.
struct WatchAnnotations : public osg::NodeVisitor
{
    explicit WatchAnnotations(Watched& out) : osg::NodeVisitor(TRAVERSE_ALL_CHILDREN), watched(out) {}
    void apply(osg::Node& node) override
    {
        if (dynamic_cast<osgEarth::Annotation::AnnotationNode*>(&node)) {
            watched.emplace_back(&node);
            ++annotations;
        }
        traverse(node);
    }
    Watched& watched;
    unsigned annotations = 0;
};

// What the open document of window holds in both views; annotations counts
// the annotation nodes found.
Watched watchDocument(MainWindow& window, unsigned& annotations)
{
    Watched watched;
    osgApp* app = window.sceneRecord();
    for (osgEarth::Map* map : {app->_map.get(), app->_map2d.get()}) {
        watched.emplace_back(map);
        osgEarth::LayerVector layers;
        map->getLayers(layers);
        for (const osg::ref_ptr<osgEarth::Layer>& layer : layers) {
            watched.emplace_back(layer.get());
        }
    }
    WatchNodes nodes(watched);
    app->_mapNode->accept(nodes);
    app->_mapNode2d->accept(nodes);
    annotations = 0;
    for (osgViewer::View* view : {window.view3d(), window.view2d()}) {
        WatchAnnotations found(watched);
        view->getSceneData()->accept(found);
        annotations += found.annotations;
    }
    return watched;
}

unsigned alive(const Watched& watched)
{
    unsigned n = 0;
    for (const osg::observer_ptr<osg::Referenced>& w : watched) {
        n += w.valid() ? 1 : 0;
    }
    return n;
}

// Runs the event loop until the window needs no frame for 300 ms.
bool settle(MainWindow& window)
{
    QElapsedTimer quiet;
    quiet.start();
    return quorvia_test::waitUntil(
        [&] {
            if (window.frameScheduler()->needsFrame() || window.readingDocument() ||
                window.sceneWidget()->annotationsReading()) {
                quiet.restart();
            }
            return quiet.elapsed() > 300;
        },
        60000);
}

} // namespace

TEST(MainWindowRelease, ADocumentIsLetGoWhenAnotherOpensAndTheWindowWhenItCloses)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString annotated = quorvia_test::writeAnnotatedMap(dir.path());
    const QString demo = quorvia_test::dataDir() + "/demo_en_offline.earth";
    auto window = std::make_unique<MainWindow>();
    window->resize(800, 600);
    window->show();
    ASSERT_TRUE(quorvia_test::waitUntil([&] { return window->viewsReady(); }, 20000));

    // Twice each way, so that what the first document alone sets up (caches
    // filled once per process) is not counted as the second one's.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        window->openDocumentInBackground(annotated);
        ASSERT_TRUE(settle(*window));
        ASSERT_EQ(window->documentPath(), annotated);
        unsigned annotations = 0;
        const Watched first = watchDocument(*window, annotations);
        // The area and the place, in each view.
        EXPECT_GE(annotations, 2u);
        ASSERT_GT(first.size(), 10u);

        window->openDocumentInBackground(demo);
        ASSERT_TRUE(settle(*window));
        ASSERT_EQ(window->documentPath(), demo);
        // Expired tiles and released subgraphs go within a few frames.
        window->view3d()->requestRedraw();
        EXPECT_TRUE(quorvia_test::waitUntil([&] { return alive(first) == 0; }, 10000))
            << alive(first) << " of the first document's " << first.size() << " objects are still alive";
    }

    unsigned annotations = 0;
    Watched last = watchDocument(*window, annotations);
    last.emplace_back(window->view3d());
    last.emplace_back(window->view2d());
    last.emplace_back(window->sceneRecord()->_root.get());
    last.emplace_back(window->sceneRecord()->_root2d.get());
    window->close();
    window.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    EXPECT_TRUE(quorvia_test::waitUntil([&] { return alive(last) == 0; }, 10000))
        << alive(last) << " of the closed window's " << last.size() << " objects are still alive";
}
