/*
 * A path is typed into the line edit or picked through the button, and both ways end in
 * valueChanged. The chooser behind the button is one function shared by the widgets; while it is
 * empty, Qt's own file dialog opens.
 */
#include "QtFilePathEditWidget.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>

namespace {
// A static inside the function is built at first use, and the reference lets setFileChooser assign
// to it.
QtFilePathEditWidget::FileChooser& fileChooser()
{
    static QtFilePathEditWidget::FileChooser chooser;
    return chooser;
}
} // namespace

void QtFilePathEditWidget::setFileChooser(const FileChooser& chooser)
{
    fileChooser() = chooser;
}

QtFilePathEditWidget::QtFilePathEditWidget(QWidget* parent)
    : QWidget(parent), m_lineEdit(new QLineEdit(this)), m_button(new QToolButton(this))
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_lineEdit->setSizePolicy(QSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred));
    layout->addWidget(m_lineEdit);
    // Ignoring the vertical size hint keeps the button from making the row taller than the line
    // edit needs.
    m_button->setSizePolicy(QSizePolicy(QSizePolicy::Fixed, QSizePolicy::Ignored));
    m_button->setFixedWidth(20);
    m_button->setText(tr("..."));
    m_button->installEventFilter(this);
    layout->addWidget(m_button);
    // Focus given to the widget goes to the line edit, so typing can start at once.
    setFocusProxy(m_lineEdit);
    setFocusPolicy(Qt::StrongFocus);
    connect(m_button, SIGNAL(clicked()), this, SLOT(buttonClicked()));
    connect(m_lineEdit, SIGNAL(editingFinished()), this, SLOT(getEditText()));
}

QString QtFilePathEditWidget::text() const
{
    return m_lineEdit->text();
}

void QtFilePathEditWidget::setText(const QString& text)
{
    // Setting an equal text would still move the cursor to the end and clear the selection and
    // undo history, which would disturb the user when an edit comes back from the manager.
    if (m_lineEdit->text() != text) {
        m_lineEdit->setText(text);
    }
}

void QtFilePathEditWidget::buttonClicked()
{
    const QString caption = tr("Choose a file");
    const QString start = m_lineEdit->text();
    const QString path = fileChooser() ? fileChooser()(this, caption, start, m_filter)
                                       : QFileDialog::getOpenFileName(this, caption, start, m_filter);
    // A null string means cancelled. An empty one that is not null goes on and clears the path.
    if (path.isNull()) {
        return;
    }
    m_lineEdit->setText(path);
    // Sent by hand, because QLineEdit::setText does not raise editingFinished.
    emit valueChanged(path);
}

// Reached on Return or when the line edit loses focus. The text is not compared with an earlier
// one, so an unchanged path can be announced again.
void QtFilePathEditWidget::getEditText()
{
    emit valueChanged(m_lineEdit->text());
}

bool QtFilePathEditWidget::eventFilter(QObject* obj, QEvent* ev)
{
    // Releases are caught as well as presses, so the button does not get half a keystroke.
    if (obj == m_button && (ev->type() == QEvent::KeyPress || ev->type() == QEvent::KeyRelease)) {
        switch (static_cast<QKeyEvent*>(ev)->key()) {
        case Qt::Key_Escape:
        case Qt::Key_Enter:
        case Qt::Key_Return:
            // Not for the button: let the key travel on to the editor,
            // where the browser's delegate handles it.
            ev->ignore();
            return true;
        default:
            break;
        }
    }
    return QWidget::eventFilter(obj, ev);
}
