#pragma once
// The part every editor factory of one manager class and one editor widget
// class shares: the editors of each property, the manager's change signals
// carried to them, the editors' edits carried back and the clean-up when an
// editor, a property or the factory goes. A factory says only how an editor
// is made (makeEditor) and which of the manager's changes it shows
// (followManager, through follow and commitOn), by defining these two
// members of its own QtTypedEditorFactory<Manager, Editor>; the colour and
// font factories take the whole-value steps.
#include "QtEditorFactoryPrivate.h"
#include "QtSampleButtonRow.h"
#include "qtpropertybrowser.h"

#include <QHash>
#include <QList>
#include <QMetaObject>
#include <QSignalBlocker>

#include <type_traits>

template <class Manager, class Editor>
class QtTypedEditorFactory : public QtAbstractEditorFactory<Manager>
{
public:
    explicit QtTypedEditorFactory(QObject* parent = nullptr) : QtAbstractEditorFactory<Manager>(parent) {}
    using QtAbstractEditorFactory<Manager>::createEditor;

    // Deletes the editors still alive; they send nothing back on the way.
    ~QtTypedEditorFactory() override { m_editors.deleteEditors(this); }

protected:
    // The two steps in which the factories differ. Each factory defines them
    // for its own manager and editor class (`template <>` members) in its
    // source, declared in its header before the factory's class (the
    // factories of whole-value editors need none, see editsWholeValue).
    //
    // Follows the changes of a newly attached manager (with follow).
    void followManager(Manager* manager);
    // An editor of property filled from manager; it connects its edits
    // (with commitOn or setValueOf) only once filled, so filling sends
    // nothing back.
    Editor* makeEditor(Manager* manager, QtProperty* property, QWidget* parent);

    // Each time manager emits signal, apply(editor, property, arguments...)
    // runs for every editor of the property.
    template <class... Args, class Apply>
    void follow(Manager* manager, void (Manager::*signal)(QtProperty*, Args...), Apply apply)
    {
        m_connections[manager].append(
            QObject::connect(manager, signal, this, [this, apply](QtProperty* property, Args... args) {
                for (Editor* editor : m_editors.editors(property)) {
                    apply(editor, property, args...);
                }
            }));
    }

    // The editor's signal sets its value into the property of the editor.
    template <class Value>
    void commitOn(Editor* editor, void (Editor::*signal)(Value))
    {
        QObject::connect(editor, signal, this, [this, editor](Value value) { setValueOf(editor, value); });
    }

    // Sets value into the property of editor, when it still has one.
    template <class Value>
    void setValueOf(Editor* editor, const Value& value)
    {
        QtProperty* property = m_editors.propertyOf(editor);
        if (Manager* manager = property ? this->propertyManager(property) : nullptr) {
            manager->setValue(property, value);
        }
    }

    // Spin boxes of a bounded number: filled from the manager's value, range,
    // single step and read-only state (setKeyboardTracking(false): a value is
    // committed once typed), and following their changes. A range change
    // shows the value the manager moved inside it.
    void fillBoundedNumber(Editor* editor, Manager* manager, QtProperty* property)
    {
        editor->setSingleStep(manager->singleStep(property));
        editor->setRange(manager->minimum(property), manager->maximum(property));
        editor->setValue(manager->value(property));
        editor->setKeyboardTracking(false);
        editor->setReadOnly(manager->isReadOnly(property));
    }

    void followBoundedNumber(Manager* manager)
    {
        follow(manager, &Manager::valueChanged,
               [](Editor* editor, QtProperty*, auto value) { showValue(editor, value); });
        follow(manager, &Manager::rangeChanged, [this](Editor* editor, QtProperty* property, auto min, auto max) {
            const QSignalBlocker blocker(editor);
            editor->setRange(min, max);
            if (Manager* owner = this->propertyManager(property)) {
                editor->setValue(owner->value(property));
            }
        });
        follow(manager, &Manager::singleStepChanged,
               [](Editor* editor, QtProperty*, auto step) { editor->setSingleStep(step); });
        follow(manager, &Manager::readOnlyChanged,
               [](Editor* editor, QtProperty*, bool readOnly) { editor->setReadOnly(readOnly); });
    }

    // An editor of value(), setValue() and valueChanged(): shows the
    // manager's value and commits its own.
    void followValue(Manager* manager)
    {
        follow(manager, &Manager::valueChanged,
               [](Editor* editor, QtProperty*, const auto& value) { editor->setValue(value); });
    }

    Editor* makeValueEditor(Manager* manager, QtProperty* property, QWidget* parent)
    {
        auto* editor = new Editor(parent);
        editor->setValue(manager->value(property));
        commitOn(editor, &Editor::valueChanged);
        return editor;
    }

    // Shows value in an editor of value() and setValue() without sending it
    // back; an editor showing it already is left alone.
    template <class Value>
    static void showValue(Editor* editor, const Value& value)
    {
        if (editor->value() != value) {
            const QSignalBlocker blocker(editor);
            editor->setValue(value);
        }
    }

private:
    // Editors of the sample-and-button row (colour, font) edit the whole
    // value: their factories take followValue and makeValueEditor and define
    // no steps of their own.
    static constexpr bool editsWholeValue = std::is_base_of_v<QtSampleButtonRow, Editor>;

    void connectPropertyManager(Manager* manager) final
    {
        m_connections.remove(manager);
        if constexpr (editsWholeValue) {
            followValue(manager);
        } else {
            followManager(manager);
        }
    }

    void disconnectPropertyManager(Manager* manager) final
    {
        for (const QMetaObject::Connection& connection : m_connections.take(manager)) {
            QObject::disconnect(connection);
        }
    }

    QWidget* createEditor(Manager* manager, QtProperty* property, QWidget* parent) final
    {
        Editor* editor = nullptr;
        if constexpr (editsWholeValue) {
            editor = makeValueEditor(manager, property, parent);
        } else {
            editor = makeEditor(manager, property, parent);
        }
        m_editors.initializeEditor(property, editor);
        QObject::connect(editor, &QObject::destroyed, this,
                         [this](QObject* object) { m_editors.editorDestroyed(object); });
        return editor;
    }

    void forgetProperty(QtProperty* property) final { m_editors.forgetProperty(property); }

    QtEditorFactoryPrivate<Editor> m_editors;
    QHash<Manager*, QList<QMetaObject::Connection>> m_connections;
};
