// Following an entity with the 3D camera, for the view point chooser.
#include "ScenarioCtrDlg.h"
#include "ViewPointDialog.h"
#include "ZRManip.h"

#include <QTreeWidget>
#include <iostream>

// Lets the user choose an entity and makes the 3D camera follow it. The entities go out by signal;
// the text of the chosen row is later looked up as a name in the entity table. The camera then
// gets a tracking manipulator, with its distance taken from the entity's size and its rotation
// from the named view.
void ScenarioCtrDlg::setViewPointList()
{
    NameMap list;
    for (const auto& e : entityTable) {
        list.insert(std::make_pair(e.second->red, std::make_pair(e.second->typeCode, e.second->name)));
    }
    emit sendViewPointList(list);
}

void ScenarioCtrDlg::setViewPoint()
{
    if (!view3d || entityTable.empty() || !viewPointDialog) {
        return;
    }
    QTreeWidgetItem* item = viewPointDialog->getViewList()->currentItem();
    if (!item) {
        return;
    }
    auto it = entityTable.find(item->text(0).toUtf8().toStdString());
    if (it == entityTable.end()) {
        return;
    }
    commonFunc::_bseNode* node = it->second->node3d;
    // Discards the cached bound, so the radius read below fits the present model.
    node->scaleTransform->dirtyBound();
    trackManipulator->setRotationMode(osgGA::NodeTrackerManipulator::TRACKBALL);
    trackManipulator->setTrackerMode(osgGA::NodeTrackerManipulator::NODE_CENTER_AND_ROTATION);
    // The globe of the document open now is the one to come back to.
    viewPointDialog->keepGlobeManipulator(dynamic_cast<ZRManip*>(view3d->getCameraManipulator()));
    // Passing true sends the new manipulator to its home position, so distance and rotation have
    // to be set afterwards.
    view3d->setCameraManipulator(trackManipulator.get(), true);
    trackManipulator->setTrackNode(node->markerShape.get());
    const osg::Quat rotation = getOrentQuat(viewPointDialog->getOrientName(), it->second);
    const double r = double(node->scaleTransform->getBound().radius());
    std::cout << "distRadius:" << r << std::endl;
    // A radius of 50 puts the camera at 300, and zooming in stops at 50.
    trackManipulator->setDistance(6.0 * r);
    trackManipulator->setMinimumDistance(r, false);
    trackManipulator->setRotation(rotation);
}

osg::Quat ScenarioCtrDlg::getOrentQuat(const std::string& name, commonFunc::_tagBseInfo* entity)
{
    osg::Quat q;
    if (entity && entity->node3d && entity->node3d->entityTransform.valid()) {
        q = entity->node3d->entityTransform->getMatrix().getRotate();
    }
    const double half = osg::PI_2;
    const osg::Vec3d x(1, 0, 0), y(0, 1, 0), z(0, 0, 1);
    // Names are compared exactly as spelled here. A match replaces the entity's own rotation,
    // which is returned for other names.
    if (name == "top") {
        q.makeRotate(-half, z);
    } else if (name == "botton") {
        q.makeRotate(half, z, osg::PI, x, 0.0, y);
    } else if (name == "left") {
        q.makeRotate(-half, z, 0.0, x, -half, y);
    } else if (name == "right") {
        q.makeRotate(half, z, 0.0, x, half, y);
    } else if (name == "front") {
        q.makeRotate(0.0, z, half, x, 0.0, y);
    } else if (name == "back") {
        q.makeRotate(0.0, z, -half, x, osg::PI, y);
    }
    return q;
}
