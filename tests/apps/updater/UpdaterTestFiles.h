#pragma once
// Small file helpers of the updater's tests.
#include <QByteArray>
#include <QString>

namespace updater_test {

// Writes bytes to path, creating its folders; fails the test when it cannot.
void writeFile(const QString& path, const QByteArray& bytes);
// The file's bytes, or "<missing>".
QByteArray readFile(const QString& path);
// Lower-case hexadecimal MD5 of bytes.
QString md5(const QByteArray& bytes);

} // namespace updater_test
