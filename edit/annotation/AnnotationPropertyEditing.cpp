// AnnotationProperty: selection under the mouse, the workgroups that move
// together and reopening an element in the drawing dialog for point editing.
#include "AnnotationProperty.h"

#include "PublicProperty.h"
#include "SceneDock.h"
#include "ShapeDialog.h"

#include <QAction>
#include <QMenu>
#include <osgEarthAnnotation/CircleNode>
#include <osgEarthAnnotation/EllipseNode>
#include <osgEarthAnnotation/ModelNode>
#include <osgEarthAnnotation/RectangleNode>
#include <osgEarthFeatures/GeometryUtils>

using osgEarth::Config;

namespace {

// The drawing kind codes of the single-position elements.
int kindCode(const std::string& key)
{
    // "feature" has no code here, so it would give -1; editAnnotationPoint() passes 1 or 2 for
    // lines and polygons itself and asks this table only for the other kinds. "circle", for
    // example, gives 6.
    static const std::map<std::string, int> codes = {{"place", 0},          {"label", 4},     {"model", 5},
                                                     {"circle", 6},         {"ellipse", 7},   {"imageoverlay", 8},
                                                     {"local_geometry", 9}, {"rectangle", 10}};
    const auto it = codes.find(key);
    return it == codes.end() ? -1 : it->second;
}

} // namespace

// Works out which element was picked and which elements must move with it. On a hit layIndex holds
// the element's number and moveIndices at least that number; on a miss layIndex is negative and
// moveIndices stays empty.
void AnnotationProperty::setCurrentIndex(osg::Node* node, bool is3d)
{
    finishReading();
    if (!node) {
        layIndex = -2;
        return;
    }
    moveIndices.clear();
    currentItem = nullptr;
    const int index = getAnnoLayerIndex(is3d ? annoGroup3d.get() : annoGroup2d.get(), node);
    layIndex = index;
    if (index < 0) {
        return;
    }
    const std::string workgroup = getLayConfig(index).value("workgroup");
    // The suffix "_c" marks a workgroup whose members move together, such as "north_c". The length
    // test has to come first: for a one-letter name size() - 2 would wrap to a huge position and
    // compare() would throw.
    if (workgroup.size() >= 2 && workgroup.compare(workgroup.size() - 2, 2, "_c") == 0) {
        const int count = getLayerCount();
        for (int i = 0; i < count; ++i) {
            // The picked element matches its own workgroup, so it lands in the list too and needs
            // no separate append. The numbers come out in ascending order.
            if (getLayConfig(i).value("workgroup") == workgroup) {
                moveIndices.append(i);
            }
        }
    } else {
        moveIndices.append(index);
    }
}

// Selects the element and rebuilds the property tree for it. setCurrentIndex() must run first,
// because setAnnotation() finds its element through layIndex alone.
void AnnotationProperty::setCurrentAnnotation(osg::Node* node, bool is3d, bool openAttributes)
{
    setCurrentIndex(node, is3d);
    if (layIndex < 0) {
        return;
    }
    itemChosen = false;
    setAnnotation();
    currentElement = getLayConfig(layIndex);
    if (openAttributes && sceneWidget) {
        sceneWidget->openAttributeEditDlg(currentElement, layIndex, node);
    }
}

// Chooses the group and the armed flag of the view that was clicked. The flag goes on by
// reference, so the overload disarms that view and leaves the other one as it is.
void AnnotationProperty::editAnnotationNode(osg::Node* node, bool deleteIt, bool is3d)
{
    editAnnotationNode(node, deleteIt, is3d ? annoGroup3d.get() : annoGroup2d.get(), is3d ? editArmed3d : editArmed2d,
                       is3d);
}

void AnnotationProperty::editAnnotationNode(osg::Node* node, bool deleteIt, osg::Group* group, bool& armed, bool is3d)
{
    if (deleteIt) {
        // deleteNode() takes no argument, so the target has to be put into layIndex before the
        // call.
        layIndex = getAnnoLayerIndex(group, node);
        // Only a picked element is deleted (a miss must not reach the
        // category-wide deletion).
        if (layIndex >= 0) {
            deleteNode();
        }
        return;
    }
    // Arming lasts for one pick. The flag is cleared even when the pick hits nothing, since
    // editAnnotationPoint() returns at once for a negative index.
    if (armed) {
        editAnnotationPoint(getAnnoLayerIndex(group, node), true, is3d);
        armed = false;
    }
}

// Reopens a stored element as if it were being drawn: the dialog gets its name, style and sizes,
// then its vertices are replayed as map clicks, and last the element is taken out of the document.
// Everything read from the document by index must therefore be read before deleteNode().
void AnnotationProperty::editAnnotationPoint(int index, bool fromPick, bool is3d)
{
    if (index < 0) {
        return;
    }
    osg::ref_ptr<osgEarth::MapNode> mapNode = is3d ? mapNode3d : mapNode2d;
    layIndex = index;
    // A copy, not a reference, so it stays usable after the element has been deleted below.
    const Config element = getLayConfig(index);
    pendingBillboard = element.child("billboard");
    delBillboardByIndex(index);
    const std::string key = element.key();
    if (!kindNames().contains(QString::fromStdString(key)) || !sceneWidget) {
        return;
    }
    // The dialog is opened as "place" whatever the kind is; the setShapeType() calls further down
    // name the real one.
    sceneWidget->addShapes(QStringLiteral("place"), fromPick, 0);
    ShapeDialog* dialog = sceneWidget->getShapeDialog();
    if (!dialog) {
        return;
    }
    const QString style = getCurrntAnnoStyle(index);
    const std::string militaryType = element.value("militarytype");
    editedViewSelector = QString::fromStdString(element.value("is2d3d"));
    if (editedViewSelector.isEmpty()) {
        editedViewSelector = QStringLiteral("map_2d_3d");
    }
    dialog->setShapeName(getAnnotationName(index, element));
    if (!element.value("workgroup").empty()) {
        dialog->setWorkGroup(QString::fromStdString(element.value("workgroup")));
    }
    if (!element.value("description").empty()) {
        dialog->setDescription(QString::fromStdString(element.value("description")));
    }
    if (key == "feature" || key == "imageoverlay") {
        const QString wkt = QString::fromStdString(element.value("geometry"));
        QString typeWord;
        if (key == "feature") {
            // A missing or unreadable width becomes 0.0 here, while the outline code in
            // getPathCurrentPoints() and getPointListInfo() uses -1 for a missing one.
            const double width = element.hasChild("doublelinewidth")
                                     ? QString::fromStdString(element.value("doublelinewidth")).toDouble()
                                     : 0.0;
            if (wkt.contains(QLatin1String("POLYGON"))) {
                typeWord = QStringLiteral("POLYGON");
                // A military type replaces the general shape name, but the number still follows
                // the geometry: 2 for polygons, 1 for lines.
                dialog->setShapeType(militaryType.empty() ? "polygon_area" : militaryType, 2, style, editedViewSelector,
                                     width);
            } else if (wkt.contains(QLatin1String("LINESTRING"))) {
                typeWord = QStringLiteral("LINESTRING");
                dialog->setShapeType(militaryType.empty() ? "polyline" : militaryType, 1, style, editedViewSelector,
                                     width);
            }
        } else {
            // The word is fixed because an image overlay keeps its corners as a polygon;
            // getListGeoPoint() needs it to strip the keyword from the text.
            typeWord = QStringLiteral("POLYGON");
            dialog->setShapeType("imageoverlay", 8, style, editedViewSelector, 0.0);
            dialog->setImageOverlayParameter(QString::fromStdString(element.value("url")), element.value("alpha"),
                                             element);
        }
        // One click per stored vertex, in stored order: "LINESTRING(10 20 0,11 21 0)" gives two
        // clicks. The shape type is set before this, so the clicks go to the right kind of shape.
        for (const osgEarth::GeoPoint& point : getListGeoPoint(wkt, typeWord, is3d)) {
            dialog->mapMouseClick(point, is3d, true);
        }
    } else {
        dialog->setShapeType(key, kindCode(key), style, editedViewSelector, 0.0);
        if (key == "place") {
            std::string icon = element.value("icon");
            if (icon.empty()) {
                // The icon may be found only through the style. The style is worked out on a
                // second copy, so that the element kept for restoring is not changed by it.
                Config styled = element;
                changeStyleConfig(styled);
                icon = styled.child("style").value("icon");
            }
            dialog->setImageUrl(QString::fromStdString(icon));
        } else if (key == "model") {
            // This node is never added to a scene. It is built only so that osgEarth reads the
            // settings with its own defaults, and the ref_ptr frees it at the end of the branch.
            // Circle, ellipse and rectangle do the same.
            osg::ref_ptr<osgEarth::Annotation::ModelNode> node =
                new osgEarth::Annotation::ModelNode(mapNode.get(), element);
            dialog->setModelRotation(node->getLocalRotation());
        } else if (key == "circle") {
            osg::ref_ptr<osgEarth::Annotation::CircleNode> node =
                new osgEarth::Annotation::CircleNode(mapNode.get(), element);
            dialog->setCircleRadius(node->getRadius());
        } else if (key == "ellipse") {
            osg::ref_ptr<osgEarth::Annotation::EllipseNode> node =
                new osgEarth::Annotation::EllipseNode(mapNode.get(), element);
            dialog->setEllipseMajor(node->getRadiusMajor());
            dialog->setEllipseMinor(node->getRadiusMinor());
            dialog->setEllipseRotationAngle(node->getRotationAngle());
        } else if (key == "rectangle") {
            osg::ref_ptr<osgEarth::Annotation::RectangleNode> node =
                new osgEarth::Annotation::RectangleNode(mapNode.get(), element);
            dialog->setRectangleWidth(node->getWidth());
            dialog->setRectangleHeight(node->getHeight());
        } else if (key == "local_geometry") {
            dialog->setLocalGeometry(osgEarth::Features::GeometryUtils::geometryFromWKT(element.value("geometry")));
        }
        // These kinds have a single position, so one replayed click is enough.
        dialog->mapMouseClick(getCurPosition(element, mapNode, is3d), is3d, true);
    }
    // The element leaves the document, the tree and the views; the panel
    // holds a copy until the dialog saves the edited shape, and puts it back
    // when the dialog ends without doing so.
    editedCopy = element;
    deleteNode();
    // The old number no longer stands for this element, so the selection goes to -2, the value
    // getAnnoLayerIndex() also gives for a miss.
    layIndex = -2;
    dialog->holdEditedElement();
}

// Puts the held element back into the document. With nothing held it does nothing, so it may be
// called whenever the dialog ends.
void AnnotationProperty::restoreEditedElement()
{
    if (editedCopy.empty()) {
        return;
    }
    Config element = editedCopy;
    // Emptied before the element is stored, so that a further call cannot insert it twice.
    editedCopy = Config();
    pendingBillboard = element.child("billboard");
    const QString name = getAnnotationName(-1, element);
    storeElement(element, QString(), QString(), false, name, QString::fromStdString(element.value("workgroup")), true);
}

// After this restoreEditedElement() has nothing to put back. It belongs after the edited shape has
// been saved; otherwise the old element would return beside the new one.
void AnnotationProperty::forgetEditedElement()
{
    editedCopy = Config();
}

// Searches from the end, so of several equal elements the one with the highest number is returned:
// with equal elements at 1 and 4 the result is 4. Gives -1 when none is equal.
int AnnotationProperty::findAnnotation(const Config& element)
{
    for (int i = getLayerCount() - 1; i >= 0; --i) {
        if (getLayConfig(i) == element) {
            return i;
        }
    }
    return -1;
}

void AnnotationProperty::editAnnoMenu(QMenu* menu)
{
    if (getLayConfig(layIndex).value("militarytype").empty()) {
        return;
    }
    // The number travels to on_editPoint() as text after the last underscore, "_7" for element 7.
    menuPath = QStringLiteral("_") + QString::number(layIndex);
    auto* action = new QAction(PublicProperty::getTranslateString(QStringLiteral("edit")), this);
    connect(action, &QAction::triggered, this, &AnnotationProperty::on_editPoint);
    menu->addAction(action);
}

void AnnotationProperty::on_editAttributes()
{
    const int index = layIndex;
    if (index < 0 || !sceneWidget) {
        return;
    }
    // The element's node on the globe gets the attributes as a user value too.
    osg::Group* group = annoGroup3d.get();
    // Relies on the 3D group holding its nodes in the same order as the document numbers its
    // elements. Without a group, or with too few children, the dialog gets a null node.
    osg::Node* node = group && unsigned(index) < group->getNumChildren() ? group->getChild(unsigned(index)) : nullptr;
    currentElement = getLayConfig(index);
    sceneWidget->openAttributeEditDlg(currentElement, index, node);
}

void AnnotationProperty::on_editPoint()
{
    // Section -1 is the part after the last underscore, so "_7" gives 7 whatever stands before it.
    // Menu editing always works on the 3D view.
    editAnnotationPoint(menuPath.section(QLatin1Char('_'), -1).toInt(), false, true);
}
