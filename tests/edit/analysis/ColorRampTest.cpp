// The colour ramp editor: its file reader and writer, the preset files, the
// placement of new stops and the switching of colour-ramp layers.
#include "colorramp.h"
#include "PanelFixture.h"
#include "TestSupport.h"
#include "ZRStringUtil.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>

namespace {

// Checks the colour ramp editor from its text format up to the layers it places on the maps.
// Reader and writer are tried on plain text first, then the stop list, whose heights, colours and
// tree rows have to stay in the same order, and last the presets, which write a file into the
// working directory and switch a layer on both maps. This class opens the editor's inner methods
// to the tests, so most of them need no visible dialog. Working directory, default locale,
// settings and colour question belong to the whole process, so a test that changes one resets it.
class TestRamp : public colorramp
{
public:
    TestRamp() : colorramp(QString()) {}
    using colorramp::getCurrentIndex;
    using colorramp::insertValue;
    using colorramp::judgeShader;
    using colorramp::readFile;
};

// Heights stay text, so "15.5" or "high" is compared exactly as it was read. Both lists run in
// parallel, and colors must be at least as long as heights.
QStringList stopLines(const QList<QString>& heights, const QList<QColor>& colors)
{
    QStringList out;
    for (int i = 0; i < heights.size(); ++i) {
        const QColor& c = colors[i];
        out << QString("%1|%2,%3,%4,%5").arg(heights[i]).arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alpha());
    }
    return out;
}

} // namespace

TEST(ColorRampFile, ReaderTakesLinesAsTheFormatSays)
{
    // A line is a height followed by red, green, blue and alpha, separated by blanks or a tab.
    // Fields after the fifth are ignored. A line with fewer than five ends the reading, and the
    // stops after it are lost.
    const struct
    {
        const char* what;
        const char* text;
        // Two blanks shrink to one, but four shrink only to two and leave an empty field between
        // them. That field reads 0 as red, the others move up to give 0,10,20,30, and the 40 drops
        // out as a sixth field.
        QStringList stops;
    } cases[] = {
        {"tab line", "-10888 0\t1 255 255\n-10000 0 173 255 255\n", {"-10888|0,1,255,255", "-10000|0,173,255,255"}},
        {"CRLF", "15.5 1 2 3 4\r\n20 5 6 7 8\r\n", {"15.5|1,2,3,4", "20|5,6,7,8"}},
        {"four fields end the reading", "1 1 1 1 1\n0 0 0 255\n2 2 2 2 2\n", {"1|1,1,1,1"}},
        {"blank line ends it", "1 1 1 1 1\n\n2 2 2 2 2\n", {"1|1,1,1,1"}},
        {"four blanks leave an empty field", "5    10 20 30 40\n", {"5|0,10,20,30"}},
        {"two blanks read as one", "5  10 20 30 40\n", {"5|10,20,30,40"}},
        {"no number reads 0", "high red 2 3 4 99\n", {"high|0,2,3,4"}},
        {"empty file", "", {}},
    };
    for (const auto& c : cases) {
        // The lists start with an old stop in them, so each row, the empty file included, also
        // shows that reading replaces what was there.
        QList<QString> heights{"old"};
        QList<QColor> colors{Qt::red};
        colorramp::readStops(QString::fromUtf8(c.text), heights, colors);
        EXPECT_EQ(stopLines(heights, colors), c.stops) << c.what;
    }
}

TEST(ColorRampFile, WriterAndPresetBytes)
{
    // A QColor made from three numbers has alpha 255, and the writer puts it out like any other.
    EXPECT_EQ(colorramp::stopsText({"15.5", "-10"}, {QColor(1, 2, 3, 4), QColor(5, 6, 7)}),
              QByteArray("15.5 1 2 3 4\n-10 5 6 7 255\n"));
    EXPECT_TRUE(colorramp::stopsText({}, {}).isEmpty());
    EXPECT_TRUE(colorramp::presetBytes("atlas.clr").startsWith("-10888 0\t1 255 255\n-10000 0 173 255 255\n"));
    EXPECT_TRUE(colorramp::presetBytes("contourmap.clr").contains("\n15.5 214 214 64 255\n"));
    // Height 0 is there twice, white and then blue: equal heights are separate stops, and their
    // order counts.
    EXPECT_EQ(colorramp::presetBytes("NDWI.clr"), QByteArray("-1 255 255 255 255\n0 255 255 255 255\n0 0 0 255 255\n"
                                                             "1 0 0 255 255\n"));
    for (const char* file : {"atlas.clr", "colorRamp.clr", "gradient.clr", "HSV.clr"}) {
        const QByteArray bytes = colorramp::presetBytes(file);
        // The one tab is in the first line. If the reader did not split at it, that line would
        // have only four fields and end the reading with no stops instead of ten.
        EXPECT_EQ(bytes.count('\t'), 1) << file;
        EXPECT_FALSE(bytes.contains('\r')) << file;
        QList<QString> heights;
        QList<QColor> colors;
        colorramp::readStops(QString::fromUtf8(bytes), heights, colors);
        EXPECT_EQ(heights.size(), 10) << file;
    }
    EXPECT_TRUE(colorramp::presetBytes("other.clr").isEmpty());
}

TEST(ColorRampEditor, InsertValuePlacesStopsInOrder)
{
    TestRamp ramp;
    ramp.insertValue("0", Qt::black);
    ramp.insertValue("100", Qt::white);
    // A new stop becomes the current one, so the current index tells where it was placed.
    EXPECT_EQ(ramp.getCurrentIndex(), 1);
    ramp.insertValue("-5", Qt::red); // below the first: the front
    EXPECT_EQ(ramp.getCurrentIndex(), 0);
    ramp.insertValue("0", Qt::green); // equal to an inner stop: after it
    EXPECT_EQ(ramp.getCurrentIndex(), 2);
    ramp.insertValue("-5", Qt::blue);   // equal to the first: before it
    ramp.insertValue("oops", Qt::cyan); // no number counts as 0
    // The word counts as 0 and goes behind both stops at 0, yet keeps its own text in the list.
    EXPECT_EQ(ramp.heights(), (QList<QString>{"-5", "-5", "0", "0", "oops", "100"}));
    EXPECT_EQ(ramp.colors()[0], QColor(Qt::blue));
    EXPECT_EQ(ramp.colors()[3], QColor(Qt::green));
    EXPECT_EQ(ramp.tree()->topLevelItemCount(), 6);
    EXPECT_EQ(ramp.tree()->topLevelItem(5)->text(1), "100");
}

TEST(ColorRampEditor, AddTakesCLocaleHeightAndWhiteWhenCancelled)
{
    const QLocale before;
    // German writes 15,5 with a comma, while the ramp file needs a point. The locale is set before
    // the editor is made because widgets take up the default locale when they are built.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // Answers the colour question at once, where a real colour dialog would wait for a user.
    colorramp::setColorQuestion([](QWidget*) { return QColor(255, 255, 255, 255); });
    {
        TestRamp ramp;
        ramp.heightBox()->setValue(15.5);
        ramp.on_addHeightPushButton_clicked();
        ASSERT_EQ(ramp.heights().size(), 1);
        EXPECT_EQ(ramp.heights()[0], "15.5");
        EXPECT_EQ(ramp.colors()[0], QColor(255, 255, 255, 255));
    }
    colorramp::setColorQuestion(nullptr);
    QLocale::setDefault(before);
}

TEST(ColorRampEditor, ReadFileKeepsTheFileOrder)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("mixed.clr");
    ASSERT_NO_FATAL_FAILURE(quorvia_test::writeFile(path, "50 1 1 1 255\n-20 2 2 2 255\n"));
    TestRamp ramp;
    ramp.insertValue("7", Qt::red);
    ramp.readFile(path);
    // The stop at 7 is gone, and 50 stays before -20: reading does not sort as insertValue() does.
    EXPECT_EQ(ramp.heights(), (QList<QString>{"50", "-20"}));
    ramp.readFile(dir.filePath("missing.clr")); // does not open: stops unchanged
    EXPECT_EQ(ramp.heights().size(), 2);
}

class ColorRampLayers : public PanelFixture
{
protected:
    void SetUp() override
    {
        PanelFixture::SetUp();
        ASSERT_TRUE(dir.isValid());
        before = QDir::currentPath();
        // Presets write their files under relative names, so the working directory has to be the
        // temporary folder before the first one runs.
        QDir::setCurrent(dir.path());
        // The middle layer counts as a ramp because of its driver, not its name.
        makeScene({image("base"), image("old ramp", {{"driver", "colorramp"}}), image("top")});
        panel.initProperty(0, &m_app, nullptr);
    }
    void TearDown() override
    {
        // Leaves the temporary folder before the fixture's end deletes it.
        QDir::setCurrent(before);
        PanelFixture::TearDown();
    }
    QStringList rampNames(osgEarth::Map* map)
    {
        QStringList out;
        // The first index without a layer gives null and ends the loop.
        for (int i = 0; imageAt(map, i); ++i) {
            if (imageAt(map, i)->getConfig().value("driver") == "colorramp") {
                out << QString::fromStdString(imageAt(map, i)->getName());
            }
        }
        return out;
    }

    QTemporaryDir dir;
    QString before;
    TestImagePanel panel;
};

TEST_F(ColorRampLayers, PresetsSwitchTheirLayerAndReplaceEachOther)
{
    TestRamp ramp;
    ramp.init(&panel, nullptr, m_app._mapNode);
    ramp.addAtlasShader();
    EXPECT_EQ(rampNames(m_app._map.get()), QStringList{"atlas shader"});
    EXPECT_EQ(rampNames(m_app._map2d.get()), QStringList{"atlas shader"});
    EXPECT_EQ(names(m_app._map.get()).size(), 3); // old ramp gone, atlas added
    QFile written("atlas.clr");
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), colorramp::presetBytes("atlas.clr"));

    ramp.addNDVIShader(); // another preset replaces it
    EXPECT_EQ(rampNames(m_app._map.get()), QStringList{"NDVI shader"});
    ramp.addNDVIShader(); // the same one switches it off
    EXPECT_TRUE(rampNames(m_app._map.get()).isEmpty());
    EXPECT_TRUE(rampNames(m_app._map2d.get()).isEmpty());
    EXPECT_EQ(names(m_app._map.get()), (QStringList{"base", "top"}));
}

TEST_F(ColorRampLayers, LayerRequestCarriesTheRampAndTheSetService)
{
    // A file address keeps the test off the network. Its closing slash must not be doubled in
    // front of "v4" in the finished URL.
    ZRStringUtil::setSettingVal("colorramp/elevationEndpoint", "file://" + dir.path() + "/");
    ZRStringUtil::setSettingVal("colorramp/elevationToken", "pk.test");
    EXPECT_EQ(colorramp::elevationUrl(),
              "file://" + dir.path() + "/v4/mapbox.terrain-rgb/{z}/{x}/{y}.pngraw?access_token=pk.test");
    TestRamp ramp;
    ramp.init(&panel, nullptr, m_app._mapNode);
    ramp.addGlobalShader();
    // Emptied before the layer is checked, so that a failed ASSERT below can not leave the
    // settings behind for other tests.
    ZRStringUtil::setSettingVal("colorramp/elevationEndpoint", "");
    ZRStringUtil::setSettingVal("colorramp/elevationToken", "");
    EXPECT_TRUE(colorramp::elevationUrl().isEmpty());

    // The old ramp has been removed, which leaves base and top at 0 and 1 and puts the new ramp at
    // 2.
    osgEarth::ImageLayer* layer = imageAt(m_app._map.get(), 2);
    ASSERT_NE(layer, nullptr);
    const osgEarth::Config conf = layer->getConfig();
    // Named in full: the file lies in the working directory, not beside a document.
    EXPECT_EQ(QString::fromStdString(conf.value("ramp")), QFileInfo("global.clr").absoluteFilePath());
    EXPECT_EQ(conf.value("is2d3d"), "map_2d_3d");
    EXPECT_EQ(conf.child("elevation").value("driver"), "xyz");
    EXPECT_EQ(conf.child("elevation").value("elevation_encoding"), "mapbox");
}

TEST_F(ColorRampLayers, AFileThatCanNotBeWrittenAddsNoLayer)
{
    QDir::setCurrent(before);
    QTemporaryDir locked;
    // This makes the opening fail for any user, even one whom file permissions do not stop.
    QDir(locked.path()).mkdir("custom.clr"); // a folder where the file should go
    QDir::setCurrent(locked.path());
    TestRamp ramp;
    ramp.init(&panel, nullptr, m_app._mapNode);
    ramp.insertValue("1", Qt::red);
    ramp.on_OKPushButton_clicked();
    // Moves out before the locked folder is deleted, since some systems refuse to delete the
    // current directory.
    QDir::setCurrent(dir.path());
    // The old ramp is still in place, so the file has to be written before any layer is switched.
    EXPECT_EQ(rampNames(m_app._map.get()), QStringList{"old ramp"});
}

TEST(ColorRampEditor, SetValueMovesTheStopAndKeepsFollowingIt)
{
    TestRamp ramp;
    ramp.insertValue("0", Qt::red);
    ramp.insertValue("2500", Qt::green);
    ramp.insertValue("5000", Qt::blue);
    ramp.tree()->setCurrentItem(ramp.tree()->topLevelItem(0));
    // The dialog's changes as they arrive: the stop is taken out at once and
    // put back at its sorted place by the 1 ms timer.
    QTimer::singleShot(0, [&ramp] {
        ramp.on_valueChanged("6000.0");
        // 20 ms leave the editor's own 1 ms timer time to put the stop back.
        QTimer::singleShot(20, [&ramp] {
            EXPECT_EQ(ramp.heights(), (QList<QString>{"2500", "5000", "6000.0"}));
            EXPECT_EQ(ramp.colors()[2], QColor(Qt::red));
            EXPECT_EQ(ramp.getCurrentIndex(), 2);
            // No stop is chosen again in between. The red stop has moved to index 2, and the
            // editor must find it there to bring it to the front.
            ramp.on_valueChanged("1000.0"); // the same stop again
            QTimer::singleShot(20, [&ramp] {
                EXPECT_EQ(ramp.heights(), (QList<QString>{"1000.0", "2500", "5000"}));
                for (QWidget* w : QApplication::topLevelWidgets()) {
                    // The editor is a dialog too, so it is left out, and only the open value
                    // dialog is closed.
                    if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible() && d != &ramp) {
                        d->reject();
                    }
                }
            });
        });
    });
    // Waits until the value dialog closes. The timers set above run in its event loop, and without
    // the reject() at their end this call would not return.
    ramp.on_changeValuePushButton_clicked();
    EXPECT_EQ(ramp.heights().size(), 3);
}
