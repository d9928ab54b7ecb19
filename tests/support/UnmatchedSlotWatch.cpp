/*
 * Catches Qt's warnings about unconnected form slots through the process-wide message handler.
 * Watches nest as a stack: a global pointer names the innermost one, and each keeps the outer
 * watch and the handler it replaced, so they must be destroyed in reverse order of construction. A
 * matching warning goes to the innermost watch alone, which stores it under a lock and then calls
 * its report.
 */
#include "UnmatchedSlotWatch.h"

#include <QMetaMethod>
#include <QWidget>
#include <atomic>
#include <gtest/gtest.h>
#include <memory>

namespace {
std::atomic<UnmatchedSlotWatch*> g_watch{nullptr};
// unmatchedSlot compares this as a prefix, so it must equal Qt's wording letter for letter,
// trailing space included.
const QString kPrefix = QStringLiteral("QMetaObject::connectSlotsByName: No matching signal for ");

// The object name of the first slot on_<object>_<signal>(...) of the class
// itself (not of its bases), and that slot's signature.
QString firstSlotObject(const QMetaObject* meta, QString& slot)
{
    for (int i = meta->methodOffset(); i < meta->methodCount(); ++i) {
        const QString signature = QString::fromLatin1(meta->method(i).methodSignature());
        // The search runs backwards from the parenthesis, so underscores in the object name or the
        // arguments do no harm: on_tab_2_clicked() gives tab_2. In on_clicked() the last
        // underscore is at 2, which fails the test below.
        const int last = signature.lastIndexOf('_', signature.indexOf('(') - 1);
        if (signature.startsWith("on_") && last > 3) {
            slot = signature;
            return signature.mid(3, last - 3);
        }
    }
    return QString();
}
} // namespace

UnmatchedSlotWatch::UnmatchedSlotWatch(std::function<void(const QString&)> report) : m_report(std::move(report))
{
    m_outer = g_watch.exchange(this);
    m_previous = qInstallMessageHandler(&UnmatchedSlotWatch::handle);
}

UnmatchedSlotWatch::~UnmatchedSlotWatch()
{
    qInstallMessageHandler(m_previous);
    g_watch = m_outer;
}

QStringList UnmatchedSlotWatch::unmatched() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_unmatched;
}

QString UnmatchedSlotWatch::unmatchedSlot(const QString& message)
{
    return message.startsWith(kPrefix) ? message.mid(kPrefix.size()).trimmed() : QString();
}

void UnmatchedSlotWatch::handle(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    UnmatchedSlotWatch* watch = g_watch;
    if (!watch) {
        return;
    }
    const QString slot = type == QtWarningMsg ? unmatchedSlot(text) : QString();
    if (slot.isEmpty()) {
        if (watch->m_previous) {
            watch->m_previous(type, context, text);
        }
        return;
    }
    {
        std::lock_guard<std::mutex> lock(watch->m_mutex);
        watch->m_unmatched << slot;
    }
    // Called after the lock is released, so a report may call unmatched(), which takes the same
    // mutex.
    if (watch->m_report) {
        watch->m_report(slot);
    }
}

void UnmatchedSlotWatch::expectSlotsConnect(const char* name, const std::function<QWidget*()>& make)
{
    std::unique_ptr<QWidget> dialog;
    {
        const UnmatchedSlotWatch watch;
        dialog.reset(make());
        EXPECT_EQ(watch.unmatched(), QStringList()) << name;
    }
    QString slot;
    const QString object = firstSlotObject(dialog->metaObject(), slot);
    ASSERT_FALSE(object.isEmpty()) << name << " has no slot connected by name";
    QObject* widget = dialog->findChild<QObject*>(object);
    ASSERT_NE(widget, nullptr) << name << ": no " << object.toStdString();
    // connectSlotsByName looks objects up by name, so the new name leaves the slot without a
    // sender.
    widget->setObjectName(object + "Renamed");
    const UnmatchedSlotWatch watch;
    QMetaObject::connectSlotsByName(dialog.get());
    EXPECT_TRUE(watch.unmatched().contains(slot)) << name << ": " << slot.toStdString();
}
