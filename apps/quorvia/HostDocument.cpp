#include "HostDocument.h"

#include <QObject>

#include <osgEarth/Layer>
#include <osgEarth/MapDocument>
#include <osgEarth/Progress>

using namespace osgEarth;

namespace {

// The status of a read dropped through its progress callback.
bool cancelled(ProgressCallback* progress, HostDocument::Maps& maps)
{
    if (!progress || !progress->isCanceled()) {
        return false;
    }
    maps.map3d = nullptr;
    maps.map2d = nullptr;
    maps.status = Status(Status::GeneralError, "The reading of the map document was cancelled");
    return true;
}

} // namespace

HostDocument::Maps HostDocument::read(const QString& path, ProgressCallback* progress)
{
    Maps maps;
    const std::string file = path.toStdString();
    // The document is parsed once; both maps are made from its text.
    Config root;
    maps.status = MapDocument::readConfig(file, root, progress);
    if (maps.status.isOK() && !cancelled(progress, maps)) {
        maps.status = MapDocument::fromConfig(root, maps.map3d);
    }
    if (cancelled(progress, maps)) {
        return maps;
    }
    if (maps.status.isError() || !maps.map3d) {
        maps.map3d = nullptr;
        if (!maps.status.isError()) {
            maps.status = Status(Status::GeneralError, "not a map document: " + file);
        }
        return maps;
    }

    // The 2D map is made from the same text, taken out of the parsed
    // document instead of copied (the annotations can be most of it).
    Config mapConf;
    if (root.key() == "map") {
        mapConf = std::move(root);
    } else {
        const Config* found = &root.child("map");
        for (Config& c : root.children()) {
            if (&c == found) {
                mapConf = std::move(c);
                break;
            }
        }
    }
    root = Config();
    mapConf.update("type", "projected");
    Config options = mapConf.child("options");
    options.setKey("options");
    // A kind given in the options would win over the map element's one.
    options.remove("type");
    options.update("profile", "spherical-mercator");
    mapConf.update(options);
    const Status s2 = MapDocument::fromConfig(mapConf, maps.map2d);
    if (cancelled(progress, maps)) {
        return maps;
    }
    if (s2.isError() || !maps.map2d) {
        maps.map3d = nullptr;
        maps.map2d = nullptr;
        maps.status = s2.isError() ? s2 : Status(Status::GeneralError, "no 2D map from " + file);
        return maps;
    }
    LayerVector layers;
    maps.map2d->getLayers(layers);
    for (const osg::ref_ptr<Layer>& layer : layers) {
        if (!layer->getLayerOptions().showsIn2d()) {
            layer->setEnabled(false);
        }
    }
    return maps;
}

namespace {

// "name: reason" for every layer of the map whose status is an error.
QStringList failedLayers(const Map* map)
{
    QStringList out;
    LayerVector layers;
    if (map) {
        map->getLayers(layers);
    }
    for (const osg::ref_ptr<Layer>& layer : layers) {
        const Status& status = layer->getStatus();
        if (!status.isError()) {
            continue;
        }
        const QString name =
            layer->getName().empty() ? QObject::tr("(unnamed layer)") : QString::fromStdString(layer->getName());
        const std::string reason = status.message().empty() ? status.toString() : status.message();
        out << QString("%1: %2").arg(name, QString::fromStdString(reason));
    }
    return out;
}

} // namespace

QStringList HostDocument::layerFailures(const Maps& maps)
{
    QStringList out = failedLayers(maps.map3d.get());
    for (const QString& line : failedLayers(maps.map2d.get())) {
        if (!out.contains(line)) {
            out << line + QObject::tr(" (2D map)");
        }
    }
    return out;
}

Status HostDocument::write(const MapNode* node3d, const QString& path)
{
    if (!node3d || !node3d->getMap()) {
        return Status(Status::GeneralError, "no map to save");
    }
    return MapDocument::write(node3d->getMap(), node3d->getDocumentConfig(), path.toStdString());
}
