#pragma once
// Downloads the installer that the download pointer names, with progress,
// speed and remaining time; a verified installer is opened.
#include "BaseDialog.h"

#include <QFile>
#include <QUrl>
#include <atomic>
#include <memory>

class QNetworkAccessManager;
class QNetworkReply;
class BackgroundTask;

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
    // True when signature is a valid signature of file under pemKey: of its
    // SHA-256 digest for an RSA or EC key, the raw 64 bytes of a signature of
    // the file for an Ed25519 key. Runs on the calling thread.
    static bool verifySignature(const QString& file, const QByteArray& signature, const QString& pemKey);
    // Checks the installer at path against signature under the verification
    // key on a worker thread; the dialog shows that it is verifying meanwhile.
    // A verified installer is opened, any other ends in the download error. A
    // dialog that is closed (or a check that another one replaces) receives
    // no late answer.
    void verifyInstaller(const QString& path, const QByteArray& signature);
    bool isVerifying() const { return verifier != nullptr; }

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

    // The download pointer and the detached signature are small: a longer
    // answer, or one that has not arrived whole within the deadline, is no
    // answer.
    static constexpr qint64 POINTER_LIMIT = 8 * 1024;
    static constexpr qint64 SIGNATURE_LIMIT = 4 * 1024; // an Ed25519 signature is 64 bytes, RSA up to 2 KB
    static constexpr int FETCH_DEADLINE_MS = 30000;
    // Fetches address in a local event loop: its body when the transfer ended
    // without error within deadlineMs and holds at most maxBytes; otherwise
    // empty (a longer answer is cut off as soon as it passes the limit).
    static QByteArray fetch(const QUrl& address, qint64 maxBytes, int deadlineMs = FETCH_DEADLINE_MS);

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
    void closeEvent(QCloseEvent* event) override;

private:
    // Appends to the part file; a failed write stops the transfer.
    void storePart(const QByteArray& bytes);
    // Drops the running check: its answer is never delivered.
    void abandonVerification();
    void showVerifying();
    void verificationFinished(const QString& path, bool verified);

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
    bool partFailed = false; // the part file could not be opened or written
    BackgroundTask* verifier = nullptr;
    std::shared_ptr<std::atomic<bool>> verifierCancelled;
    quint64 verification = 0; // changes whenever a check starts or is dropped

    Ui::DownloadDialog* ui;
};
