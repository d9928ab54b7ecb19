/*
 * Checks where a message from the IFC kit ends up: at the receiver registered with
 * osg::StatusCallback, or in OSG's notify log when none is registered. One test forwards a message
 * in each state and compares what the receiver and a capturing notify handler got.
 */
#include "IfcMessageForwarder.h"
#include "StatusCallback.h"

#include <gtest/gtest.h>
#include <osg/Notify>
#include <osg/ref_ptr>

namespace {

class NotifyCapture : public osg::NotifyHandler
{
public:
    void notify(osg::NotifySeverity severity, const char* message) override
    {
        // OSG severities grow as they get less urgent, so this keeps WARN and FATAL and drops
        // NOTICE and the chattier levels.
        if (severity <= osg::WARN) {
            text += message;
        }
    }
    std::string text;
};

void keep(void* receiver, const osg::StatusCallback::Message& m)
{
    *static_cast<osg::StatusCallback::Message*>(receiver) = m;
}

shared_ptr<::StatusCallback::Message> kitWarning(const wchar_t* text)
{
    auto m = std::make_shared<::StatusCallback::Message>();
    m->m_message_type = ::StatusCallback::MESSAGE_TYPE_WARNING;
    m->m_message_text = text;
    m->m_reporting_function = "convertGeometry";
    return m;
}

} // namespace

TEST(IfcMessageForwarder, GoesToTheRegisteredReceiverElseToOsgNotify)
{
    osg::StatusCallback* status = osg::StatusCallback::getStatusCallback();
    osg::ref_ptr<NotifyCapture> capture = new NotifyCapture;
    // Holding a reference keeps the earlier handler alive while it is replaced, so that it can be
    // put back.
    osg::ref_ptr<osg::NotifyHandler> previous = osg::getNotifyHandler();
    osg::setNotifyHandler(capture.get());

    osg::StatusCallback::Message received;
    status->setMessageCallBack(&received, &keep);
    // The wide character U+00E4 has to arrive as the two UTF-8 bytes C3 A4.
    IfcMessageForwarder::forward(status, kitWarning(L"Wand \u00e4"));
    status->unsetMessageCallBack();
    EXPECT_EQ(received.type, osg::StatusCallback::MESSAGE_WARNING);
    EXPECT_EQ(received.text, "Wand \xc3\xa4");
    EXPECT_EQ(received.reporter, "convertGeometry");
    EXPECT_TRUE(capture->text.empty()) << capture->text;

    IfcMessageForwarder::forward(status, kitWarning(L"no receiver"));
    osg::setNotifyHandler(previous.get());
    EXPECT_NE(capture->text.find("IFC: no receiver (convertGeometry)"), std::string::npos) << capture->text;
}
