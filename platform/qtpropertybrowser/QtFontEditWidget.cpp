#include "QtFontEditWidget.h"

#include "QtSampleButtonRow.h"

#include <QFontDialog>
#include <QLabel>
#include <QToolButton>

QtFontEditWidget::QtFontEditWidget(QWidget* parent)
    : QWidget(parent), m_pixmapLabel(new QLabel(this)), m_label(new QLabel(this)), m_button(new QToolButton(this))
{
    QtSampleButtonRow::setUp(this, m_pixmapLabel, m_label, m_button, tr("..."));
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
