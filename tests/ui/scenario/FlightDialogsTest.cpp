// Flight file playback and the fly-through dialog on a globe made by the
// test: tracks and logs written by the test, companion programs recorded
// instead of started.
#include "ColouredRibbonEffect.h"
#include "CompanionLauncher.h"
#include "FlightDlg.h"
#include "ProgramFolder.h"
#include "ReadFlightFileDlg.h"
#include "ZRCommon.h"

#include <QApplication>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>
#include <gtest/gtest.h>
#include <osg/Geode>
#include <osg/Geometry>
#include <osgDB/FileUtils>
#include <osgDB/Registry>
#include <osgDB/WriteFile>
#include <osgEarth/MapNode>
#include <osgGA/NodeTrackerManipulator>
#include <osgViewer/View>

namespace {

// Stands in for the process launcher so that no companion program runs. start returns null, so
// code using it has to cope with having no process.
class QuietLauncher : public CompanionLauncher
{
public:
    bool terminateStale(const QString&) override { return true; }
    QProcess* start(const QString&, const QStringList&, QIODevice::OpenMode, bool) override { return nullptr; }
    void stop(QProcess*) override {}
};

// Gives each test a globe with an empty group, a view and a temporary program folder. The view is
// also published through the osgDB registry options, which is how FlightDlg can reach it, as it is
// handed the group alone.
class FlightDialogs : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        QDir().mkpath(dir.path() + "/bin");
        QDir().mkpath(dir.path() + "/data/system");
        ProgramFolder::setPath(dir.path() + "/bin");
        CompanionLauncher::setInstance(&launcher);
        // Paths remembered from an earlier run would otherwise prefill the dialogs.
        QSettings("Quorvia", "FlightFilePath").clear();
        mapNode = new osgEarth::MapNode(new osgEarth::Map());
        group = new osg::Group;
        mapNode->addChild(group.get());
        view = new osgViewer::View;
        view->setSceneData(mapNode.get());
        // Plugin data is a bare pointer that holds no reference; the view member keeps the object
        // alive while the options are in use.
        options->setPluginData("osgViewer::View", view.get());
        before = osgDB::Registry::instance()->getOptions();
        osgDB::Registry::instance()->setOptions(options.get());
    }
    // The registry options, launcher and program folder are process-wide and outlast the fixture.
    // The launcher is a member of it, so leaving it installed would leave a dangling pointer for
    // the next test.
    void TearDown() override
    {
        osgDB::Registry::instance()->setOptions(before.get());
        CompanionLauncher::setInstance(nullptr);
        ProgramFolder::setPath(QString());
    }

    QString writeText(const QString& name, const QStringList& lines)
    {
        const QString path = dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Text));
        // Declared after the file, so it is destroyed first and flushes its text before the file
        // closes; the caller gets the path of a complete file.
        QTextStream out(&file);
        for (const QString& l : lines) {
            out << l << "\n";
        }
        return path;
    }
    // A track of n data lines every dt seconds, after its header.
    QString writeTrack(const QString& name, int n, double dt)
    {
        QStringList lines{"time,lon,lat,alt,pitch,heading,roll"};
        for (int i = 0; i < n; ++i) {
            // Pitch comes before heading in the columns, and their values 5 and 90 differ so that
            // a swap would be noticed. Longitude grows by 0.01 a row from 10.
            lines << QString("%1,%2,45,1000,5,90,0").arg(i * dt).arg(10 + i * 0.01);
        }
        return writeText(name, lines);
    }
    QString writeModel()
    {
        osg::ref_ptr<osg::Geometry> g = new osg::Geometry;
        auto* v = new osg::Vec3Array;
        v->push_back(osg::Vec3(-15, 0, 0));
        v->push_back(osg::Vec3(15, 0, 0));
        v->push_back(osg::Vec3(0, 10, 0));
        g->setVertexArray(v);
        g->addPrimitiveSet(new osg::DrawArrays(GL_TRIANGLES, 0, 3));
        osg::ref_ptr<osg::Geode> geode = new osg::Geode;
        geode->addDrawable(g.get());
        const QString path = dir.filePath("plane.osgt");
        EXPECT_TRUE(osgDB::writeNodeFile(*geode, path.toStdString()));
        return path;
    }

    QTemporaryDir dir;
    QuietLauncher launcher;
    osg::ref_ptr<osgEarth::MapNode> mapNode;
    osg::ref_ptr<osg::Group> group;
    osg::ref_ptr<osgViewer::View> view;
    osg::ref_ptr<osgDB::Options> options = new osgDB::Options;
    osg::ref_ptr<osgDB::Options> before;
};

// Returns the keys of the path's time map, which come in ascending order with equal times merged.
// Comparing them shows which track rows became control points.
std::vector<double> controlTimes(osg::AnimationPathCallback* callback)
{
    std::vector<double> out;
    for (const auto& entry : callback->getAnimationPath()->getTimeControlPointMap()) {
        out.push_back(entry.first);
    }
    return out;
}

// Closes the next modal message box; counts the ones it closed.
struct MessageBoxCloser
{
    int shown = 0;
    QTimer timer;
    MessageBoxCloser()
    {
        // A modal box runs its own event loop inside the click that opened it, so code after the
        // click cannot close it. The timer still fires in that loop and accepts the box.
        timer.setInterval(5);
        QObject::connect(&timer, &QTimer::timeout, [this] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                ++shown;
                box->accept();
            }
        });
        timer.start();
    }
};

} // namespace

TEST_F(FlightDialogs, TrackPeriodAndStep)
{
    ReadFlightFileDlg dialog(group.get(), view.get());
    auto* file = dialog.findChild<QLineEdit*>("filePathLineEdit");
    auto* period = dialog.findChild<QDoubleSpinBox*>("sendPeriodSpinBox");
    const struct
    {
        int lines;
        double dt;
        // The expected period in milliseconds between track lines: 0.25 s gives 250. A single line
        // has no interval and equal times give an interval of 0; both fall back to 1.
        int period;
    } cases[] = {{11, 1.0, 1000}, {1, 1.0, 1}, {3, 0.0, 1}, {5, 0.25, 250}};
    for (const auto& c : cases) {
        // Line counts differ between cases, so the name does too; a QLineEdit reports no change
        // when given the text it already has.
        file->setText(writeTrack(QString("track%1.csv").arg(c.lines), c.lines, c.dt));
        EXPECT_EQ(int(dialog.trackPoints().size()), c.lines);
        EXPECT_EQ(dialog.trackPeriod(), c.period) << c.lines << " " << c.dt;
        EXPECT_EQ(int(period->value()), c.period);
        EXPECT_FALSE(dialog.isReplay());
    }
    // Eleven lines a second apart: at 1000 ms every second row, 2 s apart.
    file->setText(writeTrack("eleven.csv", 11, 1.0));
    ASSERT_EQ(dialog.trackPoints()[0].heading, 90.0);
    ASSERT_EQ(dialog.trackPoints()[0].pitch, 5.0);
    EXPECT_EQ(controlTimes(dialog.createAnimationPathCallback().get()), (std::vector<double>{0, 2, 4, 6, 8, 10}));
    period->setValue(500); // below the period: every row
    EXPECT_EQ(controlTimes(dialog.createAnimationPathCallback().get()).size(), 11u);
    file->setText(writeTrack("one.csv", 1, 1.0));
    // One row still makes a valid path, with its single control point at time 0.
    EXPECT_EQ(controlTimes(dialog.createAnimationPathCallback().get()), (std::vector<double>{0}));
}

TEST_F(FlightDialogs, LogsSwitchToReplayAndReadOnlyFilesLoad)
{
    ReadFlightFileDlg dialog(group.get(), view.get());
    auto* file = dialog.findChild<QLineEdit*>("filePathLineEdit");
    const QString log = writeText("flight.txt", {"1,0,plane,10,45,1000,0,0,0"});
    file->setText(log);
    EXPECT_TRUE(dialog.isReplay());
    // A log brings its own models, so the model field is switched off in replay and comes back
    // with a track.
    EXPECT_FALSE(dialog.findChild<QLineEdit*>("modelPathLineEdit")->isEnabled());
    const QString track = writeTrack("readonly.csv", 3, 1.0);
    // Without write permission the track must still load, so the dialog may not ask for more than
    // read access.
    QFile::setPermissions(track, QFile::ReadOwner | QFile::ReadUser);
    file->setText(track);
    EXPECT_FALSE(dialog.isReplay());
    EXPECT_TRUE(dialog.findChild<QLineEdit*>("modelPathLineEdit")->isEnabled());
    EXPECT_EQ(dialog.trackPoints().size(), 3u);

    // A log found only through the data file search replays the file found.
    osgDB::FilePathList& paths = osgDB::Registry::instance()->getDataFilePathList();
    paths.push_back(dir.path().toStdString());
    file->setText("flight.txt");
    // The folder leaves the search list before OK is clicked, so the replay has to use the full
    // path found when the text was set, not the bare name.
    paths.pop_back();
    EXPECT_TRUE(dialog.isReplay());
    dialog.findChild<QPushButton*>("okPushButton")->click();
    EXPECT_EQ(dialog.replayPath(), log);
    dialog.clearNode();
}

TEST_F(FlightDialogs, TrackPlaysWithTrailTrackerAndKey)
{
    ReadFlightFileDlg dialog(group.get(), view.get());
    dialog.findChild<QLineEdit*>("modelPathLineEdit")->setText(writeModel());
    ASSERT_NE(dialog.modelNode(), nullptr);
    dialog.findChild<QLineEdit*>("modelPathLineEdit")->setText(writeModel()); // replaces the model
    EXPECT_EQ(dialog.modelNode()->getNumChildren(), 1u);
    dialog.findChild<QLineEdit*>("filePathLineEdit")->setText(writeTrack("t.csv", 4, 1.0));
    // Counted before the first OK, so the checks below measure what playback adds: one event
    // handler, which a second OK must replace and clearNode must remove.
    const size_t handlers = view->getEventHandlers().size();
    dialog.findChild<QPushButton*>("okPushButton")->click();
    ASSERT_NE(dialog.movingNode(), nullptr);
    EXPECT_TRUE(group->containsNode(dialog.movingNode()));
    EXPECT_TRUE(group->containsNode(dialog.trail()));
    EXPECT_EQ(view->getEventHandlers().size(), handlers + 1);
    EXPECT_NE(dynamic_cast<osgGA::NodeTrackerManipulator*>(view->getCameraManipulator()), nullptr);
    // A second OK replaces the first playback.
    dialog.findChild<QPushButton*>("okPushButton")->click();
    EXPECT_EQ(view->getEventHandlers().size(), handlers + 1);
    // The two children are the moving node and its trail; four would mean that the first playback
    // was left in the scene.
    EXPECT_EQ(group->getNumChildren(), 2u);
    dialog.clearNode();
    EXPECT_EQ(group->getNumChildren(), 0u);
    EXPECT_EQ(view->getEventHandlers().size(), handlers);
}

// A point's time is the total multiplied by the share of the distance covered so far. In the
// uneven case the legs are 1 and 3 long, so the middle point of an 8 unit flight falls at 1/4 x 8
// = 2. With no distance at all that share would be 0/0, so coinciding points are spaced evenly
// instead: 0, 5, 10.
TEST(FlightTimes, InProportionToTheDistance)
{
    const std::vector<osg::Vec3d> three = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}};
    EXPECT_EQ(FlightDlg::flightTimes(three, 10), (QList<double>{0, 5, 10}));
    EXPECT_EQ(FlightDlg::flightTimes({{0, 0, 0}, {3, 4, 0}}, 7), (QList<double>{0, 7}));
    EXPECT_EQ(FlightDlg::flightTimes({{5, 5, 0}, {5, 5, 0}, {5, 5, 0}}, 10), (QList<double>{0, 5, 10}));
    EXPECT_EQ(FlightDlg::flightTimes({{5, 5, 0}}, 10), (QList<double>{0}));
    EXPECT_TRUE(FlightDlg::flightTimes({}, 10).isEmpty());
    const QList<double> uneven = FlightDlg::flightTimes({{0, 0, 0}, {1, 0, 0}, {4, 0, 0}}, 8);
    EXPECT_NEAR(uneven[1], 2.0, 1e-9);
}

TEST_F(FlightDialogs, FlyThroughGeneratesStartsAndClears)
{
    FlightDlg dialog(group, {{10, 45, 250}, {10.1, 45, 300}, {10.1, 45.1, 200}});
    QStandardItemModel* table = dialog.table();
    ASSERT_EQ(table->rowCount(), 3);
    EXPECT_EQ(table->data(table->index(0, 0)).toInt(), 0);
    EXPECT_FALSE(table->data(table->index(0, 3)).isValid()); // only ID, X, Y before generation

    // Must exist before the click, which would otherwise block in the warning box. It stays active
    // to the end of the test and would close later boxes as well.
    MessageBoxCloser closer;
    dialog.findChild<QPushButton*>("pushButtonOK")->click();
    EXPECT_EQ(closer.shown, 1); // nothing generated yet
    EXPECT_EQ(dialog.flightNode(), nullptr);

    dialog.findChild<QPushButton*>("pushButtonGenerate")->click(); // relative, 100 m
    // In relative mode the 100 m is added to the point's own height: 250 + 100 = 350.
    EXPECT_EQ(dialog.generatedPoints()[0].z(), 350.0);
    // Generating fills in the existing rows' data without adding to their number, so the table
    // still matches the three points.
    EXPECT_EQ(table->rowCount(), 3);
    EXPECT_EQ(table->data(table->index(2, 0)).toInt(), 2);
    EXPECT_DOUBLE_EQ(table->data(table->index(2, 4)).toDouble(), 10.0);
    // A point's heading is the direction to the next point. The last one has no next point and
    // repeats the heading of the leg before it.
    EXPECT_DOUBLE_EQ(dialog.pointHeadingPitch()[0].x(), ZRCommon::getHeading(10, 45, 10.1, 45));
    EXPECT_NEAR(dialog.pointHeadingPitch()[2].x(), dialog.pointHeadingPitch()[1].x(), 1e-9);

    dialog.findChild<QComboBox*>("comboBoxMode")->setCurrentIndex(0);
    // With this button and mode index 0, the heights become 100 whatever the points had (250, 300,
    // 200), and the typed heading and pitch apply to all three instead of the computed ones.
    dialog.findChild<QRadioButton*>("radioButton_2")->click();
    dialog.findChild<QDoubleSpinBox*>("doubleSpinBoxHeading")->setValue(30);
    dialog.findChild<QDoubleSpinBox*>("doubleSpinBoxPitch")->setValue(-10);
    dialog.findChild<QPushButton*>("pushButtonGenerate")->click();
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(dialog.generatedPoints()[size_t(i)].z(), 100.0);
        EXPECT_EQ(table->data(table->index(i, 5)).toDouble(), 30.0);
        EXPECT_EQ(table->data(table->index(i, 6)).toDouble(), -10.0);
    }

    // The model file does not exist; the flight must still start, with a node in the scene and the
    // tracking camera in place.
    dialog.findChild<QLineEdit*>("lineEditPath")->setText(dir.filePath("missing.osgt"));
    dialog.findChild<QPushButton*>("pushButtonOK")->click();
    ASSERT_NE(dialog.flightNode(), nullptr);
    EXPECT_TRUE(group->containsNode(dialog.flightNode()));
    EXPECT_NE(dynamic_cast<osgGA::NodeTrackerManipulator*>(view->getCameraManipulator()), nullptr);
    // Taken after the first start, unlike in the track test, so the second OK must leave the count
    // exactly as it is.
    const size_t handlers = view->getEventHandlers().size();
    dialog.findChild<QPushButton*>("pushButtonOK")->click(); // replaces the first
    EXPECT_EQ(group->getNumChildren(), 2u);
    EXPECT_EQ(view->getEventHandlers().size(), handlers);
    dialog.clearNode();
    EXPECT_EQ(group->getNumChildren(), 0u);

    // clearNode took the flight out of the scene; this button drops the generated data, and the
    // columns after ID, X and Y become empty again.
    dialog.findChild<QPushButton*>("pushButtonClear")->click();
    EXPECT_FALSE(dialog.isGenerated());
    EXPECT_FALSE(table->data(table->index(0, 3)).isValid());

    // With no points there is nothing to generate, and the dialog must stay in its ungenerated
    // state instead of reading a first point.
    FlightDlg empty(group, {});
    empty.findChild<QPushButton*>("pushButtonGenerate")->click();
    EXPECT_FALSE(empty.isGenerated());
}
