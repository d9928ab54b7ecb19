#pragma once
// The about box: logo, product name with version and word size, the copyright
// notice, the support link and the support e-mail address.
#include "BaseDialog.h"

namespace Ui {
class AboutDialog;
}

class AboutDialog : public BaseDialog
{
    Q_OBJECT
public:
    explicit AboutDialog(QWidget* parent = nullptr);
    ~AboutDialog() override;

    // The product name, the support address and the support e-mail address,
    // unscrambled.
    static QString productName();
    static QString supportUrl();
    static QString supportMail();

private:
    Ui::AboutDialog* ui;
};
