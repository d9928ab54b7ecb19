#pragma once
// A modal plain-text editor for one long text value of a layer option, with
// syntax colouring; closing the window hands the text back (accepted).
#include "BaseDialog.h"

class Highlighter;

namespace Ui {
class EditDocDlg;
}

class EditDocDlg : public BaseDialog
{
    Q_OBJECT
public:
    EditDocDlg(int kind, QWidget* parent = nullptr);
    ~EditDocDlg() override;

    // Loads text without the indentation of its first indented line.
    void setEditorString(QString text);
    QString getEditorString() const;

    // The de-indentation of setEditorString.
    static QString removeIndentation(const QString& text);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void setupEditor();

    Ui::EditDocDlg* ui;
    Highlighter* highlighter = nullptr;
    int kind;
};
