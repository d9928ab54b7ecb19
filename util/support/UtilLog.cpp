/*
 * Defines both categories with info as the lowest level shown.
 */
#include "UtilLog.h"

Q_LOGGING_CATEGORY(lcFlight, "quorvia.flight", QtInfoMsg)
Q_LOGGING_CATEGORY(lcSupport, "quorvia.support", QtInfoMsg)
