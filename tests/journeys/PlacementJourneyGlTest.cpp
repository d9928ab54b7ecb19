// Model placement as a user meets it: the four tools of Plotting > "Model"
// fit the screen with their controls; a building drawn on the globe lands in
// the scene tree and the picture, and Undo takes it back; a path attached to
// a placed model says, where the user attaches it, that the model stays
// still; a mesh model imported from the Flight page shows on the globe.
#include "JourneyHost.h"

#include "TestSupport.h"
#include "ZRManip.h"
#include "osgApp.h"

#include <osgEarth/Map>
#include <osgEarth/MapNode>
#include <osgEarth/ModelLayer>
#include <osgEarthQt/ViewWidget>

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QTreeWidget>
#include <cstdint>
#include <gtest/gtest.h>
#include <osg/Geode>
#include <osg/ShapeDrawable>
#include <osgDB/WriteFile>

namespace {

// The points of a small square about the 3D view's centre, `half` pixels
// from it.
QList<QPoint> squareAboutCentre(QWidget* view, int half)
{
    const QPoint c = view->rect().center();
    return {c + QPoint(-half, -half), c + QPoint(half, -half), c + QPoint(half, half), c + QPoint(-half, half)};
}

// Clicks each point of the view once, letting a frame pass between clicks
// (the drawing tools pick in the view's event traversal).
void clickPoints(const JourneyHost& host, QWidget* view, const QList<QPoint>& points)
{
    for (const QPoint& p : points) {
        host.click(view, p);
        host.waitFrames(2);
    }
}

// Brings the 3D view down to `range` metres over a point, looking down at
// 60 degrees, and waits until its tiles are in.
void lookAt(const JourneyHost& host, double lon, double lat, double range)
{
    auto* manip = dynamic_cast<ZRManip*>(host.window()->view3d()->getCameraManipulator());
    ASSERT_NE(manip, nullptr);
    manip->setViewpoint(osgEarth::Viewpoint("", lon, lat, 0, 0, -60, range), 0);
    host.waitSettled();
}

// The crop of an image about its centre.
QImage centre(const QImage& image, int half)
{
    return image.copy(image.width() / 2 - half, image.height() / 2 - half, 2 * half, 2 * half);
}

// The 3D map's simple model layers.
std::vector<osgEarth::ModelLayer*> simpleModels(const JourneyHost& host)
{
    std::vector<osgEarth::ModelLayer*> out;
    osgApp* scene = host.window()->sceneRecord();
    if (!scene->_mapNode.valid())
        return out;
    osgEarth::ModelLayerVector layers;
    scene->_mapNode->getMap()->getModelLayers(layers);
    for (const auto& layer : layers)
        if (layer->options().driver().getDriver() == "simple")
            out.push_back(layer.get());
    return out;
}

// A small binary mesh model: one material without a texture and one
// square mesh of two triangles, `half` metres from its centre on each side,
// `lift` metres above the ground, its vertices in the model's own space.
bool writeSquareMesh(const QString& path, float half, float lift)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const auto put = [&file](const void* p, size_t n) { file.write(static_cast<const char*>(p), qint64(n)); };
    const int32_t one = 1, minusOne = -1, zero = 0;
    put(&one, 4); // one material
    char name[32] = "plain";
    put(name, 32);
    const float ambient[4] = {0.6f, 0, 0, 1}, diffuse[4] = {1, 0, 0, 1}, specular[4] = {0, 0, 0, 1},
                emission[4] = {0.4f, 0, 0, 1}, power = 10;
    put(ambient, 16);
    put(diffuse, 16);
    put(specular, 16);
    put(emission, 16);
    put(&power, 4);
    char texture[32] = "null";
    put(texture, 32);
    put(&zero, 4); // texture reference id

    put(&one, 4); // one mesh
    char mesh[32] = "square";
    put(mesh, 32);
    const float frame[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
    put(frame, sizeof(frame));
    const float cs[6] = {};
    put(cs, sizeof(cs));
    for (int i = 0; i < 20; ++i) // the data map and the effects: none
        put(&minusOne, 4);
    put(&minusOne, 4); // no parent
    put(&zero, 4);     // no children
    const uint16_t vertices = 4;
    put(&vertices, 2);
    const float corners[4][2] = {{-half, -half}, {half, -half}, {half, half}, {-half, half}};
    for (const auto& c : corners) {
        const float v[8] = {c[0], c[1], lift, 0, 0, 1, 0, 0};
        put(v, sizeof(v));
    }
    put(&one, 4); // one face group
    put(&zero, 4);
    const uint16_t faces = 2;
    put(&faces, 2);
    const uint16_t triangles[6] = {0, 1, 2, 0, 2, 3};
    put(triangles, sizeof(triangles));
    return file.error() == QFile::NoError;
}

} // namespace

TEST(PlacementJourney, TheModelToolsFitTheScreenWithTheirControls)
{
    JourneyHost host;
    ASSERT_NO_FATAL_FAILURE(host.start());
    const struct
    {
        const char* button;
        const char* picture;
        const char* objectName;
        std::vector<const char*> controls; // a few of the form's controls, by name
    } tools[] = {
        {"Add model",
         "add-model",
         "PlaceModelDialog",
         {"modelPath", "userPathButton", "modelList", "rotateZSpin", "scaleXSpin", "posXSpin", "IntegrationCheckBox",
          "iconGroup", "AnimationGroup", "pathComboBox", "undoButton", "okButton"}},
        {"Building edit",
         "building-edit",
         "BuildingEditDialog",
         {"nameLineEdit", "buildingTypeComboBox", "buildingStyleComboBox", "heightSpinBox", "wallTexLineEdit",
          "chooseTopTexButton", "undoPushButton", "nextPushButton", "okPushButton"}},
        {"Animated path",
         "animated-path",
         "AddAnimationPathDlg",
         {"nameLineEdit", "militarytypeComboBox", "modelComboBox", "seedSpinBox", "heightSpinBox",
          "clampToTerrainCheckBox", "cancelPushButton", "nextPushButton", "oKPushButton"}},
        {"Camera animation",
         "camera-animation",
         "AnimationDialog",
         {"importPushButton", "addKeysPushButton", "addTimeEdit", "keyListComboBox", "stopTimeEdit", "playPushButton",
          "cycleCheckBox", "exportPushButton"}},
    };
    for (const auto& t : tools) {
        SCOPED_TRACE(t.button);
        host.expectDialog([&] { host.clickRibbon("Plotting", t.button); },
                          [&](QWidget* dialog) {
                              host.writePng(dialog, t.picture);
                              EXPECT_EQ(dialog->objectName(), t.objectName);
                              EXPECT_TRUE(JourneyHost::layoutProblems(dialog).isEmpty())
                                  << JourneyHost::layoutProblems(dialog).join("\n").toStdString();
                              for (const char* name : t.controls) {
                                  QWidget* control = dialog->findChild<QWidget*>(name);
                                  ASSERT_NE(control, nullptr) << name;
                                  EXPECT_TRUE(control->isVisibleTo(dialog)) << name;
                              }
                          });
    }
}

TEST(PlacementJourney, ABuildingDrawnOnTheGlobeIsListedDrawnAndUndone)
{
    JourneyHost host;
    ASSERT_NO_FATAL_FAILURE(host.start());
    ASSERT_NO_FATAL_FAILURE(host.waitSettled());
    // Close enough that a building of a few hundred metres fills the view's middle.
    ASSERT_NO_FATAL_FAILURE(lookAt(host, 116.39, 39.91, 3000));
    QWidget* view = host.view(0);
    const QImage before = host.viewImage(0);
    host.writeViewPngs("before");
    QString name;
    host.expectDialog(
        [&] { host.clickRibbon("Plotting", "Building edit"); },
        [&](QWidget* dialog) {
            auto* type = dialog->findChild<QComboBox*>("buildingTypeComboBox");
            ASSERT_NE(type, nullptr);
            EXPECT_EQ(type->currentText(), "polygon building");
            clickPoints(host, view, squareAboutCentre(view, 120));
            name = dialog->findChild<QLineEdit*>("nameLineEdit")->text();
            EXPECT_FALSE(name.isEmpty());
            host.click(dialog->findChild<QPushButton*>("nextPushButton"));
            EXPECT_TRUE(JourneyHost::waitFor([&] { return host.treeItem(name) != nullptr; }, 20000))
                << name.toStdString() << " is not in the scene tree:\n"
                << host.treeTexts().join("\n").toStdString();
            host.waitSettled();
            host.writePng(dialog, "building-dialog");
            host.writeViewPngs("building");
            const QImage after = host.viewImage(0);
            EXPECT_GT(JourneyHost::meanDifference(centre(before, 100), centre(after, 100)), 5.0)
                << "the building does not show in the 3D view";
            // Its style's roof texture shows, not a plain white block.
            const QColor roof = quorvia_test::meanColor(after, after.width() / 2, after.height() / 2, 3);
            EXPECT_FALSE(roof.red() > 235 && roof.green() > 235 && roof.blue() > 235)
                << "the roof has no texture: " << roof.name().toStdString();
            // The next building gets a new name.
            EXPECT_NE(dialog->findChild<QLineEdit*>("nameLineEdit")->text(), name);

            host.click(dialog->findChild<QPushButton*>("undoPushButton"));
            EXPECT_TRUE(JourneyHost::waitFor([&] { return host.treeItem(name) == nullptr; }, 20000))
                << "Undo left " << name.toStdString();
            host.waitSettled();
            host.writeViewPngs("undone");
            EXPECT_LT(JourneyHost::meanDifference(centre(before, 100), centre(host.viewImage(0), 100)), 3.0)
                << "the building still shows after Undo";
        });
}

TEST(PlacementJourney, APathAttachedToAPlacedModelSaysTheModelStaysStill)
{
    JourneyHost host;
    ASSERT_NO_FATAL_FAILURE(host.start());
    ASSERT_NO_FATAL_FAILURE(host.waitSettled());
    QWidget* view = host.view(0);

    // A model file of the user's: a box 2 km a side.
    const QString folder = host.tempPath("models");
    ASSERT_TRUE(QDir().mkpath(folder));
    osg::ref_ptr<osg::Geode> box = new osg::Geode;
    box->addDrawable(new osg::ShapeDrawable(new osg::Box(osg::Vec3(), 2000.0f)));
    ASSERT_TRUE(osgDB::writeNodeFile(*box, (folder + "/box.osgt").toStdString()));

    const size_t modelsBefore = simpleModels(host).size();
    host.expectDialog(
        [&] { host.clickRibbon("Plotting", "Add model"); },
        [&](QWidget* dialog) {
            auto* path = dialog->findChild<QLineEdit*>("modelPath");
            auto* list = dialog->findChild<QTreeWidget*>("modelList");
            ASSERT_TRUE(path && list);
            path->selectAll();
            host.type(path, folder + "/");
            ASSERT_TRUE(JourneyHost::waitFor([&] { return list->topLevelItemCount() == 1; }, 5000));
            QTreeWidgetItem* item = list->topLevelItem(0);
            EXPECT_EQ(item->text(0), "box.osgt");
            host.click(list->viewport(), list->visualItemRect(item).center());
            host.click(view, view->rect().center());
            EXPECT_TRUE(JourneyHost::waitFor([&] { return simpleModels(host).size() == modelsBefore + 1; }, 20000))
                << "no model was placed";
            host.writePng(dialog, "add-model-placed");
            host.click(dialog->findChild<QPushButton*>("okButton"));
        });
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(simpleModels(host).size(), modelsBefore + 1);
    osgEarth::ModelLayer* model = simpleModels(host).back();
    const QString modelName = QString::fromStdString(model->getName());

    host.expectDialog(
        [&] { host.clickRibbon("Plotting", "Animated path"); },
        [&](QWidget* dialog) {
            auto* models = dialog->findChild<QComboBox*>("modelComboBox");
            ASSERT_NE(models, nullptr);
            EXPECT_EQ(models->currentText(), modelName);
            clickPoints(host, view, squareAboutCentre(view, 150).mid(0, 3));
            host.click(dialog->findChild<QPushButton*>("nextPushButton"));
            const QStatusBar* status = host.window()->statusBar();
            EXPECT_TRUE(JourneyHost::waitFor([&] { return status->currentMessage().contains("does not move"); }, 5000))
                << "status: " << status->currentMessage().toStdString();
            EXPECT_TRUE(status->currentMessage().contains(modelName)) << status->currentMessage().toStdString();
            host.writePng(host.window(), "path-attached");
            host.writePng(dialog, "animated-path-dialog");
        });
    ASSERT_FALSE(HasFatalFailure());
    // The path's place among the line annotations, the speed and the
    // clamping are kept with the layer for the saved document.
    const osgEarth::Config animation = simpleModels(host).back()->getConfig().child("animation");
    EXPECT_GE(animation.value("path_name", 0), 1) << simpleModels(host).back()->getConfig().toJSON(true);
    EXPECT_EQ(animation.value("speed", 0.0), 100.0);
}

TEST(PlacementJourney, AnImportedMeshModelShowsAtTheViewsCentre)
{
    JourneyHost host;
    ASSERT_NO_FATAL_FAILURE(host.start());
    ASSERT_NO_FATAL_FAILURE(host.waitSettled());
    const QImage before = host.viewImage(0);
    // Half the square spans about a tenth of the view's distance to the ground.
    const QString path = host.tempPath("square.m3d");
    ASSERT_TRUE(writeSquareMesh(path, 200000.0f, 1000.0f));

    host.expectDialog([&] { host.clickRibbon("Flight", "Import Mesh Model..."); },
                      [&](QWidget* dialog) { JourneyHost::chooseFile(dialog, path); });
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(host.window()->statusBar()->currentMessage().contains("square.m3d"))
        << host.window()->statusBar()->currentMessage().toStdString();
    // The square covers the view's middle (drawn in the plain grey of an
    // untextured mesh: the meshes carry their textures, not their colours).
    const bool changed = JourneyHost::waitFor(
        [&] { return JourneyHost::meanDifference(centre(before, 8), centre(host.viewImage(0), 8)) > 20.0; }, 10000);
    host.waitSettled();
    host.writeViewPngs("mesh");
    EXPECT_TRUE(changed) << "the mesh does not show at the view's centre";
    const QColor c = quorvia_test::meanColor(host.viewImage(0), before.width() / 2, before.height() / 2, 3);
    EXPECT_GT(c.lightness(), 150) << c.name().toStdString();

    // A damaged file is refused with a message and adds nothing.
    const QString broken = host.tempPath("broken.m3d");
    {
        QFile f(broken);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("\x05\x00\x00\x00garbage", 11);
    }
    const QImage placed = host.viewImage(0);
    host.expectDialog([&] { host.clickRibbon("Flight", "Import Mesh Model..."); },
                      [&](QWidget* dialog) { JourneyHost::chooseFile(dialog, broken); });
    EXPECT_TRUE(host.window()->statusBar()->currentMessage().contains("not a mesh model"))
        << host.window()->statusBar()->currentMessage().toStdString();
    host.waitSettled();
    EXPECT_LT(JourneyHost::meanDifference(placed, host.viewImage(0)), 1.0);
    host.writeViewPngs("refused");
}
