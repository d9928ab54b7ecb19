/*
 * Shows a text for editing without the indentation of its first indented line, and returns it in
 * that form, since the removed spaces are not put back. Text goes in through setEditorString and
 * comes out through getEditorString. The highlighter works on the editor's document, so colours
 * follow the typing.
 */
#include "EditDocDlg.h"

#include "ui_EditDocDlg.h"

#include "Highlighter.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QTextEdit>
#include <QVBoxLayout>

EditDocDlg::EditDocDlg(int k, QWidget* parent) : BaseDialog(parent), ui(new Ui::EditDocDlg), kind(k)
{
    ui->setupUi(this);
    addTitleRow(tr("edit window"), ui->verticalLayout, 10, 10);
    titleLayout->setContentsMargins(5, 5, 5, 5);
    setupEditor();
}

EditDocDlg::~EditDocDlg()
{
    delete ui;
}

// The form's editor (Courier, 10 points, at least 600 x 500) gets a fixed
// pitch and the highlighter of the dialog's kind.
void EditDocDlg::setupEditor()
{
    QFont font = ui->editor->font();
    font.setFixedPitch(true);
    ui->editor->setFont(font);
    highlighter = new Highlighter(kind, ui->editor->document());
}

QString EditDocDlg::removeIndentation(const QString& text)
{
    const int first = text.indexOf(QLatin1Char('\n'));
    if (first < 0) {
        return text;
    }
    int lastFeed = first;
    int lastSpace = -1;
    for (int i = first + 1; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\n')) {
            lastFeed = i;
        } else if (c == QLatin1Char(' ')) {
            lastSpace = i;
        } else {
            break;
        }
    }
    if (lastSpace <= lastFeed) {
        return text;
    }
    QString result = text;
    // The last line feed before the text plus its spaces is replaced everywhere: "a\n  b\n    c"
    // becomes "a\nb\n  c". Deeper lines keep their surplus, and shallower ones do not match.
    return result.replace(text.mid(lastFeed, lastSpace - lastFeed + 1), QStringLiteral("\n"));
}

void EditDocDlg::setEditorString(QString text)
{
    ui->editor->setPlainText(removeIndentation(text));
}

QString EditDocDlg::getEditorString() const
{
    return ui->editor->toPlainText();
}

void EditDocDlg::closeEvent(QCloseEvent* event)
{
    // QDialog's own close handler would reject, so the result is set to accepted here.
    accept();
    event->accept();
}
