/*
 * Carries the engine's log text to OSG's notify handler. notify() gives the calling thread its own
 * stream; text gathers in that stream's buffer until a flush, such as std::endl, passes it on with
 * the current severity. The level is shared by all threads and answered by isNotifyEnabled();
 * notify() itself does not test it.
 */
#include <osgEarth/LogNotifyHandler>
#include <osgEarth/Notify>
#include <osgEarth/StringUtils>

#include <atomic>
#include <cstdlib>
#include <sstream>
#include <streambuf>
#include <string>

namespace osgEarth {

namespace {

osg::NotifySeverity levelFromEnvironment()
{
    const char* env = std::getenv("OSGEARTH_NOTIFY_LEVEL");
    if (!env)
        return osg::NOTICE;
    const std::string s = toUpper(trim(env));
    if (s == "ALWAYS")
        return osg::ALWAYS;
    if (s == "FATAL")
        return osg::FATAL;
    if (s == "WARN")
        return osg::WARN;
    if (s == "NOTICE")
        return osg::NOTICE;
    if (s == "INFO")
        return osg::INFO;
    if (s == "DEBUG_INFO" || s == "DEBUG")
        return osg::DEBUG_INFO;
    if (s == "DEBUG_FP")
        return osg::DEBUG_FP;
    return osg::NOTICE;
}

// The environment is read once, at the first use; setNotifyLevel() then replaces that value for
// all threads.
std::atomic<int>& level()
{
    static std::atomic<int> s_level(static_cast<int>(levelFromEnvironment()));
    return s_level;
}

// Collects text and hands it to OSG's notify handler on every flush.
class HandlerBuffer : public std::stringbuf
{
public:
    void setSeverity(osg::NotifySeverity severity) { _severity = severity; }

protected:
    int sync() override
    {
        const std::string text = str();
        if (!text.empty()) {
            osg::NotifyHandler* handler = osg::getNotifyHandler();
            // The cast of a null handler gives null, so the second branch has to test for null
            // itself.
            if (auto* log = dynamic_cast<LogNotifyHandler*>(handler))
                log->notifyEngine(_severity, text.c_str());
            else if (handler)
                handler->notify(_severity, text.c_str());
            str(std::string());
        }
        return 0;
    }

private:
    osg::NotifySeverity _severity = osg::NOTICE;
};

class HandlerStream : public std::ostream
{
public:
    HandlerStream() : std::ostream(&_buffer) {}
    // std::ostream does not flush when destroyed, so text still waiting is sent here, while
    // _buffer still exists.
    ~HandlerStream() override { flush(); }
    void setSeverity(osg::NotifySeverity severity)
    {
        // A pending partial message keeps the severity it was started with.
        flush();
        _buffer.setSeverity(severity);
    }

private:
    HandlerBuffer _buffer;
};

} // namespace

void setNotifyLevel(osg::NotifySeverity severity)
{
    level().store(static_cast<int>(severity));
}

osg::NotifySeverity getNotifyLevel()
{
    return static_cast<osg::NotifySeverity>(level().load());
}

bool isNotifyEnabled(osg::NotifySeverity severity)
{
    // OSG's severities grow as messages matter less: at NOTICE (3), WARN (2) passes and INFO (4)
    // does not.
    return static_cast<int>(severity) <= level().load();
}

std::ostream& notify(osg::NotifySeverity severity)
{
    // One stream per thread, so messages of two threads never interleave
    // within a line.
    thread_local HandlerStream stream;
    stream.setSeverity(severity);
    return stream;
}

} // namespace osgEarth
