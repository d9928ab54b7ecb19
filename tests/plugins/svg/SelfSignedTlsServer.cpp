/*
 * Makes a key and a one-day certificate with the openssl program, then runs its s_server as a
 * child process and reads the chosen port from its output. Any step that fails leaves a reason in
 * _problem, which callers check before using url().
 */
#include "SelfSignedTlsServer.h"

#include <QRegularExpression>
#include <QStandardPaths>

namespace quorvia_test {

SelfSignedTlsServer::SelfSignedTlsServer()
{
    const QString openssl = QStandardPaths::findExecutable("openssl");
    if (openssl.isEmpty()) {
        _problem = "the openssl program is not installed";
        return;
    }
    const QString key = _dir.filePath("key.pem");
    const QString cert = _dir.filePath("cert.pem");
    QProcess make;
    // With -nodes the key is stored without a passphrase, so neither openssl run stops to ask for
    // one.
    make.start(openssl, {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", cert, "-days", "1",
                         "-subj", "/CN=localhost"});
    if (!make.waitForFinished(30000) || make.exitCode() != 0) {
        _problem = "openssl could not make a certificate: " + QString::fromLocal8Bit(make.readAllStandardError());
        return;
    }
    _server.setProcessChannelMode(QProcess::MergedChannels);
    // Port 0 lets the system pick a free port, which only the ACCEPT line reveals.
    _server.start(openssl, {"s_server", "-accept", "127.0.0.1:0", "-cert", cert, "-key", key, "-www"});
    const QRegularExpression accept("ACCEPT 127\\.0\\.0\\.1:(\\d+)");
    QString output;
    // Waits about ten seconds at most, gathering output because the line may arrive in pieces.
    for (int i = 0; i < 100 && _port == 0; ++i) {
        _server.waitForReadyRead(100);
        output += QString::fromLocal8Bit(_server.readAll());
        const QRegularExpressionMatch m = accept.match(output);
        if (m.hasMatch()) {
            _port = m.captured(1).toInt();
        }
    }
    if (_port == 0) {
        _problem = "openssl s_server did not start: " + output;
    }
}

SelfSignedTlsServer::~SelfSignedTlsServer()
{
    // The child is stopped before _dir removes the key and certificate files.
    if (_server.state() != QProcess::NotRunning) {
        _server.kill();
        _server.waitForFinished(5000);
    }
}

QString SelfSignedTlsServer::url(const QString& path) const
{
    return QString("https://127.0.0.1:%1%2").arg(_port).arg(path);
}

} // namespace quorvia_test
