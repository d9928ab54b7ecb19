/*
 * Defines the editing library's log category, enabled from info level upwards by default.
 */
#include "EditLog.h"

Q_LOGGING_CATEGORY(lcEdit, "quorvia.edit", QtInfoMsg)
