/*
 * Helpers that change process-wide Qt state for a test and put it back. The fixture points
 * ProgramFolder at a temporary folder and saves the application name, which teardown restores. The
 * message catcher installs its own handler, which appends to one global list under a mutex. That
 * list and the saved handler are shared, so keep one catcher alive at a time.
 */
#include "SupportFixture.h"

#include "ProgramFolder.h"

#include <QMutex>
#include <QMutexLocker>

void ProgramFolderFixture::SetUp()
{
    ASSERT_TRUE(m_dir.isValid());
    m_savedName = QCoreApplication::applicationName();
    ProgramFolder::setPath(m_dir.path());
}

void ProgramFolderFixture::TearDown()
{
    ProgramFolder::setPath(QString());
    QCoreApplication::setApplicationName(m_savedName);
}

void ProgramFolderFixture::setApplicationName(const QString& name)
{
    QCoreApplication::setApplicationName(name);
}

namespace {
QMutex g_mutex;
QStringList g_messages;
QtMessageHandler g_previous = nullptr;

// Runs on whichever thread writes the message, hence the lock. Messages are not passed on to the
// previous handler, so they do not show while a catcher lives.
void collect(QtMsgType, const QMessageLogContext&, const QString& message)
{
    QMutexLocker lock(&g_mutex);
    g_messages.append(message);
}
} // namespace

MessageCatcher::MessageCatcher()
{
    QMutexLocker lock(&g_mutex);
    g_messages.clear();
    g_previous = qInstallMessageHandler(collect);
}

MessageCatcher::~MessageCatcher()
{
    qInstallMessageHandler(g_previous);
}

QStringList MessageCatcher::messages() const
{
    QMutexLocker lock(&g_mutex);
    return g_messages;
}

bool MessageCatcher::contains(const QString& text) const
{
    // Searches a copy, so the mutex is free again while the texts are compared.
    for (const QString& m : messages()) {
        if (m.contains(text)) {
            return true;
        }
    }
    return false;
}
