/*
 * Reads each top-level tile again from disk, runs one FlattenVisitor over the copy and keeps the
 * changed copies paired with their originals. doFlatten only fills _results and _written and
 * signals progress, leaving the displayed tiles alone; applyToScene has to follow finished() to
 * swap them. The node mask links the runs: a tile hidden by applyToScene is read from its
 * flattened file next time.
 */
#include "FlattenProcess.h"
#include "FlattenVisitor.h"

#include <osgDB/ReadFile>
#include <osgDB/Registry>
#include <osgEarth/ModelLayer>
#include <osgEarth/Registry>
#include <osgEarth/ShaderGenerator>
#include <osgEarth/StateSetCache>

std::atomic<bool> FlattenProcess::cancelFlag{false};

FlattenProcess::FlattenProcess(osgDB::Options* readOptions) : _readOptions(readOptions)
{
    // The flag is static, so a cancel left over from an earlier worker would otherwise stop this
    // one at its first tile.
    cancelFlag = false;
    if (!_readOptions.valid()) {
        const osgDB::Options* registry = osgDB::Registry::instance()->getOptions();
        // Cloned so that the cache hint below does not change the options the rest of the program
        // reads with. Without caching, a read gives a new node rather than one the scene may
        // already be showing.
        _readOptions =
            registry ? static_cast<osgDB::Options*>(registry->clone(osg::CopyOp::SHALLOW_COPY)) : new osgDB::Options;
        _readOptions->setObjectCacheHint(osgDB::Options::CACHE_NONE);
    }
}

void FlattenProcess::doFlatten(osgEarth::ModelLayer* modelLayer, osg::Group* selectedNode, QStringList tempList,
                               osg::Vec2Array* boundary, double avgHeight)
{
    (void)modelLayer;
    _results.clear();
    _written.clear();
    _cancelled = false;
    // Makes textures keep their images after being applied, so the pixels are still there when the
    // tile is written.
    osgUtil::Optimizer::TextureVisitor keepImages(true, false, false, false, false, false);
    osg::ref_ptr<osgDB::Options> writeOptions = new osgDB::Options("OutputTextureFiles WriteImageHint=IncludeData");
    // tempList is this call's own copy; the visitor appends each written path to it, and it
    // reaches _written only at the end.
    FlattenVisitor visitor(&tempList, boundary, avgHeight);
    visitor.setReadOptions(_readOptions.get());
    for (unsigned i = 0; selectedNode && i < selectedNode->getNumChildren(); ++i) {
        if (cancelFlag) {
            // The flag is used up here, so the next run starts unhindered. Clearing _results
            // leaves nothing to swap in, while the files already written remain on disk and stay
            // listed.
            cancelFlag = false;
            _cancelled = true;
            _results.clear();
            _written = tempList;
            emit finished();
            return;
        }
        auto* paged = dynamic_cast<osg::PagedLOD*>(selectedNode->getChild(i));
        if (!paged) {
            continue;
        }
        // A tile flattened before is flattened again from its replacement.
        std::string file = paged->getName();
        // Mask 0 is the mark applyToScene leaves on a flattened original: "A.osgb" is then read as
        // "A~.osgb", so successive polygons add up.
        if (paged->getNodeMask() == 0) {
            file = FlattenVisitor::flattenedName(file);
        }
        if (!FlattenVisitor::isSafeFileName(file)) {
            emit updateProgress(static_cast<int>(i));
            continue;
        }
        std::string folder = paged->getDatabasePath();
        while (!folder.empty() && (folder.back() == '/' || folder.back() == '\\')) {
            folder.pop_back();
        }
        osg::ref_ptr<osg::Node> node =
            osgDB::readRefNodeFile(folder.empty() ? file : folder + "/" + file, _readOptions.get());
        if (node.valid()) {
            osg::ref_ptr<osgEarth::StateSetCache> cache = new osgEarth::StateSetCache;
            osgEarth::Registry::shaderGenerator().run(node.get(), node->getName(), cache.get());
            visitor.setOutputDir(folder.empty() ? "." : folder);
            visitor.setOptions(writeOptions.get());
            // The visitor builds the output name from the node's name and writes named nodes only,
            // so the copy takes over the tile's name before the traversal.
            node->setName(paged->getName());
            node->accept(keepImages);
            // One visitor serves all tiles; without the reset a change in one tile would count for
            // the next.
            visitor.setModified(false);
            node->accept(visitor);
            if (visitor.modified()) {
                _results.emplace_back(paged, node);
            }
        }
        emit updateProgress(static_cast<int>(i));
    }
    _written = tempList;
    emit finished();
}

void FlattenProcess::applyToScene(osgEarth::ModelLayer* modelLayer, osg::Group* tileGroup)
{
    if (_cancelled || !tileGroup) {
        return;
    }
    for (auto& r : _results) {
        // The replacement of an earlier run gives way to the new one.
        const std::string replaced = r.second->getName();
        // Runs backwards because removing a child shifts the indices of those behind it.
        for (unsigned i = tileGroup->getNumChildren(); i > 0; --i) {
            osg::Node* child = tileGroup->getChild(i - 1);
            if (child != r.first.get() && child->getName() == replaced) {
                tileGroup->removeChild(child);
            }
        }
        // The original is hidden, not removed, so a later run still finds it and its folder.
        r.first->setNodeMask(0);
        tileGroup->addChild(r.second.get());
    }
    std::string old;
    if (modelLayer) {
        modelLayer->getUserValue("flatten_list", old);
    }
    if (old.empty()) {
        tileGroup->getUserValue("flatten_list", old);
    }
    QString merged;
    if (modelLayer && mergeFlattenList(QString::fromStdString(old), _written, merged)) {
        modelLayer->setUserValue("flatten_list", merged.toStdString());
    }
}

bool FlattenProcess::mergeFlattenList(const QString& oldValue, const QStringList& writtenPaths, QString& newValue)
{
    QStringList names;
    for (const QString& path : writtenPaths) {
        // "data/A~.osgb" becomes "A~". Names containing "_L" are taken as finer levels and left
        // out.
        QString name = path.mid(path.lastIndexOf('/') + 1);
        name = name.left(name.indexOf('.') < 0 ? name.size() : name.indexOf('.'));
        if (!name.contains("_L") && !names.contains(name)) {
            names.append(name);
        }
    }
    if (names.isEmpty()) {
        return false;
    }
    const QStringList oldNames = oldValue.split(',');
    QStringList result = names;
    for (const QString& old : oldNames) {
        // An old entry gives way to its flattened form: old "A,B" with "A~" newly written gives
        // "A~,B".
        if (!names.contains(old) && !names.contains(old + "~")) {
            result.append(old);
        }
    }
    newValue = result.join(',');
    return true;
}
