// The simulator launcher and the atmosphere choice: the airport lists shipped
// in data/system/flightgear, the aircraft folders of a data path made by the
// test, and the command line Start passes to a recording launcher.
#include "StartFgDialog.h"
#include "ChooseAtmosDlg.h"
#include "ProgramFolder.h"
#include "ZRStringUtil.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>
#include <gtest/gtest.h>
#include <osgDB/Registry>

namespace {

QTreeWidgetItem* findItem(QTreeWidget* tree, const QString& text)
{
    const QList<QTreeWidgetItem*> found = tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.first();
}

// Closes the next message box as soon as it shows; true once one was shown.
struct MessageBoxCloser
{
    bool shown = false;
    QTimer timer;
    void arm()
    {
        timer.setInterval(5);
        QObject::connect(&timer, &QTimer::timeout, [this] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                shown = true;
                timer.stop();
                box->accept();
            }
        });
        timer.start();
    }
};

class Launcher : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The language is a value of the program folder's config.ini, which
        // test programs running beside this one share: each case keeps its own.
        ASSERT_TRUE(programFolder.isValid());
        ProgramFolder::setPath(programFolder.path());
        ZRStringUtil::setLanguageName(":/lang/en");
        QSettings(QSettings::NativeFormat, QSettings::UserScope, QCoreApplication::applicationName(), "path").clear();
        ASSERT_TRUE(data.isValid());
        for (const char* name : {"Generic", "Instruments", "Instruments-3d", "c172p", "f16"}) {
            QDir(data.path()).mkpath(QString("Aircraft/") + name);
        }
        StartFgDialog::setLauncher([this](const QString& program, const QStringList& args) {
            started << program;
            arguments = args;
            return startOk;
        });
        // A started simulator ends the program through its main window (without
        // one it would quit the test's application).
        before = osgDB::Registry::instance()->getOptions();
        options->setPluginData("QMainWindow", static_cast<QMainWindow*>(&window));
        osgDB::Registry::instance()->setOptions(options.get());
        window.show();
    }
    void TearDown() override
    {
        StartFgDialog::setLauncher(nullptr);
        osgDB::Registry::instance()->setOptions(before.get());
        ProgramFolder::setPath(QString());
    }

    QTemporaryDir programFolder;
    QTemporaryDir data;
    QStringList started;
    QStringList arguments;
    bool startOk = true;
    QMainWindow window;
    osg::ref_ptr<osgDB::Options> options = new osgDB::Options;
    osg::ref_ptr<osgDB::Options> before;
};

} // namespace

TEST(AtmosphereChoice, ModesFromTheButtons)
{
    ChooseAtmosDlg dialog;
    EXPECT_EQ(dialog.getAtmosMode(), 0);
    dialog.findChild<QRadioButton*>("tritonRadioButton")->setChecked(true);
    EXPECT_EQ(dialog.getAtmosMode(), 1);
    dialog.reject(); // closed without OK: the mode still reads 1
    EXPECT_EQ(dialog.getAtmosMode(), 1);
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    dialog.findChild<QPushButton*>("okPushButton")->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_FALSE(dialog.windowFlags() & Qt::WindowContextHelpButtonHint);
}

TEST(AirportLines, NameCodeAndRunways)
{
    const struct
    {
        const char* line;
        const char* name;
        const char* code;
        const char* runways;
    } cases[] = {
        {"Capital=ZBAA@01 19 18L 36R", "Capital", "ZBAA", "01 19 18L 36R"},
        {"Capital=ZBAA", "Capital", "ZBAA", ""},
        {"ZBAA", "ZBAA", "ZBAA", ""},
        {"ZBAA@01 19", "ZBAA", "ZBAA", "01 19"},
        {"A=B=ZBAA@01@ignored", "A", "ZBAA", "01"},
        {"Capital=ZBAA@01  19", "Capital", "ZBAA", "01  19"},
    };
    for (const auto& c : cases) {
        const StartFgDialog::AirportLine a = StartFgDialog::parseAirportLine(c.line);
        EXPECT_EQ(a.name, QString(c.name)) << c.line;
        EXPECT_EQ(a.code, QString(c.code)) << c.line;
        EXPECT_EQ(a.runways, QString(c.runways)) << c.line;
    }
}

TEST_F(Launcher, AirportsAircraftAndTheCommandLine)
{
    StartFgDialog dialog("/maps/world.earth");
    auto* airports = dialog.findChild<QTreeWidget*>("airportTreeWidget");
    auto* aircraft = dialog.findChild<QTreeWidget*>("aircraftTypeTreeWidget");
    auto* runway = dialog.findChild<QComboBox*>("runwayComboBox");
    dialog.findChild<QLineEdit*>("dataPathLineEdit")->setText(data.path());
    EXPECT_EQ(QSettings(QSettings::NativeFormat, QSettings::UserScope, QCoreApplication::applicationName(), "path")
                  .value("dataPath")
                  .toString(),
              data.path());
    ASSERT_EQ(aircraft->topLevelItemCount(), 2); // Generic and the instruments are left out
    EXPECT_EQ(aircraft->topLevelItem(0)->text(0), QString("c172p"));

    // Start before any click: the presets and an empty runway argument.
    dialog.findChild<QPushButton*>("startPushButton")->click();
    ASSERT_EQ(started.size(), 1);
    EXPECT_EQ(started.first(), QCoreApplication::applicationDirPath() + "/zrfg");
    EXPECT_EQ(arguments, (QStringList{"--fg-root=" + data.path(), "--fg-scenery=" + data.path(), "--aircraft=f16",
                                      "--airport=ZBAA", "", "--earthfile", "/maps/world.earth"}));

    // Countries, provinces in name order, airports under them.
    QTreeWidgetItem* china = findItem(airports, "China");
    ASSERT_NE(china, nullptr);
    ASSERT_EQ(china->childCount(), 2);
    EXPECT_EQ(china->child(0)->text(0), QString("Beijing"));
    QTreeWidgetItem* capital = findItem(airports, "Beijing Capital International");
    ASSERT_NE(capital, nullptr);
    dialog.on_airportTreeWidget_itemClicked(china, 0); // a country changes nothing
    EXPECT_EQ(dialog.airportCode(), QString("ZBAA"));
    EXPECT_EQ(runway->count(), 0);
    dialog.on_airportTreeWidget_itemClicked(capital, 0);
    EXPECT_EQ(runway->count(), 6);
    dialog.on_airportTreeWidget_itemClicked(findItem(airports, "Munich"), 0);
    EXPECT_EQ(dialog.airportCode(), QString("EDDM"));
    EXPECT_EQ(runway->count(), 4); // the second airport's runways replace the first's
    EXPECT_EQ(runway->itemText(0), QString("08L"));
    dialog.on_aircraftTypeTreeWidget_itemClicked(aircraft->topLevelItem(0), 0);
    EXPECT_EQ(dialog.aircraftName(), QString("c172p"));
    EXPECT_EQ(dialog.startArguments().at(4), QString("--runway=08L"));
}

TEST_F(Launcher, LanguageFolderAndFallback)
{
    ZRStringUtil::setLanguageName(":/lang/zh_CN");
    {
        StartFgDialog dialog("");
        auto* airports = dialog.findChild<QTreeWidget*>("airportTreeWidget");
        ASSERT_EQ(airports->topLevelItemCount(), 1);
        EXPECT_EQ(airports->topLevelItem(0)->text(0), QString::fromUtf8("中国"));
    }
    ZRStringUtil::setLanguageName(":/lang/xx_YY"); // no lists of its own
    StartFgDialog dialog("");
    auto* airports = dialog.findChild<QTreeWidget*>("airportTreeWidget");
    ASSERT_EQ(airports->topLevelItemCount(), 2);
    EXPECT_EQ(airports->topLevelItem(0)->text(0), QString("China"));
    EXPECT_EQ(airports->topLevelItem(0)->childCount(), 2); // provinces from the English folder too
}

TEST_F(Launcher, AProgramThatDoesNotStartIsReportedAndTheDialogStays)
{
    startOk = false;
    StartFgDialog dialog("");
    dialog.show();
    MessageBoxCloser closer;
    closer.arm();
    dialog.findChild<QPushButton*>("startPushButton")->click();
    EXPECT_EQ(started.size(), 1);
    EXPECT_TRUE(closer.shown);
    EXPECT_TRUE(dialog.isVisible());

    EXPECT_TRUE(window.isVisible());

    // Started: the main window is closed the normal way.
    startOk = true;
    dialog.findChild<QPushButton*>("startPushButton")->click();
    EXPECT_FALSE(window.isVisible());
    EXPECT_FALSE(dialog.isVisible());
}
