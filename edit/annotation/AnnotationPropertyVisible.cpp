// Information billboards of the elements (3D view only) and their
// visibility in both views, from the scene tree's check boxes.
#include "AnnotationProperty.h"

#include "BillboardCallback.h"

#include <QSet>
#include <QTreeWidgetItem>
#include <algorithm>
#include <cstdlib>
#include <osgEarth/Color>
#include <osgEarthAnnotation/AnnotationNode>

using osgEarth::Config;

namespace {

// One factory for all AnnotationProperty objects, made on the first call. The reference lets
// setBillboardFactory assign to it; while it is empty, callbacks are constructed directly.
AnnotationProperty::BillboardFactory& billboardFactory()
{
    static AnnotationProperty::BillboardFactory factory;
    return factory;
}

// Gives null for a null node, a node that is no group and a group without children, so callers
// need one check only.
osg::Node* firstChild(osg::Node* node)
{
    osg::Group* group = node ? node->asGroup() : nullptr;
    return group && group->getNumChildren() > 0 ? group->getChild(0) : nullptr;
}

// Shows or hides an element node: its mask, and the node's own "visible"
// value, which an annotation node reads to hide itself.
void showNode(osg::Node* node, bool visible)
{
    if (!node) {
        return;
    }
    node->setNodeMask(visible ? 1u : 0u);
    // Hiding goes by the mask alone. Showing must also reset the annotation's own state, since a
    // node that hid itself would stay hidden with the mask set.
    if (visible) {
        if (auto* annotation = dynamic_cast<osgEarth::Annotation::AnnotationNode*>(node)) {
            annotation->setVisible(true);
        }
    }
}

} // namespace

// Affects only callbacks made from now on; those already on nodes stay. An empty factory brings
// back direct construction.
void AnnotationProperty::setBillboardFactory(BillboardFactory factory)
{
    billboardFactory() = std::move(factory);
}

// Makes a new callback from the element's "billboard" child, or gives null unless "enabled" is
// exactly "true". It attaches nothing: the caller puts the result on a node.
quorvia::BillboardCallback* AnnotationProperty::getBillboardCallback(int index, Config element, osg::Node* node)
{
    const Config bb = element.child("billboard");
    if (bb.empty() || bb.value("enabled") != "true") {
        return nullptr;
    }
    const QString properties = QString::fromUtf8(bb.value("properties").c_str());
    // Without a list the element's name is the single key. Parts are not trimmed: "a, b" gives "a"
    // and " b".
    const QStringList keys =
        properties.isEmpty() ? QStringList{getAnnotationName(index, element)} : properties.split(QLatin1Char(','));
    QMap<QString, osg::Vec4f> colours;
    for (const char* key :
         {"active_color", "border_color", "background_color", "line_color", "first_font_color", "other_font_color"}) {
        const std::string text = bb.value(key);
        // Only colours present in the document enter the map, so whoever receives it must cope
        // with missing keys.
        if (!text.empty()) {
            colours.insert(QLatin1String(key), osgEarth::Color(text, osgEarth::Color::RGBA));
        }
    }
    // On unless switched off: a missing value counts as true, the reverse of "enabled".
    const bool follow = bb.value("follow") != "false";
    osg::Vec2f offset(50.0f, 150.0f);
    const QString offsetText = QString::fromStdString(bb.value("offset_pixel"));
    if (!offsetText.isEmpty()) {
        const QStringList parts = offsetText.split(QLatin1Char(' '));
        // Needs exactly two parts: "10 20" gives (10, 20), but two spaces between the numbers make
        // three parts and the default (50, 150) stays.
        if (parts.size() == 2) {
            offset.set(parts[0].toFloat(), parts[1].toFloat());
        }
    }
    const std::string url = bb.value("url");
    // A billboard with a url starts at 400 by 300, one without at 200 by 30. Width and height are
    // then replaced independently; a text that is no number becomes 0 through atoi.
    int width = url.empty() ? 200 : 400;
    int height = url.empty() ? 30 : 300;
    if (!bb.value("width").empty()) {
        width = std::atoi(bb.value("width").c_str());
    }
    if (!bb.value("height").empty()) {
        height = std::atoi(bb.value("height").c_str());
    }
    osg::Vec3d anchor = getCenter(node);
    // Only the horizontal place comes from the node's centre; the height is the one worked out
    // from the element's config.
    anchor.z() = getAnnotationHeight(element);
    if (billboardFactory()) {
        return billboardFactory()(keys, colours, anchor, follow, offset, width, height, url);
    }
    return new quorvia::BillboardCallback(keys, colours, anchor, follow, offset, width, height, url);
}

// Finds the callback already attached to an element: on the first child of the element node in the
// 3D group. An index out of range, a childless element or a callback of another type gives null.
quorvia::BillboardCallback* AnnotationProperty::getBillboardCallback(int index)
{
    if (!annoGroup3d.valid() || index < 0 || index >= int(annoGroup3d->getNumChildren())) {
        return nullptr;
    }
    osg::Node* child = firstChild(annoGroup3d->getChild(unsigned(index)));
    return child ? dynamic_cast<quorvia::BillboardCallback*>(child->getUpdateCallback()) : nullptr;
}

void AnnotationProperty::addBillboard()
{
    // Has to come first: the old billboards are reached through the callbacks still on the nodes,
    // which the new ones replace.
    delBillboard();
    if (!annoGroup3d.valid()) {
        return;
    }
    // The document is read once for all elements: child i is element i.
    const osgEarth::ConfigSet configs = annotationElements(documentConfig());
    addBillboards(0, annoGroup3d->getNumChildren(), std::vector<osgEarth::Config>(configs.begin(), configs.end()));
}

// Works on from up to but not including to, cut to the nodes present: 3 to 10 with five nodes
// handles 3 and 4. configs is indexed by element, not by place in the slice, so readSlice passes
// its full list each time. A node without a config gets no billboard.
void AnnotationProperty::addBillboards(unsigned from, unsigned to, const std::vector<osgEarth::Config>& configs)
{
    to = std::min(to, annoGroup3d.valid() ? annoGroup3d->getNumChildren() : 0u);
    for (unsigned i = from; i < to; ++i) {
        const osgEarth::Config elementConfig = i < configs.size() ? configs[i] : osgEarth::Config();
        osg::Node* element = annoGroup3d->getChild(i);
        if (osg::Node* child = firstChild(element)) {
            // The anchor is read from the element node, the callback sits on
            // its first child.
            if (quorvia::BillboardCallback* callback = getBillboardCallback(int(i), elementConfig, element)) {
                child->setUpdateCallback(callback);
            }
        }
    }
}

void AnnotationProperty::addBillboardByIndex(int index, osg::Node* node)
{
    if (!node) {
        return;
    }
    // node is the child that carries the callback; the anchor is measured on its parent, as in
    // addBillboards, or on the node itself if it has none.
    osg::Node* element = node->getNumParents() > 0 ? node->getParent(0) : node;
    if (quorvia::BillboardCallback* callback = getBillboardCallback(index, getLayConfig(index), element)) {
        node->setUpdateCallback(callback);
    }
}

void AnnotationProperty::delBillboard()
{
    if (!annoGroup3d.valid()) {
        return;
    }
    for (unsigned i = 0; i < annoGroup3d->getNumChildren(); ++i) {
        delBillboardByIndex(int(i));
    }
}

// The callback stays on the node after its billboard is cleared, so a later lookup by index still
// finds it.
void AnnotationProperty::delBillboardByIndex(int index)
{
    if (quorvia::BillboardCallback* callback = getBillboardCallback(index)) {
        callback->clearBillboard();
    }
}

void AnnotationProperty::visibleBillboard(int index, bool visible)
{
    if (quorvia::BillboardCallback* callback = getBillboardCallback(index)) {
        callback->setVisible(visible);
    }
}

// Returns nothing: the config is left in pendingBillboard, replacing the one before.
// startMoveAnnotationNode calls this before starting each mover and empties it after the last.
void AnnotationProperty::getBillboardByIndex(int index)
{
    pendingBillboard = getLayConfig(index).child("billboard");
}

// Two passes over each view's group: the first makes the nodes of the range visible, the second
// hides those in the list. Indices outside the range are left alone, so with 2 and 7 hidden, a
// slice from 5 to 10 touches only 7.
void AnnotationProperty::applyVisibility(unsigned from, unsigned to)
{
    const QSet<int> hidden(hiddenIndices.begin(), hiddenIndices.end());
    for (osg::Group* group : {annoGroup3d.get(), annoGroup2d.get()}) {
        if (!group) {
            continue;
        }
        const unsigned end = std::min(to, group->getNumChildren());
        for (unsigned i = from; i < end; ++i) {
            // The hidden list decides: a node the engine hid for a "visible"
            // text the list does not take as hidden ("False") is shown.
            osg::Node* node = group->getChild(i);
            bool visible = true;
            // getUserValue leaves visible at true when the node has no such value, so only a node
            // that was told to hide is shown again.
            if (!hidden.contains(int(i)) && node->getUserValue("visible", visible) && !visible) {
                showNode(node, true);
            }
            node->setNodeMask(1u);
        }
        for (int index : hiddenIndices) {
            if (index < int(from) || index >= int(end)) {
                continue;
            }
            osg::Node* node = group->getChild(unsigned(index));
            bool visible = true;
            // A node that hides itself through its "visible" value keeps its mask.
            if (node->getUserValue("visible", visible) && !visible) {
                continue;
            }
            node->setNodeMask(0u);
        }
    }
}

void AnnotationProperty::addAnno(int index)
{
    visibleBillboard(index, true);
    // removeAll, because removeAnno appends without looking and an index may be listed twice.
    hiddenIndices.removeAll(index);
    for (osg::Group* group : {annoGroup3d.get(), annoGroup2d.get()}) {
        if (group && index >= 0 && index < int(group->getNumChildren())) {
            showNode(group->getChild(unsigned(index)), true);
        }
    }
    updataAnnoRoot();
}

// Records the index and hides the billboard, but sets no node mask itself. As with addAnno, the
// document is written later by the caller, through updateConfigVisible.
void AnnotationProperty::removeAnno(int index)
{
    visibleBillboard(index, false);
    hiddenIndices.append(index);
    updataAnnoRoot();
}

// Keeps the hidden list in step after an element is deleted: with 1, 3 and 5 hidden, deleting 3
// leaves 1 and 4.
void AnnotationProperty::updataAnnoList(int deletedIndex)
{
    QList<int> renumbered;
    for (int index : hiddenIndices) {
        if (index > deletedIndex) {
            renumbered.append(index - 1);
        } else if (index < deletedIndex) {
            renumbered.append(index);
        }
    }
    hiddenIndices = renumbered;
}

void AnnotationProperty::setVisibleLayer(QTreeWidgetItem* item, bool on)
{
    // The rows and nodes of a document still being read in slices must exist before indices are
    // used on them.
    finishReading();
    if (!item) {
        return;
    }
    if (item->toolTip(0) == QLatin1String("markerlist") && item->childCount() > 0) {
        // Every element at once: the document and the node groups are gone
        // over once, not once per element.
        const int count = getAnnotationNumber();
        // The list is built anew, which also drops repeated entries.
        hiddenIndices.clear();
        for (int i = 0; i < count; ++i) {
            visibleBillboard(i, on);
            if (!on) {
                hiddenIndices.append(i);
            }
        }
        if (on) {
            for (osg::Group* group : {annoGroup3d.get(), annoGroup2d.get()}) {
                for (unsigned i = 0; group && i < group->getNumChildren() && int(i) < count; ++i) {
                    showNode(group->getChild(i), true);
                }
            }
        }
        updataAnnoRoot();
        updateConfigVisible();
        return;
    }
    if (item->whatsThis(0) == QLatin1String("marker") && item->childCount() == 0) {
        // The tree item carries its element index as text in the status tip.
        const int index = item->statusTip(0).toInt();
        if (on) {
            addAnno(index);
        } else {
            removeAnno(index);
        }
        updateConfigVisible();
    }
    // A group row directly under the list: its children are handled one at a time, so the document
    // is written once for each marker.
    if (item->parent() && item->parent()->toolTip(0) == QLatin1String("markerlist") && item->childCount() > 0) {
        for (int i = 0; i < item->childCount(); ++i) {
            setVisibleLayer(item->child(i), on);
        }
    }
}

// Writes the hidden list into the document as "visible" texts. The changes are made in a copy,
// which reaches the document only through setDocumentConfig.
void AnnotationProperty::updateConfigVisible()
{
    const QSet<int> hidden(hiddenIndices.begin(), hiddenIndices.end());
    Config doc = documentConfig();
    for (Config& block : doc.children()) {
        if (block.key() != "annotations") {
            continue;
        }
        // Only the first block holds elements with indices.
        int index = 0;
        for (Config& child : block.children()) {
            // Children of an unknown kind stay as they are.
            if (!kindNames().contains(QString::fromStdString(child.key()))) {
                continue;
            }
            // The index advances for known kinds only: with circle, an unknown child and label,
            // circle is 0 and label is 1, matching the node order.
            child.set("visible", hidden.contains(index++) ? "false" : "true");
        }
        break;
    }
    setDocumentConfig(doc);
    if (map3d.valid()) {
        map3d->mapChange();
    }
}

// Changes the nodes only, not the hidden list or the document, so a later applyVisibility over
// this index goes by the list again.
void AnnotationProperty::setNodeVisible(bool visible, int index)
{
    finishReading();
    for (osg::Group* group : {annoGroup3d.get(), annoGroup2d.get()}) {
        if (group && index >= 0 && index < int(group->getNumChildren())) {
            showNode(group->getChild(unsigned(index)), visible);
        }
    }
}
