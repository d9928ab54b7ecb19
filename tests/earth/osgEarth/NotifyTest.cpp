/*
 * Checks that the logging macros hand finished lines to the installed osg notify handler with a
 * prefix that depends on severity, and that the level stops a line before its operands run. The
 * fixture swaps in a handler that records what it receives, then restores the old handler and
 * level, because both are process-wide. A test sets the level, logs, and reads the recorded lines.
 */
#include <osgEarth/Notify>

#include <osg/ref_ptr>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class Capture : public osg::NotifyHandler
{
public:
    void notify(osg::NotifySeverity severity, const char* message) override { lines.emplace_back(severity, message); }
    std::vector<std::pair<osg::NotifySeverity, std::string>> lines;
};

class NotifyTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Kept in a ref_ptr so the old handler outlives its replacement and can be reinstalled in
        // TearDown.
        _previousHandler = osg::getNotifyHandler();
        _previousLevel = osgEarth::getNotifyLevel();
        capture = new Capture;
        osg::setNotifyHandler(capture.get());
    }
    void TearDown() override
    {
        osg::setNotifyHandler(_previousHandler.get());
        osgEarth::setNotifyLevel(_previousLevel);
    }
    osg::ref_ptr<Capture> capture;

private:
    osg::ref_ptr<osg::NotifyHandler> _previousHandler;
    osg::NotifySeverity _previousLevel = osg::NOTICE;
};

} // namespace

TEST_F(NotifyTest, PrefixesBySeverity)
{
    osgEarth::setNotifyLevel(osg::DEBUG_INFO);
    OE_DEBUG << "[EarthManip] "
             << "setViewpoint:" << std::endl;
    OE_INFO << "info" << std::endl;
    OE_NOTICE << "notice" << std::endl;
    OE_WARN << "Layer \"x\" : bad" << std::endl;
    ASSERT_EQ(capture->lines.size(), 4u);
    EXPECT_EQ(capture->lines[0].first, osg::DEBUG_INFO);
    EXPECT_EQ(capture->lines[0].second, "[osgEarth]  [EarthManip] setViewpoint:\n");
    EXPECT_EQ(capture->lines[1].second, "[osgEarth]  info\n");
    EXPECT_EQ(capture->lines[2].second, "[osgEarth]  notice\n");
    EXPECT_EQ(capture->lines[3].first, osg::WARN);
    EXPECT_EQ(capture->lines[3].second, "[osgEarth]* Layer \"x\" : bad\n");
}

TEST_F(NotifyTest, LevelFiltersAndSkipsEvaluation)
{
    osgEarth::setNotifyLevel(osg::WARN);
    int evaluated = 0;
    auto count = [&]() { return ++evaluated; };
    OE_DEBUG << count() << std::endl;
    OE_INFO << count() << std::endl;
    OE_WARN << "kept" << std::endl;
    // Still 0 because a disabled macro skips its whole stream expression, so count() never runs.
    EXPECT_EQ(evaluated, 0);
    ASSERT_EQ(capture->lines.size(), 1u);
    EXPECT_FALSE(osgEarth::isNotifyEnabled(osg::NOTICE));
    EXPECT_TRUE(osgEarth::isNotifyEnabled(osg::FATAL));
}
