/*
 * Translates each message of the IFC kit into an osg::StatusCallback::Message and delivers it.
 * install passes the process-wide callback to the kit object as the receiver pointer, and the kit
 * hands that pointer back to forward. forward tries send first and writes a line to osg::notify
 * only when send reports that nobody is registered, so a message takes one route, not both.
 */
#include "IfcMessageForwarder.h"

#include "StatusCallback.h"

#include <QString>
#include <osg/Notify>

namespace {

std::string utf8(const std::wstring& text)
{
    return QString::fromStdWString(text).toStdString();
}

osg::StatusCallback::MessageType typeOf(::StatusCallback::MessageType type)
{
    switch (type) {
    case ::StatusCallback::MESSAGE_TYPE_GENERAL_MESSAGE:
        return osg::StatusCallback::MESSAGE_GENERAL;
    case ::StatusCallback::MESSAGE_TYPE_PROGRESS_VALUE:
        return osg::StatusCallback::MESSAGE_PROGRESS_VALUE;
    case ::StatusCallback::MESSAGE_TYPE_PROGRESS_TEXT:
        return osg::StatusCallback::MESSAGE_PROGRESS_TEXT;
    case ::StatusCallback::MESSAGE_TYPE_MINOR_WARNING:
        return osg::StatusCallback::MESSAGE_MINOR_WARNING;
    case ::StatusCallback::MESSAGE_TYPE_WARNING:
        return osg::StatusCallback::MESSAGE_WARNING;
    case ::StatusCallback::MESSAGE_TYPE_ERROR:
        return osg::StatusCallback::MESSAGE_ERROR;
    case ::StatusCallback::MESSAGE_TYPE_CLEAR_MESSAGES:
        return osg::StatusCallback::MESSAGE_CLEAR_MESSAGES;
    case ::StatusCallback::MESSAGE_TYPE_CANCELED:
        return osg::StatusCallback::MESSAGE_CANCELED;
    // Kinds without a counterpart still go through, as unknown, so their text is not lost.
    default:
        return osg::StatusCallback::MESSAGE_UNKNOWN;
    }
}

osg::NotifySeverity severityOf(osg::StatusCallback::MessageType type)
{
    switch (type) {
    case osg::StatusCallback::MESSAGE_ERROR:
    case osg::StatusCallback::MESSAGE_WARNING:
        return osg::WARN;
    case osg::StatusCallback::MESSAGE_MINOR_WARNING:
    case osg::StatusCallback::MESSAGE_GENERAL:
    case osg::StatusCallback::MESSAGE_UNKNOWN:
        return osg::INFO;
    // Progress, clear and cancel messages land here, which keeps frequent progress out of the log
    // at ordinary notify levels.
    default:
        return osg::DEBUG_INFO;
    }
}

} // namespace

void IfcMessageForwarder::install(::StatusCallback& kitObject)
{
    kitObject.setMessageCallBack(osg::StatusCallback::getStatusCallback(), &IfcMessageForwarder::forward);
}

void IfcMessageForwarder::forward(void* receiver, shared_ptr<::StatusCallback::Message> message)
{
    if (!message) {
        return;
    }
    osg::StatusCallback::Message m;
    m.type = typeOf(message->m_message_type);
    // The kit keeps progress text in a field of its own; the other kinds use the message text.
    m.text = utf8(message->m_message_type == ::StatusCallback::MESSAGE_TYPE_PROGRESS_TEXT ? message->m_progress_text
                                                                                          : message->m_message_text);
    // Building a std::string from a null pointer is undefined, so a missing function name becomes
    // an empty one.
    m.reporter = message->m_reporting_function ? message->m_reporting_function : "";
    m.progress = message->m_progress_value;
    m.progressType = message->m_progress_type;

    auto* status = static_cast<osg::StatusCallback*>(receiver);
    if (status && status->send(m)) {
        return;
    }
    // Reached only without a registered receiver. The level is tested before the line is built, so
    // muted messages cost no string work.
    const osg::NotifySeverity severity = severityOf(m.type);
    if (!osg::isNotifyEnabled(severity)) {
        return;
    }
    std::string line;
    if (m.type == osg::StatusCallback::MESSAGE_PROGRESS_VALUE) {
        // std::to_string writes six decimals: type "geometry" at 0.5 gives "IFC geometry:
        // 0.500000".
        line = "IFC " + m.progressType + ": " + std::to_string(m.progress);
    } else if (!m.text.empty()) {
        line = "IFC: " + m.text + (m.reporter.empty() ? "" : " (" + m.reporter + ")");
    }
    // A message with no text, other than a progress value, leaves the line empty and prints
    // nothing.
    if (!line.empty()) {
        osg::notify(severity) << line << std::endl;
    }
}
