#include "AnnotationProperty.h"

#include "SceneWidget.h"

#include <QTreeWidgetItem>
#include <algorithm>
#include <functional>
#include <set>

namespace {

// Calls fn for every element of the document's annotation blocks with its
// index; stops early when fn returns false.
void forEachElement(osgEarth::Config& doc, const std::function<bool(osgEarth::Config&, int)>& fn)
{
    int index = 0;
    for (osgEarth::Config& block : doc.children()) {
        if (block.key() != "annotations") {
            continue;
        }
        for (osgEarth::Config& element : block.children()) {
            if (!fn(element, index++)) {
                return;
            }
        }
    }
}

} // namespace

AnnotationProperty::AnnotationProperty(QWidget* parent) : BaseLayersProperty(parent) {}

osgEarth::ConfigSet AnnotationProperty::annotationElements(const osgEarth::Config& doc)
{
    osgEarth::ConfigSet out;
    for (const osgEarth::Config& block : doc.children()) {
        if (block.key() == "annotations") {
            out.insert(out.end(), block.children().begin(), block.children().end());
        }
    }
    return out;
}

void AnnotationProperty::readAllLayer()
{
    if (!mapNode3d.valid()) {
        return;
    }
    readDocumentEntries(annotationElements(mapNode3d->getDocumentConfig()));
}

void AnnotationProperty::setVisibleLayer(QTreeWidgetItem* item, bool visible)
{
    if (!mapNode3d.valid()) {
        return;
    }
    const std::vector<int> indices = leafIndices(item);
    if (indices.empty()) {
        return;
    }
    const std::set<int> chosen(indices.begin(), indices.end());
    osgEarth::Config doc = mapNode3d->getDocumentConfig();
    forEachElement(doc, [&](osgEarth::Config& element, int index) {
        if (chosen.count(index)) {
            element.set("visible", visible ? "true" : "false");
        }
        return true;
    });
    mapNode3d->setDocumentConfig(doc);
}

void AnnotationProperty::deleteNode()
{
    if (layIndex == -2 || !mapNode3d.valid() || !sceneWidget) {
        return;
    }
    const bool group = currentItem && currentItem->whatsThis(0) == QLatin1String("workgroup");
    const bool whole = layIndex < 0 && !group;
    std::set<int> doomed;
    if (layIndex >= 0) {
        doomed.insert(layIndex);
    } else if (group) {
        const std::vector<int> indices = leafIndices(currentItem);
        doomed.insert(indices.begin(), indices.end());
    }
    osgEarth::Config doc = mapNode3d->getDocumentConfig();
    int index = 0;
    for (osgEarth::Config& block : doc.children()) {
        if (block.key() != "annotations") {
            continue;
        }
        for (auto it = block.children().begin(); it != block.children().end(); ++index) {
            it = whole || doomed.count(index) ? block.children().erase(it) : std::next(it);
        }
    }
    mapNode3d->setDocumentConfig(doc);
    if (whole) {
        sceneWidget->delLayerItem(category);
    } else if (layIndex >= 0) {
        sceneWidget->delNode(category, layIndex);
    } else {
        for (auto it = doomed.rbegin(); it != doomed.rend(); ++it) {
            sceneWidget->delNode(category, *it);
        }
    }
    currentItem = nullptr;
    itemChosen = false;
}
