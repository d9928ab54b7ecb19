#pragma once
// One synchronous image download: a GET that blocks the calling thread in a
// local event loop until the reply ends or the time limit passes.
#include <QImage>
#include <QList>
#include <QNetworkAccessManager>
#include <QObject>
#include <QSslError>

class QNetworkReply;

class DownloadManager : public QObject
{
    Q_OBJECT

public:
    // Downloads never wait longer than this, so a reader thread (such as a
    // database pager's) cannot hang on a server that does not answer.
    static constexpr int DefaultTimeoutMs = 30000;
    // Nor take in more bytes than this (an icon is far smaller), so a
    // server cannot fill the memory.
    static constexpr qint64 MaxBytes = 64 * 1024 * 1024;

    explicit DownloadManager(int timeoutMs = DefaultTimeoutMs, QObject* parent = nullptr);
    ~DownloadManager() override;

    // The image decoded from the bytes at address, in the format named by the
    // address's lower-case file extension; a null image when the request
    // fails (network, HTTP or TLS error, time limit, more than MaxBytes
    // announced or sent) or nothing decodes.
    QImage downloadImage(const QString& address);

    // True when the last download ended because the time limit passed.
    bool timedOut() const { return _timedOut; }
    // True when the last download ended because it grew past MaxBytes.
    bool tooLarge() const { return _tooLarge; }

public slots:
    // Logs each TLS error of a reply; the errors are not ignored, so the
    // reply fails.
    void sslErrors(const QList<QSslError>& errors);

private:
    QNetworkAccessManager _manager;
    QList<QNetworkReply*> _pending;
    int _timeoutMs;
    bool _timedOut = false;
    bool _tooLarge = false;
};
