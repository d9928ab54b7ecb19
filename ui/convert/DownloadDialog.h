#pragma once
// Downloads the installer that the download pointer names, with progress,
// speed and remaining time; a verified installer is opened.
#include "BaseDialog.h"

#include <QFile>
#include <QUrl>

class QNetworkAccessManager;
class QNetworkReply;

namespace Ui {
class DownloadDialog;
}

class DownloadDialog : public BaseDialog
{
    Q_OBJECT
public:
    explicit DownloadDialog(QWidget* parent = nullptr);
    ~DownloadDialog() override;

    void beginDownload(const QUrl& address, QString version);

    // The installers' verification key (PEM public key); without one no
    // installer is opened.
    void setVerificationKey(const QString& pemKey) { verificationKey = pemKey; }
    // Folder the installer is saved into.
    static QString downloadFolder();
    // True when signature is a valid signature of file under pemKey (SHA-256).
    static bool verifySignature(const QString& file, const QByteArray& signature, const QString& pemKey);

    // The installer's file name: the application name, the version and
    // "_64bit" with the address's own suffix, keeping only letters, digits,
    // ".", "_" and "-" of the server's texts.
    static QString installerFileName(const QString& appName, const QString& version, const QUrl& address);
    // The pointer and the installer are fetched over https only.
    static bool isSecure(const QUrl& address) { return address.scheme() == QLatin1String("https"); }

    static QString sizeText(float bytes);
    static QString speedText(qint64 bytesPerSecond);
    // "unknown" when the speed is 0 (no estimate).
    static QString remainingText(qint64 remainingBytes, qint64 bytesPerSecond);

    QString savedFile() const { return filePath; }
    QUrl installerAddress() const { return url; }

signals:
    // The saved, verified installer is about to be opened (tests observe it).
    void installerReady(const QString& path);

public slots:
    void openDownload();
    void installUpdate();
    void cancelDownload();
    void downloadStart();
    void downloadFinished();
    void downloadError();
    void updateProgress(qint64 received, qint64 total);

protected:
    virtual bool openInstaller(const QUrl& file);

private:
    QByteArray fetch(const QUrl& address);

    QString filePath;
    QString version;
    QUrl url;
    QNetworkReply* reply = nullptr;
    QNetworkAccessManager* manager = nullptr;
    qint64 startTime = 0;
    qint64 lastUpdate = 0;
    qint64 receivedBytes = 0;
    QString verificationKey;
    QFile partFile;
    bool stopped = false;

    Ui::DownloadDialog* ui;
};
