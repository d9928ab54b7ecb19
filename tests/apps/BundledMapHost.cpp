/*
 * Drives a main window through the steps a rendering test needs: redirect the settings, open the
 * map, show the views, render frames and compare colours. The steps build on each other: open()
 * creates the window that the later ones use, and show() has to come before colours are grabbed.
 * The destructor undoes the redirections.
 */
#include "BundledMapHost.h"

#include "ProgramFolder.h"
#include "SceneWidget.h"
#include "TestSupport.h"
#include <osgEarthQt/ViewWidget>

#include <QDir>
#include <QSettings>
#include <cstdlib>
#include <gtest/gtest.h>

namespace {

int sum(const QColor& c)
{
    return c.red() + c.green() + c.blue();
}

} // namespace

void BundledMapHost::ownProgramFolder()
{
    ASSERT_TRUE(stores.isValid());
    ASSERT_TRUE(QDir(stores.path()).mkpath("program"));
    ProgramFolder::setPath(stores.path() + "/program");
    // Remembered so that the destructor resets the program folder just when this host has set it.
    _ownProgramFolder = true;
}

void BundledMapHost::open()
{
    ASSERT_TRUE(stores.isValid());
    // The path must be set before the window is built, or the window could read the user's own
    // settings.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, stores.path());
    window = std::make_unique<MainWindow>();
    window->setRendering(false);
    ASSERT_TRUE(window->openDocument(quorvia_test::dataDir() + "/demo_en_offline.earth"));
}

void BundledMapHost::imageLeaf(QTreeWidgetItem*& leaf) const
{
    // Cleared first, so a failed assertion leaves the caller with null and not a stale item.
    leaf = nullptr;
    SceneWidget* dock = window->sceneWidget();
    ASSERT_NE(dock, nullptr);
    ASSERT_NE(dock->getTypeItem(SceneImage), nullptr);
    leaf = dock->getTypeItem(SceneImage)->child(0);
    ASSERT_NE(leaf, nullptr);
}

void BundledMapHost::show(int frames)
{
    window->show();
    ASSERT_TRUE(quorvia_test::waitUntil([&] { return window->viewsReady(); }, 10000));
    render(frames);
}

void BundledMapHost::render(int frames)
{
    for (int i = 0; i < frames; ++i) {
        ASSERT_TRUE(window->frame());
        quorvia_test::spin(10);
    }
}

std::array<QColor, 2> BundledMapHost::centreColours() const
{
    std::array<QColor, 2> colours;
    int i = 0;
    for (osgEarth::QtGui::ViewWidget* w : {window->viewWidget3d(), window->viewWidget2d()}) {
        const QImage image = w->grabFramebuffer();
        colours[i++] = quorvia_test::meanColor(image, image.width() / 2, image.height() / 2, 4);
    }
    return colours;
}

void BundledMapHost::expectCentresChanged(const std::array<QColor, 2>& before) const
{
    const std::array<QColor, 2> after = centreColours();
    const osgEarth::QtGui::ViewWidget* widgets[2] = {window->viewWidget3d(), window->viewWidget2d()};
    for (int i = 0; i < 2; ++i) {
        // Blue counts twice, in the sum and alone. A change from (100,0,50) to (50,0,100) leaves
        // the sum equal but still scores 50, above the limit of 30.
        EXPECT_GT(std::abs(sum(after[i]) - sum(before[i])) + std::abs(after[i].blue() - before[i].blue()), 30)
            << widgets[i]->objectName().toStdString() << " before " << before[i].name().toStdString() << " after "
            << after[i].name().toStdString();
    }
}

BundledMapHost::~BundledMapHost()
{
    // The window goes first, while the settings still point at the temporary folder, so anything
    // it saves on closing lands there.
    window.reset();
    if (_ownProgramFolder) {
        ProgramFolder::setPath(QString());
    }
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, QDir::homePath() + "/.config");
}
