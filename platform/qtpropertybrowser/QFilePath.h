#pragma once
// Type tag of file-path properties, known to the meta-type system as
// "QFilePath". No value is ever stored in it: a file-path property holds its
// path as a QString.
#include <QMetaType>
#include <QString>

class QFilePath
{
public:
    QFilePath() = default;
    explicit QFilePath(const QString& path) : m_path(path) {}
    QString path() const { return m_path; }

private:
    QString m_path;
};

Q_DECLARE_METATYPE(QFilePath)
