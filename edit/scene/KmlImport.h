#pragma once
// A KML or KMZ import that keeps the GUI thread free: a worker reads the file
// into its scene (through osgDB, as a read on the GUI thread would), then the
// GUI thread hangs the scene under its parent a slice of nodes at a time, so
// that no frame has to take in the whole of a large file at once.
#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>
#include <memory>
#include <osg/Group>
#include <osg/ref_ptr>
#include <osgEarthDrivers/kml/KMLOptions>
#include <string>
#include <utility>
#include <vector>

namespace osgEarth {
class MapNode;
class ProgressCallback;
} // namespace osgEarth

class BackgroundTask;

class KmlImport : public QObject
{
    Q_OBJECT
public:
    // Called on the GUI thread with the whole scene of a read (null when the
    // file did not read) before any of it is attached.
    // With the scene comes what the worker prepared from it (null without).
    using ReadHandler = std::function<void(osg::Node* scene, osg::Referenced* prepared)>;
    // Run on the worker with the scene read (null when it did not read),
    // before the GUI thread sees it: work on the scene that needs no GUI
    // thread (the grid of its placemarks) is done there.
    using Prepare = std::function<osg::ref_ptr<osg::Referenced>(osg::Node* scene)>;

    explicit KmlImport(QObject* parent = nullptr);
    // Stops the reads still running and waits for them (they may run
    // prepare).
    ~KmlImport() override;

    // Reads path for mapNode with the settings kml on a worker; when it is
    // read, hands the scene to onRead and attaches it under mapNode in
    // slices. Replaces an import in progress, which then attaches no more:
    // its read is not waited for, stops at its next step, and nothing of it
    // is handed on.
    void start(const std::string& path, osgEarth::MapNode* mapNode, const osgEarth::Drivers::KMLOptions& kml,
               ReadHandler onRead, Prepare prepare = Prepare());
    // Stops an import in progress: a read still running is dropped, the
    // nodes not yet attached stay out.
    void cancel();
    // True while reading or attaching.
    bool isRunning() const { return m_reading || !m_pending.empty(); }

    // What the worker runs: the scene of path for mapNode (null when it does
    // not read, or was cancelled through progress).
    static osg::ref_ptr<osg::Node> read(const std::string& path, osgEarth::MapNode* mapNode,
                                        const osgEarth::Drivers::KMLOptions& kml,
                                        osgEarth::ProgressCallback* progress = nullptr);
    // The user's note on what a read's scene leaves out ("2 GroundOverlay,
    // 1 gx:Track"), empty when it left nothing out.
    static QString skippedText(const osg::Node* scene);

    // Nodes attached at least per slice; a slice goes on while it has taken
    // less than sliceMilliseconds: every slice costs a frame of the growing
    // scene, which soon outweighs attaching.
    static constexpr int sliceNodes = 1000;
    static constexpr int sliceMilliseconds = 40;

signals:
    // A slice was attached (the views should draw it).
    void sliceAttached();
    // Every node of the read is attached.
    void finished();

private:
    void readDone();
    void attachSlice();

    struct Result
    {
        osg::ref_ptr<osg::Node> scene;
        osg::ref_ptr<osg::Referenced> prepared;
    };
    // What one read's worker uses, shared with it: a read replaced goes on
    // with its own settings until it sees its cancel. Its map node is held
    // on this thread until the read has ended (m_mapNode, then the dropped
    // read's task), so that it never goes on the worker.
    struct Job
    {
        osgEarth::MapNode* mapNode = nullptr;
        osgEarth::Drivers::KMLOptions kml;
        Result result;
    };
    // The read whose result is wanted (null when none); reads dropped stay
    // children until their worker ends.
    BackgroundTask* m_task = nullptr;
    std::shared_ptr<Job> m_job;
    osg::ref_ptr<osgEarth::MapNode> m_mapNode;
    QTimer m_slices;
    bool m_reading = false;
    ReadHandler m_onRead;
    // The map node the scene is attached under, while its slices go in.
    osg::ref_ptr<osgEarth::MapNode> m_attachTo;
    // (parent, child) in the scene's order, still to attach.
    std::vector<std::pair<osg::ref_ptr<osg::Group>, osg::ref_ptr<osg::Node>>> m_pending;
    size_t m_next = 0;
};
