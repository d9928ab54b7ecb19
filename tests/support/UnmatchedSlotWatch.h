#pragma once
// Qt connects a form's on_<object>_<signal> slots by name when the form is set
// up (QMetaObject::connectSlotsByName) and only warns when a slot finds no
// signal, as after a widget of the form was renamed: the control then does
// nothing and nothing else notices. A watch records those warnings, from any
// thread, while it lives; other messages go on to the handler installed
// before it. The shared test main keeps one for the whole run that fails the
// test during which such a warning arrives; a test that provokes the warning
// on purpose holds a watch of its own, which takes it first.
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <functional>
#include <mutex>

class QWidget;

class UnmatchedSlotWatch
{
public:
    // report: called with each unmatched slot's signature as it is found.
    explicit UnmatchedSlotWatch(std::function<void(const QString&)> report = {});
    ~UnmatchedSlotWatch();
    UnmatchedSlotWatch(const UnmatchedSlotWatch&) = delete;
    UnmatchedSlotWatch& operator=(const UnmatchedSlotWatch&) = delete;

    // The signatures reported so far ("on_pushButtonOK_clicked()").
    QStringList unmatched() const;

    // The slot signature of a connectSlotsByName "No matching signal"
    // warning; empty for any other message.
    static QString unmatchedSlot(const QString& message);

    // Test of one dialog whose form slots are connected by name: made by
    // make, every slot finds its signal; with the object of its first such
    // slot renamed, connecting again reports that slot.
    static void expectSlotsConnect(const char* name, const std::function<QWidget*()>& make);

private:
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& text);

    std::function<void(const QString&)> m_report;
    QtMessageHandler m_previous = nullptr;
    UnmatchedSlotWatch* m_outer = nullptr;
    mutable std::mutex m_mutex;
    QStringList m_unmatched;
};
