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
    struct Entry
    {
        const char* name;
        const char* text;
        Command command;
        std::function<void()> run;
    };
    const auto addGroup = [this](Qtitan::RibbonPage* page, const QString& title, const std::vector<Entry>& entries) {
        Qtitan::RibbonGroup* group = page->addGroup(title);
        for (const Entry& e : entries) {
            QAction* action = group->addAction(QIcon(), tr(e.text));
            action->setObjectName(QLatin1String(e.name));
            addAction(action);
            if (e.command) {
                connectCommand(action, e.command);
            } else {
                connect(action, &QAction::triggered, this, e.run);
            }
        }
    };
    Qtitan::RibbonPage* tools = ribbonPage(tr("Tools"));
    addGroup(tools, tr("Conversion"),
             {{"actionModelConv", "Model Conversion", &HandleSolts::on_modelConv, {}},
              {"actionImageConv", "Image Conversion", &HandleSolts::on_imageConv, {}},
              {"actionVectorCutting", "Vector Cutting", &HandleSolts::on_vectorCutting, {}}});
    addGroup(tools, tr("Search"), {{"actionLocation", "Location Search", &HandleSolts::on_location, {}}});
    Qtitan::RibbonPage* help = m_ribbon->addPage(tr("Help"));
    addGroup(help, tr("Help"),
             {{"actionCheckUpdates", "Check for Updates", nullptr, [this] { checkForUpdates(); }},
              {"actionAbout", "About", nullptr, [this] {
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
