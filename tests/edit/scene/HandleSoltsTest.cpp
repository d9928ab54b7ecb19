// The command object: placement and numbering of the add dialogs, the kept
// capture forms, online template paths, VAPS XT displays and its teardown.
#include "HandleSolts.h"
#include "AddNodeDlg.h"
#include "MaskLayerMouseHandler.h"
#include "SceneFixture.h"
#include "ScreenPlacement.h"
#include "TestSupport.h"
#include "ZRStringUtil.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMainWindow>
#include <QTimer>
#include <osg/Group>
#include <osgDB/FileUtils>
#include <osgDB/ReaderWriter>
#include <osgDB/Registry>

namespace {

// A reader of the display suffix: a node for an existing file.
class DisplayReader : public osgDB::ReaderWriter
{
public:
    // The registry picks a reader by file suffix, so this makes it ask here for "one.externdll".
    DisplayReader() { supportsExtension("externdll", "test display"); }
    ReadResult readNode(const std::string& file, const osgDB::Options*) const override
    {
        // The test's missing file takes this branch, which stands for a failed read.
        if (!osgDB::fileExists(file)) {
            return ReadResult::FILE_NOT_FOUND;
        }
        osg::ref_ptr<osg::Group> node = new osg::Group;
        // The path as the name lets a test tell which of two displays is loaded.
        node->setName(file);
        // Gives up the reference without deleting the node; the ReadResult takes it over.
        return node.release();
    }
};

} // namespace

// A command object on a scene with two image layers, a 3D view and a 2D view. The constructor gets
// only the 3D view; the 2D one is passed on through the plugin data of the options, which is set
// before the command object is made.
class HandleSoltsTest : public SceneFixture
{
protected:
    void SetUp() override
    {
        SceneFixture::SetUp();
        // Two image layers and no others: the next image number is 3, while elevation and vector
        // start at 1.
        makeScene({layer("image", "a", {{"driver", "gdal"}}), layer("image", "b", {{"driver", "gdal"}})});
        bind();
        m_view3d = new osgViewer::View;
        m_view2d = new osgViewer::View;
        m_options->setPluginData("osgViewer::View", m_view3d.get());
        m_options->setPluginData("osgViewer::View2d", m_view2d.get());
        m_dock->move(100, 50);
        m_commands = std::make_unique<HandleSolts>(&m_app, m_view3d.get(), m_dock.get(), &m_window);
    }
    void TearDown() override
    {
        // It was built on raw pointers to the dock, the view and the application data, so it goes
        // while they still exist.
        m_commands.reset();
        SceneFixture::TearDown();
    }
    bool run(const char* slot) { return QMetaObject::invokeMethod(m_commands.get(), slot); }

    QMainWindow m_window;
    osg::ref_ptr<osgViewer::View> m_view3d;
    osg::ref_ptr<osgViewer::View> m_view2d;
    std::unique_ptr<HandleSolts> m_commands;
};

TEST_F(HandleSoltsTest, AddDialogsOpenBesideTheDockWithTheNextNumber)
{
    const struct
    {
        const char* slot;
        int x;
        const char* name;
    } cases[] = {{"on_addImage", 410, "imagelayer3"},
                 {"on_addElevation", 450, "elevationlayer1"},
                 {"on_addVector", 490, "vectorlayer1"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.slot);
        QPoint pos, wanted;
        QString name;
        // Runs inside the modal loop of the dialog that the slot opens. If no AddNodeDlg is
        // active, name stays empty and the name check fails.
        QTimer::singleShot(0, [&] {
            if (auto* dlg = qobject_cast<AddNodeDlg*>(QApplication::activeModalWidget())) {
                pos = dlg->pos();
                wanted = quorvia_test::onScreen(dlg, m_dock->mapToGlobal(QPoint(c.x, 5)));
                name = quorvia_test::formChild<QLineEdit>(*dlg, "nameEdit")->text();
                // Ends the modal loop as a cancel, so the map still has its two layers at the end.
                dlg->reject();
            }
        });
        ASSERT_TRUE(run(c.slot));
        EXPECT_EQ(pos, wanted);
        EXPECT_EQ(name.toStdString(), c.name);
    }
    // A rejected dialog added nothing; the used dialogs are freed.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(m_dock->widget()->findChildren<AddNodeDlg*>().isEmpty());
    EXPECT_EQ(m_app._map->getNumLayers(), 2u);
}

TEST_F(HandleSoltsTest, TheMaskFormIsKeptRenumberedAndLosesItsOldOutline)
{
    ASSERT_TRUE(run("on_addMask"));
    AddNodeDlg* form = m_commands->getMaskDlg();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(quorvia_test::formChild<QLineEdit>(*form, "nameEdit")->text().toStdString(), "masklayer1");
    EXPECT_EQ(form->pos(), quorvia_test::onScreen(form, m_dock->mapToGlobal(QPoint(580, 5))));
    EXPECT_EQ(ZRStringUtil::getCurID(), 2);
    // Holding a reference keeps the old handler alive after its removal, so the new one cannot get
    // the same address and the comparison below means something.
    osg::ref_ptr<MaskLayerMouseHandler> first = form->getMaskHandler();
    ASSERT_TRUE(first.valid());
    osg::ref_ptr<osg::Node> outline = first->featureNode.get();
    // getChildIndex returns the number of children for a node that is not a child, so "less than"
    // means attached and, further down, "equal" means removed.
    EXPECT_EQ(m_app._mapNode->getChildIndex(outline.get()) < m_app._mapNode->getNumChildren(), true);

    // Again while open: the same form, a new handler, the old one and its
    // outline gone from the view and the map node.
    ASSERT_TRUE(run("on_addMask"));
    EXPECT_EQ(m_commands->getMaskDlg(), form);
    EXPECT_NE(form->getMaskHandler(), first.get());
    const auto& handlers = m_view3d->getEventHandlers();
    EXPECT_EQ(std::count(handlers.begin(), handlers.end(), first.get()), 0);
    // Exactly one: the new handler is registered once and does not pile up with each call.
    EXPECT_EQ(std::count(handlers.begin(), handlers.end(), form->getMaskHandler()), 1);
    EXPECT_EQ(m_app._mapNode->getChildIndex(outline.get()), m_app._mapNode->getNumChildren());

    // Destroying the object with the form open takes its handler off the view.
    m_commands.reset();
    EXPECT_TRUE(m_view3d->getEventHandlers().empty());
}

TEST_F(HandleSoltsTest, TheKeptFormsSurviveTheDockGoingFirst)
{
    ASSERT_TRUE(run("on_addViewPoint"));
    EXPECT_EQ(ZRStringUtil::getCurID(), 5);
    ASSERT_NE(m_commands->getViewPointDlg(), nullptr);
    EXPECT_EQ(quorvia_test::formChild<QLineEdit>(*m_commands->getViewPointDlg(), "nameEdit")->text().toStdString(),
              "viewpoint1");
    // One handler on each view, so the viewpoint can be picked in either.
    EXPECT_EQ(m_view3d->getEventHandlers().size(), 1u);
    EXPECT_EQ(m_view2d->getEventHandlers().size(), 1u);
    // The form is a child of the dock's content widget: it goes with the dock,
    // whose own destructor still finds its content whole.
    m_dock.reset();
    // The getter must give null once the dock has deleted the form, not the old address.
    EXPECT_EQ(m_commands->getViewPointDlg(), nullptr);
    m_commands.reset(); // no second delete
}

TEST(HandleSoltsPaths, TemplatePathsFromTheActionWords)
{
    const struct
    {
        const char* prefix;
        const char* words;
        const char* path;
    } cases[] = {{"elevation/", "a b", "elevation/a/b.xml"},
                 {"elevation/", "", "elevation/.xml"},
                 {"image/", "offline bluemarble", "image/offline/bluemarble.xml"},
                 {"model/", "a  b", "model/a//b.xml"}};
    // Each space turns into a slash and ".xml" is appended. Nothing is merged or trimmed: the two
    // spaces in "a  b" give "a//b", and empty words leave just the prefix and ".xml".
    for (const auto& c : cases) {
        EXPECT_EQ(HandleSolts::templatePath(c.prefix, c.words).toStdString(), c.path) << c.words;
    }
}

TEST_F(HandleSoltsTest, ASecondDisplayReplacesTheFirstAndAFailedReadLeavesNone)
{
    // The registry is one for the whole process and keeps the reader after this test.
    osgDB::Registry::instance()->addReaderWriter(new DisplayReader);
    const std::string first = path("one.externdll").toStdString();
    const std::string second = path("two.externdll").toStdString();
    // Empty files will do, since the reader only asks whether they exist.
    for (const std::string& p : {first, second}) {
        QFile f(QString::fromStdString(p));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // Counted after the fixture has built the scene, so only the displays change the number.
    const unsigned base = m_app._root->getNumChildren();
    m_commands->loadVapsDisplay(first);
    ASSERT_TRUE(m_dock->getVapsNode().valid());
    EXPECT_EQ(m_dock->getVapsNode()->getName(), first);
    m_commands->loadVapsDisplay(second);
    EXPECT_EQ(m_dock->getVapsNode()->getName(), second);
    // One more than before, not two: the first display left the root when the second came.
    EXPECT_EQ(m_app._root->getNumChildren(), base + 1);
    m_commands->loadVapsDisplay(path("missing.externdll").toStdString());
    EXPECT_FALSE(m_dock->getVapsNode().valid());
    // The old display is removed even though nothing could be read to take its place.
    EXPECT_EQ(m_app._root->getNumChildren(), base);
}

TEST_F(HandleSoltsTest, TheViewpointFormMarksClicksAndClearsThemOnOk)
{
    ASSERT_TRUE(run("on_addViewPoint"));
    AddNodeDlg* form = m_commands->getViewPointDlg();
    ASSERT_NE(form, nullptr);
    // OK before any click leaves the form open.
    form->on_submit();
    EXPECT_TRUE(form->isVisible());

    osg::ref_ptr<osg::Group> scene3d = new osg::Group;
    const osgEarth::GeoPoint at(m_app._mapNode->getMapSRS(), 114.0, 30.0, 12.0);
    // The scene group is handed in with the click, so a plain group can stand in for the view's
    // scene.
    form->mapClick(at, m_view3d.get(), scene3d);
    ASSERT_NE(form->getMarker3D(), nullptr);
    EXPECT_EQ(scene3d->getNumChildren(), 1u);
    // A second click moves the same marker.
    form->mapClick(osgEarth::GeoPoint(m_app._mapNode->getMapSRS(), 115.0, 31.0, 0.0), m_view3d.get(), scene3d);
    EXPECT_EQ(scene3d->getNumChildren(), 1u);
    EXPECT_DOUBLE_EQ(form->getMarker3D()->getPosition().x(), 115.0);

    form->on_submit();
    EXPECT_FALSE(form->isVisible());
    // A successful OK undoes what the form set up: the marker leaves the scene and the handlers
    // leave both views.
    EXPECT_EQ(scene3d->getNumChildren(), 0u);
    EXPECT_EQ(form->getMarker3D(), nullptr);
    EXPECT_TRUE(m_view3d->getEventHandlers().empty());
    EXPECT_TRUE(m_view2d->getEventHandlers().empty());
    // Opening the form had set this id to 5.
    EXPECT_EQ(ZRStringUtil::getCurID(), 0);
}
