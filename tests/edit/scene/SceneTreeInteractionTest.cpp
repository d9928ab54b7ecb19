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
#include <osgViewer/Viewer>

// Reaches the tree's drop handling.
struct DropAccess : ResourceTreeView
{
    using ResourceTreeView::dropEvent;
};

class SceneTreeInteraction : public SceneFixture
{
protected:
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
        makeScene({layer("image", "i0"), layer("image", "i1"), layer("image", "i2", {{"workgroup", "W"}}),
                   layer("elevation", "dem"), layer("model", "roads", {{"driver", "feature_geom"}}),
                   layer("model", "house", {{"driver", "simple"}, {"long", "12.5"}, {"lat", "41.9"}, {"alt", "30"}})},
                  doc);
        bind();
        m_dock->getTabWidget()->setCurrentIndex(0);
        m_dock->show();
        tree()->expandAll();
        QTest::qWait(10);
    }
    ResourceTreeView* tree() const { return m_dock->getResourceTree(); }
    QPoint at(QTreeWidgetItem* item) const { return tree()->visualItemRect(item).center(); }
    void press(QTreeWidgetItem* item, Qt::MouseButton button = Qt::LeftButton)
    {
        QTest::mousePress(tree()->viewport(), button, Qt::NoModifier, at(item));
    }
    void click(QTreeWidgetItem* item)
    {
        press(item);
        QTest::mouseRelease(tree()->viewport(), Qt::LeftButton, Qt::NoModifier, at(item));
    }
    std::vector<BaseLayersProperty*> panels() const
    {
        SceneWidget* d = m_dock.get();
        return {d->imageProperty,         d->elevationProperty, d->modelProperty,     d->featureModelProperty,
                d->featureSourceProperty, d->simpleProperty,    d->viewPointProperty, d->maskProperty,
                d->extensionsProperty,    d->otherProperty,     d->annotationProperty};
    }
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
        QTreeWidgetItem* leaf;
        BaseLayersProperty* panel;
    } cases[] = {
        {m_dock->itemImage->child(1), m_dock->imageProperty},
        {m_dock->itemElevation->child(0), m_dock->elevationProperty},
        {m_dock->itemModel->child(0), m_dock->modelProperty},
        {m_dock->itemSimple->child(0), m_dock->simpleProperty},
        {m_dock->itemAnnotation->child(0), m_dock->annotationProperty},
        {m_dock->itemViewPoint->child(0), m_dock->viewPointProperty},
        {m_dock->itemOther->child(0), m_dock->otherProperty},
        {m_dock->itemExtensions->child(0), m_dock->extensionsProperty},
    };
    for (const Case& c : cases) {
        ASSERT_NE(c.leaf, nullptr);
        resetPanels();
        press(c.leaf);
        for (BaseLayersProperty* p : panels()) {
            EXPECT_EQ(p->getLayIndex(), p == c.panel ? c.leaf->statusTip(0).toInt() : -7)
                << c.leaf->whatsThis(0).toStdString();
        }
        EXPECT_EQ(c.panel->getCurrentItem(), c.leaf);
    }
}

TEST_F(SceneTreeInteraction, APressOnAGroupReachesEveryPanelAndClearsTheDock)
{
    for (QTreeWidgetItem* item : {m_dock->itemImage, m_dock->itemImage->child(2)}) {
        resetPanels();
        press(item);
        for (BaseLayersProperty* p : panels()) {
            EXPECT_EQ(p->getLayIndex(), -1);
        }
        EXPECT_TRUE(m_properties->getBrowser()->topLevelItems().isEmpty());
    }
    // The root goes to the map panel alone.
    resetPanels();
    press(m_dock->sceneRoot);
    EXPECT_EQ(m_dock->mapProperty->getLayIndex(), 65536);
    EXPECT_EQ(m_dock->imageProperty->getLayIndex(), -7);
}

TEST_F(SceneTreeInteraction, ClearingABoxHidesTheLayerInBothMaps)
{
    QTreeWidgetItem* leaf = m_dock->itemImage->child(0);
    osgEarth::ImageLayerVector layers3d, layers2d;
    m_app._map->getImageLayers(layers3d);
    m_app._map2d->getImageLayers(layers2d);

    // A press and release without a change of the box changes nothing.
    click(leaf);
    EXPECT_TRUE(layers3d[0]->getVisible());

    press(leaf);
    leaf->setCheckState(0, Qt::Unchecked);
    QTest::mouseRelease(tree()->viewport(), Qt::LeftButton, Qt::NoModifier, at(leaf));
    EXPECT_FALSE(layers3d[0]->getVisible());
    EXPECT_FALSE(layers2d[0]->getVisible());
    EXPECT_TRUE(layers3d[1]->getVisible());
    EXPECT_EQ(m_dock->itemImage->checkState(0), Qt::PartiallyChecked);

    // The category box reaches every image layer, the workgroup one too.
    press(m_dock->itemImage);
    m_dock->itemImage->setCheckState(0, Qt::Unchecked);
    QTest::mouseRelease(tree()->viewport(), Qt::LeftButton, Qt::NoModifier, at(m_dock->itemImage));
    for (const auto& l : layers2d) {
        EXPECT_FALSE(l->getVisible());
    }
}

TEST_F(SceneTreeInteraction, InsertEmitsOnceForTheCategoryLastClicked)
{
    QSignalSpy extensions(m_dock.get(), &SceneWidget::addExtensions);
    QSignalSpy image(m_dock.get(), &SceneWidget::addImage);
    QSignalSpy elevation(m_dock.get(), &SceneWidget::addElevation);
    click(m_dock->itemExtensions);
    EXPECT_EQ(m_dock->currentCategory, 8);
    QTest::keyClick(tree(), Qt::Key_Insert);
    QTest::keyClick(tree(), Qt::Key_Insert);
    EXPECT_EQ(extensions.count(), 1);
    EXPECT_EQ(image.count() + elevation.count(), 0);
    EXPECT_EQ(m_dock->currentCategory, -1);

    // A leaf of a workgroup names its category by its kind.
    click(m_dock->itemImage->child(2)->child(0));
    QTest::keyClick(tree(), Qt::Key_Insert);
    EXPECT_EQ(image.count(), 1);

    // Annotations have no add signal.
    const int before = extensions.count() + image.count() + elevation.count();
    click(m_dock->itemAnnotation);
    QTest::keyClick(tree(), Qt::Key_Insert);
    EXPECT_EQ(extensions.count() + image.count() + elevation.count(), before);
}

TEST_F(SceneTreeInteraction, DeleteAsksOnceAndRemovesOnlyOnYes)
{
    click(m_dock->itemImage->child(1));
    m_dock->answer = false;
    QTest::keyClick(tree(), Qt::Key_Delete);
    EXPECT_EQ(m_dock->questions, 1);
    EXPECT_EQ(m_app._map->getNumImageLayers(), 3u);
    // The category is forgotten: Delete again asks nothing.
    QTest::keyClick(tree(), Qt::Key_Delete);
    EXPECT_EQ(m_dock->questions, 1);

    click(m_dock->itemImage->child(1));
    m_dock->answer = true;
    QTest::keyClick(tree(), Qt::Key_Delete);
    EXPECT_EQ(m_dock->questions, 2);
    ASSERT_EQ(m_app._map->getNumImageLayers(), 2u);
    EXPECT_EQ(m_app._map2d->getNumImageLayers(), 2u);
    EXPECT_EQ(imageNames(m_app._map.get()), (QStringList{"i0", "i2"}));
    ASSERT_EQ(toolTips(m_dock->itemImage), (QStringList{"i0", "W"}));
    EXPECT_EQ(m_dock->itemImage->child(1)->child(0)->statusTip(0), "1");

    // The whole workgroup.
    click(m_dock->itemImage->child(1));
    QTest::keyClick(tree(), Qt::Key_Delete);
    EXPECT_EQ(m_app._map->getNumImageLayers(), 1u);
    EXPECT_EQ(toolTips(m_dock->itemImage), QStringList{"i0"});

    // An annotation leaf goes from the document.
    click(m_dock->itemAnnotation->child(0));
    QTest::keyClick(tree(), Qt::Key_Delete);
    EXPECT_EQ(m_dock->itemAnnotation, nullptr);
    EXPECT_TRUE(AnnotationProperty::annotationElements(m_app._mapNode->getDocumentConfig()).empty());
}

TEST_F(SceneTreeInteraction, DropsReorderOnlyBetweenItemsOfOneParent)
{
    auto names = [](osgEarth::Map* map) { return imageNames(map); };
    auto drop = [&](QTreeWidgetItem* dragged, QTreeWidgetItem* target) {
        press(dragged);
        auto* mime = new QMimeData;
        mime->setData("application/x-qabstractitemmodeldatalist", QByteArray());
        // Without a drag in progress Qt delivers no drop, so the view's own
        // drop handling is called with the event a drag would bring.
        QDropEvent event(at(target), Qt::MoveAction, mime, Qt::LeftButton, Qt::NoModifier);
        (tree()->*(&DropAccess::dropEvent))(&event);
        delete mime;
    };
    // Different parents: nothing moves.
    drop(m_dock->itemImage->child(0), m_dock->itemImage->child(2)->child(0));
    EXPECT_EQ(names(m_app._map.get()), (QStringList{"i0", "i1", "i2"}));
    drop(m_dock->itemImage->child(0), m_dock->itemElevation->child(0));
    EXPECT_EQ(names(m_app._map.get()), (QStringList{"i0", "i1", "i2"}));

    // Same parent: the dragged layer takes the target's place in both maps.
    m_dock->itemImage->setExpanded(false);
    tree()->expandItem(m_dock->itemImage);
    QSignalSpy drops(tree(), &ResourceTreeView::dropItem);
    drop(m_dock->itemImage->child(0), m_dock->itemImage->child(1));
    ASSERT_EQ(drops.count(), 1);
    EXPECT_EQ(names(m_app._map.get()), (QStringList{"i1", "i0", "i2"}));
    EXPECT_EQ(names(m_app._map2d.get()), (QStringList{"i1", "i0", "i2"}));
    ASSERT_NE(m_dock->itemImage, nullptr);
    EXPECT_EQ(toolTips(m_dock->itemImage), (QStringList{"i1", "i0", "W"}));
    EXPECT_TRUE(m_dock->itemImage->isExpanded());
}

TEST_F(SceneTreeInteraction, TheRootMenuListsCategoriesThenTheAddEntries)
{
    m_dock->setHiddenItem(1);
    QStringList texts;
    QList<bool> checked;
    QTimer::singleShot(50, [&] {
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            for (QAction* a : menu->actions()) {
                texts << (a->isSeparator() ? QString("-") : a->toolTip());
                checked << a->isChecked();
            }
            // Choosing "imagelayers" hides the image category.
            menu->actions().first()->trigger();
            menu->close();
        }
    });
    QContextMenuEvent event(QContextMenuEvent::Mouse, at(m_dock->sceneRoot));
    QApplication::sendEvent(tree()->viewport(), &event);
    ASSERT_EQ(texts.size(), 8 + 1 + 10);
    EXPECT_EQ(texts.mid(0, 8), (QStringList{"imagelayers", "elevationlayers", "vectorlayers", "markerlist",
                                            "otherlayers", "modellist", "extensions", "viewpoints"}));
    EXPECT_EQ(texts.at(8), "-");
    EXPECT_TRUE(checked.at(0));
    EXPECT_FALSE(checked.at(1)); // hidden before
    EXPECT_TRUE(m_dock->itemImage->isHidden());
}

TEST_F(SceneTreeInteraction, ACategoryMenuComesFromItsPanel)
{
    QSignalSpy image(m_dock.get(), &SceneWidget::addImage);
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
    EXPECT_EQ(choose(2, m_dock->itemImage).size(), 3);
    EXPECT_EQ(image.count(), 1);
    EXPECT_EQ(m_dock->imageProperty->getCurrentItem(), nullptr);
    EXPECT_EQ(m_dock->imageProperty->getLayIndex(), -1);
    choose(1, m_dock->itemImage);
    EXPECT_TRUE(m_dock->itemImage->isHidden());
    // A leaf's menu names its layer index.
    QTimer::singleShot(50, [] {
        if (QWidget* popup = QApplication::activePopupWidget()) {
            popup->close();
        }
    });
    QContextMenuEvent event(QContextMenuEvent::Mouse, at(m_dock->itemElevation->child(0)));
    QApplication::sendEvent(tree()->viewport(), &event);
    EXPECT_EQ(m_dock->elevationProperty->getLayIndex(), 0);
    EXPECT_EQ(m_dock->elevationProperty->getCurrentItem(), nullptr);
}

TEST_F(SceneTreeInteraction, TheDockIsATranslucentToolWindowWhenTheSettingsSaySo)
{
    EXPECT_DOUBLE_EQ(m_dock->windowOpacity(), 1.0);
    ZRStringUtil::setSettingVal("dockwidgetOpacity", true);
    TestSceneWidget dock(QString(), nullptr, m_properties.get());
    EXPECT_EQ(dock.windowFlags() & Qt::WindowType_Mask, Qt::Tool);
    EXPECT_NEAR(dock.windowOpacity(), 0.6, 0.01);
    EXPECT_EQ(dock.palette().color(QPalette::Window), QColor(0, 0, 0));
}

namespace {
class FlightManip : public ZRManip
{
public:
    void setViewpoint(const osgEarth::Viewpoint& vp, double duration) override { flights.push_back({vp, duration}); }
    std::vector<std::pair<osgEarth::Viewpoint, double>> flights;
};
} // namespace

TEST_F(SceneTreeInteraction, ADoubleClickOnAViewpointOrAModelFliesThere)
{
    osg::ref_ptr<osgViewer::Viewer> view3d = new osgViewer::Viewer;
    osg::ref_ptr<osgViewer::Viewer> view2d = new osgViewer::Viewer;
    osg::ref_ptr<FlightManip> manip = new FlightManip;
    view3d->setCameraManipulator(manip.get(), false);
    view2d->setCameraManipulator(new FlightManip, false);
    m_dock->addSceneProperty(&m_app, view3d, view2d);
    tree()->expandAll();
    QTreeWidgetItem* home = m_dock->itemViewPoint->child(0);
    QTest::mouseDClick(tree()->viewport(), Qt::LeftButton, Qt::NoModifier, at(home));
    ASSERT_EQ(manip->flights.size(), 1u);
    EXPECT_DOUBLE_EQ(manip->flights[0].first.focalPoint()->x(), 110.0);
    EXPECT_DOUBLE_EQ(manip->flights[0].first.focalPoint()->y(), 30.0);
    EXPECT_DOUBLE_EQ(manip->flights[0].second, 5.0);
    // A simple model flies to its own position from 1000 m.
    QTest::mouseDClick(tree()->viewport(), Qt::LeftButton, Qt::NoModifier, at(m_dock->itemSimple->child(0)));
    ASSERT_EQ(manip->flights.size(), 2u);
    EXPECT_DOUBLE_EQ(manip->flights[1].first.focalPoint()->x(), 12.5);
    EXPECT_DOUBLE_EQ(manip->flights[1].first.focalPoint()->y(), 41.9);
    EXPECT_DOUBLE_EQ(manip->flights[1].first.focalPoint()->z(), 30.0);
    EXPECT_DOUBLE_EQ(manip->flights[1].first.range()->getValue(), 1000.0);
    // Categories and items of other kinds do not fly.
    QTest::mouseDClick(tree()->viewport(), Qt::LeftButton, Qt::NoModifier, at(m_dock->itemViewPoint));
    QTest::mouseDClick(tree()->viewport(), Qt::LeftButton, Qt::NoModifier, at(m_dock->itemOther->child(0)));
    EXPECT_EQ(manip->flights.size(), 2u);
}
