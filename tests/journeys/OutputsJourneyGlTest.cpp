// Outputs as a user meets them: the tall placing dialogs on a 1600x1000
// screen, an exported map document opened again, and the about box.
#include "AboutDialog.h"
#include "JourneyHost.h"

#include "TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QSpinBox>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// The share of sampled pixels that are neither (nearly) black nor (nearly) white.
double imageryShare(const QImage& image)
{
    long lit = 0, n = 0;
    for (int y = 0; y < image.height(); y += 8) {
        for (int x = 0; x < image.width(); x += 8) {
            const QRgb p = image.pixel(x, y);
            const int sum = qRed(p) + qGreen(p) + qBlue(p);
            lit += sum > 60 && sum < 3 * 245 ? 1 : 0;
            ++n;
        }
    }
    return n ? double(lit) / n : 0.0;
}

// Clicks the ribbon button of the action with that object name.
void clickAction(const JourneyHost& host, const char* name)
{
    for (const JourneyHost::RibbonEntry& e : host.ribbonEntries()) {
        if (e.action && e.action->objectName() == name) {
            host.showPage(e.page);
            host.click(e.button);
            return;
        }
    }
    ADD_FAILURE() << "no ribbon button for " << name;
}

} // namespace

TEST(OutputsJourney, TallDialogsOpenInsideTheScreenWithTheirButtonsReachable)
{
    JourneyHost host;
    ASSERT_NO_FATAL_FAILURE(host.start());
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
        bool seen = false;
        host.expectDialog([&] { clickAction(host, d.action); },
                          [&](QWidget* dialog) {
                              seen = true;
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
                                  if (auto* scroll = dialog->findChild<QScrollArea*>())
                                      scroll->ensureWidgetVisible(button);
                                  const QRect onScreen(button->mapToGlobal(QPoint(0, 0)), button->size());
                                  EXPECT_TRUE(room.contains(onScreen)) << onScreen.y();
                              }
                              if (d.pathField) {
                                  // Enter in the path field does not take the dialog away.
                                  auto* field = dialog->findChild<QLineEdit*>(d.pathField);
                                  ASSERT_NE(field, nullptr);
                                  host.click(field);
                                  host.key(field, Qt::Key_Return);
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
                          dialog->findChild<QLineEdit*>("exportPathEdit")->setText(out);
                          host.click(dialog->findChild<QRadioButton*>("tmsRadioButton"));
                          dialog->findChild<QSpinBox*>("minLevelSpinBox")->setValue(0);
                          dialog->findChild<QSpinBox*>("maxLevelSpinBox")->setValue(2);
                          host.click(dialog->findChild<QCheckBox*>("earthFileCheckBox"));
                          auto* name = dialog->findChild<QLineEdit*>("earthFilePathEdit");
                          name->selectAll();
                          host.type(name, "copy");
                          host.writePng(dialog, "export-dialog");
                          host.click(dialog->findChild<QPushButton*>("okButton"));
                      });
    ASSERT_TRUE(JourneyHost::waitFor([&] { return !host.window()->exportRunning(); }, 120000));
    const QString copy = out + "/copy.earth";
    ASSERT_TRUE(QFileInfo::exists(copy));
    const QString text = JourneyHost::readFile(copy);
    EXPECT_TRUE(text.contains("type=\"geocentric\"")) << text.toStdString();

    ASSERT_NO_FATAL_FAILURE(host.openThroughRibbon(copy));
    ASSERT_NO_FATAL_FAILURE(host.waitSettled());
    host.writeViewPngs("generated");
    EXPECT_TRUE(host.window()->layerFailures().isEmpty()) << host.window()->layerFailures().join("\n").toStdString();
    EXPECT_GT(imageryShare(host.viewImage(0)), 0.15);
    EXPECT_GT(imageryShare(host.viewImage(1)), 0.3);
}

TEST(OutputsJourney, TheAboutBoxShowsTheVersionAndTheLogo)
{
    JourneyHost host;
    ASSERT_NO_FATAL_FAILURE(host.start());
    QString version;
    host.expectDialog([&] { host.clickRibbon("Help", "About"); },
                      [&](QWidget* dialog) {
                          version = dialog->findChild<QLabel*>("_versionlabel")->text();
                          host.writePng(dialog, "about");
                      });
    EXPECT_EQ(version, AboutDialog::productName() + MainWindow::programVersion() + "_64bit");
}
