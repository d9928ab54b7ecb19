// After a document opens, the user is told which layers failed and why
// (until the scene dock shows a status per layer). The list is a window of
// its own that does not block: the map opens with the layers that work.
#include "MainWindow.h"

#include <QFileInfo>
#include <QMessageBox>
#include <QStatusBar>

void MainWindow::reportLayerFailures(const QStringList& failures, const QString& document)
{
    m_layerFailures = failures;
    auto* box = findChild<QMessageBox*>("layerFailures");
    if (failures.isEmpty()) {
        if (box) {
            box->hide();
        }
        return;
    }
    const QString file = QFileInfo(document).fileName();
    statusBar()->showMessage(tr("Opened %1, but %2 of its layers failed").arg(file).arg(failures.size()));
    if (!box) {
        box = new QMessageBox(QMessageBox::Warning, tr("Layers not loaded"), QString(), QMessageBox::Close, this);
        box->setObjectName("layerFailures");
        box->setModal(false);
        box->setWindowModality(Qt::NonModal);
    }
    box->setText(tr("These layers of %1 could not be loaded:").arg(file));
    box->setInformativeText(failures.join("\n"));
    box->show();
    box->raise();
}
