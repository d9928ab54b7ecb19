/*
 * Lays out the sample, the stretching text and the button in one row, and turns a click into the
 * subclass's buttonClicked.
 */
#include "QtSampleButtonRow.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

QtSampleButtonRow::QtSampleButtonRow(QWidget* parent, const QString& buttonText)
    : QWidget(parent), m_sample(new QLabel(this)), m_text(new QLabel(this)), m_button(new QToolButton(this))
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(m_sample);
    layout->addWidget(m_text, 1);
    // Ignored vertically, so the button's size hint does not make the row taller.
    m_button->setSizePolicy(QSizePolicy(QSizePolicy::Fixed, QSizePolicy::Ignored));
    m_button->setFixedWidth(20);
    m_button->setText(buttonText);
    layout->addWidget(m_button);
    setFocusProxy(m_button);
    setFocusPolicy(Qt::StrongFocus);
    setAutoFillBackground(true);
    connect(m_button, &QToolButton::clicked, this, [this] { buttonClicked(); });
}
