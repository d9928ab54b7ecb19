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
    Q_INIT_RESOURCE(about); // the about box's logo, ":/img/halvane_logo"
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
    // The tools are commands of the command object, made after this page.
    const auto command = [this](const char* slot) {
        return [this, slot] {
            if (m_commands) {
                QMetaObject::invokeMethod(m_commands, slot);
            }
        };
    };
    Qtitan::RibbonPage* tools = ribbonPage(tr("Tools"));
    addGroup(tools, tr("Conversion"),
             {{"actionModelConv", "Model Conversion", command("on_modelConv")},
              {"actionImageConv", "Image Conversion", command("on_imageConv")},
              {"actionVectorCutting", "Vector Cutting", command("on_vectorCutting")}});
    addGroup(tools, tr("Search"), {{"actionLocation", "Location Search", command("on_location")}});
    Qtitan::RibbonPage* help = m_ribbon->addPage(tr("Help"));
    addGroup(help, tr("Help"),
             {{"actionCheckUpdates", "Check for Updates", [this] { checkForUpdates(); }},
              {"actionAbout", "About", [this] {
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
