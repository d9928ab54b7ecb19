#pragma once
// The dock inside the drawing dialog that shows the style tree of the shape
// being drawn; right clicks on its rows go to the dialog's row menu.
#include <QDockWidget>
#include <QMap>
#include <QPointer>
#include <QString>

class QtProperty;
class QtTreePropertyBrowser;
class QtVariantEditorFactory;
class QtVariantPropertyManager;
class QTreeWidgetItem;
class ShapeDialog;

class StylePropertyWidget : public QDockWidget
{
    Q_OBJECT
public:
    explicit StylePropertyWidget(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~StylePropertyWidget() override;

    // Shows the dialog's style tree (its top property) in the dock.
    void addStyleProperty(ShapeDialog* dialog);
    // Empties the dock, remembering which top rows were expanded.
    void deleteProperty();

    QtTreePropertyBrowser* browser() const { return propertyBrowser; }

private slots:
    void slotRightButtonMenu(QTreeWidgetItem* item);

private:
    QtVariantPropertyManager* variantManager;
    QtVariantEditorFactory* editorFactory;
    QtTreePropertyBrowser* propertyBrowser;
    QPointer<ShapeDialog> dialog;
    QMap<QtProperty*, QString> propertyToPath;
    QMap<QString, QtProperty*> pathToProperty;
    QMap<QString, bool> expandedByPath;
};
