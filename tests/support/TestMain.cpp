// Shared main of every test program: a QApplication on the platform the test
// label asks for (offscreen for unit tests, xcb under Xvfb for OpenGL tests),
// with OpenSceneGraph's and the engine's messages in Qt's logging, as the
// programs have them. Each test program gets a home of its own: ctest runs the
// cases of one program as parallel processes, and settings written under a
// shared home by one case would be read or cleared by another. A slot that
// a form connects by name and that finds no signal (a renamed widget) fails
// the test during which the form was set up.
#include "UnmatchedSlotWatch.h"

#include <QApplication>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <osgEarth/LogNotifyHandler>

int main(int argc, char** argv)
{
    bool listing = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--gtest_list_tests", 18) == 0) {
            listing = true;
        }
    }
    ::testing::InitGoogleTest(&argc, argv);
    if (listing) {
        return RUN_ALL_TESTS();
    }
    // The caches (fonts, compiled shaders) stay where they were: they are
    // shared safely and slow to rebuild.
    const QByteArray realHome = qgetenv("HOME");
    if (!std::getenv("XDG_CACHE_HOME") && !realHome.isEmpty()) {
        setenv("XDG_CACHE_HOME", (realHome + "/.cache").constData(), 1);
    }
    QTemporaryDir home(QDir::tempPath() + "/quorvia-test-home-XXXXXX");
    if (home.isValid()) {
        setenv("HOME", QFile::encodeName(home.path()).constData(), 1);
        unsetenv("XDG_CONFIG_HOME");
        unsetenv("XDG_DATA_HOME");
    }
    if (!std::getenv("QT_QPA_PLATFORM")) {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }
    QApplication app(argc, argv);
    osgEarth::LogNotifyHandler::install();
    app.setOrganizationName("QuorviaTests");
    app.setApplicationName("QuorviaTests");
    const UnmatchedSlotWatch unmatchedSlots([](const QString& slot) {
        ADD_FAILURE() << "QMetaObject::connectSlotsByName found no signal for the slot " << slot.toStdString()
                      << ": a widget of its form was renamed or its signal changed";
    });
    return RUN_ALL_TESTS();
}
