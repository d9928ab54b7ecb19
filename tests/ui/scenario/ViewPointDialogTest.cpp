/*
 * Drives the viewpoint chooser through the Dialog it comes from: a list sent by signal fills its
 * type and name lists, orientation names turn into quaternions, and a chosen name puts a tracking
 * manipulator on a view. The view reaches the tested code only through the global osgDB registry
 * options. Where a view is needed, it therefore gets its manipulator first, is published next, and
 * the Dialog is built last.
 */
#include "ViewPointDialog.h"
#include "ScenarioFixture.h"
#include "ZRManip.h"

#include <QPushButton>
#include <QTreeWidget>
#include <gtest/gtest.h>
#include <osgDB/Registry>
#include <osgGA/TrackballManipulator>
#include <osgViewer/View>

using namespace scenario_test;

namespace {

// Publishes a view as the globe's view (plug-in data of the registry's
// options) for its lifetime, also when an assertion ends the test early.
class PublishedView
{
public:
    // The old options are taken in the initializer, before the body replaces them. The reference
    // in saved keeps them alive while the registry no longer holds them.
    explicit PublishedView(osgViewer::View* view) : saved(osgDB::Registry::instance()->getOptions())
    {
        osg::ref_ptr<osgDB::Options> options = new osgDB::Options;
        // Plug-in data is a bare void pointer and takes no reference, so the view must outlive
        // this object. A reader has to cast it back to osgViewer::View.
        options->setPluginData("osgViewer::View", view);
        osgDB::Registry::instance()->setOptions(options.get());
    }
    ~PublishedView() { osgDB::Registry::instance()->setOptions(saved.get()); }

private:
    osg::ref_ptr<osgDB::Options> saved;
};

// Reads column 0 of the top-level rows in display order, so comparing the result checks order as
// well as content.
QStringList texts(QTreeWidget* list)
{
    QStringList out;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        out << list->topLevelItem(i)->text(0);
    }
    return out;
}

TEST(ViewPointChooser, ListsBySideAndType)
{
    Dialog d;
    ViewPointDialog* chooser = d.chooser();
    // With a chooser already present, instance returns that one even for a null argument.
    ASSERT_EQ(chooser, ViewPointDialog::instance(nullptr));
    auto* typeList = chooser->findChild<QTreeWidget*>("typeList");
    auto* blue = chooser->findChild<QRadioButton*>("blueRadioButton");
    NameMap list;
    // The key true is the red side, shown first. Types come out as F_FJ, Q_QJJ although inserted
    // the other way round, and only names of the current type are listed, so ship1 is absent.
    // Names that differ only by case both stay.
    list.insert({true, {"Q_QJJ", "ship1"}});
    list.insert({true, {"F_FJ", "jet2"}});
    list.insert({true, {"F_FJ", "Jet2"}});
    list.insert({false, {"D_DD", "missile"}});
    emit d.sendViewPointList(list);
    EXPECT_EQ(texts(typeList), (QStringList{"F_FJ", "Q_QJJ"}));
    EXPECT_EQ(typeList->currentItem()->text(0), QStringLiteral("F_FJ"));
    EXPECT_EQ(texts(chooser->getViewList()), (QStringList{"jet2", "Jet2"}));
    // Switching the side refills both lists from the map already received; no second signal is
    // sent.
    blue->setChecked(true);
    EXPECT_EQ(texts(typeList), (QStringList{"D_DD"}));
    EXPECT_EQ(texts(chooser->getViewList()), (QStringList{"missile"}));
    EXPECT_EQ(chooser->getOrientName(), "top");
    chooser->findChild<QRadioButton*>("front")->setChecked(true);
    EXPECT_EQ(chooser->getOrientName(), "front");
}

TEST(ViewPointChooser, OrientationTable)
{
    Dialog d;
    const double h = osg::PI_2;
    // Angles are in radians and the turns apply in the order written. For example, "front" is one
    // quarter turn about X, about (0.7071, 0, 0, 0.7071), which takes +y to +z.
    const struct
    {
        const char* name;
        osg::Quat q;
    } cases[] = {
        {"top", osg::Quat(-h, osg::Z_AXIS)},
        {"botton", osg::Quat(h, osg::Z_AXIS, osg::PI, osg::X_AXIS, 0, osg::Y_AXIS)},
        {"left", osg::Quat(-h, osg::Z_AXIS, 0, osg::X_AXIS, -h, osg::Y_AXIS)},
        {"right", osg::Quat(h, osg::Z_AXIS, 0, osg::X_AXIS, h, osg::Y_AXIS)},
        {"front", osg::Quat(0, osg::Z_AXIS, h, osg::X_AXIS, 0, osg::Y_AXIS)},
        {"back", osg::Quat(0, osg::Z_AXIS, -h, osg::X_AXIS, osg::PI, osg::Y_AXIS)},
    };
    commonFunc::_tagBseInfo entity;
    entity.node3d = new commonFunc::_bseNode;
    // The entity has a rotation of its own so that the named cases show it is not mixed in, while
    // an unknown name, including one in the wrong case, returns just this rotation.
    const osg::Quat own(0.4, osg::Y_AXIS);
    entity.node3d->entityTransform = new osg::MatrixTransform(osg::Matrix::rotate(own));
    for (const auto& c : cases) {
        const osg::Quat got = d.getOrentQuat(c.name, &entity);
        // Components are compared, so the sign counts too: q and -q are the same rotation but
        // would lie 2 apart here.
        EXPECT_NEAR((got.asVec4() - c.q.asVec4()).length(), 0.0, 1e-12) << c.name;
    }
    for (const char* other : {"", "Top", "up"}) {
        EXPECT_NEAR((d.getOrentQuat(other, &entity).asVec4() - own.asVec4()).length(), 0.0, 1e-9) << other;
    }
}

TEST(ViewPointChooser, FollowingAndGivingBackTheManipulator)
{
    TagTranslator tags;
    QCoreApplication::installTranslator(&tags);
    osg::ref_ptr<osgViewer::View> view = new osgViewer::View;
    osg::ref_ptr<osgGA::TrackballManipulator> before = new osgGA::TrackballManipulator;
    view->setCameraManipulator(before.get(), false);
    {
        // Declared before the Dialog and so destroyed after it: the view is still published while
        // the dialog and its chooser go away.
        PublishedView published(view.get());
        QTemporaryDir dir;
        Dialog d;
        d.openScn(writeScenario(dir, position(0, "A", "RED", 10, 10, 0, "Aircraft") +
                                         position(0, "a", "RED", 11, 10, 0, "Aircraft")));
        ViewPointDialog* chooser = d.chooser();
        EXPECT_FALSE(chooser->globeManipulator()); // the view had no globe manipulator
        QTreeWidget* names = chooser->getViewList();
        ASSERT_EQ(texts(names), (QStringList{"A", "a"}));
        names->setCurrentItem(names->topLevelItem(1));
        emit chooser->setOrientation();
        osgGA::NodeTrackerManipulator* tracker = d.trackingManipulator();
        EXPECT_EQ(view->getCameraManipulator(), tracker);
        const double r = d.entity("a")->node3d->scaleTransform->getBound().radius();
        // An empty bound has a negative radius, which would make the tolerances below meaningless.
        ASSERT_GT(r, 0.0);
        EXPECT_NEAR(tracker->getDistance(), 6 * r, 1e-6 * r);
        // Starts as true so that false afterwards proves the call wrote it: the minimum is an
        // absolute length, not a share of the model size. With r = 10 the camera starts at 60 and
        // may come as near as 10.
        bool relative = true;
        EXPECT_NEAR(tracker->getMinimumDistance(&relative), r, 1e-6 * r);
        EXPECT_FALSE(relative);
        EXPECT_EQ(tracker->getTrackNode(), d.entity("a")->node3d->markerShape.get());

        // Without a globe manipulator the earth button and closing leave the view's own.
        chooser->findChild<QPushButton*>("earthButton")->click();
        EXPECT_EQ(view->getCameraManipulator(), tracker);
        chooser->show();
        chooser->close();
        EXPECT_EQ(view->getCameraManipulator(), tracker);
        chooser->findChild<QPushButton*>("trackBallButton")->click();
        // The tracker is no TrackballManipulator, so this cast succeeds only if the button really
        // replaced it.
        EXPECT_TRUE(dynamic_cast<osgGA::TrackballManipulator*>(view->getCameraManipulator()));
    }
    QCoreApplication::removeTranslator(&tags);
    // The chooser went with its dialog; a new one is made on demand.
    ViewPointDialog* fresh = ViewPointDialog::instance(nullptr);
    ASSERT_TRUE(fresh);
    delete fresh;
}

} // namespace

namespace {

TEST(ViewPointChooser, GlobeManipulatorComesBackOnCloseAndFromItsButton)
{
    osg::ref_ptr<osgViewer::View> view = new osgViewer::View;
    osg::ref_ptr<ZRManip> globe = new ZRManip;
    view->setCameraManipulator(globe.get(), false);
    {
        PublishedView published(view.get());
        Dialog d;
        ViewPointDialog* chooser = d.chooser();
        EXPECT_EQ(chooser->globeManipulator(), globe.get());
        chooser->findChild<QPushButton*>("trackBallButton")->click();
        EXPECT_NE(view->getCameraManipulator(), globe.get());
        chooser->findChild<QPushButton*>("earthButton")->click();
        EXPECT_EQ(view->getCameraManipulator(), globe.get());
        // Leaves the globe manipulator once more; otherwise the check after close would pass
        // without close doing anything.
        chooser->findChild<QPushButton*>("trackBallButton")->click();
        d.findChild<QPushButton*>("showViewPointPushButton")->click();
        EXPECT_TRUE(chooser->isShow());
        chooser->close();
        EXPECT_FALSE(chooser->isShow());
        EXPECT_EQ(view->getCameraManipulator(), globe.get());
    }
}

} // namespace
