#pragma once
// Records the messages of one logging category ("quorvia.flight", ...) while
// alive, from any thread; messages of other categories go on to the handler
// that was installed before. A category's debug messages are recorded only
// when its rules enable them.
#include <QList>
#include <QMutex>
#include <QString>
#include <QtGlobal>

class LogCapture
{
public:
    struct Message
    {
        QtMsgType type;
        QString text;
    };

    explicit LogCapture(const char* category);
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    QList<Message> messages() const;
    // The texts of the messages of that type.
    QStringList texts(QtMsgType type) const;

private:
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& text);

    QByteArray m_category;
    QtMessageHandler m_previous = nullptr;
    mutable QMutex m_mutex;
    QList<Message> m_messages;
};
