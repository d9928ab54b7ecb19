// The placing commands of the command object on a scene dock, and the
// placing tools' links to the dock's real simple-model panel and drawing.
#include "AddAnimationPathDlg.h"
#include "AnimationDialog.h"
#include "BuildingEditDialog.h"
#include "HandleSolts.h"
#include "ModelListMouseHandler.h"
#include "PlaceModelDialog.h"
#include "PublicProperty.h"
#include "SceneDockDrawing.h"
#include "SceneFixture.h"
#include "ScreenPlacement.h"
#include "ShapeDialog.h"
#include "SimpleLayersLink.h"
#include "SimpleLayersProperty.h"
#include "TestSupport.h"

#include <QLineEdit>
#include <QMainWindow>
#include <QTreeWidget>
#include <osg/Geode>
#include <osg/ShapeDrawable>
#include <osgDB/WriteFile>
#include <osgEarth/MapNode>
#include <osgEarth/ModelLayer>

namespace {

// The scene holds two simple models with a feature layer between them, so the panel's index of m2
// is 1 while its place in the map is 2. Code that mixes up the two indices fails on this scene.
// The command object is run by slot name, and its tools are then looked up under the dock's
// widget.
class PlacementCommandsTest : public SceneFixture
{
protected:
    void SetUp() override
    {
        // The base prepares the application and the dock that the lines below use, so it comes
        // first.
        SceneFixture::SetUp();
        // One annotation named "road" is put into the document, so the drawing link has an
        // existing entry at index 0 to report.
        osgEarth::Config annotations("annotations");
        osgEarth::Config feature("feature");
        feature.set("name", "road");
        annotations.add(feature);
        osgEarth::Config document("map");
        document.add(annotations);
        makeScene({layer("model", "m1", {{"driver", "simple"}, {"url", "a.osgt"}}),
                   layer("model", "roads", {{"driver", "feature_geom"}}),
                   layer("model", "m2", {{"driver", "simple"}, {"url", "b.osgt"}})},
                  document);
        bind();
        m_view3d = new osgViewer::View;
        // The options keep a plain pointer without a reference of their own, so m_view3d must hold
        // the view for as long as they are used.
        m_options->setPluginData("osgViewer::View", m_view3d.get());
        // Moving the dock away from the origin makes its position count in the expected place of
        // the tools.
        m_dock->move(100, 50);
        m_commands = std::make_unique<HandleSolts>(&m_app, m_view3d.get(), m_dock.get(), &m_window);
    }
    void TearDown() override
    {
        // The command object was given the application, the view and the dock, so it goes before
        // the base takes the scene down.
        m_commands.reset();
        SceneFixture::TearDown();
    }
    // A slot called by name is not checked by the compiler. The result is false when no such slot
    // exists, so the callers have to assert it.
    bool run(const char* slot) { return QMetaObject::invokeMethod(m_commands.get(), slot); }
    // Gives null until the tool has been opened, which makes it a test of creation too. It returns
    // the first match, so duplicates need findChildren().
    template <class T>
    T* tool() const
    {
        return m_dock->widget()->findChild<T*>();
    }
    // The tools are expected 530 pixels right of and 5 below the dock's corner, in screen
    // coordinates.
    QPoint place() const { return m_dock->mapToGlobal(QPoint(530, 5)); }

    QMainWindow m_window;
    osg::ref_ptr<osgViewer::View> m_view3d;
    std::unique_ptr<HandleSolts> m_commands;
};

} // namespace

TEST_F(PlacementCommandsTest, AddModelOpensTheKeptDialogWithTheNextNumberAndItsHandler)
{
    ASSERT_TRUE(run("on_addSimpleModel"));
    PlaceModelDialog* dialog = tool<PlaceModelDialog>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->pos(), quorvia_test::onScreen(dialog, place()));
    EXPECT_EQ(dialog->firstNumber(), m_commands->simpleModelNumber());
    ASSERT_EQ(m_view3d->getEventHandlers().size(), 1u);
    // The handler in the view has to be the dialog's own, since that is the one closing takes off
    // again.
    EXPECT_EQ(m_view3d->getEventHandlers().front().get(), dialog->mouseHandler());
    dialog->close();
    EXPECT_TRUE(m_view3d->getEventHandlers().empty());
    ASSERT_TRUE(run("on_addSimpleModel"));
    // The same pointer comes back: closing hides the dialog, and the command opens it again
    // instead of building another.
    EXPECT_EQ(tool<PlaceModelDialog>(), dialog);
    EXPECT_EQ(m_view3d->getEventHandlers().size(), 1u);
    // A document opened meanwhile: clicks are picked on its map node.
    dialog->close();
    // The dialog was built with the earlier map node. Opening it again must pass the new one to
    // both the dialog and its handler, or clicks would be picked on the old document.
    m_app._mapNode = new osgEarth::MapNode(new osgEarth::Map);
    ASSERT_TRUE(run("on_addSimpleModel"));
    EXPECT_EQ(dialog->getMapNode(), m_app._mapNode.get());
    EXPECT_EQ(dialog->mouseHandler()->mapNode.get(), m_app._mapNode.get());
    // The command object takes the handler off and frees the dialog.
    QPointer<PlaceModelDialog> watch(dialog);
    m_commands.reset();
    EXPECT_TRUE(m_view3d->getEventHandlers().empty());
    EXPECT_TRUE(watch.isNull());
}

TEST_F(PlacementCommandsTest, AClickPlacesASimpleModelThroughThePanelAndUndoTakesItBack)
{
    osg::ref_ptr<osg::Geode> geode = new osg::Geode;
    geode->addDrawable(new osg::ShapeDrawable(new osg::Box(osg::Vec3(), 1.0f)));
    ASSERT_TRUE(osgDB::writeNodeFile(*geode, path("box.osgt").toStdString()));
    ASSERT_TRUE(run("on_addSimpleModel"));
    PlaceModelDialog* dialog = tool<PlaceModelDialog>();
    ASSERT_NE(dialog, nullptr);
    quorvia_test::formChild<QLineEdit>(*dialog, "modelPath")->setText(m_dir.path());
    // The box is the one model file in the scene's folder, so item 0 below is certain to be it.
    ASSERT_EQ(quorvia_test::formChild<QTreeWidget>(*dialog, "modelList")->topLevelItemCount(), 1);
    quorvia_test::formChild<QTreeWidget>(*dialog, "modelList")->topLevelItem(0)->setSelected(true);
    // Selecting the item in code is not a press, so the chosen file is taken over by hand.
    dialog->setFilePath();
    dialog->mapClick(osgEarth::GeoPoint(osgEarth::SpatialReference::create("wgs84"), 30, 40, 5), osg::Vec3d(0, 0, 1),
                     osg::Vec3d(0, 0, 1));
    // Reads the names from the map itself, so the test covers the whole way from the dialog
    // through the panel to the scene. Filtering by driver leaves out the "roads" layer.
    auto simpleNames = [this] {
        QStringList names;
        osgEarth::ModelLayerVector layers;
        m_app._map->getModelLayers(layers);
        for (const auto& l : layers) {
            if (l->options().driver().getDriver() == "simple") {
                names << QString::fromStdString(l->getName());
            }
        }
        return names;
    };
    const QStringList placed = simpleNames();
    // Two models from the scene and the placed one.
    ASSERT_EQ(placed.size(), 3);
    EXPECT_EQ(placed.last(), PublicProperty::getTranslateString("model") + QString::number(dialog->firstNumber()));
    dialog->removeLastNode();
    EXPECT_EQ(simpleNames(), (QStringList{"m1", "m2"}));
    dialog->removeLastNode(); // nothing more of this dialog's
    EXPECT_EQ(simpleNames(), (QStringList{"m1", "m2"}));
}

TEST_F(PlacementCommandsTest, TheOtherToolsOpenOnceBesideTheDock)
{
    // The first round creates the tools. The second, further down, must find them again, which the
    // counts of one then prove.
    for (const char* slot : {"on_buildingEdit", "on_addAnimation", "on_addAnnoPath"}) {
        ASSERT_TRUE(run(slot)) << slot;
    }
    QWidget* tools[] = {tool<BuildingEditDialog>(), tool<AnimationDialog>(), tool<AddAnimationPathDlg>()};
    for (QWidget* w : tools) {
        ASSERT_NE(w, nullptr);
        EXPECT_TRUE(w->isVisible()) << w->objectName().toStdString();
        EXPECT_EQ(w->pos(), quorvia_test::onScreen(w, place())) << w->objectName().toStdString();
    }
    for (const char* slot : {"on_buildingEdit", "on_addAnimation", "on_addAnnoPath"}) {
        ASSERT_TRUE(run(slot)) << slot;
    }
    EXPECT_EQ(m_dock->widget()->findChildren<AnimationDialog*>().size(), 1);
    EXPECT_EQ(m_dock->widget()->findChildren<BuildingEditDialog*>().size(), 1);
    EXPECT_EQ(m_dock->widget()->findChildren<AddAnimationPathDlg*>().size(), 1);
    // The path dialog lists the simple models with their own panel indices.
    EXPECT_EQ(tool<AddAnimationPathDlg>()->modelLayerIndices(), (QList<int>{0, 1}));
    // The building editor left a hidden shape dialog of its type on the dock.
    ASSERT_NE(m_dock->getShapeDialog(), nullptr);
    EXPECT_FALSE(m_dock->getShapeDialog()->getShapeKey().isEmpty());
}

TEST_F(PlacementCommandsTest, TheLinksReachTheDocksPanelAndDrawing)
{
    SimpleLayersLink panel(m_dock->getSimpleProperty());
    ASSERT_EQ(panel.layerCount(), 2);
    // An id stands for the layer itself, so it stays valid when positions change. Deleting m1
    // below moves m2 from index 1 to 0, and the id still finds it.
    const ModelPanelLink::LayerId second = panel.layerAt(1);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(panel.layerAt(0), second);
    // An index past the end gives null, so callers can test for it.
    EXPECT_EQ(panel.layerAt(2), nullptr);
    panel.deleteLayer(0);
    EXPECT_EQ(panel.layerCount(), 1);
    EXPECT_EQ(panel.indexOf(second), 0);
    osgEarth::ModelLayerVector left;
    m_app._map->getModelLayers(left);
    // The deletion has reached the map and taken m1 alone: index 0 of the panel was turned into
    // the right map layer.
    ASSERT_EQ(left.size(), 2u);
    EXPECT_EQ(left[0]->getName(), "roads");
    EXPECT_EQ(left[1]->getName(), "m2");

    SceneDockDrawing drawing(m_dock.get());
    // Nothing has opened a shape dialog yet. The order matters, because addShapes() creates it and
    // the refusal to save could not be checked afterwards.
    EXPECT_FALSE(drawing.hasShapeDialog());
    EXPECT_FALSE(drawing.saveCurrentShape()); // nothing to save without a shape dialog
    drawing.addShapes("polygon_area", true, 0);
    ASSERT_TRUE(drawing.hasShapeDialog());
    EXPECT_EQ(m_dock->getShapeDialog()->getShapeKey(), "polygon_area");
    EXPECT_NE(drawing.annotationText(0).indexOf("road"), -1);
    // With one annotation, index 1 is past the end and gives an empty text instead of failing.
    EXPECT_TRUE(drawing.annotationText(1).isEmpty());
    // The shape dialog's and the panels' own operations answer through the links.
    EXPECT_EQ(drawing.getBuildingStyle().size(), 17);
    EXPECT_EQ(drawing.getAnnotationNumber(), 1);
    EXPECT_FALSE(drawing.getCurrentShapeName().isEmpty());
    drawing.setCurrentShapeName("tower");
    EXPECT_EQ(drawing.getCurrentShapeName(), "tower");
    EXPECT_FALSE(drawing.isSaveShape());

    // These are the 26 values in the order the place-model dialog sends them; the panel reads them
    // by position.
    QStringList values = {"placed", "c.osgt", "10", "20", "0",       "0",     "10000",      "false",   "1",
                          "1",      "1",      "0",  "0",  "0",       "10000", "1000000000", "Invalid", "0",
                          "0",      "10",     "0",  "0",  "Invalid", "true",  "false",      ""};
    // The ids are noted before the layer is added, because addSimpleLayer() is not asked for a
    // result here. addedSince() then finds the one id that is not among them.
    const QList<ModelPanelLink::LayerId> before = panel.layers();
    panel.addSimpleLayer(values);
    ASSERT_EQ(panel.layerCount(), 2);
    const ModelPanelLink::LayerId placed = panel.addedSince(before);
    ASSERT_NE(placed, nullptr);
    // The plus signs separate the levels of the key: the value ends up as "speed" in the
    // "animation" child of the layer's configuration, and 42.0 is stored as "42".
    panel.editSimpleLayer("model+animation+speed", panel.indexOf(placed), 42.0);
    osgEarth::ModelLayerVector now;
    m_app._map->getModelLayers(now);
    ASSERT_EQ(now.back()->getName(), "placed");
    EXPECT_EQ(now.back()->getConfig().child("animation").value("speed"), "42");
}
