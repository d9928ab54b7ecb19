#pragma once
// Bookkeeping shared by the editor factories: the editors made for each
// property, in creation order, and the property of each editor.
#include "qtpropertybrowser.h"

#include <QList>
#include <QMap>

template <class Editor>
class QtEditorFactoryPrivate
{
public:
    void initializeEditor(QtProperty* property, Editor* editor)
    {
        createdEditors[property].append(editor);
        editorToProperty.insert(editor, property);
    }

    QList<Editor*> editors(QtProperty* property) const { return createdEditors.value(property); }

    QtProperty* propertyOf(QObject* editor) const
    {
        for (auto it = editorToProperty.constBegin(); it != editorToProperty.constEnd(); ++it) {
            if (it.key() == editor) {
                return it.value();
            }
        }
        return nullptr;
    }

    void editorDestroyed(QObject* object)
    {
        for (auto it = editorToProperty.begin(); it != editorToProperty.end(); ++it) {
            if (it.key() == object) {
                auto list = createdEditors.find(it.value());
                if (list != createdEditors.end()) {
                    list->removeAll(it.key());
                    if (list->isEmpty()) {
                        createdEditors.erase(list);
                    }
                }
                editorToProperty.erase(it);
                return;
            }
        }
    }

    // The property is going away: its editors (still on screen until the
    // view lets them go) no longer write anywhere.
    void forgetProperty(QtProperty* property)
    {
        const QList<Editor*> list = createdEditors.take(property);
        for (Editor* editor : list) {
            editorToProperty.remove(editor);
        }
    }

    // Deletes the editors still alive; receiver stops hearing from them first.
    void deleteEditors(QObject* receiver)
    {
        const QList<Editor*> list = editorToProperty.keys();
        editorToProperty.clear();
        createdEditors.clear();
        for (Editor* editor : list) {
            QObject::disconnect(editor, nullptr, receiver, nullptr);
            delete editor;
        }
    }

    QMap<QtProperty*, QList<Editor*>> createdEditors;
    QMap<Editor*, QtProperty*> editorToProperty;
};
