// The host's "Tools" and "Help" pages: the conversion and utility dialogs.
// Until the command object routes these commands, the window opens the
// dialogs itself: each one a new dialog under the scene dock, at the dock's
// point (530, 5); the place search modeless, the others modal.
#include "AboutDialog.h"
#include "LocationDlg.h"
#include "MainWindow.h"
#include "OsgConvDlg.h"
#include "QSimpleUpdater.h"
#include "RibbonBar.h"
#include "RibbonGroup.h"
#include "RibbonPage.h"
#include "SceneWidget.h"
#include "VectorCuttingDlg.h"

#include <QAction>
#include <QSettings>
#include <QStatusBar>
#include <functional>

namespace {

void placeAtDock(QWidget* dialog, QWidget* dock)
{
    if (dock) {
        dialog->move(dock->mapToGlobal(QPoint(530, 5)));
    }
}

} // namespace

void MainWindow::buildConvertRibbon()
{
    struct Entry
    {
        const char* name;
        const char* text;
        std::function<void()> run;
    };
    const auto addGroup = [this](Qtitan::RibbonPage* page, const QString& title, const std::vector<Entry>& entries) {
        Qtitan::RibbonGroup* group = page->addGroup(title);
        for (const Entry& e : entries) {
            QAction* action = group->addAction(QIcon(), tr(e.text));
            action->setObjectName(QLatin1String(e.name));
            addAction(action);
            connect(action, &QAction::triggered, this, e.run);
        }
    };
    Qtitan::RibbonPage* tools = ribbonPage(tr("Tools"));
    addGroup(tools, tr("Conversion"),
             {{"actionModelConv", "Model Conversion", [this] { runModalTool(new OsgConvDlg(0, toolParent())); }},
              {"actionImageConv", "Image Conversion", [this] { runModalTool(new OsgConvDlg(1, toolParent())); }},
              {"actionVectorCutting", "Vector Cutting", [this] { runModalTool(new VectorCuttingDlg(toolParent())); }}});
    addGroup(tools, tr("Search"), {{"actionLocation", "Location Search", [this] { openLocationDialog(); }}});
    Qtitan::RibbonPage* help = m_ribbon->addPage(tr("Help"));
    addGroup(help, tr("Help"),
             {{"actionCheckUpdates", "Check for Updates", [this] { checkForUpdates(); }},
              {"actionAbout", "About", [this] {
                   auto* about = new AboutDialog(this);
                   about->setAttribute(Qt::WA_DeleteOnClose);
                   about->exec();
               }}});
}

QWidget* MainWindow::toolParent()
{
    return m_sceneWidget ? static_cast<QWidget*>(m_sceneWidget) : this;
}

void MainWindow::runModalTool(QDialog* dialog)
{
    // A closed tool lives on under the dock, so a run under way still ends there.
    dialog->setWindowFlag(Qt::Window);
    placeAtDock(dialog, m_sceneWidget);
    dialog->exec();
}

LocationDlg* MainWindow::openLocationDialog()
{
    auto* dialog = new LocationDlg(toolParent());
    dialog->setWindowFlag(Qt::Window);
    if (m_sceneWidget) {
        // the dock's slot is private: connected by its signature
        connect(dialog, SIGNAL(sentPlaceNode(osgEarth::Annotation::PlaceNode*)), m_sceneWidget,
                SLOT(on_recPlaceNode(osgEarth::Annotation::PlaceNode*)));
    }
    placeAtDock(dialog, m_sceneWidget);
    dialog->show();
    return dialog;
}

QSimpleUpdater* MainWindow::checkForUpdates()
{
    // The three server addresses and the installers' verification key are
    // settings of the installation ("Quorvia"/"Update"), never built in.
    QSettings settings(QStringLiteral("Quorvia"), QStringLiteral("Update"));
    const QString reference = settings.value(QStringLiteral("referenceUrl")).toString();
    if (reference.isEmpty()) {
        statusBar()->showMessage(tr("No update server is configured."), 5000);
        return nullptr;
    }
    auto* updater = findChild<QSimpleUpdater*>();
    if (!updater) {
        updater = new QSimpleUpdater(this);
    }
    updater->setReferenceUrl(reference);
    updater->setChangelogUrl(settings.value(QStringLiteral("changelogUrl")).toString());
    updater->setDownloadUrl(settings.value(QStringLiteral("downloadUrl")).toString());
    updater->setVerificationKey(settings.value(QStringLiteral("verificationKey")).toString());
    updater->checkForUpdates();
    return updater;
}
