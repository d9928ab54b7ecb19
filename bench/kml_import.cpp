// Importing a KML of 10,000 placemarks (one shared icon, a name each) into
// the host window on the bundled map, beside its peers on the same file:
// - `ogrinfo -al -q` reading it (Debian's GDAL), when it is installed;
// - the host: the import command's path until every placemark is attached
//   and drawn, with the GUI thread's longest stall (a 5 ms heartbeat);
// - the host settling (nothing asks for frames any more) after the import,
//   and its resident size before and after;
// - panning the globe over the placemarks through the host's own frame
//   scheduler (the camera turned every 16 ms for 3 s): frames a second and
//   the GUI thread's longest stall;
// - panning frame by frame: frame times of the host, of a plain OSG scene
//   of the same 10,000 textured quads in one batch, and of the engine's
//   places (no names, no decluttering) each its own subgraph or all in one
//   place batch.
// Run under Xvfb: xvfb-run -a -s "-screen 0 1920x1080x24" bin/bench_kml_import [placemarks]
#include "BenchSupport.h"
#include "FrameScheduler.h"
#include "HostBenchSupport.h"
#include "MainWindow.h"
#include "SceneWidget.h"
#include <osgEarthQt/ViewWidget>

#include <QApplication>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <osg/BlendFunc>
#include <osg/Geode>
#include <osg/Geometry>
#include <osg/Texture2D>
#include <osgDB/ReadFile>
#include <osgEarth/SpatialReference>
#include <osgEarthAnnotation/PlaceBatch>
#include <osgEarthAnnotation/PlaceNode>
#include <osgEarthSymbology/IconSymbol>
#include <osgGA/CameraManipulator>
#include <osgViewer/Viewer>

namespace {

// Placemark i lies in a 60 x 40 degree field about the bundled map's home
// viewpoint (110E, 30N).
osg::Vec2d spot(int i, int n)
{
    const int side = int(std::ceil(std::sqrt(double(n))));
    return osg::Vec2d(80.0 + 60.0 * (i % side) / side, 10.0 + 40.0 * (i / side) / side);
}

bool writeKml(const QString& path, int n, const QString& icon)
{
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly)) {
        return false;
    }
    out.write(QString("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<kml xmlns=\"http://www.opengis.net/kml/2.2\">"
                      "<Document><name>bench</name><Style id=\"pin\"><IconStyle><Icon><href>%1</href></Icon>"
                      "</IconStyle></Style>\n")
                  .arg(icon)
                  .toUtf8());
    for (int i = 0; i < n; ++i) {
        const osg::Vec2d p = spot(i, n);
        const QString name = qEnvironmentVariableIsSet("NO_NAMES") ? QString() : QString("<name>P%1</name>").arg(i);
        out.write(QString("<Placemark>%1<styleUrl>#pin</styleUrl><Point><coordinates>%2,%3,0"
                          "</coordinates></Point></Placemark>\n")
                      .arg(name)
                      .arg(p.x(), 0, 'f', 5)
                      .arg(p.y(), 0, 'f', 5)
                      .toUtf8());
    }
    out.write("</Document></kml>\n");
    return true;
}

// The CPU time of the calling thread (ms): the GUI thread's own work in a
// frame, without the rasterizer's threads and without waiting for a loaded
// machine's cores.
double threadCpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

// Frame times (ms) of a run of frames, wall clock and the GUI thread's CPU.
struct FrameTimes
{
    std::vector<double> wall, cpu;
};

// Frame times of `frames` frames, the camera turned a little about the
// earth's axis before each: a pan across the placemarks.
template <typename Frame>
FrameTimes pan(osgGA::CameraManipulator* manip, int frames, Frame frame)
{
    const osg::Matrixd start = manip->getMatrix();
    FrameTimes times;
    QElapsedTimer t;
    for (int i = 0; i < frames; ++i) {
        const double angle = osg::DegreesToRadians(0.5 * std::sin(i * 0.2));
        manip->setByMatrix(start * osg::Matrixd::rotate(angle, osg::Z_AXIS));
        t.start();
        const double cpu = threadCpuMs();
        frame();
        times.cpu.push_back(threadCpuMs() - cpu);
        times.wall.push_back(t.nsecsElapsed() / 1e6);
    }
    manip->setByMatrix(start);
    return times;
}

void printFrames(const char* what, const FrameTimes& times)
{
    auto mean = [](const std::vector<double>& v) {
        double m = 0.0;
        for (double t : v) {
            m += t / v.size();
        }
        return m;
    };
    std::printf("%-44s mean %7.1f ms  p95 %7.1f ms  max %7.1f ms  (GUI thread CPU mean %7.1f ms)\n", what,
                mean(times.wall), bench::percentile(times.wall, 0.95), bench::percentile(times.wall, 1.0),
                mean(times.cpu));
}

// The pan of `frames` frames in a plain OSG viewer of the host view's size
// looking at the home view over `scene`.
FrameTimes viewerPan(osg::Node* scene, int width, int height, int frames)
{
    osgViewer::Viewer viewer;
    if (!bench::setUpView(viewer, width, height)) {
        return FrameTimes();
    }
    viewer.setSceneData(scene);
    osg::Vec3d home;
    osgEarth::SpatialReference::create("wgs84")->transformToWorld(osg::Vec3d(110.0, 30.0, 2.0e7), home);
    osg::Matrixd view = osg::Matrixd::lookAt(home, osg::Vec3d(), osg::Vec3d(osg::Z_AXIS));
    viewer.getCamera()->setViewMatrix(view);
    viewer.realize();
    viewer.frame();
    FrameTimes times;
    QElapsedTimer t;
    for (int i = 0; i < frames; ++i) {
        const double angle = osg::DegreesToRadians(0.5 * std::sin(i * 0.2));
        viewer.getCamera()->setViewMatrix(osg::Matrixd::rotate(angle, osg::Z_AXIS) * view);
        t.start();
        const double cpu = threadCpuMs();
        viewer.frame();
        times.cpu.push_back(threadCpuMs() - cpu);
        times.wall.push_back(t.nsecsElapsed() / 1e6);
    }
    return times;
}

// The same placemarks as one batch of textured quads (32 x 32 pixels at the
// home view's distance).
osg::ref_ptr<osg::Node> plainScene(int n, const QString& icon)
{
    const osgEarth::SpatialReference* wgs84 = osgEarth::SpatialReference::create("wgs84");
    osg::ref_ptr<osg::Vec3Array> v = new osg::Vec3Array;
    osg::ref_ptr<osg::Vec2Array> uv = new osg::Vec2Array;
    const double half = 20000.0; // metres: about 16 pixels from 20,000 km
    for (int i = 0; i < n; ++i) {
        const osg::Vec2d p = spot(i, n);
        osg::Vec3d c;
        wgs84->transformToWorld(osg::Vec3d(p.x(), p.y(), 0.0), c);
        osg::Vec3d east = osg::Z_AXIS ^ c;
        east.normalize();
        osg::Vec3d north = c ^ east;
        north.normalize();
        const osg::Vec3d corners[4] = {c - east * half - north * half, c + east * half - north * half,
                                       c + east * half + north * half, c - east * half + north * half};
        const osg::Vec2 tex[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        for (int k = 0; k < 4; ++k) {
            v->push_back(corners[k]);
            uv->push_back(tex[k]);
        }
    }
    osg::ref_ptr<osg::Geometry> quads = new osg::Geometry;
    quads->setUseVertexBufferObjects(true);
    quads->setVertexArray(v.get());
    quads->setTexCoordArray(0, uv.get());
    quads->addPrimitiveSet(new osg::DrawArrays(GL_QUADS, 0, GLsizei(v->size())));
    osg::StateSet* ss = quads->getOrCreateStateSet();
    ss->setTextureAttributeAndModes(0, new osg::Texture2D(osgDB::readImageFile(icon.toStdString())));
    ss->setAttributeAndModes(new osg::BlendFunc);
    ss->setMode(GL_LIGHTING, osg::StateAttribute::OFF);
    osg::ref_ptr<osg::Geode> geode = new osg::Geode;
    geode->addDrawable(quads.get());
    return geode;
}

// The same placemarks as the engine's places without names or
// decluttering, each its own subgraph or all in one place batch; icons of
// 4 x 4 pixels, about the size of the plain quads at the home view, so that
// the software rasterizer's fill does not hide the scene's own cost.
osg::ref_ptr<osg::Node> placesScene(int n, const QString& icon, bool batched)
{
    const osgEarth::SpatialReference* wgs84 = osgEarth::SpatialReference::create("wgs84");
    osg::ref_ptr<osg::Image> image = osgDB::readImageFile(icon.toStdString());
    if (!image.valid()) {
        return new osg::Group;
    }
    image->scaleImage(4, 4, 1);
    osgEarth::Symbology::Style style;
    style.getOrCreate<osgEarth::Symbology::IconSymbol>()->declutter() = false;
    osg::ref_ptr<osg::Group> root = new osg::Group;
    osg::ref_ptr<osgEarth::Annotation::PlaceBatch> batch;
    if (batched) {
        batch = new osgEarth::Annotation::PlaceBatch(image.get());
        root->addChild(batch.get());
    }
    for (int i = 0; i < n; ++i) {
        const osg::Vec2d p = spot(i, n);
        osg::ref_ptr<osgEarth::Annotation::PlaceNode> place = new osgEarth::Annotation::PlaceNode(
            osgEarth::GeoPoint(wgs84, p.x(), p.y(), 0.0, osgEarth::ALTMODE_ABSOLUTE), "", style, image.get());
        place->setBatch(batch.get());
        root->addChild(place.get());
    }
    return root;
}

// Turns the camera about the earth's axis every 16 ms for `ms` through the
// running frame scheduler: frames a second and the longest GUI stall.
void schedulerPan(MainWindow& window, osgGA::CameraManipulator* manip, int ms, const char* what)
{
    const osg::Matrixd start = manip->getMatrix();
    QTimer turn;
    turn.setInterval(16);
    int step = 0;
    QObject::connect(&turn, &QTimer::timeout, [&] {
        const double angle = osg::DegreesToRadians(2.0 * std::sin(++step * 0.05));
        manip->setByMatrix(start * osg::Matrixd::rotate(angle, osg::Z_AXIS));
        window.frameScheduler()->requestFrames(100);
    });
    bench::Heartbeat heartbeat;
    const unsigned before = window.frameScheduler()->framesRendered();
    QElapsedTimer clock;
    clock.start();
    heartbeat.start();
    turn.start();
    bench::spinUntil([] { return false; }, ms);
    turn.stop();
    const double seconds = clock.nsecsElapsed() / 1e9;
    const double stall = heartbeat.longestMs();
    heartbeat.stop();
    const unsigned frames = window.frameScheduler()->framesRendered() - before;
    std::printf("%-44s %7.1f frames/s, longest GUI stall %7.1f ms\n", what, frames / seconds, stall);
    manip->setByMatrix(start);
    bench::spinUntil([&] { return !window.frameScheduler()->needsFrame(); }, 60000);
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const int n = argc > 1 ? std::atoi(argv[1]) : 10000;
    const int frames = 40;
    QTemporaryDir dir;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir.path());
    const QString icon = bench::dataFolder() + "/images/marker.png";
    const QString kml = dir.filePath("placemarks.kml");
    if (!writeKml(kml, n, icon)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(kml));
        return 1;
    }
    std::printf("KML of %d placemarks, one shared icon\n", n);

    const QString ogrinfo = QStandardPaths::findExecutable("ogrinfo");
    if (!ogrinfo.isEmpty()) {
        QElapsedTimer t;
        t.start();
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(ogrinfo, {"-al", "-q", kml});
        p.waitForFinished(600000);
        p.readAll();
        std::printf("%-44s %9.1f ms\n", "ogrinfo -al -q", t.nsecsElapsed() / 1e6);
    } else {
        std::printf("ogrinfo is not installed: no peer read\n");
    }

    MainWindow window;
    window.resize(1600, 1000);
    window.show();
    // The terrain settles before the import: only the import is measured.
    if (!bench::openBundledMap(window))
        return 1;

    SceneWidget* dock = window.sceneWidget();
    const double residentBefore = bench::residentMb();
    bench::Heartbeat heartbeat;
    heartbeat.start();
    QElapsedTimer clock;
    bool started = false;
    unsigned framesBefore = 0;
    QTimer::singleShot(0, [&] {
        clock.start();
        dock->addNewLayer(kml.toStdString());
        started = true;
    });
    bench::spinUntil([&] { return started && dock->getKmlNode().valid(); }, 600000);
    const double readMs = clock.nsecsElapsed() / 1e6;
    bench::spinUntil([&] { return !dock->kmlImportRunning(); }, 600000);
    const double attachedMs = clock.nsecsElapsed() / 1e6;
    // The frame that draws the last slice.
    framesBefore = window.frameScheduler()->framesRendered();
    window.frameScheduler()->requestFrames(100);
    bench::spinUntil([&] { return window.frameScheduler()->framesRendered() > framesBefore; }, 60000);
    const double drawnMs = clock.nsecsElapsed() / 1e6;
    bench::spinUntil([&] { return !window.frameScheduler()->needsFrame(); }, 600000);
    const double settledMs = clock.nsecsElapsed() / 1e6;
    bench::spinUntil([] { return false; }, 100);
    const double stall = heartbeat.longestMs();
    heartbeat.stop();
    std::printf("%-44s %9.1f ms\n", "host import: read (worker) and listed", readMs);
    std::printf("%-44s %9.1f ms\n", "host import: all slices attached", attachedMs);
    std::printf("%-44s %9.1f ms\n", "host import: first frame with all of them", drawnMs);
    std::printf("%-44s %9.1f ms\n", "host import: settled (no frames asked)", settledMs);
    std::printf("%-44s %9.1f ms\n", "host import: longest GUI stall", stall);
    std::printf("%-44s %9.1f MB (%.1f MB before)\n", "host: resident size with the placemarks", bench::residentMb(),
                residentBefore);
    if (!dock->getKmlNode().valid()) {
        std::fprintf(stderr, "the import gave no scene\n");
        return 1;
    }

    // BENCH_PICTURES=<folder> keeps what both views show with the placemarks.
    const QString pictures = qEnvironmentVariable("BENCH_PICTURES");
    if (!pictures.isEmpty()) {
        window.viewWidget3d()->grabFramebuffer().save(pictures + "/kml_import_3d.png");
        window.viewWidget2d()->grabFramebuffer().save(pictures + "/kml_import_2d.png");
    }
    osgGA::CameraManipulator* manip = window.view3d()->getCameraManipulator();
    schedulerPan(window, manip, 3000, "host: scheduled pan over the placemarks");

    window.setRendering(false);
    const QSize size = window.viewWidget3d()->size();
    printFrames("host: pan over the placemarks", pan(manip, frames, [&] { window.frame(); }));
    dock->removeKml();
    printFrames("host: the same pan without them", pan(manip, frames, [&] { window.frame(); }));

    const FrameTimes plain = viewerPan(plainScene(n, icon).get(), size.width(), size.height(), frames);
    if (!plain.wall.empty()) {
        printFrames("plain OSG: the quads in one batch", plain);
    }
    printFrames("engine: places, each its own subgraph",
                viewerPan(placesScene(n, icon, false).get(), size.width(), size.height(), frames));
    printFrames("engine: places in one place batch",
                viewerPan(placesScene(n, icon, true).get(), size.width(), size.height(), frames));
    return 0;
}
