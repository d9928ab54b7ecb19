#pragma once
// One file of an update list: name, digest, path below the install root and
// where it comes from. In a download list the third text is the folder the
// file is downloaded into instead.
#include <QList>
#include <QString>

struct UpdateEntry
{
    QString name;
    QString md5;
    QString path;
    QString netPath;

    bool operator==(const UpdateEntry& other) const
    {
        return name == other.name && md5 == other.md5 && path == other.path && netPath == other.netPath;
    }
};

using UpdateList = QList<UpdateEntry>;
