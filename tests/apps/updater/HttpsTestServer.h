#pragma once
// A loopback https server for the updater's tests: serves fixed answers per
// path with the test certificate of tests/data/updater and records requests.
#include <QByteArray>
#include <QMap>
#include <QPair>
#include <QSslCertificate>
#include <QSslKey>
#include <QStringList>
#include <QTcpServer>

class HttpsTestServer : public QTcpServer
{
    Q_OBJECT
public:
    explicit HttpsTestServer(QObject* parent = nullptr);

    // Starts listening on 127.0.0.1; false when the certificate is missing.
    bool start();
    QString baseUrl() const;
    void serve(const QString& path, const QByteArray& body, int status = 200);

    QStringList requests;

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    QSslCertificate certificate_;
    QSslKey key_;
    QMap<QString, QPair<int, QByteArray>> routes_;
};
