// SceneWidget: construction, binding to a scene, the shell operations, the
// shape and attribute dialogs, the picture tab and the region settings store.
#include "SceneWidget.h"

#include "AnnotationProperty.h"
#include "AttributeEditDlg.h"
#include "DrawPictureWidget.h"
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
#include "PublicProperty.h"
#include "ResourceTreeView.h"
#include "SceneCategories.h"
#include "ShapeDialog.h"
#include "SimpleLayersProperty.h"
#include "ViewPointProperty.h"
#include "ZRStringUtil.h"
#include "osgApp.h"

#include <QMainWindow>
#include <QMessageBox>
#include <QSettings>
#include <QSqlDatabase>
#include <QStatusBar>
#include <QTabWidget>
#include <QTreeWidgetItem>

// Builds the tabs first, then the panels, then connects the scene tree's signals, so the panels
// exist before a tree slot can run.
SceneWidget::SceneWidget(const QString&, QMenu*, PropertyWidget* properties, QWidget* parent, Qt::WindowFlags flags)
    : QDockWidget(parent, flags), propertyWidget(properties)
{
    // With the setting on, the dock becomes a tool window with a black background at 60 % opacity;
    // otherwise it keeps its flags except the context-help button.
    if (ZRStringUtil::getSettingVal(QStringLiteral("dockwidgetOpacity"), QStringLiteral("false")).toBool()) {
        setWindowFlags(Qt::Tool | Qt::WindowTitleHint);
        QPalette pal = palette();
        pal.setBrush(QPalette::All, QPalette::Window, QBrush(QColor(0, 0, 0, 255)));
        setPalette(pal);
        // Without this Qt need not paint the palette's black window brush behind the dock.
        setAutoFillBackground(true);
        setWindowOpacity(0.6);
    } else {
        setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    }
    // An empty title bar widget takes the place of the standard dock title bar.
    setTitleBarWidget(new QWidget);
    tabWidget = new QTabWidget;
    setWidget(tabWidget);

    resourceTree = new ResourceTreeView(this);
    tabWidget->addTab(resourceTree, tr("scene"));
    inteRegionTree();
    inteDrawPictureTree();

    mapProperty = new MapProperty(this, nullptr);
    imageProperty = new ImageLayersProperty(nullptr);
    elevationProperty = new ElevationLayersProperty(this, nullptr);
    modelProperty = new ModelLayersProperty(nullptr);
    featureModelProperty = new FeatureModelLayersProperty(nullptr);
    featureSourceProperty = new FeatureSourceLayersProperty(nullptr);
    simpleProperty = new SimpleLayersProperty(nullptr);
    viewPointProperty = new ViewPointProperty(nullptr);
    maskProperty = new MaskLayersProperty(nullptr);
    extensionsProperty = new ExtensionsProperty(nullptr);
    otherProperty = new OtherLayersProperty(nullptr);
    annotationProperty = new AnnotationProperty(nullptr);
    // Each slice of an opening document's annotations is drawn as it comes.
    connect(annotationProperty, &AnnotationProperty::sliceRead, this, [this] {
        // The views are read when the signal arrives, so the redraw goes to those of the document
        // bound at that time. Either may be null.
        for (osgViewer::View* view : {view3D.get(), view2D.get()}) {
            if (view) {
                view->requestRedraw();
            }
        }
    });

    connect(resourceTree, &ResourceTreeView::mousePressItem, this, &SceneWidget::slotMousePressItem);
    connect(resourceTree, &ResourceTreeView::mouseReleaseItem, this, &SceneWidget::slotMouseReleaseItem);
    connect(resourceTree, &ResourceTreeView::rightButtonMenu, this, &SceneWidget::slotRightButtonMenu);
    connect(resourceTree, &ResourceTreeView::mouseDoubleClickItem, this, &SceneWidget::slotMouseDoubleClickItem);
    connect(resourceTree, &ResourceTreeView::dropItem, this, &SceneWidget::slotDropItem);
    connect(resourceTree, &ResourceTreeView::keyReleaseItem, this, &SceneWidget::slotKeyReleaseItem);

    // Must follow the adding of the tabs, because an index without a tab has no effect. Tabs count
    // from 0, so the default 1 picks the second.
    tabWidget->setCurrentIndex(getSettingVal(QStringLiteral("leftTabWidgetIndex"), 1).toInt());
}

// Saves the selected tab and the expanded categories while the widgets still exist, then takes
// down the shape dialog, the region database and the panels. The panels are deleted by hand here
// because the dock owns them.
SceneWidget::~SceneWidget()
{
    setSettingVal(QStringLiteral("leftTabWidgetIndex"), tabWidget->currentIndex());
    QSettings expanded(QStringLiteral("Quorvia"), QStringLiteral("SceneWidget"));
    for (int code = 0; code <= 10; ++code) {
        // A category without an item is skipped, so its stored state from an earlier run stays as
        // it was.
        if (QTreeWidgetItem* item = categoryItem(code)) {
            expanded.setValue(QLatin1String(SceneCategories::byCode(code)->itemKey), item->isExpanded());
        }
    }
    if (shapeDialog) {
        shapeDialog->removeHandler();
        delete shapeDialog;
        shapeDialog = nullptr;
    }
    {
        OpenThreads::ScopedLock<OpenThreads::Mutex> lock(regionMutex);
        // The name is copied first because the handle loses it when it is reset below.
        const QString connection = regionDatabase.connectionName();
        if (regionDatabase.isOpen()) {
            regionDatabase.close();
        }
        // Qt expects no handle to a connection to be left when removeDatabase() is called, so the
        // member is replaced by an empty one first.
        regionDatabase = QSqlDatabase();
        if (!connection.isEmpty()) {
            QSqlDatabase::removeDatabase(connection);
        }
    }
    delete mapProperty;
    delete imageProperty;
    delete elevationProperty;
    delete modelProperty;
    delete featureModelProperty;
    delete featureSourceProperty;
    delete simpleProperty;
    delete viewPointProperty;
    delete maskProperty;
    delete extensionsProperty;
    delete otherProperty;
    delete annotationProperty;
}

void SceneWidget::setMainWindow(QMainWindow* window)
{
    mainWindow = window;
}

// Binds the dock to a document and can be called again for the next one. The order matters: the
// pointers to the old items are nulled before initMap() deletes those items, and sceneProperty()
// needs the new root.
void SceneWidget::addSceneProperty(osgApp* record, osg::ref_ptr<osgViewer::View> view3d,
                                   osg::ref_ptr<osgViewer::View> view2d)
{
    view3D = view3d;
    view2D = view2d;
    app = record;
    deleteProperty();
    sceneRoot = nullptr;
    for (int code = 0; code <= 10; ++code) {
        categoryItem(code) = nullptr;
        workgroupItems[code].clear();
    }
    lastItem = nullptr;
    initMap();
    sceneProperty();
}

void SceneWidget::initMap()
{
    // Deletes all items of the tree, the former root included, so no item pointer from before may
    // be used afterwards.
    resourceTree->clear();
    sceneRoot = new QTreeWidgetItem(resourceTree);
    sceneRoot->setText(0, tr("scene"));
    sceneRoot->setToolTip(0, QStringLiteral("scene"));
    // 41 is 32 + 8 + 1: enabled, accepts drops and selectable. The root therefore cannot be
    // dragged, edited or checked.
    sceneRoot->setFlags(Qt::ItemFlags(41));
    sceneRoot->setExpanded(true);
    currentCategory = -1;
}

// Binds each panel to the document and lets it file its layers in the tree, then reads the region
// tab again.
void SceneWidget::sceneProperty()
{
    for (bool& present : itemPresent) {
        present = false;
    }
    // This is the working order, not the order of the codes: the map comes first and the
    // annotations last.
    const struct
    {
        int code;
        BaseLayersProperty* panel;
    } order[] = {
        {100, mapProperty},        {0, imageProperty},         {1, elevationProperty}, {4, modelProperty},
        {2, featureModelProperty}, {3, featureSourceProperty}, {7, simpleProperty},    {10, viewPointProperty},
        {9, maskProperty},         {8, extensionsProperty},    {6, otherProperty},     {5, annotationProperty},
    };
    // Every category's check states are set once, when all are filed.
    holdCheckStates();
    for (const auto& step : order) {
        // Each panel gets its code, the app and the dock before it is asked to read its layers.
        step.panel->initProperty(step.code, app, this);
        // Reading in slices returns before all annotations are filed; the rest follow from the
        // event loop. The map, code 100, is only bound, since it has no category in the tree.
        if (step.code == 5 && openInSlices) {
            annotationProperty->readAllLayerInSlices();
        } else if (step.code != 100) {
            step.panel->readAllLayer();
        }
    }
    releaseCheckStates();
    // The region tab is read anew for each document: empty it first, or each
    // further document would add its marks and region item once more.
    regionTree->clear();
    // The clear() above deleted the marking group, so the pointer must not outlive it.
    markingItem = nullptr;
    initTempMarking();
    initDataBase();
    readDataBase();
}

// Shows the panel of a category in the property dock. A right press changes nothing there, and
// neither does a code without a panel, such as 11.
void SceneWidget::updataAllLayer(int category, Qt::MouseButton button)
{
    if (button == Qt::RightButton || !propertyWidget) {
        return;
    }
    switch (category) {
    case 0:
        propertyWidget->addSceneProperty(imageProperty);
        break;
    case 1:
        propertyWidget->addSceneProperty(elevationProperty);
        break;
    case 2:
        propertyWidget->addSceneProperty(featureModelProperty);
        break;
    case 3:
        propertyWidget->addSceneProperty(featureSourceProperty);
        break;
    case 4:
        propertyWidget->addSceneProperty(modelProperty);
        break;
    case 5:
        propertyWidget->addSceneProperty(annotationProperty);
        break;
    case 6:
        propertyWidget->addSceneProperty(otherProperty);
        break;
    case 7:
        propertyWidget->addSceneProperty(simpleProperty);
        break;
    case 8:
        propertyWidget->addSceneProperty(extensionsProperty);
        break;
    case 9:
        propertyWidget->addSceneProperty(maskProperty);
        break;
    case 10:
        propertyWidget->addSceneProperty(viewPointProperty);
        break;
    case 100:
        propertyWidget->addSceneProperty(mapProperty);
        break;
    default:
        break;
    }
}

// Shows the message for 2000 ms; without a main window it does nothing.
void SceneWidget::setStatusBar()
{
    if (mainWindow) {
        mainWindow->statusBar()->showMessage(
            ZRStringUtil::getMainTranslate(QStringLiteral("Loading Data,Please Wait!")), 2000);
    }
}

// Leaves a new dialog in shapeDialog, so each drawing starts from a fresh one and at most one is
// current.
void SceneWidget::openShapeDialog()
{
    if (shapeDialog) {
        // Closing saves the shape in progress; the closed dialog then goes
        // with its drawing groups.
        shapeDialog->close();
        // Deletion waits for the event loop, so a call that began inside the old dialog can still
        // return through it.
        shapeDialog->deleteLater();
        shapeDialog = nullptr;
    }
    shapeDialog = new ShapeDialog(tr("add shapes"), app, this, tabWidget);
}

// Starts a new shape of the given kind. The dialog is shown only for flag false with value 0; in
// the other cases it works unseen.
void SceneWidget::addShapes(QString shapeKey, bool flag, int value)
{
    openShapeDialog();
    shapeDialog->initHandler(flag, value);
    // The offset is from the dock's top left corner: with that corner at (100, 50) on the screen,
    // the dialog goes to (730, 55).
    shapeDialog->move(mapToGlobal(QPoint(630, 5)));
    shapeDialog->setShapesIndex(shapeKey);
    if (!flag && value == 0) {
        shapeDialog->show();
    }
}

// Follows the steps of addShapes() for a "place" shape with the chosen picture, but keeps the
// dialog hidden.
void SceneWidget::on_choosePicture(QString path)
{
    openShapeDialog();
    shapeDialog->setPlaceImageUrl(path);
    shapeDialog->initHandler(false, 0);
    shapeDialog->move(mapToGlobal(QPoint(630, 5)));
    shapeDialog->setShapesIndex(QStringLiteral("place"));
    shapeDialog->hide();
}

void SceneWidget::openAttributeEditDlg(osgEarth::Config config, int index, osg::Node* node)
{
    // Created on first use and then reused; each call replaces what it describes. Without an app
    // it gets a null map node.
    if (!attributeEditDlg) {
        attributeEditDlg = new AttributeEditDlg(tabWidget);
    }
    attributeEditDlg->setDescription(app ? app->_mapNode.get() : nullptr, config, index, node);
    attributeEditDlg->show();
}

void SceneWidget::inteDrawPictureTree()
{
    drawPictureWidget = new DrawPictureWidget(this);
    tabWidget->addTab(drawPictureWidget, tr("draw"));
    connect(drawPictureWidget, &DrawPictureWidget::sendChoosePath, this, &SceneWidget::on_choosePicture);
}

bool SceneWidget::confirmDelete()
{
    // Only the Yes button gives true; dismissing the box counts as No.
    return QMessageBox::question(this, PublicProperty::getTranslateString(QStringLiteral("delete")),
                                 PublicProperty::getTranslateString(QStringLiteral("Sure to delete?")),
                                 QMessageBox::Yes | QMessageBox::No, QMessageBox::NoButton) == QMessageBox::Yes;
}

// --- region settings store ---

QString SceneWidget::regionStoreName() const
{
    // Each interface language has a store of its own, so marks and the last tab saved under one
    // language are not found under another.
    return QStringLiteral("SceneWidgetRegion") + ZRStringUtil::getLanguageName();
}

QVariant SceneWidget::getSettingVal(QString key, QVariant defaultValue)
{
    QSettings settings(QStringLiteral("QuorviaEdit"), regionStoreName());
    return settings.value(key, defaultValue);
}

void SceneWidget::setSettingVal(const QString& key, const QVariant& value)
{
    QSettings settings(QStringLiteral("QuorviaEdit"), regionStoreName());
    settings.setValue(key, value);
}

void SceneWidget::removeSettingVal(const QString& key)
{
    QSettings settings(QStringLiteral("QuorviaEdit"), regionStoreName());
    settings.remove(key);
}

// Removes the temporary marks and their show flags, and leaves other keys such as the tab index
// alone. The count tells how many numbered keys exist, so it is read first and removed last.
void SceneWidget::removeAllSettingVal()
{
    const int n = getSettingVal(QStringLiteral("temporary_marking_count"), 0).toInt();
    for (int i = 0; i < n; ++i) {
        removeSettingVal(QStringLiteral("temporary_marking") + QString::number(i));
        removeSettingVal(QStringLiteral("temporary_marking_show") + QString::number(i));
    }
    removeSettingVal(QStringLiteral("temporary_marking_count"));
}

// Removes stored mark i and closes the gap, keeping the entries numbered from 0 without holes.
// With 4 marks and i = 1, entries 2 and 3 move to 1 and 2, entry 3 is removed and the count
// becomes 3. Only the store changes, not markStoreIndices.
void SceneWidget::removeSingeSettingVal(int i)
{
    const int n = getSettingVal(QStringLiteral("temporary_marking_count"), 0).toInt();
    // With an empty store every i is refused here, so n - 1 below is never negative.
    if (i < 0 || i >= n) {
        return;
    }
    // The show flags move with their marks, so no mark inherits the flag of
    // the one before it.
    for (int a = i; a < n - 1; ++a) {
        const QString next = QString::number(a + 1);
        setSettingVal(QStringLiteral("temporary_marking") + QString::number(a),
                      getSettingVal(QStringLiteral("temporary_marking") + next, QString()));
        // A mark stored without a show flag counts as shown, and the move writes that out.
        setSettingVal(QStringLiteral("temporary_marking_show") + QString::number(a),
                      getSettingVal(QStringLiteral("temporary_marking_show") + next, true));
    }
    // After the shift the last entry is a copy of the one before it. If i was the last mark, the
    // loop did not run and this removes the mark itself.
    removeSettingVal(QStringLiteral("temporary_marking") + QString::number(n - 1));
    removeSettingVal(QStringLiteral("temporary_marking_show") + QString::number(n - 1));
    setSettingVal(QStringLiteral("temporary_marking_count"), n - 1);
}
