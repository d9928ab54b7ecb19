/*
 * Defines the category with info as its default threshold, so debug messages stay off until a
 * logging rule enables them.
 */
#include "UpdaterLog.h"

Q_LOGGING_CATEGORY(lcUpdater, "quorvia.updater", QtInfoMsg)
