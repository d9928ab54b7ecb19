// SceneWidget: the scene tree's interaction. Presses, releases and double
// clicks dispatched to the panel of the item's kind, check boxes turned into
// visibility, Insert and Delete, reordering drops and the context menus.
#include "SceneWidget.h"

#include "AnnotationProperty.h"
#include "ElevationLayersProperty.h"
#include "ExtensionsProperty.h"
#include "FeatureModelLayersProperty.h"
#include "FeatureSourceLayersProperty.h"
#include "ImageLayersProperty.h"
#include "MapProperty.h"
#include "MaskLayersProperty.h"
#include "ModelLayersProperty.h"
#include "OtherLayersProperty.h"
#include "PropertyWidget.h"
#include "ResourceTreeView.h"
#include "SceneCategories.h"
#include "ShapeDialog.h"
#include "SimpleLayersProperty.h"
#include "ViewPointProperty.h"

#include <QAction>
#include <QCursor>
#include <QKeyEvent>
#include <QMenu>
#include <QTreeWidgetItem>

namespace {

// The category an item belongs to by the rule order of releases and menus:
// its own key, its parent's key or its leaf kind; -1 when none matches.
int categoryOf(QTreeWidgetItem* item, const int* order, int count)
{
    // The parent's key lets a layer item be recognised through the category it lies under, even
    // when its own key and kind match nothing.
    const QString key = item->toolTip(0);
    const QString parentKey = item->parent() ? item->parent()->toolTip(0) : QString();
    const QString kind = item->whatsThis(0);
    // The first match wins, so for an item that fits several categories the caller's order decides
    // the result.
    for (int i = 0; i < count; ++i) {
        const SceneCategoryInfo* info = SceneCategories::byCode(order[i]);
        if (key == QLatin1String(info->key) || parentKey == QLatin1String(info->key) ||
            kind == QLatin1String(info->leafKind)) {
            return info->code;
        }
    }
    return -1;
}

// Both orders hold the same eleven codes and differ only in the place of 5, the annotations: right
// after 3 for releases, last for menus. Keep a new category in both.
const int kReleaseOrder[] = {0, 1, 4, 2, 3, 5, 7, 10, 9, 8, 6};
const int kMenuOrder[] = {0, 1, 4, 2, 3, 7, 10, 9, 8, 6, 5};

} // namespace

// Maps 0 to 10 to the category panels and 100 to the map panel. Other values, including the -1 of
// categoryOf, give null, which callers use to skip items without a category.
BaseLayersProperty* SceneWidget::getPanel(int code) const
{
    switch (code) {
    case 0:
        return imageProperty;
    case 1:
        return elevationProperty;
    case 2:
        return featureModelProperty;
    case 3:
        return featureSourceProperty;
    case 4:
        return modelProperty;
    case 5:
        return annotationProperty;
    case 6:
        return otherProperty;
    case 7:
        return simpleProperty;
    case 8:
        return extensionsProperty;
    case 9:
        return maskProperty;
    case 10:
        return viewPointProperty;
    case 100:
        return mapProperty;
    default:
        return nullptr;
    }
}

// Handles three cases: the scene root shows the map's properties, an item with a status tip goes
// to the one panel of its kind, and other items are announced to all category panels.
void SceneWidget::slotMousePressItem(QTreeWidgetItem* item, Qt::MouseButton button)
{
    if (!item) {
        return;
    }
    if (item->toolTip(0) == QLatin1String("scene")) {
        mapProperty->mousePressItem(65536, button, item);
        // A right press leaves the property page as it is, because it is about to open the context
        // menu.
        if (button != Qt::RightButton && propertyWidget) {
            propertyWidget->addSceneProperty(mapProperty);
        }
        return;
    }
    if (!item->statusTip(0).isEmpty()) {
        // The status tip of a layer item holds its index as text, so an empty tip marks an item
        // that is no single layer.
        const int index = item->statusTip(0).toInt();
        if (const SceneCategoryInfo* info = SceneCategories::byLeafKind(item->whatsThis(0))) {
            getPanel(info->code)->mousePressItem(index, button, item);
            updataAllLayer(info->code, button);
        }
    } else {
        // The index -1 says that no layer is selected. All eleven panels hear it, as the item
        // alone does not tell which of them held the last selection; the property page is then
        // removed.
        for (int code : {0, 1, 4, 2, 3, 7, 10, 9, 8, 6, 5}) {
            getPanel(code)->mousePressItem(-1, button, item);
        }
        deleteProperty();
    }
    // Kept for slotMouseReleaseItem, which can tell a click on the check box from a plain click
    // only by comparing the two states.
    pressCheckState = item->checkState(0);
}

void SceneWidget::slotMouseReleaseItem(QTreeWidgetItem* item)
{
    if (!item || !item->parent()) {
        return;
    }
    // Visibility is applied only on a real change: unchecked at the press and checked at the
    // release shows the layer, while equal states mean the box was not toggled.
    if (item->checkState(0) != pressCheckState) {
        setVisibleLayer(item);
    }
    // Remembered for the keyboard: the next Insert or Delete acts on this category. It becomes -1
    // when the item matches none, and then no panel is called.
    currentCategory = categoryOf(item, kReleaseOrder, int(sizeof(kReleaseOrder) / sizeof(int)));
    if (BaseLayersProperty* panel = getPanel(currentCategory)) {
        panel->mouseReleaseItem(item->whatsThis(0) == QLatin1String("workgroup") ? item : nullptr);
    }
}

// A partly checked item counts as hidden, since only Qt::Checked means visible. Codes 3, 8, 9 and
// 10 take no part in visibility.
void SceneWidget::setVisibleLayer(QTreeWidgetItem* item)
{
    const bool visible = item->checkState(0) == Qt::Checked;
    for (int code : {0, 1, 4, 2, 7, 5, 6}) {
        // Categories that are not in the current scene tree are skipped.
        if (itemPresent[code]) {
            getPanel(code)->setVisibleLayer(item, visible);
        }
    }
}

void SceneWidget::slotMouseDoubleClickItem(QTreeWidgetItem* item)
{
    if (!item) {
        return;
    }
    const QString kind = item->whatsThis(0);
    static const char* const kinds[] = {"imagelayer", "elevationlayer", "vectorlayer", "featuremodellayer",
                                        "viewpoint",  "simplemodel",    "marker"};
    for (const char* k : kinds) {
        if (kind == QLatin1String(k)) {
            // The lookup result is used without a null test, so each text in the list above must
            // be a leaf kind known to SceneCategories.
            getPanel(SceneCategories::byLeafKind(kind)->code)->mouseDoubleClickItem(item, view3D, view2D);
            return;
        }
    }
}

void SceneWidget::slotKeyReleaseItem(QKeyEvent* event)
{
    const int category = currentCategory;
    // The category is used up by any key release, even one that does nothing. After a click on an
    // image layer the first Insert emits addImage; a second one finds -1 and does nothing until
    // the mouse is released on an item again.
    currentCategory = -1;
    if (!event) {
        return;
    }
    if (event->key() == Qt::Key_Insert) {
        // Category 5, the annotations, has no case here, so Insert does nothing for it.
        switch (category) {
        case 0:
            emit addImage();
            break;
        case 1:
            emit addElevation();
            break;
        case 2:
            emit addFeatureModel();
            break;
        case 3:
            emit addFeatureSource();
            break;
        case 4:
            emit addVector();
            break;
        case 6:
            emit addOtherLayer();
            break;
        case 7:
            emit addSimpleModel();
            break;
        case 8:
            emit addExtensions();
            break;
        case 9:
            emit addMask();
            break;
        case 10:
            emit addViewPoint();
            break;
        default:
            break;
        }
    } else if (event->key() == Qt::Key_Delete && category != -1) {
        // The question comes only when a category is selected, and the panel is not touched unless
        // the user agrees.
        if (confirmDelete()) {
            if (BaseLayersProperty* panel = getPanel(category)) {
                panel->deleteNode();
            }
        }
    }
}

void SceneWidget::slotDropItem(QTreeWidgetItem* current, QTreeWidgetItem* previous)
{
    // Reordering is allowed only among items of one parent, so a layer cannot be dropped into
    // another category or work group.
    if (!current || !previous || !current->parent() || !previous->parent() || current->parent() != previous->parent()) {
        return;
    }
    const QString kind = current->whatsThis(0);
    if (kind == QLatin1String("imagelayer")) {
        imageProperty->dropItem(current, previous);
        if (itemImage) {
            itemImage->setExpanded(true);
        }
    } else if (kind == QLatin1String("vectorlayer")) {
        modelProperty->dropItem(current, previous);
        if (itemModel) {
            itemModel->setExpanded(true);
        }
    } else if (kind == QLatin1String("featuremodellayer")) {
        featureModelProperty->dropItem(current, previous);
        if (itemFeatureModel) {
            itemFeatureModel->setExpanded(true);
        }
    }
    // Runs for kinds without a reordering branch too, so no property page outlives a drop within
    // one parent.
    deleteProperty();
}

void SceneWidget::addMenuProperty(QMenu* menu, QString key, bool hidden)
{
    QAction* action = menu->addAction(tr(key.toUtf8().constData()));
    // The tool tip carries the untranslated key, which on_editSubMenuAction reads back. The
    // visible text depends on the language and could not be compared with the tree.
    action->setToolTip(key);
    // Only a category that is currently shown gets a tick; a hidden one appears as a plain entry.
    action->setCheckable(!hidden);
    action->setChecked(!hidden);
    connect(action, &QAction::triggered, this, &SceneWidget::on_editSubMenuAction);
}

void SceneWidget::slotRightButtonMenu(QTreeWidgetItem* item)
{
    if (!item) {
        return;
    }
    if (item->toolTip(0) == QLatin1String("scene")) {
        // The menu can live on the stack because exec() returns only after it is closed, and the
        // triggered slots run before that.
        QMenu menu(this);
        for (int i = 0; i < item->childCount(); ++i) {
            addMenuProperty(&menu, item->child(i)->toolTip(0), item->child(i)->isHidden());
        }
        menu.addSeparator();
        const struct
        {
            const char* text;
            void (SceneWidget::*slot)();
        } entries[] = {
            {"add image", &SceneWidget::on_addImage},
            {"add elevation", &SceneWidget::on_addElevation},
            {"add vector", &SceneWidget::on_addVector},
            {"add featuremodel", &SceneWidget::on_addFeatureModel},
            {"add featuresource", &SceneWidget::on_addFeatureSource},
            {"add mask", &SceneWidget::on_addMask},
            {"add model", &SceneWidget::on_addSimpleModel},
            {"add viewpoint", &SceneWidget::on_addViewPoint},
            {"add extensions", &SceneWidget::on_addExtensions},
            {"add other layer", &SceneWidget::on_addOtherLayer},
        };
        for (const auto& entry : entries) {
            QAction* action = menu.addAction(tr(entry.text));
            connect(action, &QAction::triggered, this, entry.slot);
        }
        menu.exec(QCursor::pos());
        return;
    }
    // A work group is passed on under the fixed key "workgroup", so that panels see the same key
    // for each group whatever its tool tip says.
    const bool group = item->whatsThis(0) == QLatin1String("workgroup");
    const QString key = group ? QStringLiteral("workgroup") : item->toolTip(0);
    // Index 0 is also what an item without a status tip gets, so a panel has to tell the two apart
    // by the key or the item.
    const int index = item->statusTip(0).isEmpty() ? 0 : item->statusTip(0).toInt();
    const int category = categoryOf(item, kMenuOrder, int(sizeof(kMenuOrder) / sizeof(int)));
    if (BaseLayersProperty* panel = getPanel(category)) {
        panel->rightButtonMenuItem(key, index, item);
    }
}

void SceneWidget::on_editSubMenuAction()
{
    auto* action = qobject_cast<QAction*>(sender());
    if (!action || !sceneRoot) {
        return;
    }
    // The key is looked up again among the root's children, and nothing is hidden or shown when no
    // category carries it.
    const QString key = action->toolTip();
    for (int i = 0; i < sceneRoot->childCount(); ++i) {
        if (sceneRoot->child(i)->toolTip(0) == key) {
            setHiddenItem(key);
            return;
        }
    }
}

// This slot and the nine after it only pass a menu choice on as a signal, the same signals that
// Insert emits in slotKeyReleaseItem.
void SceneWidget::on_addImage()
{
    emit addImage();
}
void SceneWidget::on_addElevation()
{
    emit addElevation();
}
void SceneWidget::on_addVector()
{
    emit addVector();
}
void SceneWidget::on_addFeatureModel()
{
    emit addFeatureModel();
}
void SceneWidget::on_addFeatureSource()
{
    emit addFeatureSource();
}
void SceneWidget::on_addSimpleModel()
{
    emit addSimpleModel();
}
void SceneWidget::on_addViewPoint()
{
    emit addViewPoint();
}
void SceneWidget::on_addMask()
{
    emit addMask();
}
void SceneWidget::on_addExtensions()
{
    emit addExtensions();
}
void SceneWidget::on_addOtherLayer()
{
    emit addOtherLayer();
}

void SceneWidget::updataMousePress()
{
    if (resourceTree) {
        // Repeats a left press on the current item to refresh panels and properties. With no
        // current item the slot receives null and returns.
        slotMousePressItem(resourceTree->currentItem(), Qt::LeftButton);
    }
}

void SceneWidget::deleteProperty()
{
    if (propertyWidget) {
        propertyWidget->deleteProperty();
    }
}

void SceneWidget::clearProperty()
{
    // The list type is written out because the panels are of different classes, from which a bare
    // brace list could not deduce a common type. All twelve must exist, as the loop calls them
    // without a test.
    for (BaseLayersProperty* panel : std::initializer_list<BaseLayersProperty*>{
             mapProperty, imageProperty, elevationProperty, modelProperty, featureModelProperty, featureSourceProperty,
             simpleProperty, viewPointProperty, maskProperty, extensionsProperty, otherProperty, annotationProperty}) {
        panel->clearProperty();
    }
}

// Takes the scene tree apart for the document being closed: first the reading of annotations, then
// the category items, then the root, and last the contents of the panels.
void SceneWidget::removeProperty()
{
    // The document goes: what is left of its annotations is not filed.
    if (annotationProperty) {
        annotationProperty->stopReading();
    }
    for (int code = 0; code <= 10; ++code) {
        // A reference to the stored pointer, so that setting it to null below clears the member
        // itself and not a copy.
        QTreeWidgetItem*& item = categoryItem(code);
        if (item) {
            if (sceneRoot) {
                // removeChild only detaches, so the delete that follows is still needed.
                // Afterwards the root no longer holds the item and cannot delete it a second time.
                sceneRoot->removeChild(item);
            }
            delete item;
            item = nullptr;
        }
        itemPresent[code] = false;
    }
    delete sceneRoot;
    sceneRoot = nullptr;
    lastItem = nullptr;
    if (shapeDialog) {
        // The dialog's handler is removed while the dialog still exists to do it.
        shapeDialog->removeHandler();
        delete shapeDialog;
        shapeDialog = nullptr;
    }
    for (auto& groups : workgroupItems) {
        groups.clear();
    }
    clearProperty();
}

// Takes a category out of the tree without deleting it, unlike removeProperty: the stored pointer
// stays valid. Only codes 0, 1, 2, 4 and 7 can be removed this way.
void SceneWidget::removeCurrentItem(int category)
{
    if (category != 0 && category != 1 && category != 2 && category != 4 && category != 7) {
        return;
    }
    QTreeWidgetItem* item = categoryItem(category);
    // The parent test makes a repeated call harmless, since an item already detached no longer has
    // the root as its parent.
    if (item && sceneRoot && item->parent() == sceneRoot) {
        sceneRoot->removeChild(item);
    }
}

bool SceneWidget::annotationsReading() const
{
    return annotationProperty && annotationProperty->isReadingSlices();
}
