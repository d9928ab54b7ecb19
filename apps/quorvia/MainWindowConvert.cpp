// The host's "Tools" and "Help" pages: the conversion and utility dialogs.
// The tools run as commands of the command object; the about box and the
// update check belong to the window.
#include "AboutDialog.h"
#include "HandleSolts.h"
#include "MainWindow.h"
#include "QSimpleUpdater.h"
#include "RibbonBar.h"
#include "RibbonGroup.h"
#include "RibbonPage.h"

#include <QAction>
#include <QSettings>
#include <QStatusBar>
#include <functional>

void MainWindow::buildConvertRibbon()
{
    // A tool is a command of the command object; the about box and the
    // update check run the window's own code.
    Qtitan::RibbonPage* tools = ribbonPage(tr("Tools"));
    addRibbonCommands(tools->addGroup(tr("Conversion")),
                      {{"actionModelConv", tr("Model Conversion"), &HandleSolts::on_modelConv},
                       {"actionImageConv", tr("Image Conversion"), &HandleSolts::on_imageConv},
                       {"actionVectorCutting", tr("Vector Cutting"), &HandleSolts::on_vectorCutting}});
    addRibbonCommands(tools->addGroup(tr("Search")),
                      {{"actionLocation", tr("Location Search"), &HandleSolts::on_location}});
    Qtitan::RibbonPage* help = m_ribbon->addPage(tr("Help"));
    addRibbonCommands(help->addGroup(tr("Help")),
                      {{"actionCheckUpdates", tr("Check for Updates"), nullptr, [this] { checkForUpdates(); }},
                       {"actionAbout", tr("About"), nullptr, [this] {
                            auto* about = new AboutDialog(this);
                            about->setAttribute(Qt::WA_DeleteOnClose);
                            about->exec();
                        }}});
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
