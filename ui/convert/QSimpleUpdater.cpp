/*
 * Runs an update check as a chain of network replies. checkForUpdates requests the reference
 * address, and checkDownloadedVersion takes the reply as a version text and compares it with the
 * installed one. If it is newer and a change log address is set, the change log is requested and
 * stored before the result is shown. Both ways end in checkingFinished, whose slot here hides the
 * progress dialog and asks or tells the user. Addresses and flags are read as the chain proceeds,
 * so set them before starting a check.
 */
#include "QSimpleUpdater.h"

#include "DownloadDialog.h"
#include "ProgressDialog.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QMessageBox>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QStringList>

QSimpleUpdater::QSimpleUpdater(QObject* parent)
    : QObject(parent), m_installedVersion(QCoreApplication::applicationVersion()),
      m_manager(new QNetworkAccessManager(this)), m_downloadDialog(new DownloadDialog),
      m_progressDialog(new ProgressDialog)
{
    connect(m_manager, &QNetworkAccessManager::finished, this, &QSimpleUpdater::checkDownloadedVersion);
    connect(m_progressDialog, &ProgressDialog::cancelClicked, this, &QSimpleUpdater::cancel);
    connect(this, &QSimpleUpdater::checkingFinished, this, &QSimpleUpdater::onCheckingFinished);
}

QSimpleUpdater::~QSimpleUpdater()
{
    // Both dialogs are created without a parent, so they are deleted here; the network manager is
    // a child of this object and goes with it.
    delete m_downloadDialog;
    delete m_progressDialog;
}

void QSimpleUpdater::setSilent(bool silent)
{
    m_silent = silent;
    // Silence also clears the newest version flag, and setSilent(false) does not bring it back:
    // that takes setShowNewestVersionMessage(true).
    if (silent) {
        m_showNewestVersion = false;
    }
}

void QSimpleUpdater::setDownloadUrl(const QString& url)
{
    m_downloadUrl = QUrl(url, QUrl::TolerantMode);
}
void QSimpleUpdater::setReferenceUrl(const QString& url)
{
    m_referenceUrl = QUrl(url, QUrl::TolerantMode);
}
void QSimpleUpdater::setChangelogUrl(const QString& url)
{
    m_changelogUrl = QUrl(url, QUrl::TolerantMode);
}
void QSimpleUpdater::setShowNewestVersionMessage(bool show)
{
    m_showNewestVersion = show;
}
void QSimpleUpdater::setShowUpdateAvailableMessage(bool show)
{
    m_showUpdateAvailable = show;
}
void QSimpleUpdater::setApplicationVersion(const QString& version)
{
    m_installedVersion = version;
}
void QSimpleUpdater::setVerificationKey(const QString& pemKey)
{
    m_downloadDialog->setVerificationKey(pemKey);
}

bool QSimpleUpdater::isNewer(const QString& latest, const QString& installed)
{
    QStringList a = latest.split(QLatin1Char('.'));
    QStringList b = installed.split(QLatin1Char('.'));
    // The shorter version is padded with zeros, so "2" against "2.0" compares as equal and gives
    // false.
    while (a.size() < b.size()) {
        a << QStringLiteral("0");
    }
    while (b.size() < a.size()) {
        b << QStringLiteral("0");
    }
    for (int i = 0; i < a.size(); ++i) {
        // Parts compare as numbers, not text: "1.10" is newer than "1.9" because 10 > 9. The first
        // differing part decides, and a part that is no number counts as 0.
        const int x = a[i].toInt();
        const int y = b[i].toInt();
        if (x != y) {
            return x > y;
        }
    }
    return false;
}

void QSimpleUpdater::checkForUpdates()
{
    if (m_referenceUrl.isEmpty()) {
        return;
    }
    // A check after a cancel works: the result connection is made again.
    disconnect(m_manager, nullptr, this, nullptr);
    // The disconnect before this keeps a repeated check from connecting the slot twice, which
    // would handle one reply two times.
    connect(m_manager, &QNetworkAccessManager::finished, this, &QSimpleUpdater::checkDownloadedVersion);
    m_manager->get(QNetworkRequest(m_referenceUrl));
    if (!m_silent) {
        m_progressDialog->show();
    }
}

void QSimpleUpdater::checkDownloadedVersion(QNetworkReply* reply)
{
    QString text = QString::fromUtf8(reply->readAll());
    reply->deleteLater();
    // A line end after the version would spoil the last part's toInt(), so "1.4.2\n" is cut to
    // "1.4.2".
    text.remove(QLatin1Char(' '));
    text.remove(QLatin1Char('\n'));
    text.remove(QLatin1Char('\r'));
    if (text.isEmpty()) {
        showErrorMessage();
        m_newVersionAvailable = false;
    } else {
        m_latestVersion = text;
        m_newVersionAvailable = isNewer(m_latestVersion, m_installedVersion);
    }
    if (m_changelogUrl.isEmpty() || !m_newVersionAvailable) {
        emit checkingFinished();
        return;
    }
    // A manager of its own is needed: a reply finishing on m_manager would go to
    // checkDownloadedVersion and be read as a version.
    auto* changelogManager = new QNetworkAccessManager(this);
    connect(changelogManager, &QNetworkAccessManager::finished, this, &QSimpleUpdater::processDownloadedChangelog);
    changelogManager->get(QNetworkRequest(m_changelogUrl));
}

void QSimpleUpdater::processDownloadedChangelog(QNetworkReply* reply)
{
    const QString text = QString::fromUtf8(reply->readAll());
    reply->deleteLater();
    if (!text.isEmpty()) {
        m_changelog = text;
    }
    emit checkingFinished();
}

void QSimpleUpdater::onCheckingFinished()
{
    m_progressDialog->hide();
    const QString name = QCoreApplication::applicationName();
    // The offer appears in silent mode too; silence holds back only the up-to-date message below.
    if (m_newVersionAvailable && m_showUpdateAvailable) {
        if (askDownload(QStringLiteral("<b>") + tr("A new version of %1 is available!").arg(name) +
                            QStringLiteral("</b>"),
                        tr("%1 %2 is available - you have %3. Would you like to download it now?")
                            .arg(name, m_latestVersion, m_installedVersion),
                        m_changelog)) {
            downloadLatestVersion();
        }
    } else if (!m_silent && m_showNewestVersion && !m_latestVersion.isEmpty()) {
        tellUpToDate(QStringLiteral("<b>") + tr("You are up-to-date!") +
                         QStringLiteral("&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;</b>"),
                     tr("%1 %2 is currently the newest version available").arg(name, m_installedVersion));
    }
}

bool QSimpleUpdater::askDownload(const QString& text, const QString& informative, const QString& details)
{
    QMessageBox box;
    box.setDetailedText(details);
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    box.setText(text);
    box.setInformativeText(informative);
    return box.exec() == QMessageBox::Yes;
}

void QSimpleUpdater::tellUpToDate(const QString& text, const QString& informative)
{
    QMessageBox box;
    box.setStandardButtons(QMessageBox::Ok);
    box.setText(text);
    box.setInformativeText(informative);
    box.exec();
}

void QSimpleUpdater::warnError(const QString& title, const QString& text)
{
    QMessageBox::warning(nullptr, title, text, QMessageBox::Ok);
}

void QSimpleUpdater::showErrorMessage()
{
    if (m_silent) {
        return;
    }
    // Hidden before the warning, which blocks until it is closed; checkingFinished follows only
    // after that.
    m_progressDialog->hide();
    warnError(tr("Software Updater"), tr("An unknown error occured while checking for updates"));
}

void QSimpleUpdater::cancel()
{
    // A version reply still under way then reaches no slot, so it brings up no message.
    // checkForUpdates makes the connection again.
    disconnect(m_manager, nullptr, this, nullptr);
}

void QSimpleUpdater::downloadLatestVersion()
{
    // Without a download address, answering Yes to the offer starts nothing.
    if (!m_downloadUrl.isEmpty()) {
        m_downloadDialog->beginDownload(m_downloadUrl, m_latestVersion);
    }
}

void QSimpleUpdater::openDownloadLink()
{
    if (!m_downloadUrl.isEmpty()) {
        QDesktopServices::openUrl(m_downloadUrl);
    }
}
