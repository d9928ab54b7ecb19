#include "RTTPickCallback.h"

#include "AnnotationProperty.h"
#include "PluginData.h"
#include "PropertyWidget.h"
#include "SceneWidget.h"
#include "SimpleLayersProperty.h"

#include <QPointer>
#include <QTimer>
#include <iostream>
#include <osg/ValueObject>
#include <osgEarth/Registry>
#include <osgEarth/Terrain>
#include <osgEarthAnnotation/AnnotationNode>
#include <osgEarthAnnotation/FeatureNode>
#include <osgEarthAnnotation/LabelNode>
#include <osgEarthAnnotation/ModelNode>
#include <osgEarthAnnotation/PlaceNode>
#include <osgEarthFeatures/FeatureIndex>

using osgGA::GUIEventAdapter;

RTTPickCallback::RTTPickCallback(osgEarth::Util::Controls::ControlCanvas*, osg::Uniform* highlightUniform,
                                 osg::ref_ptr<osgEarth::MapNode> mapNode, SceneWidget* sceneWidget,
                                 PropertyWidget* propertyDock, bool is3D)
    : highlightUniform(highlightUniform), mapNode(mapNode), propertyDock(propertyDock), is3D(is3D)
{
    if (sceneWidget) {
        this->sceneWidget = sceneWidget;
        annotationPanel = sceneWidget->getAnnotationProperty();
        simplePanel = sceneWidget->getSimpleProperty();
    }
    lastPoint = osgEarth::GeoPoint(mapNode.valid() ? mapNode->getMapSRS() : nullptr, 0.0, 0.0, 0.0);
    view = PluginData::get<osgViewer::View>(is3D ? PluginData::View3d : PluginData::View2d);
}

osgEarth::GeoPoint RTTPickCallback::getGeoPoint(const GUIEventAdapter& ea) const
{
    osgEarth::GeoPoint point;
    osg::Vec3d world;
    if (view && mapNode.valid() && mapNode->getTerrain() &&
        mapNode->getTerrain()->getWorldCoordsUnderMouse(view, ea.getX(), ea.getY(), world)) {
        point.fromWorld(mapNode->getMapSRS(), world);
    }
    return point;
}

bool RTTPickCallback::accept(const GUIEventAdapter& ea, const osgGA::GUIActionAdapter&)
{
    const GUIEventAdapter::EventType type = ea.getEventType();
    if (type == GUIEventAdapter::FRAME) {
        return false;
    }
    pickMode = 0;
    if (type == GUIEventAdapter::PUSH && ea.getButton() == GUIEventAdapter::LEFT_MOUSE_BUTTON) {
        pickMode = 2;
        // Where a drag that follows grabs its object.
        grabPoint = getGeoPoint(ea);
        return true;
    }
    if (type == GUIEventAdapter::MOVE) {
        currentPoint = getGeoPoint(ea);
        pickMode = 4;
        return true;
    }
    if (type == GUIEventAdapter::PUSH && ea.getButton() == GUIEventAdapter::RIGHT_MOUSE_BUTTON) {
        pickMode = 1;
        return true;
    }
    if (type == GUIEventAdapter::KEYUP && ea.getKey() == 'i') {
        pickMode = 5;
        return true;
    }
    if (type == GUIEventAdapter::KEYUP && ea.getKey() == GUIEventAdapter::KEY_Delete) {
        // Removes the object under the mouse (the last one hovered or picked;
        // none once a pick missed), after the question the scene tree asks.
        if (lastKind == 2 && annotationPanel) {
            askDelete(annotationPanel, annotationPanel->getLayIndex(), [](BaseLayersProperty* panel, bool in3d) {
                static_cast<AnnotationProperty*>(panel)->setCurrentIndex(nullptr, in3d);
            });
        } else if (lastKind == 3 && simplePanel) {
            askDelete(simplePanel, simplePanel->getLayIndex(), [](BaseLayersProperty* panel, bool in3d) {
                static_cast<SimpleLayersProperty*>(panel)->setCurrentIndex(nullptr, in3d);
            });
        }
        return true;
    }
    const unsigned mods = ea.getModKeyMask();
    altDown = (mods & (GUIEventAdapter::MODKEY_LEFT_ALT | GUIEventAdapter::MODKEY_RIGHT_ALT)) != 0;
    ctrlDown = (mods & (GUIEventAdapter::MODKEY_LEFT_CTRL | GUIEventAdapter::MODKEY_RIGHT_CTRL)) != 0;
    if (type == GUIEventAdapter::DRAG && (altDown || ctrlDown)) {
        pickMode = 3;
        const osgEarth::GeoPoint point = getGeoPoint(ea);
        // No terrain under the mouse: this step is skipped, the object stays
        // at the last point (rather than jumping to (0, 0)).
        if (!point.isValid()) {
            return true;
        }
        currentPoint = point;
        if (moving) {
            if (moveKind == 2) {
                annotationPanel->moveAnnotationNode(
                    osg::Vec3d(currentPoint.x() - lastPoint.x(), currentPoint.y() - lastPoint.y(), currentPoint.z()),
                    is3D);
            } else if (moveKind == 3) {
                if (simplePanel) {
                    simplePanel->moveSimpleLayer(osg::Vec3d(currentPoint.x(), currentPoint.y(), currentPoint.z()),
                                                 is3D);
                }
            }
        }
        lastPoint = currentPoint;
        return true;
    }
    if (moveKind == 2 && annotationPanel) {
        annotationPanel->endMoveAnnotationNode(moving, is3D, ctrlDown);
    } else if (moveKind == 3) {
        if (simplePanel) {
            simplePanel->endMoveSimpleLayer(moving, ctrlDown);
        } else {
            moving = false;
        }
    }
    moveKind = 0;
    return false;
}

void RTTPickCallback::onHit(osgEarth::ObjectID id)
{
    osgEarth::ObjectIndex* index = osgEarth::Registry::instance()->getObjectIndex();
    if (!index) {
        return;
    }
    osg::ref_ptr<osg::Referenced> object = index->getObject(id);
    auto* features = dynamic_cast<osgEarth::Features::FeatureIndex*>(object.get());
    if (features && features->getFeature(id)) {
        lastKind = 1;
    } else if (auto* annotation = dynamic_cast<osgEarth::Annotation::AnnotationNode*>(object.get())) {
        // Place, feature, label and model nodes are all annotation nodes.
        if (!moving) {
            editAnnotation(annotation, id);
        }
    } else if (auto* group = dynamic_cast<osg::Group*>(object.get())) {
        bool maskEnabled = false;
        group->getUserValue("mask_enabled", maskEnabled);
        editSimpleNode(group, id);
        if (maskEnabled) {
            return;
        }
    } else {
        return;
    }
    if (highlightUniform) {
        highlightUniform->set(static_cast<unsigned>(id));
    }
}

void RTTPickCallback::onMiss()
{
    if (highlightUniform) {
        highlightUniform->set(0u);
    }
    // Nothing is under the mouse any more: Delete has nothing to remove.
    lastKind = 0;
}

void RTTPickCallback::askDelete(BaseLayersProperty* panel, int index, void (*clearCurrent)(BaseLayersProperty*, bool))
{
    // Only one element: an index of -1 would stand for the whole category.
    if (index < 0) {
        return;
    }
    // The question waits until the view's event handling is over, so that no
    // frame runs inside another.
    QPointer<BaseLayersProperty> target(panel);
    QPointer<SceneWidget> dock(sceneWidget);
    const bool in3d = is3D;
    QTimer::singleShot(0, panel, [target, dock, index, clearCurrent, in3d] {
        if (!target || !dock || !dock->confirmDelete()) {
            return;
        }
        if (!target) {
            return; // gone while the question was open
        }
        // Picks answered while the question was open may have moved the
        // current element.
        target->setLayIndex(index);
        target->deleteNode();
        clearCurrent(target.data(), in3d);
    });
}

void RTTPickCallback::editAnnotation(osg::Node* node, osgEarth::ObjectID)
{
    lastKind = 2;
    if (!annotationPanel) {
        return;
    }
    if (pickMode == 1) {
        std::cout << "anno   " << node->getName() << std::endl;
        annotationPanel->editAnnotationNode(node, false, is3D);
    } else if (pickMode == 2) {
        annotationPanel->setCurrentAnnotation(node, is3D, false);
        if (annotationPanel->getLayIndex() != -2 && propertyDock) {
            propertyDock->addSceneProperty(annotationPanel);
        }
    } else if (pickMode == 3) {
        annotationPanel->startMoveAnnotationNode(node, ctrlDown, is3D);
        if (moveKind == 0) {
            moveKind = 2;
        }
        startFromGrab();
        moving = true;
    }
    if (pickMode == 4) {
        annotationPanel->setCurrentIndex(node, is3D);
    }
}

void RTTPickCallback::startFromGrab()
{
    // The pick that starts a move answers a drag event some frames old: the
    // first step measures from where the button went down, so the object
    // follows the whole motion of the pointer, not what is left of it.
    lastPoint = grabPoint.isValid() ? grabPoint : currentPoint;
    grabPoint = osgEarth::GeoPoint();
}

void RTTPickCallback::editSimpleNode(osg::Node* node, osgEarth::ObjectID)
{
    lastKind = 3;
    if (!simplePanel) {
        return;
    }
    if (pickMode == 2) {
        simplePanel->setCurrentSimpleLayer(node, is3D);
        if (simplePanel->getLayIndex() != -2 && propertyDock) {
            propertyDock->addSceneProperty(simplePanel);
        }
    } else if (pickMode == 3) {
        simplePanel->startMoveSimpleLayer(node, ctrlDown, is3D);
        if (moveKind == 0) {
            moveKind = 3;
        }
        startFromGrab();
        moving = true;
    }
    if (pickMode == 4) {
        simplePanel->setCurrentIndex(node, is3D);
    }
}
