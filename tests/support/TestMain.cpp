// Shared main of every test program: a QApplication on the platform the test
// label asks for (offscreen for unit tests, xcb under Xvfb for OpenGL tests),
// with OpenSceneGraph's and the engine's messages in Qt's logging, as the
// programs have them.
#include <QApplication>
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
    if (!std::getenv("QT_QPA_PLATFORM")) {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }
    QApplication app(argc, argv);
    osgEarth::LogNotifyHandler::install();
    app.setOrganizationName("QuorviaTests");
    app.setApplicationName("QuorviaTests");
    return RUN_ALL_TESTS();
}
