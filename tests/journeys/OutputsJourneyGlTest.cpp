// Outputs as a user meets them: the tall placing dialogs on a 1600x1000
// screen, an exported map document opened again, an export whose mosaic
// could not take a tile, the about box and an SVG picture as a place mark's
// icon.
#include "AboutDialog.h"
#include "AnnotationProperty.h"
#include "DrawPictureWidget.h"
#include "HostPaths.h"
#include "JourneyHost.h"

#include "SceneWidget.h"
#include "TestSupport.h"
#include "osgApp.h"

#include <osgEarth/MapNode>
#include <osgEarthAnnotation/PlaceNode>
#include <osgEarthQt/ViewWidget>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QSpinBox>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

// The share of sampled pixels that are neither (nearly) black nor (nearly) white.
double imageryShare(const QImage& image)
{
    // Sampling one pixel in every 8 by 8 block keeps this cheap: an 800x600 image gives 100 x 75 =
    // 7500 samples.
    long lit = 0, n = 0;
    for (int y = 0; y < image.height(); y += 8) {
        for (int x = 0; x < image.width(); x += 8) {
            const QRgb p = image.pixel(x, y);
            const int sum = qRed(p) + qGreen(p) + qBlue(p);
            // The three channels are added up, so the test is on brightness and not on hue. A
            // pixel of (20,20,20) sums to 60 and (245,245,245) to 735, and neither counts, while
            // pure blue at 255 does.
            lit += sum > 60 && sum < 3 * 245 ? 1 : 0;
            ++n;
        }
    }
    // A null or empty image leaves n at zero. It then reports a share of 0.0, which fails the
    // callers' lower bounds instead of dividing by zero.
    return n ? double(lit) / n : 0.0;
}

// Clicks the ribbon button of the action with that object name.
void clickAction(const JourneyHost& host, const char* name)
{
    // The match is on the action's object name, so a changed caption does not break the lookup.
    // Entries without an action are skipped, and the first match ends the search.
    for (const JourneyHost::RibbonEntry& e : host.ribbonEntries()) {
        if (e.action && e.action->objectName() == name) {
            host.showPage(e.page);
            host.click(e.button);
            return;
        }
    }
    // This failure is not fatal and the caller carries on. The dialog test notices the missing
    // dialog through its own flag.
    ADD_FAILURE() << "no ribbon button for " << name;
}

// Gives the export dialog its folder, its driver's button and levels 0 to maxLevel.
void fillExportDialog(const JourneyHost& host, QWidget* dialog, const QString& folder, const char* driverButton,
                      int maxLevel)
{
    // The dialog must own children with exactly these object names. The text is set directly and
    // not typed, so whatever path the field held is replaced.
    dialog->findChild<QLineEdit*>("exportPathEdit")->setText(folder);
    host.click(dialog->findChild<QRadioButton*>(driverButton));
    dialog->findChild<QSpinBox*>("minLevelSpinBox")->setValue(0);
    dialog->findChild<QSpinBox*>("maxLevelSpinBox")->setValue(maxLevel);
}

} // namespace

TEST(OutputsJourney, TallDialogsOpenInsideTheScreenWithTheirButtonsReachable)
{
    JourneyHost host;
    ASSERT_NO_FATAL_FAILURE(host.start());
    // A null button or pathField switches off the matching check below, so "actionParticle" is
    // only tested for its place on the screen, its layout and its picture.
    const struct
    {
        const char* action;
        const char* picture;
        const char* button; // a button of the dialog's last row
        const char* pathField;
    } dialogs[] = {
        {"actionAddModel", "add-model", "okButton", "modelPath"},
        {"actionParticle", "add-particle", nullptr, nullptr},
    };
    for (const auto& d : dialogs) {
        SCOPED_TRACE(d.action);
        // The checks run in a callback, where a failed ASSERT leaves just the callback. The flag
        // tells a dialog that was examined from one that never came up.
        bool seen = false;
        host.expectDialog([&] { clickAction(host, d.action); },
                          [&](QWidget* dialog) {
                              seen = true;
                              // The available geometry leaves out panels and task bars, and the
                              // frame geometry includes the title bar. A dialog whose contents fit
                              // but whose frame sticks out therefore still fails.
                              const QRect room = dialog->screen()->availableGeometry();
                              EXPECT_TRUE(room.contains(dialog->frameGeometry()))
                                  << dialog->frameGeometry().y() << "+" << dialog->frameGeometry().height() << " in "
                                  << room.height();
                              EXPECT_TRUE(JourneyHost::layoutProblems(dialog).isEmpty())
                                  << JourneyHost::layoutProblems(dialog).join("\n").toStdString();
                              host.writePng(dialog, d.picture);
                              if (d.button) {
                                  auto* button = dialog->findChild<QPushButton*>(d.button);
                                  ASSERT_NE(button, nullptr);
                                  // The last row may lie below the visible part of a scroll area.
                                  // It has to be scrolled in before its position is measured, or
                                  // the next check would use the place it had while hidden.
                                  if (auto* scroll = dialog->findChild<QScrollArea*>())
                                      scroll->ensureWidgetVisible(button);
                                  // The button's own origin is mapped to screen coordinates, the
                                  // system that room uses. The whole rectangle must fit: with room
                                  // ending at row 999, a button at y 980 that is 30 high would
                                  // reach row 1009 and fail.
                                  const QRect onScreen(button->mapToGlobal(QPoint(0, 0)), button->size());
                                  EXPECT_TRUE(room.contains(onScreen)) << onScreen.y();
                              }
                              if (d.pathField) {
                                  // Enter in the path field does not take the dialog away.
                                  auto* field = dialog->findChild<QLineEdit*>(d.pathField);
                                  ASSERT_NE(field, nullptr);
                                  host.click(field);
                                  host.key(field, Qt::Key_Return);
                                  // The condition is never true, so this waits out the full 200
                                  // ms. That gives a close set off by the Return key time to
                                  // happen before visibility is checked.
                                  JourneyHost::waitFor([] { return false; }, 200);
                                  EXPECT_TRUE(dialog->isVisible());
                              }
                          });
        EXPECT_TRUE(seen);
    }
}

TEST(OutputsJourney, AGeneratedEarthFileOpensWithImageryInBothViews)
{
    JourneyHost host;
    ASSERT_NO_FATAL_FAILURE(host.start());
    ASSERT_NO_FATAL_FAILURE(host.waitSettled());
    const QString out = host.tempPath("export");
    host.expectDialog([&] { host.clickRibbon("Tools", "Export Tiles"); },
                      [&](QWidget* dialog) {
                          fillExportDialog(host, dialog, out, "tmsRadioButton", 2);
                          host.click(dialog->findChild<QCheckBox*>("earthFileCheckBox"));
                          auto* name = dialog->findChild<QLineEdit*>("earthFilePathEdit");
                          // Selecting the old text first makes the typed name replace it instead
                          // of being added to it.
                          name->selectAll();
                          host.type(name, "copy");
                          host.writePng(dialog, "export-dialog");
                          host.click(dialog->findChild<QPushButton*>("okButton"));
                      });
    // An export that never began would also pass this wait. The check for the written file below
    // is what shows that one ran.
    ASSERT_TRUE(JourneyHost::waitFor([&] { return !host.window()->exportRunning(); }, 120000));
    // Only "copy" was typed, so this also checks that the extension is added and that the document
    // lands in the export folder.
    const QString copy = out + "/copy.earth";
    ASSERT_TRUE(QFileInfo::exists(copy));
    const QString text = JourneyHost::readFile(copy);
    EXPECT_TRUE(text.contains("type=\"geocentric\"")) << text.toStdString();

    // The document goes through the same ribbon path a user takes, and the views must settle
    // before the images are judged, since tiles still loading would lower the share of lit pixels.
    ASSERT_NO_FATAL_FAILURE(host.openThroughRibbon(copy));
    ASSERT_NO_FATAL_FAILURE(host.waitSettled());
    host.writeViewPngs("generated");
    EXPECT_TRUE(host.window()->layerFailures().isEmpty()) << host.window()->layerFailures().join("\n").toStdString();
    EXPECT_GT(imageryShare(host.viewImage(0)), 0.15);
    EXPECT_GT(imageryShare(host.viewImage(1)), 0.3);
}

TEST(OutputsJourney, ATileTheMosaicCannotTakeEndsTheExportWithAWarning)
{
    JourneyHost host;
    ASSERT_NO_FATAL_FAILURE(host.start());
    ASSERT_NO_FATAL_FAILURE(host.waitSettled());
    const QString out = host.tempPath("mosaic");
    // A tile an earlier run left in the layer's folder, which is no image.
    ASSERT_TRUE(QDir().mkpath(out + "/Blue Marble/1/0"));
    // The file sits under the folder of level 1, the level whose mosaic is checked below as 1.tif.
    // The folders must exist first, because opening a file for writing does not create them.
    QFile left(out + "/Blue Marble/1/0/2.jpg");
    ASSERT_TRUE(left.open(QIODevice::WriteOnly));
    left.write("not a tile");
    // Closing writes out the buffered bytes. The QFile object lives until the test ends, so
    // without this the export could meet an empty file.
    left.close();
    host.expectDialog([&] { host.clickRibbon("Tools", "Export Tiles"); },
                      [&](QWidget* dialog) {
                          fillExportDialog(host, dialog, out, "tifRadioButton", 1);
                          host.click(dialog->findChild<QPushButton*>("okButton"));
                      });
    ASSERT_TRUE(JourneyHost::waitFor([&] { return !host.window()->exportRunning(); }, 120000));
    // One refused tile must not cost the user the rest: the level's mosaic is still written.
    EXPECT_TRUE(QFileInfo::exists(out + "/Blue Marble/1.tif"));
    // The pointer is declared outside the wait so that the box found by the last poll can be used
    // afterwards. Being present is not enough, as a box can exist before it is shown.
    QMessageBox* box = nullptr;
    ASSERT_TRUE(JourneyHost::waitFor(
        [&] {
            box = host.window()->findChild<QMessageBox*>("exportProblem");
            return box && box->isVisible();
        },
        10000));
    host.writePng(box, "refused-tile");
    // Exactly one bad file was planted, so any other count means that good tiles were refused too
    // or that the planted one slipped through.
    EXPECT_EQ(box->text(), "1 tiles could not be written.");
    EXPECT_TRUE(host.window()->statusBar()->currentMessage().contains("1 tiles could not be written"))
        << host.window()->statusBar()->currentMessage().toStdString();
    host.click(box->button(QMessageBox::Ok));
}

TEST(OutputsJourney, TheAboutBoxShowsTheVersionAndTheLogo)
{
    JourneyHost host;
    ASSERT_NO_FATAL_FAILURE(host.start());
    // The text is copied out while the dialog is open and compared after it has gone. If the
    // callback never ran, the string would stay empty and the comparison would fail, since the
    // expected text ends in "_64bit".
    QString version;
    host.expectDialog([&] { host.clickRibbon("Help", "About"); },
                      [&](QWidget* dialog) {
                          version = dialog->findChild<QLabel*>("_versionlabel")->text();
                          host.writePng(dialog, "about");
                      });
    EXPECT_EQ(version, AboutDialog::productName() + MainWindow::programVersion() + "_64bit");
}

TEST(OutputsJourney, AnSvgFromThePictureTabBecomesAPlaceMarkIcon)
{
    // The program puts its own plug-ins ahead of the system's, as main does.
    HostPaths::installPluginPath(quorvia_test::binaryDir() + "/bin");
    JourneyHost host;
    ASSERT_NO_FATAL_FAILURE(host.start());
    ASSERT_NO_FATAL_FAILURE(host.waitSettled());
    SceneWidget* dock = host.window()->sceneWidget();
    // With no name given, this takes the first tab widget found under the dock. The picture widget
    // must be one of its pages for the switch below to work.
    auto* tabs = dock->findChild<QTabWidget*>();
    ASSERT_NE(tabs, nullptr);
    auto* pictures = dock->findChild<DrawPictureWidget*>();
    ASSERT_NE(pictures, nullptr);
    tabs->setCurrentWidget(pictures);
    auto* folders = pictures->findChild<QTreeWidget*>("treeWidget");
    auto* list = pictures->findChild<QListWidget*>("listWidget");
    ASSERT_NE(folders, nullptr);
    ASSERT_NE(list, nullptr);
    ASSERT_GT(folders->topLevelItemCount(), 0);
    // The item's rectangle is in viewport coordinates, so the click goes to the viewport and not
    // to the tree itself. The same holds for the list further down.
    host.click(folders->viewport(), folders->visualItemRect(folders->topLevelItem(0)).center());
    // The list is polled after the folder is clicked, since its items need not be there at once.
    // The exact match keeps other names that merely contain "pin" out.
    QListWidgetItem* pin = nullptr;
    ASSERT_TRUE(JourneyHost::waitFor(
        [&] {
            const QList<QListWidgetItem*> found = list->findItems("pin", Qt::MatchExactly);
            pin = found.isEmpty() ? nullptr : found.first();
            return pin != nullptr;
        },
        5000));
    host.writePng(dock, "picture-tab");
    host.click(list->viewport(), list->visualItemRect(pin).center());

    // A click on the globe shows the mark with the picture as its icon.
    const QImage before = host.viewImage(0);
    host.click(host.view(0), host.view(0)->rect().center());
    // The mark must be visible before the right click is sent; otherwise the drawing could be
    // ended before it has a point.
    ASSERT_TRUE(host.waitViewChanged(0, before, 0.05));
    host.writeViewPngs("svg-place-preview");
    // A right click ends the drawing, which saves the mark.
    host.click(host.view(0), host.view(0)->rect().center() + QPoint(40, 40), Qt::RightButton);
    // The document is read afresh on each poll. While it has no annotations the loop has nothing
    // to visit and the wait goes on. Only the end of the icon path is compared, because the folder
    // in front depends on the installation.
    ASSERT_TRUE(JourneyHost::waitFor(
        [&] {
            const osgEarth::Config places =
                host.window()->sceneRecord()->_mapNode->getDocumentConfig().child("annotations");
            for (const osgEarth::Config& c : places.children())
                if (QString::fromStdString(c.value("icon")).endsWith("pin.svg"))
                    return true;
            return false;
        },
        20000))
        << host.window()->sceneRecord()->_mapNode->getDocumentConfig().child("annotations").toJSON(true);
    host.writeViewPngs("svg-place");
    // The mark's icon is the picture read through the SVG plug-in.
    osg::Group* marks = dock->getAnnotationProperty()->annotationGroup3d();
    ASSERT_NE(marks, nullptr);
    ASSERT_GT(marks->getNumChildren(), 0u);
    // The last child is taken as the newest mark. The count is unsigned, so the check above for at
    // least one child also keeps this index from wrapping round.
    auto* place = dynamic_cast<osgEarth::Annotation::PlaceNode*>(marks->getChild(marks->getNumChildren() - 1));
    ASSERT_NE(place, nullptr);
    ASSERT_NE(place->getIconImage(), nullptr);
    // s and t are the image's width and height in pixels, so this checks the size the vector
    // picture was rasterised to.
    EXPECT_EQ(place->getIconImage()->s(), 64);
    EXPECT_EQ(place->getIconImage()->t(), 64);
}
