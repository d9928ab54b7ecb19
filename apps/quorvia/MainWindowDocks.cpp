// The host's two docks: the property dock on the right, created first, and the
// scene dock on the left, which takes it. Each opened document is bound to the
// scene dock after the previous one has been released.
#include "MainWindow.h"

#include "PropertyWidget.h"
#include "SceneWidget.h"

void MainWindow::buildDocks()
{
    m_propertyWidget = new PropertyWidget(tr("Properties"), nullptr, this);
    m_propertyWidget->setObjectName("propertyDock");
    m_propertyWidget->setMinimumWidth(260);
    addDockWidget(Qt::RightDockWidgetArea, m_propertyWidget);
    m_propertyDock = m_propertyWidget;

    m_sceneWidget = new SceneWidget(tr("Scene"), nullptr, m_propertyWidget, this);
    m_sceneWidget->setObjectName("sceneDock");
    // A large document fills the tree and the views in slices.
    m_sceneWidget->setOpenInSlices(true);
    m_sceneWidget->setMinimumWidth(260);
    addDockWidget(Qt::LeftDockWidgetArea, m_sceneWidget);
    m_sceneWidget->setMainWindow(this);
    // Both docks start at their narrowest; the views get the rest.
    resizeDocks({m_sceneWidget, m_propertyWidget}, {260, 260}, Qt::Horizontal);
    m_sceneDock = m_sceneWidget;
}

void MainWindow::unbindDocks()
{
    // Tears the tree down and empties the scene of the document shown so far.
    if (m_sceneWidget && m_app._map.valid()) {
        m_sceneWidget->removeProperty();
    }
}

void MainWindow::bindDocks()
{
    if (m_sceneWidget) {
        m_sceneWidget->addSceneProperty(&m_app, view3d(), view2d());
    }
}
