/*
 * Installs a Qt message handler that keeps one category's messages and passes the others on.
 */
#include "LogCapture.h"

#include <QStringList>
#include <atomic>

namespace {
// Qt's handler is a plain function without an object, so it finds the capture here. There is one
// slot, hence one capture at a time.
std::atomic<LogCapture*> g_capture{nullptr};
} // namespace

LogCapture::LogCapture(const char* category) : m_category(category)
{
    g_capture = this;
    m_previous = qInstallMessageHandler(&LogCapture::handle);
}

LogCapture::~LogCapture()
{
    qInstallMessageHandler(m_previous);
    g_capture = nullptr;
}

QList<LogCapture::Message> LogCapture::messages() const
{
    QMutexLocker lock(&m_mutex);
    return m_messages;
}

QStringList LogCapture::texts(QtMsgType type) const
{
    QStringList found;
    // messages() returns a copy made under the lock, so the loop itself holds none.
    for (const Message& m : messages()) {
        if (m.type == type) {
            found << m.text;
        }
    }
    return found;
}

void LogCapture::handle(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    LogCapture* capture = g_capture;
    if (!capture) {
        return;
    }
    if (context.category && capture->m_category == context.category) {
        QMutexLocker lock(&capture->m_mutex);
        capture->m_messages.append({type, text});
    } else if (capture->m_previous) {
        capture->m_previous(type, context, text);
    }
}
