#pragma once
// The logging categories of the utility library. Messages of OpenSceneGraph
// and the engine come through osgEarth::LogNotifyHandler in "quorvia.osg" and
// "quorvia.earth"; debug messages show when QT_LOGGING_RULES turns them on.
#include <QLoggingCategory>

// Flight monitors, aircraft and the flight log: "quorvia.flight".
Q_DECLARE_LOGGING_CATEGORY(lcFlight)
// Settings, style sheets, files, place search and scene helpers: "quorvia.support".
Q_DECLARE_LOGGING_CATEGORY(lcSupport)
