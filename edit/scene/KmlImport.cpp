#include "KmlImport.h"

#include "BackgroundTask.h"

#include <QElapsedTimer>
#include <QStringList>
#include <osgDB/Options>
#include <osgEarth/MapNode>
#include <osgEarth/Progress>
#include <osgEarth/URI>
#include <osgEarthAnnotation/GeoPositionNode>

namespace {

// Every (parent, child) pair under root in pre-order: a parent comes before
// its children, and children keep their order.
void collect(osg::Group* parent, std::vector<std::pair<osg::ref_ptr<osg::Group>, osg::ref_ptr<osg::Node>>>& out)
{
    for (unsigned i = 0; i < parent->getNumChildren(); ++i) {
        osg::Node* child = parent->getChild(i);
        out.emplace_back(parent, child);
        if (osg::Group* group = child->asGroup()) {
            // Annotation nodes build their own content: only plain groups
            // (documents, folders, multi-geometry placemarks) are taken apart.
            if (group->className() == std::string("Group")) {
                collect(group, out);
            }
        }
    }
}

} // namespace

KmlImport::KmlImport(QObject* parent) : QObject(parent)
{
    m_slices.setInterval(0);
    connect(&m_slices, &QTimer::timeout, this, &KmlImport::attachSlice);
}

KmlImport::~KmlImport()
{
    // The worker may still run what the caller gave to prepare: every read
    // is asked to stop and waited for.
    cancel();
    for (auto* read : findChildren<BackgroundTask*>()) {
        read->wait();
    }
}

osg::ref_ptr<osg::Node> KmlImport::read(const std::string& path, osgEarth::MapNode* mapNode,
                                        const osgEarth::Drivers::KMLOptions& kml, osgEarth::ProgressCallback* progress)
{
    osg::ref_ptr<osgDB::Options> options = new osgDB::Options;
    options->setPluginData("osgEarth::MapNode", mapNode);
    options->setPluginData("osgEarth::KMLOptions", const_cast<osgEarth::Drivers::KMLOptions*>(&kml));
    if (progress) {
        options->setPluginData("osgEarth::ProgressCallback", progress);
    }
    return osgEarth::URI(path).readNode(options.get()).getNode();
}

QString KmlImport::skippedText(const osg::Node* scene)
{
    std::string text;
    if (!scene || !scene->getUserValue(std::string(osgEarth::Drivers::KMLOptions::skippedElementsKey), text)) {
        return QString();
    }
    QStringList parts;
    for (const QString& line : QString::fromStdString(text).split('\n', Qt::SkipEmptyParts)) {
        const int space = line.lastIndexOf(' ');
        parts << line.mid(space + 1) + ' ' + line.left(space);
    }
    return parts.join(QStringLiteral(", "));
}

void KmlImport::start(const std::string& path, osgEarth::MapNode* mapNode, const osgEarth::Drivers::KMLOptions& kml,
                      ReadHandler onRead, Prepare prepare)
{
    // A read still running is not waited for: it stops at its next step and
    // its result is let go. Each read owns what its worker uses.
    cancel();
    auto job = std::make_shared<Job>();
    job->mapNode = mapNode;
    m_mapNode = mapNode;
    job->kml = kml;
    // Places standing on the ground would read the live terrain on the
    // worker: they get their map node as they are attached.
    job->kml.placesOnMapNode() = false;
    m_job = job;
    m_onRead = std::move(onRead);
    m_reading = true;
    m_task = new BackgroundTask(this);
    connect(m_task, &BackgroundTask::finished, this, &KmlImport::readDone);
    m_task->start([path, job, prepare = std::move(prepare)](osgEarth::ProgressCallback& progress) {
        job->result.scene = read(path, job->mapNode, job->kml, &progress);
        if (prepare && !progress.isCanceled()) {
            job->result.prepared = prepare(job->result.scene.get());
        }
    });
}

void KmlImport::cancel()
{
    if (m_task) {
        BackgroundTask* dropped = std::exchange(m_task, nullptr);
        dropped->cancel();
        disconnect(dropped, &BackgroundTask::finished, this, &KmlImport::readDone);
        // The map node and what the dropped read made go with its task, on
        // this thread.
        connect(dropped, &BackgroundTask::finished, dropped,
                [dropped, mapNode = std::exchange(m_mapNode, nullptr), job = m_job] { dropped->deleteLater(); });
        if (dropped->isFinished()) {
            dropped->deleteLater();
        }
    }
    m_job.reset();
    m_mapNode = nullptr;
    m_reading = false;
    m_onRead = ReadHandler();
    m_slices.stop();
    m_pending.clear();
    m_next = 0;
    m_attachTo = nullptr;
}

void KmlImport::readDone()
{
    BackgroundTask* read = std::exchange(m_task, nullptr);
    if (!read) {
        return;
    }
    const Result result = m_job ? m_job->result : Result();
    read->deleteLater();
    osg::ref_ptr<osg::Node> scene = result.scene;
    osg::ref_ptr<osgEarth::MapNode> mapNode = std::exchange(m_mapNode, nullptr);
    m_job.reset();
    m_attachTo = mapNode;
    m_reading = false;
    const ReadHandler onRead = std::exchange(m_onRead, ReadHandler());
    if (onRead) {
        onRead(scene.get(), result.prepared.get());
    }
    osg::Group* root = scene.valid() ? scene->asGroup() : nullptr;
    if (!root || !mapNode.valid()) {
        m_attachTo = nullptr;
        emit finished();
        return;
    }
    // The scene goes in empty; its nodes follow in slices.
    collect(root, m_pending);
    for (auto& entry : m_pending) {
        entry.first->removeChildren(0, entry.first->getNumChildren());
    }
    m_next = 0;
    m_slices.start();
    attachSlice();
}

void KmlImport::attachSlice()
{
    QElapsedTimer clock;
    clock.start();
    size_t end = std::min(m_pending.size(), m_next + size_t(sliceNodes));
    for (; m_next < end; ++m_next) {
        osg::Node* node = m_pending[m_next].second.get();
        if (auto* place = dynamic_cast<osgEarth::Annotation::GeoPositionNode*>(node)) {
            if (!place->getMapNode()) {
                place->setMapNode(m_attachTo.get());
            }
        }
        m_pending[m_next].first->addChild(node);
        if (m_next + 1 == end && end < m_pending.size() && clock.elapsed() < sliceMilliseconds) {
            end = std::min(m_pending.size(), end + size_t(sliceNodes) / 10);
        }
    }
    emit sliceAttached();
    if (m_next >= m_pending.size()) {
        m_slices.stop();
        m_pending.clear();
        m_next = 0;
        m_attachTo = nullptr;
        emit finished();
    }
}
