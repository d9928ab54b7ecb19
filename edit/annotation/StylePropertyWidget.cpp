/*
 * Shows a style tree owned by the drawing dialog and remembers, by path, whether its top row was
 * expanded. Showing a tree first empties the dock through deleteProperty, which saves that state,
 * and then restores it for the new top property if its path is known.
 */
#include "StylePropertyWidget.h"

#include "ShapeDialog.h"
#include "qttreepropertybrowser.h"
#include "qtvariantproperty.h"

#include <QTreeWidgetItem>

StylePropertyWidget::StylePropertyWidget(QWidget* parent, Qt::WindowFlags flags) : QDockWidget(parent, flags)
{
    variantManager = new QtVariantPropertyManager(this);
    editorFactory = new QtVariantEditorFactory(this);
    propertyBrowser = new QtTreePropertyBrowser(this);
    propertyBrowser->setFactoryForManager(variantManager, editorFactory);
    setWidget(propertyBrowser);
    connect(propertyBrowser, &QtTreePropertyBrowser::rightButtonMenu, this, &StylePropertyWidget::slotRightButtonMenu);
}

StylePropertyWidget::~StylePropertyWidget()
{
    propertyBrowser->clear();
}

void StylePropertyWidget::addStyleProperty(ShapeDialog* owner)
{
    // Set even when null, so that the dock ends up empty and right clicks are ignored.
    dialog = owner;
    deleteProperty();
    if (!owner) {
        return;
    }
    // The rows come from the dialog's manager, not from the one created here, and can be edited
    // only if that manager has a factory too.
    if (QtVariantPropertyManager* manager = owner->getVariantPropertyManager()) {
        propertyBrowser->setFactoryForManager(manager, editorFactory);
    }
    if (QtProperty* top = owner->setShapeStylePropert()) {
        QtBrowserItem* item = propertyBrowser->addProperty(top);
        const QString path = top->whatsThis();
        propertyToPath.insert(top, path);
        pathToProperty.insert(path, top);
        if (item && expandedByPath.contains(path)) {
            propertyBrowser->setExpanded(item, expandedByPath.value(path));
        }
    }
}

void StylePropertyWidget::deleteProperty()
{
    // The state has to be read before clear, which destroys the browser items.
    for (QtBrowserItem* item : propertyBrowser->topLevelItems()) {
        const QString path = propertyToPath.value(item->property(), item->property()->whatsThis());
        expandedByPath.insert(path, propertyBrowser->isExpanded(item));
    }
    // The shown properties belong to the dialog's manager; the dock only
    // takes them off its tree.
    propertyBrowser->clear();
    propertyToPath.clear();
    pathToProperty.clear();
}

void StylePropertyWidget::slotRightButtonMenu(QTreeWidgetItem* item)
{
    if (item && dialog) {
        dialog->rightButtonMenu(item);
    }
}
