#include "QtColorEditWidget.h"

#include "QtSampleButtonRow.h"

#include <QColorDialog>
#include <QLabel>
#include <QPixmap>
#include <QToolButton>

QtColorEditWidget::QtColorEditWidget(QWidget* parent)
    : QWidget(parent), m_pixmapLabel(new QLabel(this)), m_label(new QLabel(this)), m_button(new QToolButton(this))
{
    QtSampleButtonRow::setUp(this, m_pixmapLabel, m_label, m_button, tr("..."));
    connect(m_button, SIGNAL(clicked()), this, SLOT(buttonClicked()));
    setValue(QColor());
}

void QtColorEditWidget::setValue(const QColor& color)
{
    m_color = color;
    QPixmap swatch(16, 16);
    swatch.fill(color);
    m_pixmapLabel->setPixmap(swatch);
    m_label->setText(
        QStringLiteral("[%1, %2, %3] (%4)").arg(color.red()).arg(color.green()).arg(color.blue()).arg(color.alpha()));
}

void QtColorEditWidget::buttonClicked()
{
    const QColor chosen = QColorDialog::getColor(m_color, this, QString(), QColorDialog::ShowAlphaChannel);
    if (!chosen.isValid() || chosen == m_color) {
        return;
    }
    setValue(chosen);
    emit valueChanged(chosen);
}
