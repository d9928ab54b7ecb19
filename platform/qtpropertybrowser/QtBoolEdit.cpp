/*
 * Wraps a check box whose label follows its state. User clicks are announced through toggled,
 * while setChecked changes the box silently.
 */
#include "QtBoolEdit.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QMouseEvent>

QtBoolEdit::QtBoolEdit(QWidget* parent) : QWidget(parent), m_checkBox(new QCheckBox(this))
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 0, 0, 0);
    layout->addWidget(m_checkBox);
    setLayout(layout);
    // Focus given to the editor goes to the check box, so the keyboard works on it at once.
    setFocusProxy(m_checkBox);
    setAutoFillBackground(true);
    connect(m_checkBox, &QCheckBox::toggled, this, [this](bool checked) {
        updateText();
        emit toggled(checked);
    });
    updateText();
}

bool QtBoolEdit::isChecked() const
{
    return m_checkBox->isChecked();
}

void QtBoolEdit::setChecked(bool checked)
{
    // With signals blocked the toggled handler does not run, so the label is refreshed by hand
    // below. The earlier blocking state is put back, not simply switched off.
    const bool blocked = m_checkBox->blockSignals(true);
    m_checkBox->setChecked(checked);
    m_checkBox->blockSignals(blocked);
    updateText();
}

void QtBoolEdit::setTextVisible(bool visible)
{
    m_textVisible = visible;
    updateText();
}

void QtBoolEdit::updateText()
{
    m_checkBox->setText(m_textVisible ? (m_checkBox->isChecked() ? tr("True") : tr("False")) : QString());
}

void QtBoolEdit::mousePressEvent(QMouseEvent* event)
{
    // A click anywhere in the cell toggles the value.
    if (event->button() == Qt::LeftButton) {
        m_checkBox->click();
        event->accept();
    } else {
        QWidget::mousePressEvent(event);
    }
}
