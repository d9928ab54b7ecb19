#pragma once
// The worker of model flattening, moved to its own thread: reads fresh copies
// of a model layer's top-level tiles, flattens those under the polygon and
// writes them beside their sources. What changes in the scene (the swap of
// the tiles and the layer's "flatten_list") is applied on the GUI thread by
// applyToScene once the worker has finished.
#include <QObject>
#include <QStringList>
#include <atomic>
#include <osg/Array>
#include <osg/Group>
#include <osg/PagedLOD>
#include <osgDB/Options>
#include <utility>
#include <vector>

namespace osgEarth {
class ModelLayer;
}

class FlattenProcess : public QObject
{
    Q_OBJECT
public:
    // readOptions: the worker's own copy of the registry-wide options.
    explicit FlattenProcess(osgDB::Options* readOptions = nullptr);

    // Set from the GUI thread, read by the worker before every tile.
    static std::atomic<bool> cancelFlag;

    // The changed tiles (hidden original, replacement) and the written files
    // of the last finished run; empty after a cancelled one.
    const std::vector<std::pair<osg::ref_ptr<osg::PagedLOD>, osg::ref_ptr<osg::Node>>>& results() const
    {
        return _results;
    }
    const QStringList& writtenFiles() const { return _written; }
    bool wasCancelled() const { return _cancelled; }

    // GUI thread: hides the changed tiles, adds their replacements to the tile
    // group and records the names on the layer.
    void applyToScene(osgEarth::ModelLayer* modelLayer, osg::Group* tileGroup);

    // The new "flatten_list" from the old one and the written files; false
    // (value unchanged) when no top-level tile was written.
    static bool mergeFlattenList(const QString& oldValue, const QStringList& writtenPaths, QString& newValue);

public slots:
    void doFlatten(osgEarth::ModelLayer* modelLayer, osg::Group* selectedNode, QStringList tempList,
                   osg::Vec2Array* boundary, double avgHeight);

signals:
    void updateProgress(int index);
    void finished();

private:
    osg::ref_ptr<osgDB::Options> _readOptions;
    std::vector<std::pair<osg::ref_ptr<osg::PagedLOD>, osg::ref_ptr<osg::Node>>> _results;
    QStringList _written;
    bool _cancelled = false;
};
