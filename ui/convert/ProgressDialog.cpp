/*
 * Sets up a non-modal progress window whose Cancel button hides it first and then emits
 * cancelClicked, leaving the listener to stop the work.
 */
#include "ProgressDialog.h"

#include "ui_ProgressDialog.h"

#include <QPushButton>

ProgressDialog::ProgressDialog(QWidget* parent) : BaseDialog(parent), ui(new Ui::ProgressDialog)
{
    ui->setupUi(this);
    setModal(false);
    addTitleRow(tr("Software Updater"), ui->verticalLayout_title, 10, 5);
    setWindowIcon(QIcon());
    connect(ui->ui_cancel_button, &QPushButton::clicked, this, &ProgressDialog::cancel);
}

ProgressDialog::~ProgressDialog()
{
    delete ui;
}

void ProgressDialog::cancel()
{
    hide();
    emit cancelClicked();
}
