/*
 * Collects the output folder and the three file names for a shapefile export. The getters return
 * the text of the fields as it stands, to be read once the dialog has been accepted.
 */
#include "VectorExportDlg.h"

#include "ui_VectorExportDlg.h"

#include <QFileDialog>
#include <QLabel>

VectorExportDlg::VectorExportDlg(QString title, QWidget* parent) : BaseDialog(parent), ui(new Ui::VectorExportDlg)
{
    ui->setupUi(this);
    addTitleRow(title, ui->verticalLayout_title, 10, 5);
}

VectorExportDlg::~VectorExportDlg()
{
    // Frees only the struct of pointers; the widgets belong to the dialog as their parent.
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
    // The position in this table is the kind, so kind 1 picks the line field and "line.shp".
    const struct
    {
        QLineEdit* field;
        const char* name;
    } kinds[] = {
        {ui->lineEdit_point, "point.shp"}, {ui->lineEdit_line, "line.shp"}, {ui->lineEdit_polygon, "polygon.shp"}};
    if (kind < 0 || kind > 2) {
        return;
    }
    kinds[kind].field->setReadOnly(readOnly);
    // The default name replaces whatever the field held, for either value of readOnly.
    kinds[kind].field->setText(QString::fromLatin1(kinds[kind].name));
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
