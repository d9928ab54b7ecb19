/*
 * Takes an update from a download address to an opened installer. beginDownload fetches a short
 * text naming the installer, downloadStart streams that installer into a part file, and
 * downloadFinished gives the file its final name. openDownload then fetches the signature and
 * verifyInstaller checks it on a worker; only a positive answer leads to openInstaller. The reply
 * pointer marks the running transfer, while the verification counter and the verifier pointer let
 * answers of dropped checks be ignored.
 */
#include "DownloadDialog.h"

#include "BackgroundTask.h"

#include "UiLog.h"
#include "ui_DownloadDialog.h"

#include "AboutDialog.h"
#include "SignatureCheck.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QDebug>
#include <QDesktopServices>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTimer>
#include <cmath>

DownloadDialog::DownloadDialog(QWidget* parent) : BaseDialog(parent), ui(new Ui::DownloadDialog)
{
    ui->setupUi(this);
    setModal(false);
    addTitleRow(tr("Software Updater"), ui->verticalLayout_title, 0, 5);
    setWindowIcon(QIcon());
    connect(ui->openButton, &QPushButton::clicked, this, &DownloadDialog::installUpdate);
    connect(ui->stopButton, &QPushButton::clicked, this, &DownloadDialog::cancelDownload);
    ui->openButton->setEnabled(false);
    ui->openButton->hide();
    manager = new QNetworkAccessManager(this);
}

DownloadDialog::~DownloadDialog()
{
    abandonVerification();
    delete ui;
}

QString DownloadDialog::downloadFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::DownloadLocation) + QStringLiteral("/Quorvia_Downloads");
}

// Blocks the caller but keeps the event loop running, so the user can close the dialog or start
// something else before this returns. Callers that depend on the dialog's state have to check it
// again.
QByteArray DownloadDialog::fetch(const QUrl& address, qint64 maxBytes, int deadlineMs)
{
    if (!qApp) {
        qCWarning(lcUi) << "DownloadDialog : QEventLoop cannot be used without QApplication";
        return QByteArray();
    }
    QNetworkAccessManager temporary;
    QNetworkReply* r = temporary.get(QNetworkRequest(QUrl::fromEncoded(address.toEncoded())));
    // Never more than one byte past the limit is held.
    r->setReadBufferSize(maxBytes + 1);
    QByteArray body;
    bool refused = false;
    const auto take = [&] {
        // Asks for one byte more than allowed, which tells a full answer from a longer one: with a
        // limit of 8192, a body of 8192 bytes passes and one of 8193 is refused.
        body += r->read(maxBytes + 1 - body.size());
        if (body.size() > maxBytes && !refused) {
            // Set before the abort, since aborting can signal the reply again while this runs.
            refused = true;
            r->abort();
        }
    };
    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    connect(&deadline, &QTimer::timeout, r, [&] {
        refused = true;
        r->abort();
    });
    connect(r, &QNetworkReply::readyRead, &loop, take);
    connect(r, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // Started once and not renewed by arriving data, so it limits the whole transfer and not just
    // a pause in it.
    deadline.start(deadlineMs);
    if (!r->isFinished()) {
        loop.exec();
    }
    if (!refused) {
        // Collects what arrived after the last readyRead.
        take();
    }
    const bool whole = !refused && r->error() == QNetworkReply::NoError;
    r->deleteLater();
    return whole ? body : QByteArray();
}

void DownloadDialog::beginDownload(const QUrl& address, QString v)
{
    version = std::move(v);
    const QByteArray pointer = isSecure(address) ? fetch(address, POINTER_LIMIT) : QByteArray();
    if (!pointer.isEmpty()) {
        // An address fetched over https may still name another scheme, so downloadStart tests this
        // one as well.
        url = QUrl(QString::fromUtf8(pointer).trimmed(), QUrl::TolerantMode);
    }
    ui->progressBar->setValue(0);
    ui->stopButton->setText(tr("Stop"));
    ui->downloadLabel->setText(tr("Downloading updates"));
    ui->timeLabel->setText(tr("Time remaining") + QStringLiteral(": ") + tr("unknown"));
    downloadStart();
    showNormal();
}

void DownloadDialog::downloadStart()
{
    lastUpdate = 0;
    stopped = false;
    receivedBytes = 0;
    if (!isSecure(url)) {
        reply = nullptr;
        downloadError();
        return;
    }
    // The installer is written as it arrives, into a part file that becomes
    // the installer once the transfer is complete.
    QDir().mkpath(downloadFolder());
    // The file must be closed before it can take a name; opening with Truncate then drops the
    // bytes of an earlier attempt.
    partFile.close();
    partFile.setFileName(downloadFolder() + QStringLiteral("/download.part"));
    partFailed = false;
    if (!partFile.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        qCWarning(lcUi) << "cannot write the installer to" << partFile.fileName() << ":" << partFile.errorString();
        reply = nullptr;
        downloadError();
        return;
    }
    reply = manager->get(QNetworkRequest(url));
    startTime = QDateTime::currentSecsSinceEpoch();
    connect(reply, &QNetworkReply::downloadProgress, this, &DownloadDialog::updateProgress);
    connect(reply, &QNetworkReply::readyRead, this, [this] {
        // downloadFinished clears reply, so a late signal stores nothing.
        if (reply) {
            storePart(reply->readAll());
        }
    });
    connect(reply, &QNetworkReply::finished, this, &DownloadDialog::downloadFinished);
    ui->pathLabel->setText(downloadFolder() + QLatin1Char('/'));
}

// Dropping all other characters also removes slashes, so the result stays a plain name inside the
// download folder. "My App", "1.2/3" and a path ending in "setup.exe" give "MyApp1.23_64bit.exe".
QString DownloadDialog::installerFileName(const QString& appName, const QString& v, const QUrl& address)
{
    const auto keep = [](QString text) {
        text.remove(QRegularExpression(QStringLiteral("[^A-Za-z0-9._-]")));
        return text;
    };
    const QString suffix = keep(QFileInfo(address.path()).suffix());
    QString name = keep(appName + v + QStringLiteral("_64bit"));
    while (name.startsWith(QLatin1Char('.'))) {
        name.remove(0, 1); // never a hidden file or a parent folder
    }
    return name + (suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix);
}

// Shows up to six significant digits in steps of 1024: 1536 becomes "1.5 KB" and 1572864 becomes
// "1.5 MB".
QString DownloadDialog::sizeText(float bytes)
{
    if (bytes < 1024) {
        return tr("%1 bytes").arg(double(bytes), 0, 'g', 6);
    }
    if (bytes < 1048576) {
        return tr("%1 KB").arg(double(bytes / 1024), 0, 'g', 6);
    }
    return tr("%1 MB").arg(double(bytes / 1048576), 0, 'g', 6);
}

QString DownloadDialog::speedText(qint64 speed)
{
    if (speed > 1 && speed < 1024) {
        return tr("%1 bytes/s").arg(speed);
    }
    if (speed < 1048576) {
        return tr("%1 KB/s").arg(double(speed) / 1024, 0, 'g', 6);
    }
    return tr("%1 MB/s").arg(double(speed) / 1048576, 0, 'g', 6);
}

QString DownloadDialog::remainingText(qint64 remaining, qint64 speed)
{
    if (speed <= 0) {
        return tr("unknown"); // no estimate below one byte per second
    }
    // Whole seconds choose the unit. 10000000 bytes at 1000 per second are 10000 seconds, "About 3
    // hours"; 5400 seconds stay "About 90 minutes", as hours start only above 7200.
    const qint64 seconds = remaining / speed;
    if (seconds > 7200) {
        return tr("About %1 hours").arg(qRound(seconds / 3600.0));
    }
    if (seconds > 60) {
        return tr("About %1 minutes").arg(qRound(seconds / 60.0));
    }
    return tr("%1 seconds").arg(seconds);
}

void DownloadDialog::updateProgress(qint64 received, qint64 total)
{
    if (total < 1 || received < 1) {
        // An equal minimum and maximum turn the bar into a busy indicator, used while no
        // percentage can be computed.
        ui->progressBar->setMinimum(0);
        ui->progressBar->setMaximum(0);
        ui->progressBar->setValue(-1);
        ui->downloadLabel->setText(tr("Downloading updates"));
        ui->timeLabel->setText(tr("Time remaining") + QStringLiteral(": ") + tr("Unknown"));
        return;
    }
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    receivedBytes = received;
    ui->progressBar->setRange(0, 100);
    ui->progressBar->setValue(int(received * 100 / total));
    ui->downloadLabel->setText(tr("Downloading updates") + QStringLiteral(" (") + sizeText(float(received)) +
                               QLatin1Char(' ') + tr("of") + QLatin1Char(' ') + sizeText(float(total)) +
                               QLatin1Char(')'));
    // Refreshes the time at most once a second and keeps the division below from meeting zero in
    // the first second. The speed is the average since the start: 3000000 of 9000000 bytes after 3
    // seconds give 1000000 per second and 6 seconds left.
    if (now != lastUpdate && now != startTime) {
        const qint64 speed = received / (now - startTime);
        ui->timeLabel->setText(tr("Time remaining") + QStringLiteral(": ") + remainingText(total - received, speed) +
                               tr("    ") + speedText(speed));
    }
    lastUpdate = now;
}

void DownloadDialog::downloadFinished()
{
    QNetworkReply* finished = reply;
    // Cleared first, so that storing the last bytes below cannot abort a reply that has already
    // ended.
    reply = nullptr;
    if (finished) {
        finished->deleteLater();
        if (finished->error() == QNetworkReply::NoError) {
            storePart(finished->readAll());
        }
    }
    // What is still buffered meets a full disk only at the flush.
    if (partFile.isOpen() && !partFailed && !partFile.flush()) {
        qCWarning(lcUi) << "cannot write the installer to" << partFile.fileName() << ":" << partFile.errorString();
        partFailed = true;
    }
    partFile.close();
    // Tested ahead of the network error, because a failed write aborts the transfer and would
    // otherwise look like one.
    if (partFailed && !stopped) {
        partFile.remove();
        receivedBytes = 0;
        downloadError();
        return;
    }
    const bool failed = !finished || finished->error() != QNetworkReply::NoError;
    if (receivedBytes == 0 || stopped || failed) {
        // Remembered before the counter is reset, as the choice between error and closing needs
        // it.
        const bool partial = receivedBytes != 0;
        partFile.remove();
        receivedBytes = 0;
        if (failed && !stopped && partial) {
            downloadError();
        } else {
            close();
        }
        return;
    }
    ui->stopButton->setText(tr("Close"));
    ui->downloadLabel->setText(tr("Download complete!"));
    ui->timeLabel->setText(tr("The installer will open in a separate window..."));
    const QString path =
        downloadFolder() + QLatin1Char('/') + installerFileName(QCoreApplication::applicationName(), version, url);
    qCDebug(lcUi) << "installer downloaded to" << path;
    // QFile::rename does not overwrite, so an installer left from an earlier download of the same
    // version has to go first.
    QFile::remove(path);
    if (!partFile.rename(path)) {
        receivedBytes = 0;
        return;
    }
    // Set only once the complete file bears its final name, since openDownload works on this path.
    filePath = path;
    receivedBytes = 0;
    if (QFile::exists(path)) {
        hide();
        openDownload();
    } else {
        downloadError();
    }
}

void DownloadDialog::storePart(const QByteArray& bytes)
{
    if (partFailed || !partFile.isOpen()) {
        return;
    }
    if (partFile.write(bytes) != bytes.size()) {
        qCWarning(lcUi) << "cannot write the installer to" << partFile.fileName() << ":" << partFile.errorString();
        // Must precede the abort, which can run downloadFinished at once, and that reads this
        // flag.
        partFailed = true;
        if (reply && reply->isRunning()) {
            reply->abort(); // finishes the transfer, which then says so
        }
    }
}

bool DownloadDialog::verifySignature(const QString& file, const QByteArray& signature, const QString& pemKey)
{
    return SignatureCheck::verifyFile(file, signature, pemKey.toUtf8());
}

void DownloadDialog::openDownload()
{
    if (filePath.isEmpty()) {
        return;
    }
    abandonVerification();
    // The number identifies this call. fetch lets events through, and closing the dialog or
    // starting another check raises the counter, so a different value afterwards means this call
    // is outdated.
    const quint64 check = verification;
    showVerifying();
    // The detached signature lies beside the installer on the server.
    QUrl signatureUrl = url;
    // Only the path changes, from "/dl/setup.exe" to "/dl/setup.exe.sig"; host and query stay
    // those of the installer.
    signatureUrl.setPath(url.path() + QStringLiteral(".sig"));
    const QByteArray signature = fetch(signatureUrl, SIGNATURE_LIMIT);
    if (check != verification) {
        return; // closed, or another check began, while the signature arrived
    }
    verifyInstaller(filePath, signature);
}

void DownloadDialog::verifyInstaller(const QString& path, const QByteArray& signature)
{
    abandonVerification();
    showVerifying();
    // The flag and the result are shared by the worker and the dialog's handler, so they live
    // until the last of them lets go.
    auto cancelled = std::make_shared<std::atomic<bool>>(false);
    const QByteArray key = verificationKey.toUtf8();
    auto verified = std::make_shared<bool>(false);
    // A child of the dialog: a dialog deleted during the check has it
    // cancelled (abandonVerification) and waits for it to end.
    auto* task = new BackgroundTask(this);
    verifier = task;
    verifierCancelled = cancelled;
    connect(task, &BackgroundTask::finished, this, [this, task, path, verified] {
        task->deleteLater();
        // A dropped or replaced check still reports its end. Its task is deleted above, but its
        // answer goes no further.
        if (task != verifier) {
            return;
        }
        const bool ok = *verified && !verifierCancelled->load();
        verifier = nullptr;
        verifierCancelled.reset();
        verificationFinished(path, ok);
    });
    // The worker holds copies only, and its answer is read once it ended.
    task->start([path, signature, key, cancelled, verified](osgEarth::ProgressCallback&) {
        *verified = SignatureCheck::verifyFile(path, signature, key, cancelled.get());
    });
}

void DownloadDialog::showVerifying()
{
    ui->downloadLabel->setText(tr("Verifying the installer..."));
    ui->progressBar->setRange(0, 0);
    show();
}

// Covers each stage of a check: the counter outdates a signature fetch, the flag tells the worker
// to stop, and the cleared pointer makes the finished handler ignore the result.
void DownloadDialog::abandonVerification()
{
    ++verification;
    if (verifierCancelled) {
        verifierCancelled->store(true);
        verifierCancelled.reset();
    }
    verifier = nullptr; // the task deletes itself when its check ends
}

void DownloadDialog::verificationFinished(const QString& path, bool verified)
{
    // Ends the busy display that showVerifying switched on.
    ui->progressBar->setRange(0, 100);
    ui->progressBar->setValue(100);
    if (!verified) {
        downloadError();
        return;
    }
    hide();
    const QUrl file(path.startsWith(QLatin1Char('/')) ? QStringLiteral("file://") + path
                                                      : QStringLiteral("file:///") + path,
                    QUrl::TolerantMode);
    emit installerReady(path);
    if (!openInstaller(file)) {
        downloadError();
    }
}

void DownloadDialog::closeEvent(QCloseEvent* event)
{
    // Without this, a check ending after the dialog was closed would still open the installer.
    abandonVerification();
    BaseDialog::closeEvent(event);
}

bool DownloadDialog::openInstaller(const QUrl& file)
{
    return QDesktopServices::openUrl(file);
}

void DownloadDialog::installUpdate()
{
    openDownload();
}

void DownloadDialog::downloadError()
{
    // The dialog may have been hidden before the failure, for example when the verified installer
    // could not be opened.
    show();
    ui->stopButton->setText(tr("Close"));
    ui->downloadLabel->setText(tr("Download Error"));
    ui->timeLabel->setOpenExternalLinks(true);
    const QString site = AboutDialog::supportUrl();
    ui->timeLabel->setText(tr("Please download from the website") + QStringLiteral(" <a href=\"") + site +
                           QStringLiteral("\"><span style=\"color:green;\">") + site + QStringLiteral("</span></a>"));
}

void DownloadDialog::cancelDownload()
{
    if (reply && reply->isRunning()) {
        // Set before the abort, so that downloadFinished takes the end as the user's wish, removes
        // the part file and closes without an error.
        stopped = true;
        reply->abort();
    }
    close();
}
