/*
 * Defines the shared logging category, enabled from info level upward by default.
 */
#include "UiLog.h"

Q_LOGGING_CATEGORY(lcUi, "quorvia.ui", QtInfoMsg)
