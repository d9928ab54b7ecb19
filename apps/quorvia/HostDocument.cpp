#include "HostDocument.h"

#include <QObject>

#include <osgEarth/Layer>
#include <osgEarth/MapDocument>
#include <osgEarth/XmlUtils>

using namespace osgEarth;

HostDocument::Maps HostDocument::read(const QString& path)
{
    Maps maps;
    const std::string file = path.toStdString();
    maps.status = MapDocument::read(file, maps.map3d);
    if (maps.status.isError() || !maps.map3d) {
        maps.map3d = nullptr;
        if (!maps.status.isError()) {
            maps.status = Status(Status::GeneralError, "not a map document: " + file);
        }
        return maps;
    }

    osg::ref_ptr<XmlDocument> xml = XmlDocument::load(file);
    Config root = xml ? xml->getConfig() : Config();
    Config mapConf = root.key() == "map" ? root : root.child("map");
    mapConf.update("type", "projected");
    Config options = mapConf.child("options");
    options.setKey("options");
    // A kind given in the options would win over the map element's one.
    options.remove("type");
    options.update("profile", "spherical-mercator");
    mapConf.update(options);
    const Status s2 = MapDocument::fromConfig(mapConf, maps.map2d);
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
