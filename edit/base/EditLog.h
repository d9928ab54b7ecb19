#pragma once
// The logging category of the editing library (scene dock, panels,
// annotation, analysis): "quorvia.edit". Debug messages show when
// QT_LOGGING_RULES turns them on ("quorvia.edit.debug=true").
#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcEdit)
