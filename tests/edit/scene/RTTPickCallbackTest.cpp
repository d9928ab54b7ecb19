// Globe picking as a state machine: events in, ids out, and what the
// callback asks of the panels and the highlight.
#include "RTTPickCallback.h"
#include "AnnotationProperty.h"
#include "SceneFixture.h"

#include <QCoreApplication>

#include <osg/ValueObject>
#include <osgEarth/Registry>
#include <osgEarthAnnotation/PlaceNode>
#include <osgGA/EventQueue>

namespace {

// The terrain point under the mouse is the window position / 10, or none
// where the test says so.
class TestPickCallback : public RTTPickCallback
{
public:
    using RTTPickCallback::RTTPickCallback;
    bool terrain = true;

protected:
    osgEarth::GeoPoint getGeoPoint(const osgGA::GUIEventAdapter& ea) const override
    {
        if (!terrain) {
            return osgEarth::GeoPoint();
        }
        return osgEarth::GeoPoint(osgEarth::SpatialReference::get("wgs84"), ea.getX() / 10.0, ea.getY() / 10.0, 5.0);
    }
};

} // namespace

class RTTPick : public SceneFixture
{
protected:
    void SetUp() override
    {
        SceneFixture::SetUp();
        makeScene({});
        bind();
        m_view3d = new osgViewer::View;
        m_view2d = new osgViewer::View;
        m_options->setPluginData("osgViewer::View", m_view3d.get());
        m_options->setPluginData("osgViewer::View2d", m_view2d.get());
        m_uniform = new osg::Uniform("objectid_to_highlight", 0u);
        m_pick = new TestPickCallback(nullptr, m_uniform.get(), m_app._mapNode, m_dock.get(), m_properties.get(), true);

        osgEarth::ObjectIndex* index = osgEarth::Registry::instance()->getObjectIndex();
        m_place = new osgEarth::Annotation::PlaceNode(
            osgEarth::GeoPoint(osgEarth::SpatialReference::get("wgs84"), 1, 2, 0), "p");
        m_placeId = index->tagNode(m_place.get(), m_place.get());
        m_model = new osg::Group;
        m_modelId = index->tagNode(m_model.get(), m_model.get());
        m_maskModel = new osg::Group;
        m_maskModel->setUserValue("mask_enabled", true);
        m_maskId = index->tagNode(m_maskModel.get(), m_maskModel.get());
    }
    void TearDown() override
    {
        osgEarth::ObjectIndex* index = osgEarth::Registry::instance()->getObjectIndex();
        for (osgEarth::ObjectID id : {m_placeId, m_modelId, m_maskId}) {
            index->remove(id);
        }
        SceneFixture::TearDown();
    }
    unsigned highlight() const
    {
        unsigned id = 0;
        m_uniform->get(id);
        return id;
    }
    bool send(osgGA::GUIEventAdapter* ea) { return m_pick->accept(*ea, *m_view3d); }
    osgGA::GUIEventAdapter* move(float x, float y)
    {
        osgGA::GUIEventAdapter* ea = m_queue->mouseMotion(x, y);
        ea->setEventType(osgGA::GUIEventAdapter::MOVE);
        ea->setButtonMask(0);
        return ea;
    }
    osgGA::GUIEventAdapter* drag(float x, float y, unsigned mods)
    {
        osgGA::GUIEventAdapter* ea = m_queue->mouseMotion(x, y);
        ea->setEventType(osgGA::GUIEventAdapter::DRAG);
        ea->setButtonMask(osgGA::GUIEventAdapter::LEFT_MOUSE_BUTTON);
        ea->setModKeyMask(mods);
        return ea;
    }

    osg::ref_ptr<osgGA::EventQueue> m_queue = new osgGA::EventQueue;
    osg::ref_ptr<osgViewer::View> m_view3d;
    osg::ref_ptr<osgViewer::View> m_view2d;
    osg::ref_ptr<osg::Uniform> m_uniform;
    osg::ref_ptr<TestPickCallback> m_pick;
    osg::ref_ptr<osgEarth::Annotation::PlaceNode> m_place;
    osg::ref_ptr<osg::Group> m_model;
    osg::ref_ptr<osg::Group> m_maskModel;
    osgEarth::ObjectID m_placeId = 0, m_modelId = 0, m_maskId = 0;
};

TEST_F(RTTPick, EventsSetTheModeAndAskForPicks)
{
    const struct
    {
        osgGA::GUIEventAdapter* event;
        bool pick;
        int mode;
    } cases[] = {
        {m_queue->frame(0.0), false, 0},
        {m_queue->mouseButtonPress(5, 5, 1), true, 2},
        {move(5, 5), true, 4},
        {m_queue->mouseButtonPress(5, 5, 3), true, 1},
        {m_queue->keyRelease('i'), true, 5},
        {m_queue->keyRelease(osgGA::GUIEventAdapter::KEY_Delete), true, 0},
        {drag(5, 5, 0), false, 0},
        {drag(5, 5, osgGA::GUIEventAdapter::MODKEY_LEFT_ALT), true, 3},
        {m_queue->mouseButtonRelease(5, 5, 1), false, 0},
        {m_queue->keyPress('a'), false, 0},
    };
    int row = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(row++);
        EXPECT_EQ(send(c.event), c.pick);
        EXPECT_EQ(m_pick->getPickMode(), c.mode);
    }
    EXPECT_EQ(m_pick->getView(), m_view3d.get());
}

TEST_F(RTTPick, HitsSortAnnotationsModelsAndMaskedModels)
{
    send(m_queue->mouseButtonPress(5, 5, 1));
    m_pick->onHit(m_placeId);
    EXPECT_EQ(m_pick->getLastKind(), 2);
    EXPECT_EQ(highlight(), m_placeId);

    m_pick->onHit(m_modelId);
    EXPECT_EQ(m_pick->getLastKind(), 3);
    EXPECT_EQ(highlight(), m_modelId);

    // A masked model is the simple-model panel's, but keeps the highlight.
    m_pick->onHit(m_maskId);
    EXPECT_EQ(m_pick->getLastKind(), 3);
    EXPECT_EQ(highlight(), m_modelId);

    // Unknown ids change nothing; a miss clears the highlight and forgets
    // the object hit last (nothing is under the mouse any more).
    m_pick->onHit(987654u);
    EXPECT_EQ(highlight(), m_modelId);
    m_pick->onMiss();
    EXPECT_EQ(highlight(), 0u);
    EXPECT_EQ(m_pick->getLastKind(), 0);
}

TEST_F(RTTPick, AnAltDragMovesFromTheFirstPickAndTheReleaseEndsIt)
{
    EXPECT_TRUE(send(drag(10, 20, osgGA::GUIEventAdapter::MODKEY_LEFT_ALT)));
    EXPECT_FALSE(m_pick->isMoving());
    m_pick->onHit(m_placeId);
    EXPECT_TRUE(m_pick->isMoving());
    EXPECT_EQ(m_pick->getMoveKind(), 2);
    EXPECT_DOUBLE_EQ(m_pick->getLastPoint().x(), 1.0);

    // Hits during the move do not re-select.
    EXPECT_TRUE(send(drag(30, 20, osgGA::GUIEventAdapter::MODKEY_LEFT_ALT)));
    EXPECT_DOUBLE_EQ(m_pick->getLastPoint().x(), 3.0);

    // No terrain under the mouse: the step is skipped, the last point kept.
    m_pick->terrain = false;
    EXPECT_TRUE(send(drag(90, 90, osgGA::GUIEventAdapter::MODKEY_LEFT_ALT)));
    EXPECT_DOUBLE_EQ(m_pick->getLastPoint().x(), 3.0);
    EXPECT_DOUBLE_EQ(m_pick->getLastPoint().y(), 2.0);
    m_pick->terrain = true;

    EXPECT_FALSE(send(m_queue->mouseButtonRelease(30, 20, 1)));
    EXPECT_FALSE(m_pick->isMoving());
    EXPECT_EQ(m_pick->getMoveKind(), 0);
}

// The pick that starts a move comes frames after the drag began: the move
// measures from where the button went down, not from the drag the hit answers.
TEST_F(RTTPick, AMoveStartsFromThePressThatGrabbedTheObject)
{
    send(m_queue->mouseButtonPress(10, 20, 1));
    EXPECT_TRUE(send(drag(20, 20, osgGA::GUIEventAdapter::MODKEY_LEFT_ALT)));
    EXPECT_TRUE(send(drag(40, 20, osgGA::GUIEventAdapter::MODKEY_LEFT_ALT)));
    m_pick->onHit(m_placeId);
    ASSERT_TRUE(m_pick->isMoving());
    EXPECT_DOUBLE_EQ(m_pick->getLastPoint().x(), 1.0);
    EXPECT_DOUBLE_EQ(m_pick->getLastPoint().y(), 2.0);
    EXPECT_FALSE(send(m_queue->mouseButtonRelease(40, 20, 1)));
}

TEST_F(RTTPick, ACtrlDragOfAModelAndAKeyMidMove)
{
    EXPECT_TRUE(send(drag(10, 10, osgGA::GUIEventAdapter::MODKEY_LEFT_CTRL)));
    m_pick->onHit(m_modelId);
    EXPECT_TRUE(m_pick->isMoving());
    EXPECT_EQ(m_pick->getMoveKind(), 3);
    EXPECT_TRUE(m_pick->getCtrlDown());
    // A key press (a repeated Ctrl key-down too) ends the move.
    EXPECT_FALSE(send(m_queue->keyPress(osgGA::GUIEventAdapter::KEY_Control_L)));
    EXPECT_FALSE(m_pick->isMoving());
    EXPECT_EQ(m_pick->getMoveKind(), 0);
    // The next drag asks for a pick again and its hit starts a new move.
    EXPECT_TRUE(send(drag(40, 10, osgGA::GUIEventAdapter::MODKEY_LEFT_CTRL)));
    m_pick->onHit(m_modelId);
    EXPECT_TRUE(m_pick->isMoving());
    EXPECT_DOUBLE_EQ(m_pick->getLastPoint().x(), 4.0);
}

TEST_F(RTTPick, The2dCallbackServesThe2dView)
{
    osg::ref_ptr<RTTPickCallback> pick2d =
        new RTTPickCallback(nullptr, m_uniform.get(), m_app._mapNode2d, m_dock.get(), m_properties.get(), false);
    EXPECT_EQ(pick2d->getView(), m_view2d.get());
}

// Delete in a view removes the element under the mouse after the scene
// tree's question, and nothing once the pointer has left it.
TEST_F(RTTPick, DeleteAsksFirstAndForgetsAnElementThePointerLeft)
{
    osgEarth::Config doc("map");
    osgEarth::Config marks("annotations");
    marks.add(layer("place", "mark0"));
    marks.add(layer("place", "mark1"));
    doc.add(marks);
    makeScene({}, doc);
    bind();
    m_pick = new TestPickCallback(nullptr, m_uniform.get(), m_app._mapNode, m_dock.get(), m_properties.get(), true);
    AnnotationProperty* panel = m_dock->getAnnotationProperty();
    ASSERT_EQ(panel->getAnnotationNumber(), 2);
    osgEarth::ObjectIndex* index = osgEarth::Registry::instance()->getObjectIndex();

    const struct
    {
        bool pointerLeft;
        bool answer;
        int questions;
        int left;
    } cases[] = {
        {true, true, 0, 2},   // the hover ended with a miss: nothing to delete
        {false, false, 1, 2}, // "No" keeps it
        {false, true, 1, 1},  // "Yes" deletes the element under the mouse
    };
    int row = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(row++);
        osg::Node* mark = panel->annotationGroup3d()->getChild(0);
        const osgEarth::ObjectID id = index->tagNode(mark, mark);
        m_dock->questions = 0;
        m_dock->answer = c.answer;
        send(move(5, 5));
        m_pick->onHit(id);
        if (c.pointerLeft) {
            send(move(300, 300));
            m_pick->onMiss();
        }
        EXPECT_TRUE(send(m_queue->keyRelease(osgGA::GUIEventAdapter::KEY_Delete)));
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::processEvents();
        }
        EXPECT_EQ(m_dock->questions, c.questions);
        EXPECT_EQ(panel->getAnnotationNumber(), c.left);
        index->remove(id);
    }
    EXPECT_EQ(panel->annotationConfig(0).value("name"), "mark1");
}
