// A paged simple model on screen: the database pager reads it on its own
// thread once the camera is within range, never before, and it is drawn.
#include "OffscreenViewer.h"
#include "TerrainFixtures.h"

#include <osgEarth/MapNode>
#include <osgEarth/ModelLayer>
#include <osgEarth/SpatialReference>

#include <gtest/gtest.h>

#include <osg/Geode>
#include <osg/ShapeDrawable>
#include <osgDB/DatabasePager>
#include <osgDB/FileNameUtils>
#include <osgDB/Registry>

#include <QFile>
#include <QTemporaryDir>

#include <atomic>
#include <mutex>
#include <thread>

using namespace osgEarth;

namespace {

const int W = 160, H = 120;

// Reads any "*.qtestbox" file as a red box 40 km wide and notes the thread
// that read it.
class BoxReader : public osgDB::ReaderWriter
{
public:
    BoxReader() { supportsExtension("qtestbox", "test box"); }

    // The reader can be called from the pager's thread while the test reads the results on its
    // own, and the method is const, so the fields it writes are mutable and are either atomic or
    // held under the mutex.
    ReadResult readNode(const std::string& file, const osgDB::Options*) const override
    {
        // Declining other extensions lets the registry go on to its other readers, and keeps files
        // of other kinds out of the count.
        if (!acceptsExtension(osgDB::getLowerCaseFileExtension(file)))
            return ReadResult::FILE_NOT_HANDLED;
        {
            std::lock_guard<std::mutex> lock(mutex);
            thread = std::this_thread::get_id();
        }
        // Counted after the thread id is stored, so whoever sees the new count finds the id
        // already set.
        ++reads;
        // The box is centred on the model's origin, so 20 km of it stand above the ground and face
        // the camera.
        osg::ref_ptr<osg::ShapeDrawable> box = new osg::ShapeDrawable(new osg::Box(osg::Vec3(), 40000.0f));
        box->setColor(osg::Vec4(1, 0, 0, 1));
        osg::ref_ptr<osg::Geode> geode = new osg::Geode();
        geode->addDrawable(box.get());
        geode->getOrCreateStateSet()->setMode(GL_LIGHTING, osg::StateAttribute::OFF);
        return geode.release();
    }

    mutable std::atomic<int> reads{0};
    mutable std::mutex mutex;
    mutable std::thread::id thread;
};

class View : public gl_test::OffscreenViewer
{
public:
    explicit View(osg::Node* scene) : OffscreenViewer(scene, W, H, 1.0, 1.0e8, true) {}

    // Draws a fixed number of frames with a 2 ms pause after each. The 30 frames used below leave
    // the pager at least 60 ms to serve a request, so a count still at zero means something.
    void frames(int count)
    {
        for (int i = 0; i < count; ++i) {
            viewer().frame();
            OpenThreads::Thread::microSleep(2000);
        }
    }

    bool isRed(int x, int y) const
    {
        const osg::Vec3 c = rgb(x, y);
        return c.x() > 0.8f && c.y() < 0.2f && c.z() < 0.2f;
    }
};

osg::Vec3d ecef(double lon, double lat, double h)
{
    osg::Vec3d w;
    GeoPoint(SpatialReference::create("wgs84"), lon, lat, h, ALTMODE_ABSOLUTE).toWorld(w);
    return w;
}

} // namespace

TEST(ModelLayerGl, PagedModelIsReadOnThePagerWhenInRange)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath("box.qtestbox");
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("box");
    }
    osg::ref_ptr<BoxReader> reader = new BoxReader();
    osgDB::Registry::instance()->addReaderWriter(reader.get());

    Config conf("model");
    conf.add("name", "paged box");
    conf.add("driver", "simple");
    conf.add("url", file.toStdString());
    conf.add("long", "10");
    conf.add("lat", "20");
    conf.add("paged", "true");
    // In metres: the camera at 15 000 km is well outside this range and the one at 300 km well
    // inside it.
    conf.add("max_range", "2000000");
    osg::ref_ptr<ModelLayer> layer = dynamic_cast<ModelLayer*>(Layer::create(ConfigOptions(conf)));
    ASSERT_TRUE(layer.valid());
    osg::ref_ptr<Map> map = terrain_test::makeMap(true);
    map->addLayer(layer.get());
    ASSERT_FALSE(layer->getStatus().isError()) << layer->getStatus().toString();
    EXPECT_EQ(reader->reads, 0) << "not read at open";

    osg::ref_ptr<MapNode> mapNode = new MapNode(map.get());
    {
        // The inner scope destroys the viewer before the reader is taken out of the registry at
        // the end.
        View view(mapNode.get());
        if (!view.ok) {
            osgDB::Registry::instance()->removeReaderWriter(reader.get());
            GTEST_SKIP() << "no OpenGL context";
        }
        // Out of range: the globe from 15 000 km.
        view.lookAt(ecef(10, 20, 1.5e7), osg::Vec3d(), osg::Vec3d(0, 0, 1));
        view.frames(30);
        EXPECT_EQ(reader->reads, 0) << "not read out of range";

        // Within range: 300 km above the model.
        view.lookAt(ecef(10, 20, 3.0e5), ecef(10, 20, 0), osg::Vec3d(0, 0, 1));
        view.settle();
        // Exactly one: the later frames drawn while settling must not ask for the file again.
        EXPECT_EQ(reader->reads, 1);
        {
            std::lock_guard<std::mutex> lock(reader->mutex);
            EXPECT_NE(reader->thread, std::this_thread::get_id()) << "read on the pager's thread";
        }
        // The centre pixel (80, 60) looks straight down on the box. The corner pixel shows that
        // the red is an object of limited size and not the whole picture.
        EXPECT_TRUE(view.isRed(W / 2, H / 2));
        EXPECT_FALSE(view.isRed(2, 2));
    }
    osgDB::Registry::instance()->removeReaderWriter(reader.get());
}
