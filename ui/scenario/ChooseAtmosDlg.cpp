/*
 * Lets the user pick how sky and sea are drawn; getAtmosMode reads the radio button live, so
 * callers ask it before the dialog is destroyed.
 */
#include "ChooseAtmosDlg.h"

#include "ui_ChooseAtmosDlg.h"

ChooseAtmosDlg::ChooseAtmosDlg(QWidget* parent) : QDialog(parent), ui(new Ui::ChooseAtmosDlg)
{
    ui->setupUi(this);
    setWindowTitle(tr("Choose atmosphere and ocean"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
}

ChooseAtmosDlg::~ChooseAtmosDlg()
{
    delete ui;
}

int ChooseAtmosDlg::getAtmosMode() const
{
    return ui->tritonRadioButton->isChecked() ? 1 : 0;
}

void ChooseAtmosDlg::on_okPushButton_clicked()
{
    accept();
}
