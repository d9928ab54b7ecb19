/*
 * Shows a font as a sample letter beside its family and size, and replaces it through the font
 * dialog.
 */
#include "QtFontEditWidget.h"

#include <QFontDialog>
#include <QLabel>

QtFontEditWidget::QtFontEditWidget(QWidget* parent) : QtSampleButtonRow(parent, tr("..."))
{
    setValue(QFont());
}

void QtFontEditWidget::setValue(const QFont& font)
{
    m_font = font;
    QFont sampleFont = font;
    // Just the sample is set to 9 points, to fit the row; m_font keeps the real size.
    sampleFont.setPointSize(9);
    sample()->setFont(sampleFont);
    sample()->setText(QStringLiteral("A"));
    text()->setText(QStringLiteral("[%1, %2]").arg(font.family()).arg(font.pointSize()));
}

void QtFontEditWidget::buttonClicked()
{
    bool ok = false;
    const QFont chosen = QFontDialog::getFont(&ok, m_font, this, tr("Select Font"));
    // Cancelling or choosing the same font again sends no signal.
    if (!ok || chosen == m_font) {
        return;
    }
    setValue(chosen);
    emit valueChanged(chosen);
}
