// The scene tree's interaction driven by real mouse and key events: the
// dispatch of presses to the panel of the item's kind, check boxes, Insert and
// Delete, drops and the root's context menu.
#include "SceneFixture.h"

#include "AnnotationProperty.h"
#include "ElevationLayersProperty.h"
#include "ExtensionsProperty.h"
#include "FeatureModelLayersProperty.h"
#include "FeatureSourceLayersProperty.h"
#include "ImageLayersProperty.h"
#include "MapProperty.h"
#include "MaskLayersProperty.h"
#include "ModelLayersProperty.h"
#include "OtherLayersProperty.h"
#include "ResourceTreeView.h"
#include "SimpleLayersProperty.h"
#include "ViewPointProperty.h"
#include "ZRManip.h"
#include "ZRStringUtil.h"
#include "qttreepropertybrowser.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMimeData>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <osgEarth/ImageLayer>
#include <osgEarth/Viewpoint>
#include <osgViewer/View>

// Reaches the tree's drop handling.
struct DropAccess : ResourceTreeView
{
    using ResourceTreeView::dropEvent;
};

class SceneTreeInteraction : public SceneFixture
{
protected:
    // Files one or more items of many kinds, so that a press can be followed to different panels.
    // The blocks are filled before they are added to the document, because a Config is added by
    // copy and later changes would be lost.
    void SetUp() override
    {
        SceneFixture::SetUp();
        osgEarth::Config doc("map");
        osgEarth::Config marks("annotations");
        marks.add(layer("place", "mark"));
        doc.add(marks);
        osgEarth::Config viewpoints("viewpoints");
        viewpoints.add(layer("viewpoint", "home", {{"long", "110"}, {"lat", "30"}}));
        doc.add(viewpoints);
        doc.add(layer("geodetic_graticule", "grid"));
        // Extension blocks stand directly under the document.
        doc.add(layer("contour_map", "contours"));
        // Image i2 sits in workgroup W, so the image category has the children i0, i1 and W, and
        // i2 is child 0 of W. The driver decides where a model goes: "feature_geom" to the vector
        // layers, "simple" to the simple models.
        makeScene({layer("image", "i0"), layer("image", "i1"), layer("image", "i2", {{"workgroup", "W"}}),
                   layer("elevation", "dem"), layer("model", "roads", {{"driver", "feature_geom"}}),
                   layer("model", "house", {{"driver", "simple"}, {"long", "12.5"}, {"lat", "41.9"}, {"alt", "30"}})},
                  doc);
        bind();
        m_dock->getTabWidget()->setCurrentIndex(0);
        // Mouse events need real positions. An item inside a collapsed parent has no rectangle, so
        // the dock is shown, the tree expanded and the event loop given a moment before any test
        // clicks.
        m_dock->show();
        tree()->expandAll();
        QTest::qWait(10);
    }
    ResourceTreeView* tree() const { return m_dock->getResourceTree(); }
    // The point is in viewport coordinates, so events made with it go to the viewport and not to
    // the tree itself. It lies in the middle of the row, away from the check box at its left, so a
    // click here does not toggle the box.
    QPoint at(QTreeWidgetItem* item) const { return tree()->visualItemRect(item).center(); }
    // Leaves the button down, so a test can change a check box before it sends the release.
    void press(QTreeWidgetItem* item, Qt::MouseButton button = Qt::LeftButton)
    {
        QTest::mousePress(tree()->viewport(), button, Qt::NoModifier, at(item));
    }
    void click(QTreeWidgetItem* item)
    {
        press(item);
        QTest::mouseRelease(tree()->viewport(), Qt::LeftButton, Qt::NoModifier, at(item));
    }
    // Lists the panels that share the layer index. The map panel is not among them, since it
    // answers to the root item and is checked separately.
    std::vector<BaseLayersProperty*> panels() const
    {
        SceneWidget* d = m_dock.get();
        return {d->getImageProperty(),        d->getElevationProperty(),     d->getModelProperty(),
                d->getFeatureModelProperty(), d->getFeatureSourceProperty(), d->getSimpleProperty(),
                d->getViewPointProperty(),    d->getMaskProperty(),          d->getExtensionsProperty(),
                d->getOtherProperty(),        d->getAnnotationProperty()};
    }
    // Gives the panels an index that no press produces: leaves give 0 and up, groups give -1. A
    // panel that still shows -7 was therefore not reached.
    void resetPanels()
    {
        for (BaseLayersProperty* p : panels()) {
            p->setLayIndex(-7);
        }
    }
};

TEST_F(SceneTreeInteraction, APressReachesThePanelOfTheLeafKindOnly)
{
    struct Case
    {
        // The leaf to press, paired with the one panel that should receive it.
        QTreeWidgetItem* leaf;
        BaseLayersProperty* panel;
    } cases[] = {
        {m_dock->getTypeItem(SceneImage)->child(1), m_dock->getImageProperty()},
        {m_dock->getTypeItem(SceneElevation)->child(0), m_dock->getElevationProperty()},
        {m_dock->getTypeItem(SceneVector)->child(0), m_dock->getModelProperty()},
        {m_dock->getTypeItem(SceneSimpleModel)->child(0), m_dock->getSimpleProperty()},
        {m_dock->getTypeItem(SceneAnnotation)->child(0), m_dock->getAnnotationProperty()},
        {m_dock->getTypeItem(SceneViewPoint)->child(0), m_dock->getViewPointProperty()},
        {m_dock->getTypeItem(SceneOther)->child(0), m_dock->getOtherProperty()},
        {m_dock->getTypeItem(SceneExtensions)->child(0), m_dock->getExtensionsProperty()},
    };
    // All panels are set back before each press, so that an index left by the previous case cannot
    // pass for a new one.
    for (const Case& c : cases) {
        ASSERT_NE(c.leaf, nullptr);
        resetPanels();
        press(c.leaf);
        for (BaseLayersProperty* p : panels()) {
            // The expected panel takes the leaf's index from its status tip, for example 1 for i1,
            // while the others must keep -7.
            EXPECT_EQ(p->getLayIndex(), p == c.panel ? c.leaf->statusTip(0).toInt() : -7)
                << c.leaf->whatsThis(0).toStdString();
        }
        EXPECT_EQ(c.panel->getCurrentItem(), c.leaf);
    }
}

TEST_F(SceneTreeInteraction, APressOnAGroupReachesEveryPanelAndClearsTheDock)
{
    // Covers both kinds of group, a category and the workgroup W inside it.
    for (QTreeWidgetItem* item : {m_dock->getTypeItem(SceneImage), m_dock->getTypeItem(SceneImage)->child(2)}) {
        resetPanels();
        press(item);
        for (BaseLayersProperty* p : panels()) {
            EXPECT_EQ(p->getLayIndex(), -1);
        }
        EXPECT_TRUE(m_properties->getBrowser()->topLevelItems().isEmpty());
    }
    // The root goes to the map panel alone.
    resetPanels();
    press(m_dock->getSceneRoot());
    EXPECT_EQ(m_dock->getMapProperty()->getLayIndex(), 65536);
    // The image panel keeps its -7, so the press on the root did not go through the path that
    // groups use.
    EXPECT_EQ(m_dock->getImageProperty()->getLayIndex(), -7);
}

TEST_F(SceneTreeInteraction, ClearingABoxHidesTheLayerInBothMaps)
{
    QTreeWidgetItem* leaf = m_dock->getTypeItem(SceneImage)->child(0);
    // The vectors hold references to the live layers, so they are fetched once and show later
    // changes of visibility.
    osgEarth::ImageLayerVector layers3d, layers2d;
    m_app._map->getImageLayers(layers3d);
    m_app._map2d->getImageLayers(layers2d);

    // A press and release without a change of the box changes nothing.
    click(leaf);
    EXPECT_TRUE(layers3d[0]->getVisible());

    // The box is changed between press and release, as in a real click on it. The release lands
    // beside the box, so Qt does not toggle it a second time.
    press(leaf);
    leaf->setCheckState(0, Qt::Unchecked);
    QTest::mouseRelease(tree()->viewport(), Qt::LeftButton, Qt::NoModifier, at(leaf));
    EXPECT_FALSE(layers3d[0]->getVisible());
    EXPECT_FALSE(layers2d[0]->getVisible());
    EXPECT_TRUE(layers3d[1]->getVisible());
    // One of three image layers is off, so the category shows the state in between.
    EXPECT_EQ(m_dock->getTypeItem(SceneImage)->checkState(0), Qt::PartiallyChecked);

    // The category box reaches every image layer, the workgroup one too.
    press(m_dock->getTypeItem(SceneImage));
    m_dock->getTypeItem(SceneImage)->setCheckState(0, Qt::Unchecked);
    QTest::mouseRelease(tree()->viewport(), Qt::LeftButton, Qt::NoModifier, at(m_dock->getTypeItem(SceneImage)));
    // The loop includes i2, which shows that the category's change goes down into workgroup W as
    // well.
    for (const auto& l : layers2d) {
        EXPECT_FALSE(l->getVisible());
    }
}

// The spies watch three of the add signals, so a signal sent for the wrong category would show in
// the sum of the other two.
TEST_F(SceneTreeInteraction, InsertEmitsOnceForTheCategoryLastClicked)
{
    QSignalSpy extensions(m_dock.get(), &SceneWidget::addExtensions);
    QSignalSpy image(m_dock.get(), &SceneWidget::addImage);
    QSignalSpy elevation(m_dock.get(), &SceneWidget::addElevation);
    click(m_dock->getTypeItem(SceneExtensions));
    // 8 is the code of the extensions category; -1 further down means that no category is chosen.
    EXPECT_EQ(m_dock->getCurrentCategory(), 8);
    // The first Insert emits and forgets the category, so the second has nothing to act on. That
    // is why two key presses give one signal.
    QTest::keyClick(tree(), Qt::Key_Insert);
    QTest::keyClick(tree(), Qt::Key_Insert);
    EXPECT_EQ(extensions.count(), 1);
    EXPECT_EQ(image.count() + elevation.count(), 0);
    EXPECT_EQ(m_dock->getCurrentCategory(), -1);

    // A leaf of a workgroup names its category by its kind.
    click(m_dock->getTypeItem(SceneImage)->child(2)->child(0));
    QTest::keyClick(tree(), Qt::Key_Insert);
    EXPECT_EQ(image.count(), 1);

    // Annotations have no add signal.
    const int before = extensions.count() + image.count() + elevation.count();
    click(m_dock->getTypeItem(SceneAnnotation));
    QTest::keyClick(tree(), Qt::Key_Insert);
    EXPECT_EQ(extensions.count() + image.count() + elevation.count(), before);
}

TEST_F(SceneTreeInteraction, DeleteAsksOnceAndRemovesOnlyOnYes)
{
    click(m_dock->getTypeItem(SceneImage)->child(1));
    // The test dock answers the question itself from this flag and counts how often it was asked,
    // so no dialog blocks the test.
    m_dock->answer = false;
    QTest::keyClick(tree(), Qt::Key_Delete);
    EXPECT_EQ(m_dock->questions, 1);
    EXPECT_EQ(m_app._map->getNumImageLayers(), 3u);
    // The category is forgotten: Delete again asks nothing.
    QTest::keyClick(tree(), Qt::Key_Delete);
    EXPECT_EQ(m_dock->questions, 1);

    // The key press that was answered with no has also cleared the category, so the layer has to
    // be clicked again before Delete can ask.
    click(m_dock->getTypeItem(SceneImage)->child(1));
    m_dock->answer = true;
    QTest::keyClick(tree(), Qt::Key_Delete);
    EXPECT_EQ(m_dock->questions, 2);
    ASSERT_EQ(m_app._map->getNumImageLayers(), 2u);
    EXPECT_EQ(m_app._map2d->getNumImageLayers(), 2u);
    EXPECT_EQ(imageNames(m_app._map.get()), (QStringList{"i0", "i2"}));
    ASSERT_EQ(toolTips(m_dock->getTypeItem(SceneImage)), (QStringList{"i0", "W"}));
    // With i1 gone, i2 moves from index 2 to 1. The tree has to follow, because the index in the
    // status tip is what ties a leaf to its layer in the map.
    EXPECT_EQ(m_dock->getTypeItem(SceneImage)->child(1)->child(0)->statusTip(0), "1");

    // The whole workgroup.
    click(m_dock->getTypeItem(SceneImage)->child(1));
    // The click was on W, so all its layers go. It holds only i2, and one image layer stays.
    QTest::keyClick(tree(), Qt::Key_Delete);
    EXPECT_EQ(m_app._map->getNumImageLayers(), 1u);
    EXPECT_EQ(toolTips(m_dock->getTypeItem(SceneImage)), QStringList{"i0"});

    // An annotation leaf goes from the document.
    click(m_dock->getTypeItem(SceneAnnotation)->child(0));
    QTest::keyClick(tree(), Qt::Key_Delete);
    // It was the only annotation, so its category leaves the tree too.
    EXPECT_EQ(m_dock->getTypeItem(SceneAnnotation), nullptr);
    EXPECT_TRUE(AnnotationProperty::annotationElements(m_app._mapNode->getDocumentConfig()).empty());
}

TEST_F(SceneTreeInteraction, DropsReorderOnlyBetweenItemsOfOneParent)
{
    // Reads the layer order from the map itself, so the checks do not rely on the tree being
    // right.
    auto names = [](osgEarth::Map* map) { return imageNames(map); };
    // The press picks the dragged item; the event gives only the target. DropAccess makes the
    // protected handler nameable: its using declaration names the base class member, so the
    // pointer can be called on the plain tree.
    auto drop = [&](QTreeWidgetItem* dragged, QTreeWidgetItem* target) {
        press(dragged);
        auto* mime = new QMimeData;
        // The format is the one Qt's item views use for dragged items. The data is empty, so the
        // move has to come from the pressed item and not from the payload.
        mime->setData("application/x-qabstractitemmodeldatalist", QByteArray());
        // Without a drag in progress Qt delivers no drop, so the view's own
        // drop handling is called with the event a drag would bring.
        QDropEvent event(at(target), Qt::MoveAction, mime, Qt::LeftButton, Qt::NoModifier);
        (tree()->*(&DropAccess::dropEvent))(&event);
        // A drop event does not own its mime data, so the test frees it.
        delete mime;
    };
    // Different parents: nothing moves.
    drop(m_dock->getTypeItem(SceneImage)->child(0), m_dock->getTypeItem(SceneImage)->child(2)->child(0));
    EXPECT_EQ(names(m_app._map.get()), (QStringList{"i0", "i1", "i2"}));
    drop(m_dock->getTypeItem(SceneImage)->child(0), m_dock->getTypeItem(SceneElevation)->child(0));
    EXPECT_EQ(names(m_app._map.get()), (QStringList{"i0", "i1", "i2"}));

    // Same parent: the dragged layer takes the target's place in both maps.
    m_dock->getTypeItem(SceneImage)->setExpanded(false);
    // Collapsing and expanding again makes the tree report the open state by a real change. The
    // last check of this test needs it, since the category has to come out of the reorder still
    // open.
    tree()->expandItem(m_dock->getTypeItem(SceneImage));
    // The spy starts after the two refused drops, so it counts this drop alone.
    QSignalSpy drops(tree(), &ResourceTreeView::dropItem);
    drop(m_dock->getTypeItem(SceneImage)->child(0), m_dock->getTypeItem(SceneImage)->child(1));
    ASSERT_EQ(drops.count(), 1);
    EXPECT_EQ(names(m_app._map.get()), (QStringList{"i1", "i0", "i2"}));
    EXPECT_EQ(names(m_app._map2d.get()), (QStringList{"i1", "i0", "i2"}));
    ASSERT_NE(m_dock->getTypeItem(SceneImage), nullptr);
    // The category is fetched again and not kept from before, as a reorder may build its items
    // anew. Workgroup W keeps its place as third child.
    EXPECT_EQ(toolTips(m_dock->getTypeItem(SceneImage)), (QStringList{"i1", "i0", "W"}));
    EXPECT_TRUE(m_dock->getTypeItem(SceneImage)->isExpanded());
}

TEST_F(SceneTreeInteraction, TheRootMenuListsCategoriesThenTheAddEntries)
{
    // Hides the elevation category beforehand, so the menu has one unchecked entry to compare with
    // the checked ones.
    m_dock->setHiddenItem(1);
    QStringList texts;
    QList<bool> checked;
    // The menu runs its own event loop until it closes, so it can be read and used only from a
    // timer started before the event is sent.
    QTimer::singleShot(50, [&] {
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            for (QAction* a : menu->actions()) {
                // A separator is written as "-", which lets the size and the position of the
                // dividing line be checked in the same list.
                texts << (a->isSeparator() ? QString("-") : a->toolTip());
                checked << a->isChecked();
            }
            // Choosing "imagelayers" hides the image category.
            menu->actions().first()->trigger();
            // Closing the menu ends its event loop, and only then does sendEvent below return.
            menu->close();
        }
    });
    QContextMenuEvent event(QContextMenuEvent::Mouse, at(m_dock->getSceneRoot()));
    QApplication::sendEvent(tree()->viewport(), &event);
    // Eight categories, one separator and ten add entries make 19. The size is asserted first,
    // because the at() calls below must stay within the list.
    ASSERT_EQ(texts.size(), 8 + 1 + 10);
    EXPECT_EQ(texts.mid(0, 8), (QStringList{"imagelayers", "elevationlayers", "vectorlayers", "markerlist",
                                            "otherlayers", "modellist", "extensions", "viewpoints"}));
    EXPECT_EQ(texts.at(8), "-");
    EXPECT_TRUE(checked.at(0));
    EXPECT_FALSE(checked.at(1)); // hidden before
    EXPECT_TRUE(m_dock->getTypeItem(SceneImage)->isHidden());
}

TEST_F(SceneTreeInteraction, ACategoryMenuComesFromItsPanel)
{
    QSignalSpy image(m_dock.get(), &SceneWidget::addImage);
    // Opens the menu of the item, triggers the entry with the given index and returns the texts of
    // all entries. The timer's lambda refers to the local list, which still exists then, because
    // sendEvent returns only after the menu has closed.
    auto choose = [&](int entry, QTreeWidgetItem* item) {
        QStringList texts;
        QTimer::singleShot(50, [&] {
            if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
                for (QAction* a : menu->actions()) {
                    texts << a->text();
                }
                menu->actions().at(entry)->trigger();
                menu->close();
            }
        });
        QContextMenuEvent event(QContextMenuEvent::Mouse, at(item));
        QApplication::sendEvent(tree()->viewport(), &event);
        return texts;
    };
    // "delete", "hide", "insert".
    EXPECT_EQ(choose(2, m_dock->getTypeItem(SceneImage)).size(), 3);
    EXPECT_EQ(image.count(), 1);
    // A category is not a leaf, so its menu leaves the panel without a current item and with index
    // -1.
    EXPECT_EQ(m_dock->getImageProperty()->getCurrentItem(), nullptr);
    EXPECT_EQ(m_dock->getImageProperty()->getLayIndex(), -1);
    choose(1, m_dock->getTypeItem(SceneImage));
    EXPECT_TRUE(m_dock->getTypeItem(SceneImage)->isHidden());
    // A leaf's menu names its layer index.
    QTimer::singleShot(50, [] {
        if (QWidget* popup = QApplication::activePopupWidget()) {
            popup->close();
        }
    });
    QContextMenuEvent event(QContextMenuEvent::Mouse, at(m_dock->getTypeItem(SceneElevation)->child(0)));
    QApplication::sendEvent(tree()->viewport(), &event);
    // The leaf's menu was closed without a choice, so the index was set on opening it. The panel's
    // current item stays null, unlike after a plain press on a leaf.
    EXPECT_EQ(m_dock->getElevationProperty()->getLayIndex(), 0);
    EXPECT_EQ(m_dock->getElevationProperty()->getCurrentItem(), nullptr);
}

TEST_F(SceneTreeInteraction, TheDockIsATranslucentToolWindowWhenTheSettingsSaySo)
{
    // The dock of the fixture was made before the setting was written and is opaque. The second
    // one is constructed afterwards and reads the setting then.
    EXPECT_DOUBLE_EQ(m_dock->windowOpacity(), 1.0);
    ZRStringUtil::setSettingVal("dockwidgetOpacity", true);
    TestSceneWidget dock(QString(), nullptr, m_properties.get());
    // The mask removes hints such as frame or title flags and leaves the window type alone for the
    // comparison.
    EXPECT_EQ(dock.windowFlags() & Qt::WindowType_Mask, Qt::Tool);
    EXPECT_NEAR(dock.windowOpacity(), 0.6, 0.01);
    EXPECT_EQ(dock.palette().color(QPalette::Window), QColor(0, 0, 0));
}

TEST_F(SceneTreeInteraction, ADoubleClickOnAViewpointOrAModelFliesThere)
{
    // The panels fly both views through their globe manipulators.
    struct Recorder : ZRManip
    {
        // Keeps the viewpoint instead of moving a camera, so the test needs no window and no
        // running animation.
        void setViewpoint(const osgEarth::Viewpoint& vp, double) override { flights.push_back(vp); }
        std::vector<osgEarth::Viewpoint> flights;
    };
    osg::ref_ptr<Recorder> manip3d = new Recorder;
    osg::ref_ptr<Recorder> manip2d = new Recorder;
    m_dock->view3D = new osgViewer::View;
    m_dock->view2D = new osgViewer::View;
    // The false keeps the view from sending the manipulator to its home position when it is
    // attached.
    m_dock->view3D->setCameraManipulator(manip3d.get(), false);
    m_dock->view2D->setCameraManipulator(manip2d.get(), false);

    QTreeWidgetItem* home = m_dock->getTypeItem(SceneViewPoint)->child(0);
    QTest::mouseDClick(tree()->viewport(), Qt::LeftButton, Qt::NoModifier, at(home));
    ASSERT_EQ(manip3d->flights.size(), 1u);
    // The viewpoint has no height in the document, so it counts as 0; the model below carries a
    // height of 30, which must arrive.
    EXPECT_EQ(manip3d->flights[0].focalPoint()->vec3d(), osg::Vec3d(110, 30, 0));
    // A simple model flies to its own position.
    QTest::mouseDClick(tree()->viewport(), Qt::LeftButton, Qt::NoModifier,
                       at(m_dock->getTypeItem(SceneSimpleModel)->child(0)));
    ASSERT_EQ(manip3d->flights.size(), 2u);
    EXPECT_EQ(manip3d->flights[1].focalPoint()->vec3d(), osg::Vec3d(12.5, 41.9, 30));
    // Both views receive both flights, although only the 3D targets are compared in detail.
    EXPECT_EQ(manip2d->flights.size(), 2u);
    // Categories and items of other kinds do not fly.
    QTest::mouseDClick(tree()->viewport(), Qt::LeftButton, Qt::NoModifier, at(m_dock->getTypeItem(SceneViewPoint)));
    QTest::mouseDClick(tree()->viewport(), Qt::LeftButton, Qt::NoModifier,
                       at(m_dock->getTypeItem(SceneOther)->child(0)));
    EXPECT_EQ(manip3d->flights.size(), 2u);
    // The fixture's own flight record, which the region tab fills, stays empty: these flights go
    // straight to the manipulators.
    EXPECT_TRUE(m_flights.empty());
}
