/*
 * Answers https requests on the loopback address from a table of routes keyed by request path.
 * start() loads the certificate and key and begins listening, the serve functions fill the table,
 * and incomingConnection() gives each accepted descriptor a TLS socket whose handlers read the
 * request, look up its path and write the answer. The table is read when a request arrives, so a
 * route may be set or replaced between requests, but baseUrl() is useful only after start() has
 * obtained a port.
 */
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
    routes_[path] = {status, body, -1, false};
}

void HttpsTestServer::serveCut(const QString& path, const QByteArray& body, qint64 declared)
{
    routes_[path] = {200, body, declared, false};
}

void HttpsTestServer::serveEndless(const QString& path)
{
    routes_[path] = {200, QByteArray(64 * 1024, 'x'), -1, true};
}

void HttpsTestServer::serveStalled(const QString& path, qint64 declared)
{
    routes_[path] = {200, QByteArray(), declared, false, true};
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
    // Shared by the two handlers below; the disconnected handler frees it.
    auto* buffer = new QByteArray;
    connect(socket, &QSslSocket::readyRead, this, [this, socket, buffer] {
        buffer->append(socket->readAll());
        const int end = buffer->indexOf("\r\n\r\n");
        // A request may arrive in pieces, so nothing is answered until the blank line that ends
        // its headers is in the buffer.
        if (end < 0)
            return;
        const QList<QByteArray> line = buffer->left(buffer->indexOf("\r\n")).split(' ');
        buffer->remove(0, end + 4);
        const QString path = line.size() > 1 ? QString::fromLatin1(line[1]) : QString();
        requests.append(path);
        // A path without a route yields a default Route, which is the 404 answer with the body
        // "not found".
        const Route route = routes_.value(path);
        QByteArray answer = "HTTP/1.1 " + QByteArray::number(route.status) + " X\r\n";
        if (!route.endless)
            answer += "Content-Length: " +
                      QByteArray::number(route.declared < 0 ? qint64(route.body.size()) : route.declared) + "\r\n";
        socket->write(answer + "Connection: close\r\n\r\n" + route.body);
        if (route.stalled)
            return; // the peer gives up or the server goes away
        if (!route.endless) {
            // Closes only after the pending bytes are written, so the short body of a cut answer
            // still reaches the peer.
            socket->disconnectFromHost();
            return;
        }
        // Keeps about a megabyte in flight until the peer goes away.
        const QByteArray chunk = route.body;
        // Each write that leaves the socket triggers a refill, so the answer keeps flowing without
        // a timer.
        connect(socket, &QSslSocket::encryptedBytesWritten, socket, [this, socket, chunk] {
            while (socket->state() == QAbstractSocket::ConnectedState &&
                   socket->bytesToWrite() + socket->encryptedBytesToWrite() < 1024 * 1024) {
                socket->write(chunk);
                endlessBytes += chunk.size();
            }
        });
    });
    connect(socket, &QSslSocket::disconnected, socket, [socket, buffer] {
        delete buffer;
        socket->deleteLater();
    });
    socket->startServerEncryption();
}
