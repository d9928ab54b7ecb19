#pragma once
// The folders a tree walk has entered, by canonical path: a folder reached
// again through a symbolic link (a loop back up the tree, or a second way to
// the same place) is not entered twice.
#include <QSet>
#include <QString>

class VisitedFolders
{
public:
    // True the first time the folder is met; false when it was entered
    // before or does not exist.
    bool enter(const QString& folder);
    void clear() { seen_.clear(); }

private:
    QSet<QString> seen_;
};
