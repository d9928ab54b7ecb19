#pragma once
// The export dialog of the annotation shapefiles: the output folder and the
// file name of each geometry kind that has something to write.
#include "BaseDialog.h"

#include <QString>

namespace Ui {
class VectorExportDlg;
}

class VectorExportDlg : public BaseDialog
{
    Q_OBJECT
public:
    VectorExportDlg(QString title, QWidget* parent = nullptr);
    ~VectorExportDlg() override;

    QString getFilePath() const;
    QString getPointName() const;
    QString getLineName() const;
    QString getPolygonName() const;
    // kind 0 point, 1 line, 2 polygon: the name field's read-only state, and
    // its default file name; other kinds do nothing.
    void setLineEditReadOnly(int kind, bool readOnly);

    // The folder picker; tests answer it. The default asks the user.
    virtual QString chooseFolder();

private slots:
    void on_pushButton_choose_clicked();
    void on_pushButton_ok_clicked();

private:
    Ui::VectorExportDlg* ui;
};
