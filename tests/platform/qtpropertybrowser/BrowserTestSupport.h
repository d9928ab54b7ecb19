#pragma once
// Helpers of the property browser tests.
#include "qtpropertybrowser.h"

#include <QMetaType>
#include <QTreeWidgetItem>

Q_DECLARE_METATYPE(QtProperty*)
Q_DECLARE_METATYPE(QtBrowserItem*)
Q_DECLARE_METATYPE(QTreeWidgetItem*)

namespace browser_test {

// Makes the browser's pointer types known to signal spies.
inline void registerTypes()
{
    qRegisterMetaType<QtProperty*>("QtProperty*");
    qRegisterMetaType<QtBrowserItem*>("QtBrowserItem*");
    qRegisterMetaType<QTreeWidgetItem*>("QTreeWidgetItem*");
}

} // namespace browser_test
