#pragma once
// The in-program update check: compares the installed version with the one
// the reference file names, shows the change log and offers the download.
// The three server addresses and the installers' verification key are set by
// the main program from its settings.
#include <QObject>
#include <QString>
#include <QUrl>

class DownloadDialog;
class ProgressDialog;
class QNetworkAccessManager;
class QNetworkReply;

class QSimpleUpdater : public QObject
{
    Q_OBJECT
public:
    explicit QSimpleUpdater(QObject* parent = nullptr);
    ~QSimpleUpdater() override;

    QString changeLog() const { return m_changelog; }
    QString latestVersion() const { return m_latestVersion; }
    QString installedVersion() const { return m_installedVersion; }
    bool newerVersionAvailable() const { return m_newVersionAvailable; }
    bool silent() const { return m_silent; }

    void checkForUpdates();
    void downloadLatestVersion();
    void openDownloadLink();
    void setVerificationKey(const QString& pemKey);

    // True when latest names a newer version than installed.
    static bool isNewer(const QString& latest, const QString& installed);

    DownloadDialog* downloadDialog() const { return m_downloadDialog; }
    ProgressDialog* progressDialog() const { return m_progressDialog; }

signals:
    void checkingFinished();

public slots:
    void setSilent(bool silent);
    void setDownloadUrl(const QString& url);
    void setReferenceUrl(const QString& url);
    void setChangelogUrl(const QString& url);
    void setShowNewestVersionMessage(bool show);
    void setShowUpdateAvailableMessage(bool show);
    void setApplicationVersion(const QString& version);

protected:
    // The message boxes; tests replace them. askDownload returns true for Yes.
    virtual bool askDownload(const QString& text, const QString& informative, const QString& details);
    virtual void tellUpToDate(const QString& text, const QString& informative);
    virtual void warnError(const QString& title, const QString& text);

private slots:
    void cancel();
    void showErrorMessage();
    void onCheckingFinished();
    void checkDownloadedVersion(QNetworkReply* reply);
    void processDownloadedChangelog(QNetworkReply* reply);

private:
    QString m_changelog;
    QString m_latestVersion;
    QString m_installedVersion;
    QNetworkAccessManager* m_manager;
    QUrl m_downloadUrl;
    QUrl m_referenceUrl;
    QUrl m_changelogUrl;
    bool m_silent = false;
    bool m_showNewestVersion = true;
    bool m_showUpdateAvailable = true;
    bool m_newVersionAvailable = false;
    DownloadDialog* m_downloadDialog;
    ProgressDialog* m_progressDialog;
};
