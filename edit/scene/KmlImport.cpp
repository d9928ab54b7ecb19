#include "KmlImport.h"

#include <QElapsedTimer>
#include <QStringList>
#include <QtConcurrent>
#include <osgDB/Options>
#include <osgEarth/MapNode>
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
    if (m_watcher) {
        m_watcher->waitForFinished();
    }
}

osg::ref_ptr<osg::Node> KmlImport::read(const std::string& path, osgEarth::MapNode* mapNode,
                                        const osgEarth::Drivers::KMLOptions& kml)
{
    osg::ref_ptr<osgDB::Options> options = new osgDB::Options;
    options->setPluginData("osgEarth::MapNode", mapNode);
    options->setPluginData("osgEarth::KMLOptions", const_cast<osgEarth::Drivers::KMLOptions*>(&kml));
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
    cancel();
    if (m_watcher) {
        // A dropped read still running finishes before the next one starts:
        // it may use the previous map node and settings.
        m_watcher->waitForFinished();
    }
    m_mapNode = mapNode;
    m_kml = kml;
    m_onRead = std::move(onRead);
    m_readGeneration = ++m_generation;
    m_reading = true;
    if (!m_watcher) {
        m_watcher = new QFutureWatcher<Result>(this);
        connect(m_watcher, &QFutureWatcher<Result>::finished, this, &KmlImport::readDone);
    }
    // Places standing on the ground would read the live terrain on the
    // worker: they get their map node as they are attached.
    m_kml.placesOnMapNode() = false;
    osgEarth::MapNode* node = m_mapNode.get();
    const osgEarth::Drivers::KMLOptions* settings = &m_kml;
    m_watcher->setFuture(QtConcurrent::run([path, node, settings, prepare = std::move(prepare)] {
        Result result;
        result.scene = read(path, node, *settings);
        if (prepare) {
            result.prepared = prepare(result.scene.get());
        }
        return result;
    }));
}

void KmlImport::cancel()
{
    ++m_generation;
    m_reading = false;
    m_onRead = ReadHandler();
    m_slices.stop();
    m_pending.clear();
    m_next = 0;
    m_attachTo = nullptr;
}

void KmlImport::readDone()
{
    const Result result = m_watcher->future().result();
    osg::ref_ptr<osg::Node> scene = result.scene;
    osg::ref_ptr<osgEarth::MapNode> mapNode = std::exchange(m_mapNode, nullptr);
    if (m_readGeneration != m_generation) {
        return; // replaced or cancelled meanwhile
    }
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
