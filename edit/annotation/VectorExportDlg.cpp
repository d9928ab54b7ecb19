#include "VectorExportDlg.h"

#include "ui_VectorExportDlg.h"

#include <QFileDialog>
#include <QLabel>

VectorExportDlg::VectorExportDlg(QString title, QWidget* parent) : BaseDialog(parent), ui(new Ui::VectorExportDlg)
{
    ui->setupUi(this);
    initTitle();
    titleLabel->setText(title);
    setVerticalLayout(ui->verticalLayout_title, 0, 10, 5);
}

VectorExportDlg::~VectorExportDlg()
{
    delete ui;
}

QString VectorExportDlg::getFilePath() const
{
    return ui->lineEditUrl->text();
}

QString VectorExportDlg::getPointName() const
{
    return ui->lineEdit_point->text();
}

QString VectorExportDlg::getLineName() const
{
    return ui->lineEdit_line->text();
}

QString VectorExportDlg::getPolygonName() const
{
    return ui->lineEdit_polygon->text();
}

void VectorExportDlg::setLineEditReadOnly(int kind, bool readOnly)
{
    QLineEdit* field = nullptr;
    QString name;
    switch (kind) {
    case 0:
        field = ui->lineEdit_point;
        name = QStringLiteral("point.shp");
        break;
    case 1:
        field = ui->lineEdit_line;
        name = QStringLiteral("line.shp");
        break;
    case 2:
        field = ui->lineEdit_polygon;
        name = QStringLiteral("polygon.shp");
        break;
    default:
        return;
    }
    field->setReadOnly(readOnly);
    field->setText(name);
}

QString VectorExportDlg::chooseFolder()
{
    return QFileDialog::getExistingDirectory(nullptr, tr("Save Annotation As ESRI Shapefile"), QString(),
                                             QFileDialog::ShowDirsOnly);
}

void VectorExportDlg::on_pushButton_choose_clicked()
{
    // A cancelled pick empties the field.
    ui->lineEditUrl->setText(chooseFolder());
}

void VectorExportDlg::on_pushButton_ok_clicked()
{
    accept();
}
