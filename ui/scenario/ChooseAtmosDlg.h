#pragma once
// The choice of how the globe's sky and sea are drawn: mode 0, the system's
// own atmosphere and ocean, or mode 1, a simple atmosphere with the Triton
// ocean. The dialog only records the choice.
#include <QDialog>

namespace Ui {
class ChooseAtmosDlg;
}

class ChooseAtmosDlg : public QDialog
{
    Q_OBJECT
public:
    explicit ChooseAtmosDlg(QWidget* parent = nullptr);
    ~ChooseAtmosDlg() override;

    int getAtmosMode() const;

public slots:
    void on_okPushButton_clicked();

private:
    Ui::ChooseAtmosDlg* ui;
};
