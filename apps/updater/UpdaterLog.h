#pragma once
// The updater's logging category: "quorvia.updater". What the user must see
// goes to message boxes and the updater's report; this carries diagnostics.
#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcUpdater)
