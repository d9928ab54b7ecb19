#pragma once
// "Checking for updates..." with an indefinite progress bar and Cancel.
#include "BaseDialog.h"

namespace Ui {
class ProgressDialog;
}

class ProgressDialog : public BaseDialog
{
    Q_OBJECT
public:
    explicit ProgressDialog(QWidget* parent = nullptr);
    ~ProgressDialog() override;

signals:
    void cancelClicked();

private slots:
    void cancel();

private:
    Ui::ProgressDialog* ui;
};
