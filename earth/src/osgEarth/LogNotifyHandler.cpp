/*
 * Routes OSG notify messages into Qt logging, split into an engine and an OSG category by the mark
 * that starts the text. Both entry points end in log(), which strips the mark and line ends and
 * maps the severity.
 */
#include <osgEarth/LogNotifyHandler>

namespace osgEarth {

Q_LOGGING_CATEGORY(lcEarth, "quorvia.earth", QtInfoMsg)
Q_LOGGING_CATEGORY(lcOsg, "quorvia.osg", QtInfoMsg)

namespace {

const char engineMark[] = "[osgEarth]";

// Text shorter than the mark compares unequal, so short or empty messages are fine here.
bool hasEngineMark(const std::string& text)
{
    return text.compare(0, sizeof(engineMark) - 1, engineMark) == 0;
}

} // namespace

void LogNotifyHandler::notify(osg::NotifySeverity severity, const char* message)
{
    if (message) {
        std::string text(message);
        // The category must be chosen before log() removes the mark.
        const QLoggingCategory& category = hasEngineMark(text) ? lcEarth() : lcOsg();
        log(category, severity, std::move(text));
    }
}

void LogNotifyHandler::notifyEngine(osg::NotifySeverity severity, const char* message)
{
    if (message) {
        log(lcEarth(), severity, message);
    }
}

void LogNotifyHandler::log(const QLoggingCategory& category, osg::NotifySeverity severity, std::string text)
{
    if (hasEngineMark(text)) {
        // "[osgEarth]* " (warnings) or "[osgEarth]  ".
        std::size_t start = sizeof(engineMark) - 1;
        while (start < text.size() && (text[start] == '*' || text[start] == ' ')) {
            ++start;
        }
        text.erase(0, start);
    }
    // Qt ends each message itself, so a kept line end would show as a blank line.
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) {
        text.pop_back();
    }
    // A message flushed in pieces (the mark, then a line end) leaves empty pieces.
    if (text.empty()) {
        return;
    }
    const QString line = QString::fromStdString(text);
    switch (severity) {
    case osg::FATAL:
        qCCritical(category).noquote() << line;
        break;
    case osg::WARN:
        qCWarning(category).noquote() << line;
        break;
    case osg::ALWAYS:
    case osg::NOTICE:
        qCInfo(category).noquote() << line;
        break;
    // INFO and the debug severities land here, below the categories' default QtInfoMsg threshold,
    // so they stay hidden until enabled.
    default:
        qCDebug(category).noquote() << line;
        break;
    }
}

void LogNotifyHandler::install()
{
    osg::setNotifyHandler(new LogNotifyHandler);
}

} // namespace osgEarth
