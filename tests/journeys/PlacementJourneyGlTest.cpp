// Model placement as a user meets it: the four tools of Plotting > "Model"
// fit the screen with their controls; a building drawn on the globe lands in
// the scene tree and the picture, and Undo takes it back; a path attached to
// a placed model says, where the user attaches it, that the model stays
// still; a mesh model imported from the Flight page shows on the globe.
#include "JourneyHost.h"
#include "MeshFile.h"

#include "PropertyWidget.h"
#include "PublicProperty.h"
#include "SceneDock.h"
#include "SceneWidget.h"
#include "SimpleLayersProperty.h"
#include "TestSupport.h"
#include "ZRManip.h"
#include "osgApp.h"
#include "qttreepropertybrowser.h"
#include "qtvariantproperty.h"

#include <osgEarth/GeoData>
#include <osgEarth/Map>
#include <osgEarth/MapNode>
#include <osgEarth/ModelLayer>
#include <osgEarth/SpatialReference>
#include <osgEarthQt/ViewWidget>

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QStatusBar>
#include <QStringList>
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

// The line annotations of the 3D map node's document.
std::vector<osgEarth::Config> lineAnnotations(const JourneyHost& host)
{
    std::vector<osgEarth::Config> out;
    osgApp* scene = host.window()->sceneRecord();
    if (!scene->_mapNode.valid())
        return out;
    const osgEarth::Config block = scene->_mapNode->getDocumentConfig().child("annotations");
    for (const osgEarth::Config& element : block.children())
        if (element.key() == "feature" && element.value("geometry").find("LINESTRING") == 0)
            out.push_back(element);
    return out;
}

// The longitude and latitude of each point of a LINESTRING text.
std::vector<osg::Vec2d> linePoints(const std::string& geometry)
{
    std::vector<osg::Vec2d> out;
    const QString text = QString::fromStdString(geometry);
    const int open = text.indexOf('('), close = text.lastIndexOf(')');
    for (const QString& point : text.mid(open + 1, close - open - 1).split(',')) {
        const QStringList numbers = point.simplified().split(' ');
        if (numbers.size() >= 2)
            out.emplace_back(numbers[0].toDouble(), numbers[1].toDouble());
    }
    return out;
}

// Whether a pixel has the colour annotation lines are drawn in (#0f57ff).
bool isLineColour(QRgb p)
{
    return qBlue(p) > 200 && qRed(p) < 100 && qBlue(p) - qGreen(p) > 80;
}

// The share of places along the path, one every few pixels on the screen,
// where the view's image (a frame of that view) shows the line's colour
// within 3 pixels.
double shareAlongPath(const JourneyHost& host, int index, const QImage& image, const std::vector<osg::Vec2d>& path)
{
    osgViewer::View* view = index == 0 ? host.window()->view3d() : host.window()->view2d();
    osgApp* scene = host.window()->sceneRecord();
    osgEarth::MapNode* mapNode = index == 0 ? scene->_mapNode.get() : scene->_mapNode2d.get();
    if (!view || !mapNode || path.size() < 2)
        return 0.0;
    const osg::Camera* camera = view->getCamera();
    const osg::Matrixd toWindow =
        camera->getViewMatrix() * camera->getProjectionMatrix() * camera->getViewport()->computeWindowMatrix();
    const osgEarth::SpatialReference* wgs84 = osgEarth::SpatialReference::get("wgs84");
    auto onScreen = [&](const osg::Vec2d& lonLat, QPointF& out) {
        osgEarth::GeoPoint point(wgs84, lonLat.x(), lonLat.y(), 0.0, osgEarth::ALTMODE_ABSOLUTE);
        osg::Vec3d world;
        if (!point.transform(mapNode->getMapSRS()).toWorld(world))
            return false;
        const osg::Vec3d window = world * toWindow;
        out = QPointF(window.x(), image.height() - window.y());
        return true;
    };
    int samples = 0, found = 0;
    for (size_t i = 0; i + 1 < path.size(); ++i) {
        for (int step = 1; step < 20; ++step) {
            const double t = step / 20.0;
            QPointF at;
            if (!onScreen(path[i] * (1.0 - t) + path[i + 1] * t, at))
                continue;
            const int x = int(at.x()), y = int(at.y());
            if (x < 3 || y < 3 || x >= image.width() - 3 || y >= image.height() - 3)
                continue;
            ++samples;
            bool hit = false;
            for (int dy = -3; dy <= 3 && !hit; ++dy)
                for (int dx = -3; dx <= 3 && !hit; ++dx)
                    hit = isLineColour(image.pixel(x + dx, y + dy));
            found += hit ? 1 : 0;
        }
    }
    return samples > 10 ? double(found) / samples : 0.0;
}

// A small binary mesh model: one material without a texture and one
// square mesh of two triangles, `half` metres from its centre on each side,
// `lift` metres above the ground, its vertices in the model's own space.
bool writeSquareMesh(const QString& path, float half, float lift)
{
    quorvia_test::MeshFile model;
    model.materials.push_back({"plain", {0.6f, 0, 0, 1}, {1, 0, 0, 1}, {0, 0, 0, 1}, {0.4f, 0, 0, 1}, 10.0f, "null"});
    quorvia_test::MeshFile::Mesh square;
    square.name = "square";
    const float corners[4][2] = {{-half, -half}, {half, -half}, {half, half}, {-half, half}};
    for (const auto& c : corners)
        square.vertices.push_back({c[0], c[1], lift, 0, 0, 1, 0, 0});
    square.triangles = {0, 1, 2, 0, 2, 3};
    model.meshes.push_back(square);
    return model.write(path);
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

    QString pathName;
    host.expectDialog(
        [&] { host.clickRibbon("Plotting", "Animated path"); },
        [&](QWidget* dialog) {
            auto* models = dialog->findChild<QComboBox*>("modelComboBox");
            ASSERT_NE(models, nullptr);
            EXPECT_EQ(models->currentText(), modelName);
            clickPoints(host, view, squareAboutCentre(view, 150).mid(0, 3));
            pathName = dialog->findChild<QLineEdit*>("nameLineEdit")->text();
            host.click(dialog->findChild<QPushButton*>("nextPushButton"));
            const QStatusBar* status = host.window()->statusBar();
            EXPECT_TRUE(JourneyHost::waitFor([&] { return status->currentMessage().contains("does not move"); }, 5000))
                << "status: " << status->currentMessage().toStdString();
            EXPECT_TRUE(status->currentMessage().contains(modelName)) << status->currentMessage().toStdString();
            ASSERT_TRUE(host.waitFrames(2));
            host.writePng(host.window(), "path-attached");
            host.writePng(dialog, "animated-path-dialog");
        });
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_FALSE(pathName.isEmpty());
    // The path's name, the speed and the clamping are kept with the layer
    // for the saved document.
    const int index = int(simpleModels(host).size()) - 1;
    auto animation = [&] { return simpleModels(host).back()->getConfig().child("animation"); };
    EXPECT_EQ(animation().value("path_name"), pathName.toStdString())
        << simpleModels(host).back()->getConfig().toJSON(true);
    EXPECT_EQ(animation().value("speed", 0.0), 100.0);

    // The property dock shows the model's own values, the path by its name,
    // also after a later edit there.
    SimpleLayersProperty* panel = host.window()->sceneWidget()->getSimpleProperty();
    auto shownRow = [&](const char* key) -> QtVariantProperty* {
        const QList<QtBrowserItem*> shown = host.window()->propertyWidget()->getBrowser()->topLevelItems();
        if (shown.isEmpty() || shown.first()->property() != panel->setSimpleLayersPropert())
            return nullptr;
        return panel->getQtVariantPropertys().value(QString("model+animation+%1@%2").arg(key).arg(index));
    };
    ASSERT_NE(shownRow("path_name"), nullptr) << "the dock does not show the model";
    EXPECT_EQ(shownRow("path_name")->valueText().toStdString(), pathName.toStdString());
    ASSERT_NE(shownRow("speed"), nullptr);
    shownRow("speed")->setValue(250.0);
    EXPECT_EQ(animation().value("speed", 0.0), 250.0);
    EXPECT_EQ(animation().value("path_name"), pathName.toStdString());
    ASSERT_NE(shownRow("path_name"), nullptr) << "the dock does not show the model after the edit";
    EXPECT_EQ(shownRow("path_name")->valueText().toStdString(), pathName.toStdString());
    // The picture shows the dock at the path's row.
    QtTreePropertyBrowser* browser = host.window()->propertyWidget()->getBrowser();
    const QList<QtBrowserItem*> rows = browser->items(shownRow("path_name"));
    ASSERT_FALSE(rows.isEmpty());
    browser->setCurrentItem(rows.first());
    host.waitSettled();
    host.writePng(host.window(), "speed-edited");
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

TEST(PlacementJourney, ADrawnPathShowsInTheViewsItsSelectorNames)
{
    const struct
    {
        const char* selector;
        bool in3d, in2d;
    } cases[] = {{"map_2d_3d", true, true}, {"map_2d", false, true}, {"map_3d", true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.selector);
        JourneyHost host;
        ASSERT_NO_FATAL_FAILURE(host.start());
        ASSERT_NO_FATAL_FAILURE(host.waitSettled());
        QWidget* view = host.view(0);
        const QImage before[] = {host.viewImage(0), host.viewImage(1)};
        host.expectDialog([&] { host.clickRibbon("Plotting", "Animated path"); },
                          [&](QWidget* dialog) {
                              auto* selector = dialog->findChild<QComboBox*>("is2d3dComboBox");
                              ASSERT_NE(selector, nullptr);
                              const int at = selector->findText(PublicProperty::getTranslateString(c.selector));
                              ASSERT_GE(at, 0);
                              selector->setCurrentIndex(at);
                              clickPoints(host, view, squareAboutCentre(view, 150).mid(0, 3));
                              host.click(dialog->findChild<QPushButton*>("nextPushButton"));
                              ASSERT_TRUE(
                                  JourneyHost::waitFor([&] { return lineAnnotations(host).size() == 1; }, 10000));
                              // The saved path shows as soon as the views draw again.
                              ASSERT_TRUE(host.waitFrames(2));
                              host.writeViewPngs(QString(c.selector) + "-drawn");
                          });
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_NO_FATAL_FAILURE(host.waitSettled());
        const std::vector<osgEarth::Config> lines = lineAnnotations(host);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].value("is2d3d"), c.selector);
        const std::vector<osg::Vec2d> path = linePoints(lines[0].value("geometry"));
        ASSERT_EQ(path.size(), 3u) << lines[0].value("geometry");
        host.writeViewPngs(c.selector);
        const bool expected[] = {c.in3d, c.in2d};
        for (int index : {0, 1}) {
            SCOPED_TRACE(index == 0 ? "3D view" : "2D view");
            // Nothing of the line's colour lay along it before.
            EXPECT_LT(shareAlongPath(host, index, before[index], path), 0.1);
            const double share = shareAlongPath(host, index, host.viewImage(index), path);
            if (expected[index])
                EXPECT_GT(share, 0.8);
            else
                EXPECT_LT(share, 0.1);
        }
    }
}
