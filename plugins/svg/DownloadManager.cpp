/*
 * Turns Qt's asynchronous network request into a blocking call. downloadImage starts the GET, runs
 * a local event loop until the reply finishes, the timer fires or the size cap is passed, and then
 * decodes what arrived through ReaderWriterQIMG. The two flags record why a download was given up
 * and also keep partial data from being decoded.
 */
#include "DownloadManager.h"

#include "ReaderWriterQIMG.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QLoggingCategory>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>
#include <osgDB/FileNameUtils>

namespace {
Q_LOGGING_CATEGORY(lcQimg, "quorvia.plugins.qimg", QtInfoMsg)
}

DownloadManager::DownloadManager(int timeoutMs, QObject* parent) : QObject(parent), _timeoutMs(timeoutMs) {}

DownloadManager::~DownloadManager()
{
    // downloadImage takes its reply off the list before it returns, so this finds only replies
    // that never got that far. They go while _manager still exists.
    for (QNetworkReply* reply : _pending) {
        reply->abort();
        delete reply;
    }
}

QImage DownloadManager::downloadImage(const QString& address)
{
    // The flags describe the last download only, so a reused manager starts afresh.
    _timedOut = false;
    _tooLarge = false;
    const QUrl url = QUrl::fromEncoded(address.toUtf8(), QUrl::TolerantMode);
    QNetworkReply* reply = _manager.get(QNetworkRequest(url));
    connect(reply, &QNetworkReply::sslErrors, this, &DownloadManager::sslErrors);
    _pending.append(reply);

    if (!QCoreApplication::instance()) {
        qCWarning(lcQimg) << "qimg fromat QEventLoop cannot be used without QApplication";
    }
    if (!reply->isFinished()) {
        QEventLoop loop;
        QTimer limit;
        limit.setSingleShot(true);
        // Using the loop as context object ends these connections with it, so the lambdas cannot
        // run after the locals they capture are gone.
        connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        connect(&limit, &QTimer::timeout, &loop, [&] {
            // Set before abort, which itself makes the reply emit finished.
            _timedOut = true;
            reply->abort();
            loop.quit();
        });
        // Given up as soon as the announced or the received size passes the cap.
        connect(reply, &QNetworkReply::downloadProgress, &loop, [&](qint64 received, qint64 total) {
            // An unknown total arrives as -1, so then only the received count can pass the cap.
            // The flag stops a second warning if abort reports progress again.
            if (!_tooLarge && (received > MaxBytes || total > MaxBytes)) {
                _tooLarge = true;
                qWarning() << "qimg: the download of" << url.toDisplayString() << "is larger than" << MaxBytes
                           << "bytes and is given up";
                reply->abort();
                loop.quit();
            }
        });
        // Limits the whole download, not the pause between packets.
        limit.start(_timeoutMs);
        loop.exec();
    }
    if (!reply->isFinished()) {
        // No event loop could run here (no application object): give up.
        reply->abort();
    }

    QImage image;
    if (reply->error() == QNetworkReply::NoError && !_timedOut && !_tooLarge && reply->bytesAvailable() <= MaxBytes) {
        // The URL's path excludes the query, so "icon.svg?v=2" still gives "svg". With no
        // extension, a null format lets Qt detect it from the bytes.
        const std::string format = osgDB::getLowerCaseFileExtension(url.path().toStdString());
        image = ReaderWriterQIMG::decodeBounded(reply->readAll(), format.empty() ? nullptr : format.c_str());
    }
    _pending.removeAll(reply);
    reply->deleteLater();
    return image;
}

void DownloadManager::sslErrors(const QList<QSslError>& errors)
{
    for (const QSslError& e : errors) {
        qCWarning(lcQimg) << e.errorString();
    }
}
