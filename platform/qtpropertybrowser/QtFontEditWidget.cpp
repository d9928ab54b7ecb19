#include "QtFontEditWidget.h"

#include <QFontDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

QtFontEditWidget::QtFontEditWidget(QWidget* parent)
    : QWidget(parent), m_pixmapLabel(new QLabel(this)), m_label(new QLabel(this)), m_button(new QToolButton(this))
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(m_pixmapLabel);
    layout->addWidget(m_label, 1);
    m_button->setSizePolicy(QSizePolicy(QSizePolicy::Fixed, QSizePolicy::Ignored));
    m_button->setFixedWidth(20);
    m_button->setText(tr("..."));
    layout->addWidget(m_button);
    setFocusProxy(m_button);
    setFocusPolicy(Qt::StrongFocus);
    setAutoFillBackground(true);
    connect(m_button, SIGNAL(clicked()), this, SLOT(buttonClicked()));
    setValue(QFont());
}

void QtFontEditWidget::setValue(const QFont& font)
{
    m_font = font;
    QFont sample = font;
    sample.setPointSize(9);
    m_pixmapLabel->setFont(sample);
    m_pixmapLabel->setText(QStringLiteral("A"));
    m_label->setText(QStringLiteral("[%1, %2]").arg(font.family()).arg(font.pointSize()));
}

void QtFontEditWidget::buttonClicked()
{
    bool ok = false;
    const QFont chosen = QFontDialog::getFont(&ok, m_font, this, tr("Select Font"));
    if (!ok || chosen == m_font) {
        return;
    }
    setValue(chosen);
    emit valueChanged(chosen);
}
