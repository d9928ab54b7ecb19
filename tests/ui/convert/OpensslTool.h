#pragma once
// The openssl program as a publisher runs it to make keys and signatures,
// and the bytes of the files it writes, for the update check's tests.
#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QStringList>

namespace openssl_test {

// Runs openssl with the arguments; true when it ended with exit code 0.
inline bool openssl(const QStringList& arguments)
{
    QProcess process;
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(QStringLiteral("openssl"), arguments);
    return process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// The file's bytes, empty when it cannot be read.
inline QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace openssl_test
