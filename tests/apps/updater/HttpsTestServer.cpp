#include "HttpsTestServer.h"

#include "TestSupport.h"

#include <QFile>
#include <QSslSocket>

HttpsTestServer::HttpsTestServer(QObject* parent) : QTcpServer(parent) {}

bool HttpsTestServer::start()
{
    const QString dir = quorvia_test::sourceDir() + QStringLiteral("/tests/data/updater/");
    QFile cert(dir + QStringLiteral("server.pem"));
    QFile key(dir + QStringLiteral("server.key"));
    if (!cert.open(QIODevice::ReadOnly) || !key.open(QIODevice::ReadOnly))
        return false;
    certificate_ = QSslCertificate(cert.readAll(), QSsl::Pem);
    key_ = QSslKey(key.readAll(), QSsl::Ec, QSsl::Pem);
    return !certificate_.isNull() && !key_.isNull() && listen(QHostAddress::LocalHost);
}

QString HttpsTestServer::baseUrl() const
{
    return QStringLiteral("https://localhost:%1").arg(serverPort());
}

void HttpsTestServer::serve(const QString& path, const QByteArray& body, int status)
{
    routes_[path] = {status, body};
}

void HttpsTestServer::incomingConnection(qintptr descriptor)
{
    auto* socket = new QSslSocket(this);
    if (!socket->setSocketDescriptor(descriptor)) {
        delete socket;
        return;
    }
    socket->setLocalCertificate(certificate_);
    socket->setPrivateKey(key_);
    auto* buffer = new QByteArray;
    connect(socket, &QSslSocket::readyRead, this, [this, socket, buffer] {
        buffer->append(socket->readAll());
        const int end = buffer->indexOf("\r\n\r\n");
        if (end < 0)
            return;
        const QList<QByteArray> line = buffer->left(buffer->indexOf("\r\n")).split(' ');
        buffer->remove(0, end + 4);
        const QString path = line.size() > 1 ? QString::fromLatin1(line[1]) : QString();
        requests.append(path);
        const auto route = routes_.value(path, {404, QByteArray("not found")});
        QByteArray answer = "HTTP/1.1 " + QByteArray::number(route.first) +
                            " X\r\nContent-Length: " + QByteArray::number(route.second.size()) +
                            "\r\nConnection: close\r\n\r\n";
        socket->write(answer + route.second);
        socket->disconnectFromHost();
    });
    connect(socket, &QSslSocket::disconnected, socket, [socket, buffer] {
        delete buffer;
        socket->deleteLater();
    });
    socket->startServerEncryption();
}
