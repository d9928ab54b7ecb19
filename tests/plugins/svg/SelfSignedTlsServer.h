#pragma once
// A TLS server on 127.0.0.1 with a freshly made self-signed certificate, run
// through the openssl program, for tests of refused certificates.
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

namespace quorvia_test {

class SelfSignedTlsServer
{
public:
    SelfSignedTlsServer();
    ~SelfSignedTlsServer();

    // Empty when the server runs; otherwise why it could not be started.
    QString problem() const { return _problem; }
    // "https://127.0.0.1:<port>" followed by path.
    QString url(const QString& path) const;

private:
    QTemporaryDir _dir;
    QProcess _server;
    int _port = 0;
    QString _problem;
};

} // namespace quorvia_test
