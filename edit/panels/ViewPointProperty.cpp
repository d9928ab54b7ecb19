#include "ViewPointProperty.h"

#include "SceneFlight.h"
#include "SceneWidget.h"

#include <QTreeWidgetItem>
#include <algorithm>
#include <iterator>

ViewPointProperty::ViewPointProperty(QWidget* parent) : BaseLayersProperty(parent) {}

void ViewPointProperty::readAllLayer()
{
    if (!mapNode3d.valid()) {
        return;
    }
    readDocumentEntries(mapNode3d->getDocumentConfig().child("viewpoints").children());
}

void ViewPointProperty::deleteNode()
{
    if (layIndex == -2 || !mapNode3d.valid() || !sceneWidget) {
        return;
    }
    osgEarth::Config doc = mapNode3d->getDocumentConfig();
    osgEarth::Config* block = doc.mutable_child("viewpoints");
    if (!block) {
        return;
    }
    std::vector<int> doomed;
    if (layIndex >= 0) {
        doomed.push_back(layIndex);
    } else if (currentItem && currentItem->whatsThis(0) == QLatin1String("workgroup")) {
        doomed = leafIndices(currentItem);
    } else {
        for (int i = 0; i < int(block->children().size()); ++i) {
            doomed.push_back(i);
        }
    }
    std::sort(doomed.begin(), doomed.end());
    const bool whole = layIndex == -1 && !(currentItem && currentItem->whatsThis(0) == QLatin1String("workgroup"));
    for (auto it = doomed.rbegin(); it != doomed.rend(); ++it) {
        if (*it < 0 || *it >= int(block->children().size())) {
            continue;
        }
        auto pos = block->children().begin();
        std::advance(pos, *it);
        block->children().erase(pos);
        if (!whole) {
            sceneWidget->delNode(category, *it);
        }
    }
    mapNode3d->setDocumentConfig(doc);
    if (whole) {
        sceneWidget->delLayerItem(category);
    }
    currentItem = nullptr;
    itemChosen = false;
}

bool ViewPointProperty::flyToEntry(int index)
{
    if (!mapNode3d.valid()) {
        return false;
    }
    const osgEarth::ConfigSet entries = mapNode3d->getDocumentConfig().child("viewpoints").children();
    if (index < 0 || index >= int(entries.size())) {
        return false;
    }
    auto it = entries.begin();
    std::advance(it, index);
    SceneFlight::flyTo(*it);
    return true;
}
