/*
 * Drives the packaging dialog through its widgets, without a user. A subclass answers the folder
 * question and records the folder the dialog would open, and widgets are found by object name. One
 * test covers how the sort clause and the expression follow their fields; the other packages three
 * points in the background, waits for the end, then counts the features again with two independent
 * readers, osgEarth's tfs driver and ogrinfo.
 */
#include "TFSPackagerDlg.h"
#include "ConvertFixture.h"
#include "TFSPackagerThread.h"
#include "TestSupport.h"
#include "TileStoreFixtures.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDirIterator>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <osgEarthFeatures/FeatureCursor>
#include <osgEarthFeatures/FeatureSource>

using namespace tilestore_test;

namespace {

class TestTFSPackagerDlg : public TFSPackagerDlg
{
public:
    using TFSPackagerDlg::TFSPackagerDlg;
    // Handed to the dialog as the user's choice; set it before clicking Start.
    QString folderAnswer;
    QStringList opened;

    template <class T>
    T* get(const char* name)
    {
        // Matches both type and object name and gives null when either differs, so the names used
        // in the tests must follow those in the dialog.
        return findChild<T*>(name);
    }

protected:
    QString chooseFolder(const QString&) override { return folderAnswer; }
    void openFolder(const QString& folder) override { opened << folder; }
};

// The points span 100 to 120 in x and 20 to 40 in y, the numbers the extent checks below rely on.
const char* const kThreeFeatures = R"({"type":"FeatureCollection","features":[
{"type":"Feature","properties":{"name":"a"},"geometry":{"type":"Point","coordinates":[100,20]}},
{"type":"Feature","properties":{"name":"b"},"geometry":{"type":"Point","coordinates":[105,25]}},
{"type":"Feature","properties":{"name":"c"},"geometry":{"type":"Point","coordinates":[120,40]}}]})";

class TFSPackagerDlgTest : public ConvertFixture
{
protected:
    QString path(const QString& name) const { return work.filePath(name); }
    // Made anew for each test and deleted with its content afterwards, so no output carries over.
    QTemporaryDir work;
};

} // namespace

TEST_F(TFSPackagerDlgTest, SortClauseAndExpressionFollowTheFields)
{
    TestTFSPackagerDlg dlg;
    EXPECT_EQ(dlg.get<QLineEdit>("vectorPathLineEdit")->text(), "/shps/chinashp.shp") << "the default path";
    EXPECT_FALSE(QSettings(QSettings::NativeFormat, QSettings::UserScope, "Quorvia", "TFSPackager").contains("shpPath"))
        << "a path that names no file is not stored";
    dlg.get<QComboBox>("orderComboBox")->setCurrentIndex(1);
    dlg.get<QLineEdit>("orderByLineEdit")->setText("name");
    EXPECT_EQ(dlg.getOrderBy(), "name ASC");
    // The clause follows either widget: changing only the direction rebuilds it with the property
    // already typed.
    dlg.get<QComboBox>("orderComboBox")->setCurrentIndex(0);
    EXPECT_EQ(dlg.getOrderBy(), "name DESC");
    dlg.get<QLineEdit>("orderByLineEdit")->setText("");
    EXPECT_EQ(dlg.getOrderBy(), "name DESC") << "an emptied property keeps the last clause";

    QLineEdit* expression = dlg.get<QLineEdit>("expressionLineEdit");
    expression->setFocus();
    // Typed keys emit textEdited, as a user's would; setText emits only textChanged.
    QTest::keyClicks(expression, "rank > 1");
    EXPECT_EQ(dlg.getExpression(), "rank > 1");
    expression->selectAll();
    QTest::keyClick(expression, Qt::Key_Delete);
    // Unlike the sort property, an emptied expression really clears the stored value.
    EXPECT_EQ(dlg.getExpression(), "");

    // No opened source: Start does nothing.
    dlg.folderAnswer = path("out");
    dlg.get<QPushButton>("startPushButton")->click();
    EXPECT_FALSE(dlg.running());
}

TEST_F(TFSPackagerDlgTest, AVectorFileIsPackagedAndReadBackThroughTheTfsDriver)
{
    writeBytes(path("three.geojson"), kThreeFeatures);
    TestTFSPackagerDlg dlg;
    // Setting the text is enough to open the file; the source and its extent are there on the next
    // lines.
    dlg.get<QLineEdit>("vectorPathLineEdit")->setText(path("three.geojson"));
    ASSERT_TRUE(dlg.getFeatureSource());
    EXPECT_DOUBLE_EQ(dlg.get<QDoubleSpinBox>("xminSpinBox")->value(), 100);
    EXPECT_DOUBLE_EQ(dlg.get<QDoubleSpinBox>("yminSpinBox")->value(), 20);
    EXPECT_DOUBLE_EQ(dlg.get<QDoubleSpinBox>("xmaxSpinBox")->value(), 120);
    EXPECT_DOUBLE_EQ(dlg.get<QDoubleSpinBox>("ymaxSpinBox")->value(), 40);

    // Bounds that are no bounds keep the source's extent.
    dlg.get<QDoubleSpinBox>("xminSpinBox")->setValue(130);
    // West 130 lies beyond east 120, so the box is refused and xMin stays 100. The field is then
    // put back, so that packaging starts from a proper box.
    dlg.setBounds();
    EXPECT_DOUBLE_EQ(dlg.getLod0Extent().xMin(), 100);
    dlg.get<QDoubleSpinBox>("xminSpinBox")->setValue(100);

    dlg.get<QDoubleSpinBox>("firstLevelSpinBox")->setValue(0);
    dlg.get<QDoubleSpinBox>("maxLevelSpinBox")->setValue(1);
    // Three points with at most two to a tile cannot all stay in a single level 0 tile, which
    // brings level 1 into play.
    dlg.get<QDoubleSpinBox>("maxFeaturesSpinBox")->setValue(2);
    QDir().mkpath(path("out"));
    dlg.folderAnswer = path("out");
    dlg.get<QPushButton>("startPushButton")->click();
    // The click returns while the work is still going on, so the busy state can be checked before
    // the wait below.
    ASSERT_TRUE(dlg.running());
    EXPECT_EQ(dlg.get<QPushButton>("startPushButton")->text(), "Tiling...");
    EXPECT_EQ(dlg.worker()->getPackager().getMaxFeatures(), 2u);
    EXPECT_EQ(dlg.worker()->getDestination(), (path("out") + "/").toStdString());
    dlg.get<QPushButton>("startPushButton")->click(); // ignored while packaging
    ASSERT_TRUE(quorvia_test::waitUntil([&] { return !dlg.running(); }, 20000));
    // Exactly one entry also proves that the second click started no further run.
    EXPECT_EQ(dlg.opened, QStringList{path("out") + "/"});
    EXPECT_EQ(dlg.get<QPushButton>("startPushButton")->text(), "Start");
    EXPECT_TRUE(dlg.get<QProgressBar>("progressBar")->isHidden());

    osgEarth::Config conf;
    conf.set("driver", "tfs");
    // The driver gets the folder without the trailing slash that the dialog adds to its
    // destination.
    conf.set("url", path("out").toStdString());
    osg::ref_ptr<osgEarth::Features::FeatureSource> tfs = osgEarth::Features::FeatureSourceFactory::create(
        osgEarth::Features::FeatureSourceOptions(osgEarth::ConfigOptions(conf)));
    ASSERT_TRUE(tfs->open().isOK()) << tfs->getStatus().toString();
    EXPECT_EQ(tfs->getFeatureProfile()->getMaxLevel(), 1);
    int features = 0;
    const osgEarth::Profile* profile = tfs->getFeatureProfile()->getProfile();
    for (unsigned level = 0; level <= 1; ++level) {
        std::vector<osgEarth::TileKey> keys;
        // Walks all tiles of both levels. A feature kept in a parent and repeated in its child
        // would push the sum above 3.
        profile->getIntersectingTiles(profile->getExtent(), level, keys);
        for (const osgEarth::TileKey& key : keys) {
            osg::ref_ptr<osgEarth::Features::FeatureCursor> cursor = tfs->createFeatureCursor(key);
            // A tile without data may give no cursor, so it is tested before use.
            while (cursor.valid() && cursor->hasMore()) {
                cursor->nextFeature();
                ++features;
            }
        }
    }
    EXPECT_EQ(features, 3) << "every feature in exactly one tile";

    // OGR reads the tiles as they lie in the folder, and the layer document.
    int read = 0;
    // Tiles lie in nested folders, hence the recursive search.
    QDirIterator tiles(path("out"), {"*.json"}, QDir::Files, QDirIterator::Subdirectories);
    while (tiles.hasNext()) {
        const QString tile = tiles.next();
        // Opens read-only and prints just a summary of all layers, which includes the "Feature
        // Count" line parsed next.
        const QString info = tool("ogrinfo", {"-ro", "-al", "-so", tile});
        const QRegularExpressionMatch count = QRegularExpression("Feature Count: (\\d+)").match(info);
        EXPECT_TRUE(count.hasMatch()) << tile.toStdString() << ": " << info.toStdString();
        // Without a match the captured text is empty and converts to 0, so a bad tile is reported
        // above and the loop goes on.
        read += count.captured(1).toInt();
    }
    EXPECT_EQ(read, 3);
    EXPECT_TRUE(QFile::exists(path("out/tfs.xml")));
}
