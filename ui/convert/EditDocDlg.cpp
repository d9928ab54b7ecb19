#include "EditDocDlg.h"

#include "Highlighter.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QTextEdit>
#include <QVBoxLayout>

EditDocDlg::EditDocDlg(int k, QWidget* parent) : BaseDialog(parent), kind(k)
{
    initTitle();
    titleLabel->setText(tr("edit window"));
    titleLayout->setContentsMargins(5, 5, 5, 5);
    auto* layout = new QVBoxLayout;
    setVerticalLayout(layout, 0, 10, 10);
    setupEditor();
    layout->addWidget(editor);
    setLayout(layout);
}

EditDocDlg::~EditDocDlg() = default;

void EditDocDlg::setupEditor()
{
    QFont font;
    font.setFamily(QStringLiteral("Courier"));
    font.setFixedPitch(true);
    font.setPointSize(10);
    editor = new QTextEdit;
    editor->setObjectName(QStringLiteral("editor"));
    editor->setFont(font);
    editor->setMinimumWidth(600);
    editor->setMinimumHeight(500);
    highlighter = new Highlighter(kind, editor->document());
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
    return result.replace(text.mid(lastFeed, lastSpace - lastFeed + 1), QStringLiteral("\n"));
}

void EditDocDlg::setEditorString(QString text)
{
    editor->setPlainText(removeIndentation(text));
}

QString EditDocDlg::getEditorString() const
{
    return editor->toPlainText();
}

void EditDocDlg::closeEvent(QCloseEvent* event)
{
    accept();
    event->accept();
}
