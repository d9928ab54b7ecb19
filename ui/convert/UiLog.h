#pragma once
// The logging category of the conversion and scenario tools: "quorvia.ui".
// Debug messages show when QT_LOGGING_RULES turns them on.
#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcUi)
