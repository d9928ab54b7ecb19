/*
 * Shows one panel's property tree at a time and routes right clicks back to the panel concerned.
 * Each addSceneProperty overload stores its panel, asks it for a root property and passes that to
 * showRoot, which swaps the browser's content and binds the panel's manager to the shared editor
 * factory. The stored pointers outlast the tree on display, and slotRightButtonMenu chooses among
 * them by the tag on the clicked row's topmost ancestor.
 */
#include "PropertyWidget.h"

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
#include "SimpleLayersProperty.h"
#include "ViewPointProperty.h"
#include "ZRStringUtil.h"
#include "qttreepropertybrowser.h"
#include "qtvariantproperty.h"

#include <QTreeWidgetItem>

// The title and menu arguments are ignored.
PropertyWidget::PropertyWidget(const QString&, QMenu*, QWidget* parent, Qt::WindowFlags flags)
    : QDockWidget(parent, flags)
{
    if (ZRStringUtil::getSettingVal(QStringLiteral("dockwidgetOpacity"), QStringLiteral("false")).toBool()) {
        // Replaces all flags, including those passed in. Qt::Tool makes the dock a window of its
        // own, and it has to come first because Qt ignores an opacity set on a widget that is not
        // a window.
        setWindowFlags(Qt::Tool | Qt::WindowTitleHint);
        setMaskColor(QColor(0, 0, 0, 255), 0.6);
    } else {
        setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    }
    // An empty widget takes the place of the standard title bar.
    setTitleBarWidget(new QWidget);

    manager = new QtVariantPropertyManager;
    factory = new QtVariantEditorFactory(this);
    browser = new QtTreePropertyBrowser(this);
    browser->setFactoryForManager(manager, factory);
    setWidget(browser);
    connect(browser, &QtTreePropertyBrowser::rightButtonMenu, this, &PropertyWidget::slotRightButtonMenu);
}

PropertyWidget::~PropertyWidget() = default;

void PropertyWidget::setMaskColor(const QColor& color, double opacity)
{
    // An invalid colour leaves the opacity unchanged too.
    if (!color.isValid()) {
        return;
    }
    QPalette pal = palette();
    pal.setBrush(QPalette::All, QPalette::Window, QBrush(color));
    setPalette(pal);
    // Without this a child widget does not paint the palette's Window brush itself.
    setAutoFillBackground(true);
    setWindowOpacity(opacity);
}

void PropertyWidget::deleteProperty()
{
    // Deleting a property takes it out of the browser and out of its manager.
    const QList<QtBrowserItem*> items = browser->topLevelItems();
    // The list is a copy, so rows vanishing with their property do not disturb the loop.
    for (QtBrowserItem* item : items) {
        delete item->property();
    }
}

void PropertyWidget::showRoot(BaseLayersProperty* panel, QtProperty* root, int limit)
{
    // The root to show is taken before the browser is cleared: a panel that
    // did not rebuild its tree hands back the root shown now, which must
    // survive the clearing.
    const QList<QtBrowserItem*> items = browser->topLevelItems();
    for (QtBrowserItem* item : items) {
        QtProperty* shown = item->property();
        // The same root is only detached, then added again below, which gives it new rows.
        if (shown == root) {
            browser->removeProperty(shown);
        } else {
            delete shown;
        }
    }
    // With no panel or no root the browser simply stays empty.
    if (!panel || !root) {
        return;
    }
    // Editors are looked up by a property's manager, so without this binding the panel's values
    // could not be edited in place.
    if (QtVariantPropertyManager* panelManager = panel->getVariantPropertyManager()) {
        browser->setFactoryForManager(panelManager, factory);
    }
    setExpanded(browser->addProperty(root), false, 0, limit);
}

// Walks the rows depth first. Those above limit are opened and the deeper ones get expand: with
// limit 2 and expand false, the root (depth 0) and its children (depth 1) open, while
// grandchildren are closed.
void PropertyWidget::setExpanded(QtBrowserItem* item, bool expand, int depth, int limit)
{
    if (!item) {
        return;
    }
    browser->setExpanded(item, depth < limit ? true : expand);
    for (QtBrowserItem* child : item->children()) {
        QtProperty* property = child->property();
        auto* variantManager =
            property ? dynamic_cast<QtVariantPropertyManager*>(property->propertyManager()) : nullptr;
        // A colour carries its channels as child properties. It stays closed whatever the limit,
        // and skipping the recursion leaves those children alone.
        if (variantManager && variantManager->propertyType(property) == QVariant::Color) {
            browser->setExpanded(child, false);
            continue;
        }
        setExpanded(child, expand, depth + 1, limit);
    }
}

// As in the other overloads, the panel is stored without taking ownership, and null both forgets
// it and empties the browser. Limit 3 opens depths 0 to 2.
void PropertyWidget::addSceneProperty(MapProperty* panel)
{
    mapPanel = panel;
    showRoot(panel, panel ? panel->setMapPropert() : nullptr, 3);
}

// Changes the image pointer only; panels of other kinds stay stored and can still receive right
// clicks.
void PropertyWidget::addSceneProperty(ImageLayersProperty* panel)
{
    imagePanel = panel;
    showRoot(panel, panel ? panel->setImageLayersPropert() : nullptr, 2);
}

void PropertyWidget::addSceneProperty(ElevationLayersProperty* panel)
{
    elevationPanel = panel;
    showRoot(panel, panel ? panel->setElevationLayersPropert() : nullptr, 2);
}

// Limit 4 opens two levels more than the image and elevation trees get.
void PropertyWidget::addSceneProperty(ModelLayersProperty* panel)
{
    modelPanel = panel;
    showRoot(panel, panel ? panel->setModelLayersPropert() : nullptr, 4);
}

void PropertyWidget::addSceneProperty(FeatureModelLayersProperty* panel)
{
    featureModelPanel = panel;
    showRoot(panel, panel ? panel->setFeatureModelLayersPropert() : nullptr, 3);
}

void PropertyWidget::addSceneProperty(FeatureSourceLayersProperty* panel)
{
    featureSourcePanel = panel;
    showRoot(panel, panel ? panel->setFeatureSourceLayersPropert() : nullptr, 2);
}

void PropertyWidget::addSceneProperty(SimpleLayersProperty* panel)
{
    simplePanel = panel;
    showRoot(panel, panel ? panel->setSimpleLayersPropert() : nullptr, 4);
}

void PropertyWidget::addSceneProperty(ViewPointProperty* panel)
{
    viewPointPanel = panel;
    showRoot(panel, panel ? panel->setViewPointPropert() : nullptr, 2);
}

void PropertyWidget::addSceneProperty(MaskLayersProperty* panel)
{
    maskPanel = panel;
    showRoot(panel, panel ? panel->setMaskLayersPropert() : nullptr, 2);
}

void PropertyWidget::addSceneProperty(ExtensionsProperty* panel)
{
    extensionsPanel = panel;
    showRoot(panel, panel ? panel->setExtensionsPropert() : nullptr, 2);
}

void PropertyWidget::addSceneProperty(OtherLayersProperty* panel)
{
    otherPanel = panel;
    showRoot(panel, panel ? panel->setOtherLayersPropert() : nullptr, 2);
}

void PropertyWidget::addSceneProperty(AnnotationProperty* panel)
{
    annotationPanel = panel;
    showRoot(panel, panel ? panel->setAnnotationPropert() : nullptr, 3);
}

// Climbs from the clicked row to its top-level row, whose What's This text tells which panel is
// meant.
void PropertyWidget::slotRightButtonMenu(QTreeWidgetItem* item)
{
    if (!item) {
        return;
    }
    QTreeWidgetItem* top = item;
    while (top->parent()) {
        top = top->parent();
    }
    const QString key = top->whatsThis(0);
    BaseLayersProperty* panel = nullptr;
    // The map's key must match exactly, whereas the tags below may be just part of a longer key.
    if (mapPanel && key == QLatin1String("scene")) {
        panel = mapPanel;
    } else {
        // Built anew on each call so that it holds the current panel pointers; a static table
        // would keep those of the first call.
        const struct
        {
            const char* tag;
            BaseLayersProperty* panel;
        } routes[] = {
            {"imagelayers@", imagePanel},
            {"elevationlayers@", elevationPanel},
            {"vectorlayers@", modelPanel},
            {"featuremodellayers@", featureModelPanel},
            {"featuresourcelayers@", featureSourcePanel},
            {"viewpoints@", viewPointPanel},
            {"masklayers@", maskPanel},
            {"extensions@", extensionsPanel},
            {"otherlayers@", otherPanel},
            {"modellist@", simplePanel},
            {"markerlist@", annotationPanel},
        };
        for (const auto& route : routes) {
            // A kind whose panel was not set is passed over; the first match ends the search.
            if (route.panel && key.contains(QLatin1String(route.tag))) {
                panel = route.panel;
                break;
            }
        }
    }
    // The panel gets the row that was clicked, not its top-level row. A key that matches nothing
    // is ignored.
    if (panel) {
        panel->rightButtonMenu(item);
    }
}
