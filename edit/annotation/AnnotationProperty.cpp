/*
 * Keeps three things in step by element index: the "annotations" block of the document, the rows
 * of the scene tree and the node groups under the two map nodes. A change works on a copy of the
 * document, stores it through copyDocumentEverywhere and refreshes the annotations copy, from
 * which addAnnotationToRoot builds the nodes. A build makes fresh nodes for the whole block, but
 * updateBillboard may keep the old 3D ones, using layIndex and shadowGroup to tell an edit or an
 * append from a full rebuild. Entry points that change or rebuild call finishReading first,
 * because an index is only meaningful once every element is filed.
 */
#include "AnnotationProperty.h"

#include "FeatureNodeStruct.h"
#include "PublicProperty.h"
#include "SceneDock.h"
#include "ZRCommon.h"

#include <QTreeWidgetItem>
#include <algorithm>
#include <osg/StateSet>
#include <osgEarth/Capabilities>
#include <osgEarth/Registry>
#include <osgEarthAnnotation/AnnotationNode>
#include <osgEarthAnnotation/AnnotationRegistry>

using osgEarth::Config;
using osgEarth::ConfigSet;

namespace {

// Decides which children of the block count as elements. Readers and deleters must all use this
// test, or their indices would drift apart as soon as the block holds another key.
bool isKind(const std::string& key)
{
    return AnnotationProperty::kindNames().contains(QString::fromStdString(key));
}

// The document's first "annotations" block, or null.
Config* firstBlock(Config& doc)
{
    for (Config& child : doc.children()) {
        if (child.key() == "annotations") {
            // The pointer reaches into doc, so edits through it change doc itself; it must not be
            // used once this child is removed from doc.
            return &child;
        }
    }
    return nullptr;
}

// Replaces the first child of child's key in place (appends it when there is
// none), so the element keeps its key order.
void replaceChild(Config& element, const Config& child)
{
    for (Config& c : element.children()) {
        if (c.key() == child.key()) {
            c = child;
            return;
        }
    }
    element.add(child);
}

void detach(osg::ref_ptr<osg::Group>& group)
{
    if (!group.valid()) {
        return;
    }
    // Each removal shortens the parent list, so parent 0 is the next one until none is left. The
    // caller's reference keeps the group alive after the last parent lets go.
    while (group->getNumParents() > 0) {
        group->getParent(0)->removeChild(group.get());
    }
}

} // namespace

AnnotationProperty::AnnotationProperty(QWidget* parent)
    : BaseLayersProperty(parent), editArmed3d(true), editArmed2d(true), moving(false)
{
    blockKeys << kindNames();
}

AnnotationProperty::~AnnotationProperty()
{
    // The billboards go with their nodes; the views may be gone already.
    if (annoGroup3d.valid() && mapNode3d.valid()) {
        mapNode3d->removeChild(annoGroup3d.get());
    }
    if (annoGroup2d.valid() && mapNode2d.valid()) {
        mapNode2d->removeChild(annoGroup2d.get());
    }
}

const QStringList& AnnotationProperty::kindNames()
{
    static const QStringList kinds{"circle",         "ellipse", "feature", "imageoverlay", "label",
                                   "local_geometry", "place",   "model",   "rectangle"};
    return kinds;
}

ConfigSet AnnotationProperty::annotationElements(const Config& doc)
{
    ConfigSet out;
    for (const Config& child : doc.child("annotations").children()) {
        if (isKind(child.key())) {
            out.push_back(child);
        }
    }
    return out;
}

void AnnotationProperty::resetGroups()
{
    stopReading();
    firstRead = false;
    // A new document (or a re-bound scene) gets fresh groups.
    delBillboard();
    detach(annoGroup3d);
    detach(annoGroup2d);
    annoGroup3d = nullptr;
    annoGroup2d = nullptr;
    // Without a shadow group the next updateBillboard takes its fresh group whole, so no node of
    // the previous document is carried over.
    shadowGroup = nullptr;
    annotations = Config();
}

void AnnotationProperty::readAllLayer()
{
    resetGroups();
    QStringList names;
    const int count = getAnnotationNumber(names);
    if (count > 0 && sceneWidget) {
        sceneWidget->initAnnotationItem();
    }
    const ConfigSet elements = annotationElements(documentConfig());
    if (sceneWidget) {
        sceneWidget->holdCheckStates();
        int i = 0;
        for (const Config& element : elements) {
            // The row gets i, the position among known kinds, which is also the child index of the
            // element's node in the groups.
            sceneWidget->addNode(names.value(i), category, QString::fromStdString(element.value("workgroup")), i);
            ++i;
        }
        sceneWidget->releaseCheckStates();
    }
    // resetGroups left no 3D group, so this call builds the nodes; updataAnnoRoot then applies the
    // visibility to them.
    getAnnoChildConfig();
    updataAnnoRoot();
}

void AnnotationProperty::getAnnoChildConfig()
{
    annotations = documentConfig().child("annotations");
    // Only a missing 3D group causes a build here. With a group in place just the copy is
    // refreshed, and a caller that changed an element must call addAnnotationToRoot itself.
    if (!annoGroup3d.valid()) {
        addAnnotationToRoot();
    }
}

// The rewrites in this class edit a local copy of the document, so nothing they change takes
// effect before this call. The 2D map node and the 2D map are optional.
void AnnotationProperty::copyDocumentEverywhere(const Config& doc)
{
    setDocumentConfig(doc);
    if (mapNode2d.valid()) {
        mapNode2d->setDocumentConfig(doc);
    }
    if (map2d.valid()) {
        map2d->setDocumentConfig(doc);
    }
}

void AnnotationProperty::addAnnotationLayer(Config element)
{
    finishReading();
    // The element's own billboard gives way to the pending one, so that it ends up with a single
    // "billboard" child.
    element.remove("billboard");
    if (pendingBillboard.empty()) {
        pendingBillboard = Config("billboard");
        pendingBillboard.add("enabled", "false");
        pendingBillboard.add("properties", ZRCommon::g_Properties().toUtf8().toStdString());
        pendingBillboard.add("background_color", "#00ff007f");
        pendingBillboard.add("line_color", "#ffff00ff");
        pendingBillboard.add("offset_pixel", "50 150");
        pendingBillboard.add("follow", "true");
        pendingBillboard.add("url", "");
        pendingBillboard.add("width", "100");
        pendingBillboard.add("height", "20");
        element.add(pendingBillboard);
    } else {
        element.add(pendingBillboard);
        pendingBillboard = Config();
    }
    // Asked before the element enters the document: a count of 0 means this is the first one and
    // the category item has to be created.
    if (getAnnotationNumber() == 0 && sceneWidget) {
        sceneWidget->initAnnotationItem();
    }
    // The first block is the one every reader uses: the element goes to its
    // end, and whatever else the block holds stays where it stands.
    Config doc = documentConfig();
    if (Config* block = firstBlock(doc)) {
        block->add(element);
        annotations = *block;
    } else {
        Config fresh("annotations");
        fresh.add(element);
        annotations = fresh;
        doc.add(fresh);
    }
    // The document is complete now, but if a 3D group already exists the new element has no node
    // until addAnnotationToRoot runs, for instance through setTagNode.
    copyDocumentEverywhere(doc);
    updataAnnoRoot();
    editArmed3d = true;
    editArmed2d = true;
}

void AnnotationProperty::delAnnotation(int index)
{
    finishReading();
    delBillboardByIndex(index);
    updataAnnoList(index);
    Config doc = documentConfig();
    Config* block = firstBlock(doc);
    if (block) {
        int i = 0;
        // Other keys are skipped without counting. In a block of place, an unknown key and label,
        // index 1 erases the label. The loop must stop after the erase, which invalidates the
        // iterator.
        for (auto it = block->children().begin(); it != block->children().end(); ++it) {
            if (!isKind(it->key())) {
                continue;
            }
            if (i++ == index) {
                block->children().erase(it);
                break;
            }
        }
        // The remaining nodes are kept instead of rebuilt, so the child is taken out of all three
        // groups to keep child i at element i. The bounds are checked per group, since one may be
        // null or shorter.
        for (osg::Group* group : {annoGroup3d.get(), shadowGroup.get(), annoGroup2d.get()}) {
            if (group && index >= 0 && index < int(group->getNumChildren())) {
                group->removeChild(unsigned(index));
            }
        }
        // The document never keeps an empty block.
        if (block->children().empty()) {
            doc.remove("annotations");
        }
    }
    if (!block) {
        doc.remove("annotations");
    }
    copyDocumentEverywhere(doc);
    annotations = doc.child("annotations");
    // The elements behind the deleted one have moved down by one, so their descriptions must be
    // numbered again: former element 3 is now element 2.
    tagElementNodes();
    updataAnnoRoot();
}

void AnnotationProperty::deleteNode()
{
    finishReading();
    if (!annoGroup3d.valid() || annoGroup3d->getNumChildren() == 0) {
        return;
    }
    if (layIndex >= 0) {
        const int index = layIndex;
        delAnnotation(index);
        if (sceneWidget) {
            sceneWidget->delNode(category, index);
        }
    } else if (layIndex == -1) {
        if (currentItem) {
            // The leaves of the item (a workgroup's elements, or every element
            // of the category item, grouped or not), from the highest index.
            std::vector<int> indices = leafIndices(currentItem);
            // Deleting from the top leaves the lower indices valid. Going upwards through 1 and 3,
            // the deletion of 1 would move element 3 to 2, and the second step would hit the wrong
            // one.
            std::sort(indices.rbegin(), indices.rend());
            // A repeated index would delete twice: the second pass would take the element that has
            // just moved into the place. The sort has put equal values side by side, as
            // std::unique needs.
            indices.erase(std::unique(indices.begin(), indices.end()), indices.end());
            for (int index : indices) {
                delAnnotation(index);
                if (sceneWidget) {
                    sceneWidget->delNode(category, index);
                }
            }
        } else {
            for (int i = getAnnotationNumber() - 1; i >= 0; --i) {
                delAnnotation(i);
            }
            if (sceneWidget) {
                sceneWidget->delLayerItem(category);
            }
            hiddenIndices.clear();
        }
    } else {
        return;
    }
    if (map3d.valid()) {
        map3d->mapChange();
    }
    // No element is current any more; a stale index could make the next updateBillboard treat a
    // rebuild as an edit of that element.
    layIndex = -2;
    BaseLayersProperty::deleteNode();
}

// Unlike deleteNode, this neither resets layIndex nor calls mapChange itself. A negative index is
// ignored.
void AnnotationProperty::deleteOneNode(int index)
{
    finishReading();
    if (index < 0) {
        return;
    }
    delAnnotation(index);
    if (sceneWidget) {
        sceneWidget->delNode(category, index);
    }
}

// Drops children of unknown kinds, so that child i of the result is element i and
// addAnnotationToRoot can add one node per child.
Config AnnotationProperty::encodeAnnotationName(Config block)
{
    Config out;
    for (const Config& child : block.children()) {
        if (isKind(child.key())) {
            out.add(encodeElement(child));
        }
    }
    return out;
}

Config AnnotationProperty::encodeElement(const Config& child)
{
    // Works on a copy; what is adapted here for the registry does not flow back into the document.
    Config element = child;
    const std::string nameKey = child.key() == "place" || child.key() == "label" ? "text" : "name";
    if (element.hasChild(nameKey)) {
        Config name = element.child(nameKey);
        // The round trip leaves valid UTF-8 as it is and turns invalid bytes into replacement
        // characters.
        name.setValue(QString::fromUtf8(name.value().c_str()).toUtf8().toStdString());
        replaceChild(element, name);
    }
    const Config geometry = FeatureNodeStruct::getGeomConf(element);
    // With an empty result the element keeps the geometry it came with.
    if (!geometry.empty()) {
        replaceChild(element, geometry);
    }
    return element;
}

osg::ref_ptr<osg::Node> AnnotationProperty::elementNode(osgEarth::MapNode* mapNode, const Config& element,
                                                        const osgDB::Options* options, bool in3d)
{
    // The selector as layers read it: absent or "map_2d_3d" shows in both maps.
    const std::string view = element.value("is2d3d");
    osg::ref_ptr<osg::Node> node;
    if (view != (in3d ? "map_2d" : "map_3d")) {
        node = osgEarth::Annotation::AnnotationRegistry::instance()->createOne(mapNode, element, options);
    }
    return node.valid() ? node : osg::ref_ptr<osg::Node>(new osg::Group);
}

void AnnotationProperty::addAnnotationToRoot()
{
    // What follows needs every element of the document.
    finishReading();
    // Comes before the test for an empty block, so that the old nodes also leave the views when no
    // element remains.
    removeAnnotationToRoot();
    if (annotations.empty() || annotationElements(documentConfig()).empty()) {
        return;
    }
    const Config prepared = encodeAnnotationName(annotations);
    osg::ref_ptr<osgDB::Options> options = osgEarth::Registry::cloneOrCreateOptions(nullptr);
    // One node per element, so that child i stays element i.
    auto build = [&](osgEarth::MapNode* mapNode, bool in3d) {
        osg::ref_ptr<osg::Group> group = new osg::Group;
        for (const Config& element : prepared.children()) {
            group->addChild(elementNode(mapNode, element, options.get(), in3d).get());
        }
        return group;
    };
    if (mapNode3d.valid()) {
        osg::ref_ptr<osg::Group> fresh = build(mapNode3d.get(), true);
        if (osgEarth::Registry::capabilities().supportsGLSL()) {
            fresh->getOrCreateStateSet()->setDefine("OE_LIGHTING", osg::StateAttribute::ON);
        }
        // Chooses between the fresh group and the shadow group and sets annoGroup3d, which
        // removeAnnotationToRoot has cleared; it must therefore run before the addChild below.
        updateBillboard(fresh.get());
        mapNode3d->addChild(annoGroup3d.get());
        // A separate group sharing the same nodes. If it were annoGroup3d itself, delAnnotation
        // would remove two children from it for one deleted element.
        shadowGroup = new osg::Group;
        for (unsigned i = 0; i < annoGroup3d->getNumChildren(); ++i) {
            shadowGroup->addChild(annoGroup3d->getChild(i));
        }
    }
    if (mapNode2d.valid()) {
        // The 2D group is built anew each time; only the 3D side reuses nodes.
        annoGroup2d = build(mapNode2d.get(), false);
        mapNode2d->addChild(annoGroup2d.get());
    }
    tagElementNodes();
}

void AnnotationProperty::updateBillboard(osg::Group* fresh)
{
    const int freshCount = int(fresh->getNumChildren());
    const int shadowCount = shadowGroup.valid() ? int(shadowGroup->getNumChildren()) : -1;
    // More fresh nodes than kept ones cannot be an edit, so the current index is dropped. With 3
    // kept and 4 fresh nodes the append branch below takes node 3; with 3 and 6 the fresh group is
    // taken whole.
    if (shadowGroup.valid() && shadowCount < freshCount) {
        layIndex = -2;
    }
    osg::ref_ptr<osg::Group> taken;
    if (layIndex >= 0 && shadowCount == freshCount && layIndex < freshCount) {
        // An edit of element k: only node k is new.
        osg::Node* node = fresh->getChild(unsigned(layIndex));
        shadowGroup->setChild(unsigned(layIndex), node);
        taken = shadowGroup;
        osg::Group* asGroup = node->asGroup();
        // A node that is no group, or an empty placeholder group, passes null.
        addBillboardByIndex(layIndex, asGroup && asGroup->getNumChildren() > 0 ? asGroup->getChild(0) : nullptr);
    } else if (layIndex == -2 && shadowGroup.valid() && freshCount == shadowCount + 1) {
        // An element was appended: only its node is new. A rebuild that
        // appended nothing takes the fresh group whole instead of repeating
        // the last node.
        osg::Node* node = fresh->getChild(unsigned(freshCount - 1));
        shadowGroup->addChild(node);
        taken = shadowGroup;
        osg::Group* asGroup = node->asGroup();
        annoGroup3d = taken;
        addBillboardByIndex(freshCount - 1, asGroup && asGroup->getNumChildren() > 0 ? asGroup->getChild(0) : nullptr);
    }
    if (taken.valid()) {
        // addAnnotationToRoot puts the lighting define on the fresh group, so the kept group has
        // to take over its state set.
        taken->setStateSet(fresh->getStateSet());
        annoGroup3d = taken;
        return;
    }
    annoGroup3d = fresh;
    addBillboard();
}

void AnnotationProperty::removeAnnotationToRoot()
{
    // An edit gives the current element a new node, and updateBillboard adds a billboard for it
    // again; the old one goes first. The shadow group is left alone as the source of the nodes to
    // keep.
    if (layIndex >= 0) {
        delBillboardByIndex(layIndex);
    }
    if (annoGroup3d.valid() && mapNode3d.valid()) {
        mapNode3d->removeChild(annoGroup3d.get());
    }
    if (annoGroup2d.valid() && mapNode2d.valid()) {
        mapNode2d->removeChild(annoGroup2d.get());
    }
    annoGroup3d = nullptr;
    annoGroup2d = nullptr;
}

void AnnotationProperty::tagElementNodes(unsigned from, unsigned to)
{
    // The registry numbers its nodes per build, so kept and new nodes could
    // share a description; each element's nodes get one of their own.
    for (osg::Group* group : {annoGroup3d.get(), annoGroup2d.get(), shadowGroup.get()}) {
        if (!group) {
            continue;
        }
        // The default upper limit is cut to the number of children: from 50 to 100 in a group of
        // 70 tags children 50 to 69.
        const unsigned end = std::min(to, group->getNumChildren());
        for (unsigned i = from; i < end; ++i) {
            osg::Node* node = group->getChild(i);
            const std::string text = "annotation-element:" + std::to_string(i);
            osg::Node::DescriptionList& descriptions = node->getDescriptions();
            if (descriptions.empty()) {
                descriptions.push_back(text);
            } else {
                // Only the first description is replaced; further ones stay.
                descriptions[0] = text;
            }
        }
    }
}

void AnnotationProperty::updataAnnoRoot()
{
    getAnnoChildConfig();
    applyVisibility();
}

void AnnotationProperty::editLayer(QString path, int index, const QVariant& value)
{
    finishReading();
    if (path.contains(QLatin1String("rotation_angle"))) {
        setGeometryProperty(value.toDouble(), index, path, QStringLiteral("rotation_angle"));
    } else if (path.contains(QLatin1String("scale"))) {
        setGeometryProperty(value.toDouble(), index, path, QStringLiteral("scale"));
    }
    // Fetched after setGeometryProperty, so that doc includes whatever that call stored.
    Config doc = getParentLayConfig(index);
    editKeyNode(doc, path, path, index, value);
    updataCurentLayer(doc, path, index);
    // A "+text" path renames the row only when it also ends in "text"; paths to other settings
    // below it leave the row alone.
    if (sceneWidget && (path.contains(QLatin1String("+name")) ||
                        (path.contains(QLatin1String("+text")) && path.endsWith(QLatin1String("text"))))) {
        sceneWidget->updataLayerName(value.toString(), category, index);
    }
    if (sceneWidget && path.contains(QLatin1String("+workgroup"))) {
        // The rows are filed by workgroup, so the category is removed and read again. layIndex is
        // set afterwards so that the rebuild below counts as an edit of this element.
        sceneWidget->delLayerItem(category);
        readAllLayer();
        layIndex = index;
    }
    // The order of the three calls matters: the first refreshes the annotations copy that
    // addAnnotationToRoot builds from, and the last applies the visibility to the new nodes.
    updataAnnoRoot();
    addAnnotationToRoot();
    updataAnnoRoot();
}

void AnnotationProperty::updataAllLayer()
{
    finishReading();
    // The property tree is remade before the nodes; the rebuild then follows the same three steps
    // as in editLayer.
    deleteProperty();
    setAnnotation();
    updataAnnoRoot();
    addAnnotationToRoot();
    updataAnnoRoot();
    if (sceneWidget) {
        sceneWidget->updataAllLayer(category, Qt::LeftButton);
    }
}

void AnnotationProperty::setMapLayerPropert(Qt::MouseButton button)
{
    if (button == Qt::LeftButton) {
        setAnnotation();
    }
}

// The arguments are not used: the nodes are built from the annotations copy, so the element must
// already be stored, as addAnnotationLayer does.
void AnnotationProperty::setTagNode(osg::Node*, osg::Node*, QStringList)
{
    finishReading();
    addAnnotationToRoot();
    if (map3d.valid()) {
        map3d->mapChange();
    }
}
