#pragma once
// Builds an update list from local files: name, path below the install root,
// local path, MD5 digest and modification time of each.
#include "VersionBase.h"

class VersionCreater : public VersionBase
{
    Q_OBJECT
public:
    // installRoot empty: the install root of this program (the parent of
    // its folder).
    explicit VersionCreater(const QString& installRoot = QString(), QObject* parent = nullptr);

    void createDocument() override;
    void addDirectory(const QString& folder) override;
    void addFile(const QString& filePath, const QString& fileName) override;

    // The folders below "<install root>/data" that a whole installation lists.
    static const QStringList& dataFolders();
};
