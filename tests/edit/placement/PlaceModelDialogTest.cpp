// The place-model dialog over a recording panel: the option list, numbering
// and Undo by identity, the live edit, the random parameters, the folder
// list, the stored folder, the toggles and an IFC model placed.
#include "PlaceModelDialog.h"
#include "IfcWall.h"
#include "ModelListMouseHandler.h"
#include "PlacementFakes.h"
#include "ProgramFolder.h"
#include "PublicProperty.h"
#include "TestSupport.h"
#include "ZRCommon.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QSettings>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <osg/Geode>
#include <osg/ShapeDrawable>
#include <osgDB/Registry>
#include <osgDB/WriteFile>
#include <osgEarth/Map>
#include <osgEarth/MapNode>
#include <set>

using quorvia_test::formChild;

namespace {

// The dialog works on real model files in a temporary folder, while FakePanel keeps the layers it
// is handed as lists of values. Layers added "elsewhere" go straight into the fake, past the
// dialog. The member order matters: the dialog is destroyed before the panel it was given and
// before the folder is removed.
class PlaceModelDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp also skips the test body, so no test runs without its folder.
        ASSERT_TRUE(dir.isValid());
        // The program folder and the settings must point into the temporary folder before the
        // dialog is built, so that a model folder stored in the user's own settings plays no part.
        ProgramFolder::setPath(dir.filePath("bin"));
        // setPath() works for one format at a time, so both are redirected.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir.filePath("settings"));
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir.filePath("settings"));
        QDir(dir.path()).mkdir("models");
        writeModel("a.osgt");
        writeModel("b.osgt");
        dialog = makeDialog(3);
    }
    void TearDown() override
    {
        // The warning hook, the program folder and the settings paths belong to the whole process
        // and would carry over into later tests.
        PlaceModelDialog::setWarning(nullptr);
        ProgramFolder::setPath(QString());
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, QDir::homePath() + "/.config");
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, QDir::homePath() + "/.config");
    }

    // The number becomes the dialog's first model number. Setting the path field also fills the
    // list, so model files must be on the disk before this call, or the test must call
    // setModelList() afterwards.
    std::unique_ptr<PlaceModelDialog> makeDialog(int number)
    {
        auto d = std::make_unique<PlaceModelDialog>(number, "add model", nullptr, nullptr, nullptr,
                                                    static_cast<ModelPanelLink*>(&panel));
        formChild<QLineEdit>(*d, "modelPath")->setText(models());
        return d;
    }
    // Ends in a slash because the file names are appended directly.
    QString models() const { return dir.filePath("models") + "/"; }
    void writeModel(const QString& name)
    {
        // A real file is needed, since the dialog places nothing when a file cannot be read as a
        // model.
        osg::ref_ptr<osg::Geode> geode = new osg::Geode;
        geode->addDrawable(new osg::ShapeDrawable(new osg::Box(osg::Vec3(), 1.0f)));
        ASSERT_TRUE(osgDB::writeNodeFile(*geode, (models() + name).toStdString()));
    }
    // Selects the named files of the list as a press would.
    void choose(PlaceModelDialog& d, const QStringList& names)
    {
        // Selecting items in code is not a press, so setFilePath() is called at the end to take
        // the selection over. A name missing from the list is passed over silently: a file written
        // later needs setModelList() first.
        QTreeWidget* list = formChild<QTreeWidget>(d, "modelList");
        list->clearSelection();
        for (int i = 0; i < list->topLevelItemCount(); ++i) {
            QTreeWidgetItem* item = list->topLevelItem(i);
            item->setSelected(names.contains(item->text(0)));
        }
        d.setFilePath();
    }
    // The normal leans away from the up vector, so aligning to it gives angles other than zero. It
    // is not of unit length either: its length is about 0.954.
    void click(PlaceModelDialog& d, double lon = 10, double lat = 20, double alt = 30)
    {
        d.mapClick(osgEarth::GeoPoint(osgEarth::SpatialReference::create("wgs84"), lon, lat, alt),
                   osg::Vec3d(0.3, 0.1, 0.9), osg::Vec3d(0, 0, 1));
    }
    QString name(int n) const { return PublicProperty::getTranslateString("model") + QString::number(n); }

    QTemporaryDir dir;
    FakePanel panel;
    std::unique_ptr<PlaceModelDialog> dialog;
};

} // namespace

TEST_F(PlaceModelDialogTest, EachClickHandsThePanelTheTwentySixEntries)
{
    choose(*dialog, {"a.osgt"});
    click(*dialog);
    ASSERT_EQ(panel.layerCount(), 1);
    const QStringList values = panel.layerList[0].values;
    // The panel receives the values by position, so their order is a contract. Entry 0 is the
    // name, 1 the file, 2 to 4 longitude, latitude and height, 6 the maximum range, 8 to 10 the
    // scale, 11 to 13 the orientation, 16 the icon, 22 the animation path, 24 integration and 25
    // the work group.
    const QStringList expected = {
        name(3),   models() + "a.osgt", "10.000000", "20.000000", "30.000000", "0.0",      "10000.0",
        "false",   "1.000000",          "1.000000",  "1.000000",  "0.000000",  "0.000000", "0.000000",
        "10000.0", "1000000000.0",      "Invalid",   "0.0",       "0.0",       "10.0",     "0.0",
        "0.0",     "Invalid",           "true",      "false",     ""};
    EXPECT_EQ(values, expected);

    // The icon and the animation path when their groups are checked.
    panel.pathNames = QStringList{"route"};
    // Preparing again reads the path names, so "route" has to be in the panel before this call.
    // Passing the next number keeps the numbering going.
    dialog->initHandler(dialog->nextNumber());
    formChild<QGroupBox>(*dialog, "iconGroup")->setChecked(true);
    formChild<QGroupBox>(*dialog, "AnimationGroup")->setChecked(true);
    // Index 0 is the "unknown" entry, so the first real path is at 1.
    formChild<QComboBox>(*dialog, "pathComboBox")->setCurrentIndex(1);
    formChild<QLineEdit>(*dialog, "workGroupLineEdit")->setText("blocks");
    // Switching integration on also raises the maximum range to 1000000, which is why entry 6
    // differs from the first placement.
    formChild<QCheckBox>(*dialog, "IntegrationCheckBox")->click();
    click(*dialog);
    ASSERT_EQ(panel.layerCount(), 2);
    const QStringList second = panel.layerList[1].values;
    ASSERT_EQ(second.size(), 26);
    EXPECT_EQ(second[16], "images/icons/car.png");
    EXPECT_EQ(second[22], "route");
    EXPECT_EQ(second[6], "1000000.0");
    EXPECT_EQ(second[24], "true");
    EXPECT_EQ(second[25], "blocks");
}

TEST_F(PlaceModelDialogTest, AClickWithoutAChosenFileWarnsAndPlacesNothing)
{
    QStringList warnings;
    // The hook takes the place of a message box, which would stop the test.
    PlaceModelDialog::setWarning([&](QWidget*, const QString& text) { warnings << text; });
    click(*dialog, 11, 21, 5);
    EXPECT_EQ(warnings.size(), 1);
    EXPECT_EQ(panel.layerCount(), 0);
    EXPECT_DOUBLE_EQ(formChild<QDoubleSpinBox>(*dialog, "posXSpin")->value(), 11); // the point is still shown
    // A file that is no model: nothing placed, the number kept.
    std::ofstream((models() + "broken.osgt").toStdString()) << "no model here";
    dialog->setModelList(models());
    choose(*dialog, {"broken.osgt"});
    click(*dialog);
    EXPECT_EQ(panel.layerCount(), 0);
    // A failed placement must not use up a number, or the model names would have a gap.
    EXPECT_EQ(dialog->nextNumber(), 3);
}

TEST_F(PlaceModelDialogTest, UndoTakesBackOnlyThisDialogsModelsNewestFirst)
{
    panel.addElsewhere("older1");
    panel.addElsewhere("older2");
    choose(*dialog, {"a.osgt"});
    click(*dialog);
    click(*dialog);
    // At this point the layers are older1, older2, models 3 and 4, and user. The insertion in
    // front then moves every position up by one, so Undo has to find its models by identity and
    // not by a remembered index.
    panel.addElsewhere("user");        // added elsewhere meanwhile
    panel.insertElsewhere(0, "front"); // and one in front: positions shift
    click(*dialog);
    EXPECT_EQ(panel.names(), (QStringList{"front", "older1", "older2", name(3), name(4), "user", name(5)}));
    // Four steps for three models: the last one finds nothing and must delete nothing.
    for (int i = 0; i < 4; ++i) {
        dialog->removeLastNode();
    }
    EXPECT_EQ(panel.names(), (QStringList{"front", "older1", "older2", "user"}));
    EXPECT_EQ(panel.deletions.size(), 3u);
    // Undo gives the numbers back, from 6 down to 3, so the next model reuses the name of the
    // first one removed.
    EXPECT_EQ(dialog->nextNumber(), 3);
    // A model deleted elsewhere is passed over without touching another layer.
    click(*dialog);
    // The model just placed is the last layer. With it gone, deleting at its old position or at
    // the end of the list would hit a foreign layer.
    panel.deleteLayer(panel.layerCount() - 1);
    dialog->removeLastNode();
    EXPECT_EQ(panel.names(), (QStringList{"front", "older1", "older2", "user"}));
}

TEST_F(PlaceModelDialogTest, TheLastModelFollowsOrientationAndScaleEdits)
{
    formChild<QDoubleSpinBox>(*dialog, "rotateZSpin")->setValue(15); // nothing placed yet: nothing happens
    EXPECT_TRUE(panel.deletions.empty());
    choose(*dialog, {"a.osgt"});
    click(*dialog);
    panel.addElsewhere("user");
    formChild<QDoubleSpinBox>(*dialog, "rotateZSpin")->setValue(42);
    // A live edit deletes the layer and adds it again, so the model at position 0 comes back
    // behind "user" at position 1.
    ASSERT_EQ(panel.deletions, std::vector<int>{0});
    EXPECT_EQ(panel.names(), (QStringList{"user", name(3)}));
    EXPECT_EQ(panel.layerList[1].values[11], "42.000000");
    // The rebuilt layer keeps the clicked position; just the edited value changes.
    EXPECT_EQ(panel.layerList[1].values[2], "10.000000");
    formChild<QDoubleSpinBox>(*dialog, "scaleYSpin")->setValue(3);
    EXPECT_EQ(panel.layerList[1].values[9], "3.000000");
    // Rebuilding reuses the model's name and number, so 4 is still next after two edits.
    EXPECT_EQ(dialog->nextNumber(), 4);
    // A range edit waits for the next placement.
    formChild<QDoubleSpinBox>(*dialog, "maxRangeSpin")->setValue(500);
    // The two deletions are those of the heading and the scale edit; the range edit has added
    // none.
    EXPECT_EQ(panel.deletions.size(), 2u);
    EXPECT_EQ(panel.layerList[1].values[6], "10000.0");
    // A model file gone from the disk: the placed model stays as it is.
    ASSERT_TRUE(QFile::remove(models() + "a.osgt"));
    formChild<QDoubleSpinBox>(*dialog, "rotateXSpin")->setValue(5);
    EXPECT_EQ(panel.deletions.size(), 2u);
    EXPECT_EQ(panel.names(), (QStringList{"user", name(3)}));
}

TEST_F(PlaceModelDialogTest, RandomSizesHeadingsAndTheNormalAlignment)
{
    choose(*dialog, {"a.osgt", "b.osgt"});
    // A fixed seed gives the same draws in every run, so the counts checked below cannot fail by
    // chance.
    dialog->setRandomSeed(7);
    formChild<QCheckBox>(*dialog, "autoScaleCheckBox")->setChecked(true);
    formChild<QCheckBox>(*dialog, "autoRotateCheckBox")->setChecked(true);
    std::set<QString> files;
    int ones = 0;
    const int count = 90;
    for (int i = 0; i < count; ++i) {
        click(*dialog);
    }
    ASSERT_EQ(panel.layerCount(), count);
    // The random values differ from click to click. If they passed as edits by the user, every
    // click would rebuild the model placed before it.
    EXPECT_TRUE(panel.deletions.empty()); // the random values rebuild nothing
    for (const FakePanel::Layer& layer : panel.layerList) {
        const double s = layer.values[8].toDouble();
        EXPECT_GE(s, 1.0);
        EXPECT_LE(s, 2.29);
        // Scales come in steps of a hundredth. Multiplying a decimal fraction by 100 is not exact
        // in a double, hence the tolerance.
        EXPECT_NEAR(s * 100, std::round(s * 100), 1e-6);
        // One draw serves all three axes, so a model grows without distortion.
        EXPECT_EQ(layer.values[9], layer.values[8]);
        EXPECT_EQ(layer.values[10], layer.values[8]);
        ones += s == 1.0;
        const double heading = layer.values[11].toDouble();
        EXPECT_GE(heading, 0);
        EXPECT_LE(heading, 359);
        EXPECT_EQ(heading, std::floor(heading));
        EXPECT_EQ(layer.values[12], "0.000000");
        files.insert(layer.values[1]);
    }
    // The file is drawn anew for each click, so both chosen files turn up among the 90.
    EXPECT_EQ(files.size(), 2u);
    // Between 16 and 44 of the 90 models must keep size 1. An even draw over the 130 steps from
    // 1.00 to 2.29 would give size 1 less than once on average, so size 1 is favoured on purpose.
    EXPECT_GT(ones, count / 6);
    EXPECT_LT(ones, count / 2);

    // Align Normal sets the orientation from the click's normal, except a random heading.
    const osg::Vec3d n = osg::Vec3d(0.3, 0.1, 0.9) / osg::Vec3d(0.3, 0.1, 0.9).length();
    const osg::Vec3d hpr = ZRCommon::getNormalHPRDegrees(n, osg::Vec3d(0, 0, 1));
    // Every call builds its own panel and dialog with the same seed, so nothing left in the spin
    // boxes by one case reaches the other. The two results differ through the random heading
    // alone.
    auto placeOnce = [&](bool randomRotation) {
        FakePanel fresh;
        PlaceModelDialog d(1, "add model", nullptr, nullptr, nullptr, static_cast<ModelPanelLink*>(&fresh));
        formChild<QLineEdit>(d, "modelPath")->setText(models());
        choose(d, {"a.osgt"});
        d.setRandomSeed(11);
        formChild<QCheckBox>(d, "snapNormalCheckBox")->setChecked(true);
        formChild<QCheckBox>(d, "autoRotateCheckBox")->setChecked(randomRotation);
        click(d);
        // at() throws when nothing was placed, where an index operator might read past the end.
        return fresh.layerList.at(0).values;
    };
    const QStringList aligned = placeOnce(false);
    // The values were written as text with six decimals, so they match the computed angles only to
    // about that precision.
    EXPECT_NEAR(aligned[11].toDouble(), hpr.x(), 1e-5);
    EXPECT_NEAR(aligned[12].toDouble(), hpr.y(), 1e-5);
    EXPECT_NEAR(aligned[13].toDouble(), hpr.z(), 1e-5);
    const QStringList both = placeOnce(true);
    EXPECT_NEAR(both[12].toDouble(), hpr.y(), 1e-5);
    EXPECT_NE(both[11], aligned[11]);
    // Repeats the dialog's draws with the same seed. The first goes to the file even when just one
    // is chosen, and the second, modulo 360, is the heading. Adding a draw or changing their order
    // in the dialog breaks this check.
    std::mt19937 same(11);
    same(); // the file draw
    EXPECT_EQ(both[11].toDouble(), double(same() % 360u));
}

TEST_F(PlaceModelDialogTest, TheFolderListMatchesModelSuffixesInAnyCase)
{
    // The contents are no models at all: the list goes by the suffix and does not open the files.
    for (const char* name : {"C.OSGT", "wall.Ifc", "notes.txt", "Ball.obj"}) {
        std::ofstream((models() + name).toStdString()) << "x";
    }
    // A folder whose name ends like a model file must not be listed.
    QDir(models()).mkdir("sub.osgb");
    dialog->setModelList(models());
    QStringList listed;
    auto* list = formChild<QTreeWidget>(*dialog, "modelList");
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        listed << list->topLevelItem(i)->text(0);
    }
    // The order ignores case as well: Ball.obj stands between b.osgt and C.OSGT, where a plain
    // comparison would put the capitals first.
    EXPECT_EQ(listed, (QStringList{"a.osgt", "b.osgt", "Ball.obj", "C.OSGT", "wall.Ifc"}));
    EXPECT_EQ(PlaceModelDialog::modelPatterns().size(), 32);

    // Another folder keeps the chosen files until an item is pressed; a
    // folder that does not exist lists nothing.
    choose(*dialog, {"a.osgt"});
    formChild<QLineEdit>(*dialog, "modelPath")->setText("no/such/folder");
    EXPECT_EQ(list->topLevelItemCount(), 0);
    EXPECT_EQ(dialog->chosenFiles(), QStringList{models() + "a.osgt"});
    // Backslashes of a typed folder become slashes.
    formChild<QLineEdit>(*dialog, "modelPath")
        ->setText(QDir::toNativeSeparators(dir.filePath("models")).replace('/', '\\'));
    dialog->setModelList(models());
    choose(*dialog, {"b.osgt"});
    EXPECT_EQ(dialog->chosenFiles(), QStringList{models() + "b.osgt"});
}

TEST_F(PlaceModelDialogTest, TheStoredFolderDefaultsToModelsAndRelativeFoldersLieUnderData)
{
    // The settings folder is new, so nothing is stored yet and the default shows.
    EXPECT_EQ(PlaceModelDialog::storedModelFolder(), "/models/");
    PlaceModelDialog::storeModelFolder(models());
    EXPECT_EQ(PlaceModelDialog::storedModelFolder(), models());
    EXPECT_EQ(formChild<QLineEdit>(*makeDialog(1), "modelPath")->text(), models());
    EXPECT_EQ(PlaceModelDialog::resolveFolder(models()), models());
    // The ".." stays in the result: the path is joined and not shortened, and callers that compare
    // it as text must expect that.
    EXPECT_EQ(PlaceModelDialog::resolveFolder("trees/"), dir.filePath("bin") + "/../data/trees/");
}

TEST_F(PlaceModelDialogTest, IntegrationAndPagingExcludeEachOther)
{
    auto* page = formChild<QCheckBox>(*dialog, "pageCheckBox");
    auto* integration = formChild<QCheckBox>(*dialog, "IntegrationCheckBox");
    auto* maxRange = formChild<QDoubleSpinBox>(*dialog, "maxRangeSpin");
    // click() emits clicked as a user's press does, which setChecked() would not.
    page->click();
    EXPECT_TRUE(page->isChecked());
    integration->click();
    EXPECT_FALSE(page->isChecked());
    // Integration sets the range to 1000000 when switched on and back to 10000 when switched off.
    EXPECT_DOUBLE_EQ(maxRange->value(), 1000000);
    integration->click();
    EXPECT_DOUBLE_EQ(maxRange->value(), 10000);
    integration->click();
    page->click();
    EXPECT_FALSE(integration->isChecked());
}

TEST_F(PlaceModelDialogTest, OpeningInstallsTheHandlerAndListsThePathsClosingTakesItOff)
{
    osg::ref_ptr<osgViewer::View> view = new osgViewer::View;
    FakePanel fresh;
    fresh.pathNames = QStringList{"road", "river"};
    PlaceModelDialog d(5, "add model", nullptr, view, nullptr, static_cast<ModelPanelLink*>(&fresh));
    d.initHandler(5);
    // The second call must neither add the handler again nor append the paths twice: "unknown",
    // road and river make three entries.
    d.initHandler(5);
    EXPECT_EQ(view->getEventHandlers().size(), 1u);
    EXPECT_EQ(formChild<QComboBox>(d, "pathComboBox")->count(), 3);
    EXPECT_EQ(formChild<QComboBox>(d, "pathComboBox")->itemText(0), "unknown");
    EXPECT_EQ(formChild<QComboBox>(d, "pathComboBox")->itemText(2), "river");
    // Shown first, because a dialog that was not open would pass the last check without having
    // been closed.
    d.show();
    d.on_okButton_clicked();
    EXPECT_TRUE(view->getEventHandlers().empty());
    EXPECT_FALSE(d.isVisible());
}

// A wall of the IFC format: the host reads it through the build's IFC plug-in.
TEST_F(PlaceModelDialogTest, AnIfcModelIsPlaced)
{
    // The build's own library folder goes to the front of the search path, so its IFC plug-in is
    // found before an installed one. The registry is shared by the process, and the test on the
    // first entry keeps a repeated run from adding the folder again.
    const std::string lib = QDir::cleanPath(quorvia_test::binaryDir() + "/lib").toStdString();
    osgDB::FilePathList& paths = osgDB::Registry::instance()->getLibraryFilePathList();
    if (paths.empty() || paths.front() != lib) {
        paths.push_front(lib);
    }
    // The stream is a temporary that closes at the end of the statement, so the whole text is on
    // the disk before the folder is listed.
    std::ofstream((models() + "wall.ifc").toStdString()) << quorvia_test::IfcWall().text();
    dialog->setModelList(models());
    choose(*dialog, {"wall.ifc"});
    click(*dialog);
    ASSERT_EQ(panel.layerCount(), 1);
    EXPECT_EQ(panel.layerList[0].values[1], models() + "wall.ifc");
}

TEST(ModelListMouseHandler, AMercatorPointIsShownAsLongitudeLatitudeAndHeightZero)
{
    osgEarth::Config conf("options");
    conf.set("type", "projected");
    osg::ref_ptr<osgEarth::Map> map = new osgEarth::Map(osgEarth::MapOptions(osgEarth::ConfigOptions(conf)));
    osg::ref_ptr<osgEarth::MapNode> mapNode = new osgEarth::MapNode(map.get());
    // The rest has no meaning on another projection, so the test stops here if the option did not
    // give a Mercator map.
    ASSERT_TRUE(mapNode->getMapSRS()->isMercator());
    const osgEarth::GeoPoint geo(osgEarth::SpatialReference::create("wgs84"), 10, 20, 0);
    const osgEarth::GeoPoint onMap = geo.transform(mapNode->getMapSRS());
    // The point goes in with a height of 250 metres, so the zero expected below comes from the
    // conversion and not from the input.
    const osgEarth::GeoPoint shown = ModelListMouseHandler::geographic(
        osgEarth::GeoPoint(mapNode->getMapSRS(), onMap.x(), onMap.y(), 250.0), mapNode.get());
    EXPECT_NEAR(shown.x(), 10.0, 1e-6);
    EXPECT_NEAR(shown.y(), 20.0, 1e-6);
    EXPECT_DOUBLE_EQ(shown.z(), 0.0);
    // A geographic map's point stays as it is.
    osg::ref_ptr<osgEarth::MapNode> globe = new osgEarth::MapNode(new osgEarth::Map);
    const osgEarth::GeoPoint kept =
        ModelListMouseHandler::geographic(osgEarth::GeoPoint(globe->getMapSRS(), 10, 20, 250.0), globe.get());
    EXPECT_DOUBLE_EQ(kept.z(), 250.0);
}
