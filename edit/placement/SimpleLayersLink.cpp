#include "SimpleLayersLink.h"

#include "SimpleLayersProperty.h"

#include <QDebug>
#include <osgEarth/ModelLayer>

namespace {

// The panel's operations are called where the panel has them; a panel
// without one leaves the request undone and says so in the debug log.
template <class P>
auto callAdd(P* p, QStringList& values, int) -> decltype(p->addSimpleLayer(values), void())
{
    p->addSimpleLayer(values);
}
template <class P>
void callAdd(P*, QStringList&, long)
{
    qWarning() << "simple-model panel: adding a layer is not available";
}

template <class P>
auto callEdit(P* p, QString& path, int index, const QVariant& value, int)
    -> decltype(p->editSimpleLayer(path, index, value), void())
{
    p->editSimpleLayer(path, index, value);
}
template <class P>
void callEdit(P*, QString&, int, const QVariant&, long)
{
    qWarning() << "simple-model panel: editing a layer is not available";
}

template <class P>
auto callPathNames(P* p, QStringList& names, int) -> decltype(p->setPathName(names), void())
{
    p->setPathName(names);
}
template <class P>
void callPathNames(P*, QStringList&, long)
{
}

osgEarth::ModelLayerVector simpleLayers(SimpleLayersProperty* panel)
{
    osgEarth::ModelLayerVector out;
    osg::ref_ptr<osgEarth::Map> map = panel ? panel->getMap3d() : nullptr;
    if (!map.valid()) {
        return out;
    }
    osgEarth::ModelLayerVector all;
    map->getModelLayers(all);
    for (const auto& layer : all) {
        if (layer->options().driver().getDriver() == "simple") {
            out.push_back(layer);
        }
    }
    return out;
}

} // namespace

SimpleLayersLink::SimpleLayersLink(SimpleLayersProperty* panel) : simplePanel(panel) {}

void SimpleLayersLink::addSimpleLayer(const QStringList& values)
{
    if (simplePanel) {
        QStringList copy = values;
        callAdd(simplePanel, copy, 0);
    }
}

void SimpleLayersLink::editSimpleLayer(const QString& optionPath, int layerIndex, const QVariant& value)
{
    if (simplePanel) {
        QString path = optionPath;
        callEdit(simplePanel, path, layerIndex, value, 0);
    }
}

void SimpleLayersLink::setPathName(QStringList& names)
{
    if (simplePanel) {
        callPathNames(simplePanel, names, 0);
    }
}

void SimpleLayersLink::deleteLayer(int layerIndex)
{
    if (simplePanel && layerIndex >= 0) {
        simplePanel->setLayIndex(layerIndex);
        simplePanel->deleteNode();
    }
}

int SimpleLayersLink::layerCount() const
{
    return int(simpleLayers(simplePanel).size());
}

ModelPanelLink::LayerId SimpleLayersLink::layerAt(int layerIndex) const
{
    const osgEarth::ModelLayerVector layers = simpleLayers(simplePanel);
    return layerIndex >= 0 && layerIndex < int(layers.size()) ? layers[layerIndex].get() : nullptr;
}
