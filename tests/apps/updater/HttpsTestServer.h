#pragma once
// A loopback https server for the updater's tests: serves fixed answers per
// path with the test certificate of tests/data/updater and records requests.
#include <QByteArray>
#include <QMap>
#include <QSslCertificate>
#include <QSslKey>
#include <QStringList>
#include <QTcpServer>
#include <atomic>

class HttpsTestServer : public QTcpServer
{
    Q_OBJECT
public:
    explicit HttpsTestServer(QObject* parent = nullptr);

    // Starts listening on 127.0.0.1; false when the certificate is missing.
    bool start();
    QString baseUrl() const;
    void serve(const QString& path, const QByteArray& body, int status = 200);
    // Announces declared bytes, sends only body and closes: a cut transfer.
    void serveCut(const QString& path, const QByteArray& body, qint64 declared);
    // Status 200 with no length and bytes for ever.
    void serveEndless(const QString& path);
    // Announces declared bytes and then sends nothing, keeping the
    // connection open: a stalled transfer.
    void serveStalled(const QString& path, qint64 declared);

    QStringList requests;
    // Bytes of endless answers handed to the sockets so far (read from any
    // thread: the server may run on a thread of its own).
    std::atomic<qint64> endlessBytes{0};

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    QSslCertificate certificate_;
    QSslKey key_;
    struct Route
    {
        int status = 404;
        QByteArray body = "not found";
        qint64 declared = -1; // the body's size
        bool endless = false;
        bool stalled = false;
    };
    QMap<QString, Route> routes_;
};
