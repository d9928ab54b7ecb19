// OpenSceneGraph's and the engine's messages go to Qt's logging: the engine's
// in "quorvia.earth" without their mark, OSG's in "quorvia.osg", each at the
// message type of its severity.
#include <osgEarth/LogNotifyHandler>
#include <osgEarth/Notify>

#include <osg/ref_ptr>

#include "LogCapture.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Puts a fresh handler and known levels in place for one test. Handler and levels are global to
// the process, so whatever was set before has to be put back or later tests would log differently.
class LogNotifyHandlerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        _previousHandler = osg::getNotifyHandler();
        _previousOsgLevel = osg::getNotifyLevel();
        _previousEngineLevel = osgEarth::getNotifyLevel();
        osg::setNotifyHandler(new osgEarth::LogNotifyHandler);
        // NOTICE lets notices and anything more severe through and drops INFO and DEBUG. OSG and
        // the engine have separate levels, so both are set.
        osg::setNotifyLevel(osg::NOTICE);
        osgEarth::setNotifyLevel(osg::NOTICE);
    }
    void TearDown() override
    {
        osg::setNotifyHandler(_previousHandler.get());
        osg::setNotifyLevel(_previousOsgLevel);
        osgEarth::setNotifyLevel(_previousEngineLevel);
    }

private:
    // Holds a reference while the test's handler is installed. OSG lets go of the old handler when
    // it is replaced, and without this one it could be destroyed before TearDown.
    osg::ref_ptr<osg::NotifyHandler> _previousHandler;
    osg::NotifySeverity _previousOsgLevel = osg::NOTICE;
    osg::NotifySeverity _previousEngineLevel = osg::NOTICE;
};

} // namespace

// A plain TEST under a suite name of its own: the fixture would install a handler itself and hide
// whether the program had done so.
TEST(LogNotifyHandler, TheTestProgramsRouteNotifyToQtLogging)
{
    EXPECT_NE(dynamic_cast<osgEarth::LogNotifyHandler*>(osg::getNotifyHandler()), nullptr);
}

TEST_F(LogNotifyHandlerTest, EachMessageLandsInItsCategoryAtItsType)
{
    const struct
    {
        const char* what;
        // Kept as a function because each message is sent twice, once for each category listened
        // to.
        std::function<void()> send;
        const char* category;
        QtMsgType type;
        const char* text;
    } cases[] = {
        {"engine warning", [] { OE_WARN << "Layer \"x\" : bad" << std::endl; }, "quorvia.earth", QtWarningMsg,
         "Layer \"x\" : bad"},
        {"engine notice", [] { OE_NOTICE << "notice" << std::endl; }, "quorvia.earth", QtInfoMsg, "notice"},
        // The mark on a line of its own, the text after it: still the engine's.
        {"engine text in pieces", [] { OE_NOTICE << std::endl
                                                 << "Usage: x file.earth" << std::endl; }, "quorvia.earth",
         QtInfoMsg, "Usage: x file.earth"},
        {"osg warning", [] { OSG_WARN << "no plug-in" << std::endl; }, "quorvia.osg", QtWarningMsg, "no plug-in"},
        {"osg notice", [] { OSG_NOTICE << "loaded" << std::endl; }, "quorvia.osg", QtInfoMsg, "loaded"},
        {"osg fatal", [] { OSG_FATAL << "broken" << std::endl; }, "quorvia.osg", QtCriticalMsg, "broken"},
        {"osg always", [] { osg::notify(osg::ALWAYS) << " smoothing: 1" << std::endl; }, "quorvia.osg", QtInfoMsg,
         " smoothing: 1"},
        // Library code writing the engine's mark through osg::notify.
        {"marked osg warning", [] { OSG_WARN << "[osgEarth]* Layer \"y\" : gone" << std::endl; }, "quorvia.earth",
         QtWarningMsg, "Layer \"y\" : gone"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const char* category : {"quorvia.earth", "quorvia.osg"}) {
            LogCapture log(category);
            c.send();
            const QList<LogCapture::Message> messages = log.messages();
            // QByteArray makes this compare the text; two const char pointers would be compared by
            // address.
            if (QByteArray(category) == c.category) {
                // Exactly one message, even for the text in pieces, which has two line ends: the
                // empty first line must not come out as a message.
                ASSERT_EQ(messages.size(), 1) << category;
                EXPECT_EQ(messages[0].type, c.type);
                EXPECT_EQ(messages[0].text.toStdString(), c.text);
            } else {
                EXPECT_TRUE(messages.isEmpty()) << category;
            }
        }
    }
}

TEST_F(LogNotifyHandlerTest, DebugMessagesWaitForTheRulesAndLevelsStillFilter)
{
    LogCapture log("quorvia.osg");
    // SetUp left the level at NOTICE, so OSG drops this before the handler sees it.
    OSG_INFO << "below the level" << std::endl;
    osg::setNotifyLevel(osg::INFO);
    OSG_INFO << "sent, but debug is off by default" << std::endl;
    // The second message passed OSG's level, yet nothing arrived. As info is enabled for the
    // category, this also shows that OSG's INFO is not sent as Qt's info type.
    EXPECT_TRUE(log.messages().isEmpty());
    EXPECT_FALSE(osgEarth::lcOsg().isDebugEnabled());
    EXPECT_TRUE(osgEarth::lcOsg().isInfoEnabled());
}
