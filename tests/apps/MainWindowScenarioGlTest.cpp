// The scenario colouring shaders use the compatibility profile's built-ins
// (gl_NormalMatrix, ftransform()): both host views must give them such a context.
#include "MainWindow.h"
#include "TestSupport.h"

#include <QOpenGLContext>
#include <gtest/gtest.h>
#include <osgEarthQt/ViewWidget>

TEST(MainWindowScenarioGl, ViewsHaveCompatibilityContexts)
{
    MainWindow window;
    window.setRendering(false);
    window.show();
    ASSERT_TRUE(quorvia_test::waitUntil([&] { return window.viewsReady(); }, 10000));
    for (osgEarth::QtGui::ViewWidget* w : {window.viewWidget3d(), window.viewWidget2d()}) {
        ASSERT_TRUE(w->context());
        EXPECT_NE(w->context()->format().profile(), QSurfaceFormat::CoreProfile);
    }
}
