#include "QtSampleButtonRow.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

void QtSampleButtonRow::setUp(QWidget* owner, QLabel* sample, QLabel* text, QToolButton* button,
                              const QString& buttonText)
{
    auto* layout = new QHBoxLayout(owner);
    layout->setContentsMargins(4, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(sample);
    layout->addWidget(text, 1);
    button->setSizePolicy(QSizePolicy(QSizePolicy::Fixed, QSizePolicy::Ignored));
    button->setFixedWidth(20);
    button->setText(buttonText);
    layout->addWidget(button);
    owner->setFocusProxy(button);
    owner->setFocusPolicy(Qt::StrongFocus);
    owner->setAutoFillBackground(true);
}
