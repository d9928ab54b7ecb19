/*
 * Shows a colour as swatch and text, and announces only colours picked in the dialog.
 */
#include "QtColorEditWidget.h"

#include <QColorDialog>
#include <QLabel>
#include <QPixmap>

QtColorEditWidget::QtColorEditWidget(QWidget* parent) : QtSampleButtonRow(parent, tr("..."))
{
    // Fills the row from the start; the invalid colour reads as [0, 0, 0] (255).
    setValue(QColor());
}

void QtColorEditWidget::setValue(const QColor& color)
{
    m_color = color;
    QPixmap swatch(16, 16);
    swatch.fill(color);
    sample()->setPixmap(swatch);
    text()->setText(
        QStringLiteral("[%1, %2, %3] (%4)").arg(color.red()).arg(color.green()).arg(color.blue()).arg(color.alpha()));
}

void QtColorEditWidget::buttonClicked()
{
    const QColor chosen = QColorDialog::getColor(m_color, this, QString(), QColorDialog::ShowAlphaChannel);
    // A cancelled dialog returns an invalid colour.
    if (!chosen.isValid() || chosen == m_color) {
        return;
    }
    setValue(chosen);
    emit valueChanged(chosen);
}
