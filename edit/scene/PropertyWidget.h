#pragma once
// The property dock: shows the property tree of one panel at a time, bound to
// the dock's editor factory and expanded to a depth fixed per panel kind, and
// sends right-button requests on its rows back to the panel that owns them.
#include <QDockWidget>

class AnnotationProperty;
class BaseLayersProperty;
class ElevationLayersProperty;
class ExtensionsProperty;
class FeatureModelLayersProperty;
class FeatureSourceLayersProperty;
class ImageLayersProperty;
class MapProperty;
class MaskLayersProperty;
class ModelLayersProperty;
class OtherLayersProperty;
class QMenu;
class QTreeWidgetItem;
class QtBrowserItem;
class QtProperty;
class QtTreePropertyBrowser;
class QtVariantEditorFactory;
class QtVariantPropertyManager;
class SimpleLayersProperty;
class ViewPointProperty;

class PropertyWidget : public QDockWidget
{
    Q_OBJECT
public:
    PropertyWidget(const QString& title = QString(), QMenu* menu = nullptr, QWidget* parent = nullptr,
                   Qt::WindowFlags flags = Qt::WindowFlags());
    ~PropertyWidget() override;

    void addSceneProperty(AnnotationProperty* panel);
    void addSceneProperty(ElevationLayersProperty* panel);
    void addSceneProperty(ExtensionsProperty* panel);
    void addSceneProperty(FeatureModelLayersProperty* panel);
    void addSceneProperty(FeatureSourceLayersProperty* panel);
    void addSceneProperty(ImageLayersProperty* panel);
    void addSceneProperty(MapProperty* panel);
    void addSceneProperty(MaskLayersProperty* panel);
    void addSceneProperty(ModelLayersProperty* panel);
    void addSceneProperty(OtherLayersProperty* panel);
    void addSceneProperty(SimpleLayersProperty* panel);
    void addSceneProperty(ViewPointProperty* panel);

    // Empties the browser.
    void deleteProperty();

    QtTreePropertyBrowser* getBrowser() const { return browser; }

private slots:
    void slotRightButtonMenu(QTreeWidgetItem* item);

private:
    // Shows root (built by panel) expanded to limit levels.
    void showRoot(BaseLayersProperty* panel, QtProperty* root, int limit);
    void setExpanded(QtBrowserItem* item, bool expand, int depth, int limit);
    void setMaskColor(const QColor& color, double opacity);

    QtVariantPropertyManager* manager = nullptr;
    QtTreePropertyBrowser* browser = nullptr;
    QtVariantEditorFactory* factory = nullptr;
    MapProperty* mapPanel = nullptr;
    ImageLayersProperty* imagePanel = nullptr;
    ElevationLayersProperty* elevationPanel = nullptr;
    ModelLayersProperty* modelPanel = nullptr;
    FeatureModelLayersProperty* featureModelPanel = nullptr;
    FeatureSourceLayersProperty* featureSourcePanel = nullptr;
    SimpleLayersProperty* simplePanel = nullptr;
    ViewPointProperty* viewPointPanel = nullptr;
    MaskLayersProperty* maskPanel = nullptr;
    ExtensionsProperty* extensionsPanel = nullptr;
    OtherLayersProperty* otherPanel = nullptr;
    AnnotationProperty* annotationPanel = nullptr;
};
