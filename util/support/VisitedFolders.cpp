/*
 * Admits a folder once, keyed by its canonical path, which is empty for a missing folder.
 */
#include "VisitedFolders.h"

#include <QFileInfo>

bool VisitedFolders::enter(const QString& folder)
{
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    if (canonical.isEmpty() || seen_.contains(canonical))
        return false;
    seen_.insert(canonical);
    return true;
}
