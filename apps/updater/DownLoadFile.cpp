#include "DownLoadFile.h"

#include "ui_DownLoadFile.h"

#include "UpdateFlow.h"
#include "UpdaterContext.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QIcon>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProgressBar>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QVBoxLayout>
#include <climits>

namespace {

constexpr qint64 kReadBufferBytes = 1024 * 1024;

} // namespace

DownLoadFile::DownLoadFile(const UpdateList& files, QWidget* parent)
    : QDialog(parent), ui(new Ui::DownLoadFile), singleFile_(false), files_(files), request_(QUrl())
{
    initUi();
    fileCount_ = files_.size();
    limit_ = UpdaterContext::instance().fileLimitBytes;
    deadline_.setInterval(UpdaterContext::instance().downloadDeadlineMs);
}

DownLoadFile::DownLoadFile(const QString& name, const QString& curPath, const QString& netPath, QWidget* parent,
                           std::function<void()> finished)
    : QDialog(parent), ui(new Ui::DownLoadFile), singleFile_(true), request_(QUrl()), finished_(std::move(finished))
{
    initUi();
    limit_ = UpdaterContext::instance().listLimitBytes;
    deadline_.setInterval(UpdaterContext::instance().listDeadlineMs);
    deadline_.start();
    notice_.setSingleShot(true);
    notice_.setInterval(UpdaterContext::instance().checkNoticeDelayMs);
    connect(&notice_, &QTimer::timeout, this, [this] {
        ui->label->setText(tr("Checking for updates"));
        ui->progressBar->setRange(0, 0);
        show();
    });
    notice_.start();
    httpDownload(name, curPath, netPath);
}

DownLoadFile::~DownLoadFile()
{
    delete ui;
}

// The form holds the progress bar above the label; the window is a fixed-size
// dialog without the context-help button.
void DownLoadFile::initUi()
{
    ui->setupUi(this);
    setWindowFlags(Qt::MSWindowsFixedSizeDialogHint);
    setWindowTitle(tr("Automatic updates"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setWindowIcon(QIcon(QStringLiteral(":/halvane_logo.png")));

    // Trust the configured CA as well; peers and host names are always verified.
    QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
    const QString caFile = UpdaterContext::instance().settings.caFile;
    if (!caFile.isEmpty())
        ssl.setCaCertificates(ssl.caCertificates() + QSslCertificate::fromPath(caFile, QSsl::Pem));
    ssl.setPeerVerifyMode(QSslSocket::VerifyPeer);
    request_.setSslConfiguration(ssl);

    stall_.setSingleShot(true);
    stall_.setInterval(UpdaterContext::instance().stallTimeoutMs);
    connect(&stall_, &QTimer::timeout, this, [this] {
        if (reply_)
            reply_->abort();
    });
    deadline_.setSingleShot(true);
    connect(&deadline_, &QTimer::timeout, this, [this] { fail(); });
}

QString DownLoadFile::labelText() const
{
    return ui->label->text();
}

QProgressBar* DownLoadFile::progressBar() const
{
    return ui->progressBar;
}

void DownLoadFile::updateLabel()
{
    ui->label->setText(tr("Downloading") + QString::asprintf(" %d/%d ", fileIndex_ + 1, fileCount_) + tr(" file"));
}

void DownLoadFile::startDownloads()
{
    deadline_.start();
    fileIndex_ = 0;
    updateLabel();
    const UpdateEntry& entry = files_.at(0);
    httpDownload(entry.name, entry.path, entry.netPath);
}

void DownLoadFile::httpDownload(QString name, QString curPath, QString netPath)
{
    allDone_ = false;
    written_ = 0;
    delete file_;
    file_ = new QFile(curPath + name, this);
    const QUrl url(netPath, QUrl::TolerantMode);
    // Updates come over verified https only; a file that cannot be written
    // ends the update instead of losing the download silently.
    if (url.scheme() != QLatin1String("https") || !file_->open(QIODevice::WriteOnly)) {
        QMetaObject::invokeMethod(
            this, [this] { fail(); }, Qt::QueuedConnection);
        return;
    }
    if (manager_)
        manager_->deleteLater();
    manager_ = new QNetworkAccessManager(this);
    request_.setUrl(url);
    QNetworkReply* reply = manager_->get(request_);
    // While the window is busy the network waits instead of piling up what
    // arrives: the reply holds at most this much unread.
    reply->setReadBufferSize(kReadBufferBytes);
    reply_ = reply;
    connect(manager_, &QNetworkAccessManager::finished, this, &DownLoadFile::replyFinished);
    connect(reply, &QNetworkReply::downloadProgress, this, &DownLoadFile::onDownloadProgress);
    connect(reply, &QNetworkReply::readyRead, this, &DownLoadFile::onReadyRead);
    ui->progressBar->setValue(0);
    ui->progressBar->show();
    stall_.start();
}

void DownLoadFile::onReadyRead()
{
    stall_.start();
    if (!reply_)
        return;
    if (reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() != 200) {
        // An error answer is read to its end and dropped, within the size
        // limit: the reply reports its error when it finishes (aborting it
        // here would make it report a second one), and replyFinished fails.
        written_ += reply_->readAll().size();
        if (written_ > limit_)
            fail();
        return;
    }
    if (!store(reply_->readAll()))
        fail();
}

void DownLoadFile::onDownloadProgress(qint64 bytesSent, qint64 bytesTotal)
{
    stall_.start();
    // Sizes over 2 GiB are scaled down rather than cut to 32 bits.
    qint64 scale = 1;
    while (bytesTotal / scale > INT_MAX || bytesSent / scale > INT_MAX)
        scale *= 2;
    ui->progressBar->setMaximum(int(bytesTotal < 0 ? bytesTotal : bytesTotal / scale));
    ui->progressBar->setValue(int(bytesSent / scale));
}

void DownLoadFile::replyFinished(QNetworkReply* reply)
{
    if (ended_ || reply != reply_)
        return;
    stall_.stop();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // A transfer cut short or aborted ends with an error whatever its status.
    if (status == 200 && reply->error() == QNetworkReply::NoError && store(reply->readAll()) && file_->flush()) {
        file_->close();
        reply->deleteLater();
        downloadNext();
    } else {
        fail();
    }
}

bool DownLoadFile::store(const QByteArray& bytes)
{
    if (bytes.size() > limit_ - written_)
        return false;
    if (file_->write(bytes) != bytes.size())
        return false;
    written_ += bytes.size();
    return true;
}

void DownLoadFile::discardFile()
{
    if (file_ && file_->isOpen()) {
        file_->close();
        file_->remove();
    }
}

void DownLoadFile::fail()
{
    discardFile();
    close();
}

void DownLoadFile::downloadNext()
{
    if (singleFile_) {
        allDone_ = true;
        close();
        return;
    }
    if (fileIndex_ + 1 == fileCount_) {
        allDone_ = true;
        close();
        return;
    }
    ++fileIndex_;
    updateLabel();
    const UpdateEntry& entry = files_.at(fileIndex_);
    httpDownload(entry.name, entry.path, entry.netPath);
}

void DownLoadFile::closeEvent(QCloseEvent* event)
{
    event->accept();
    // The flow goes on once, however often the dialog is closed.
    if (ended_)
        return;
    ended_ = true;
    stall_.stop();
    deadline_.stop();
    notice_.stop();
    if (reply_) {
        reply_->disconnect(this);
        if (reply_->isRunning())
            reply_->abort();
    }
    // A download still running when the window closes did not arrive.
    discardFile();
    if (singleFile_) {
        if (finished_)
            finished_();
        return;
    }
    const QString programFolder = getAppDirPath();
    const UpdaterContext& context = UpdaterContext::instance();
    if (allDone_ && !installStagedFiles(programFolder, files_) && context.report)
        context.report(QCoreApplication::translate(
            "UpdateFlow", "The update could not be installed; the installation stays as it was."));
    cleanUpdateFiles(programFolder);
    startMainProgram(getBinPath(), UpdaterContext::instance().arguments);
}
