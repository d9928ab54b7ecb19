/*
 * Takes a coordinate from decimal or degree, minute and second fields, keeps every field in the
 * settings as it changes, and turns the coordinate into a place mark. The label beside the fields
 * shows the other notation: getDMS text for decimal input, fromDMS degrees for the split fields. A
 * search feeds its results through the same decimal fields and the same placing slot as manual
 * input. Qt connects the on_ slots by name during setupUi, so filling a field in code runs its
 * slot too.
 */
#include "LocationDlg.h"

#include "ui_LocationDlg.h"

#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <cmath>
#include <cstdio>

LocationDlg::LocationDlg(QWidget* parent) : BaseDialog(parent), placeName(tr("Location")), ui(new Ui::LocationDlg)
{
    // The dialog is the parent, so the settings object is deleted with it.
    store = new QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Quorvia"),
                          QStringLiteral("Location"), this);
    buildForm();

    // Read every stored field before filling any: filling one field stores
    // all three of its row.
    const QString icon = store->value(QStringLiteral("iconPath"), QStringLiteral("/images/marker.png")).toString();
    double stored[6];
    const char* keys[6] = {"long1", "long2", "long3", "lat1", "lat2", "lat3"};
    for (int i = 0; i < 6; ++i) {
        stored[i] = store->value(QLatin1String(keys[i]), 0).toDouble();
    }
    ui->iconPathLineEdit->setText(icon);
    QDoubleSpinBox* fields[6] = {ui->longSpinBox1, ui->longSpinBox2, ui->longSpinBox3,
                                 ui->latSpinBox1,  ui->latSpinBox2,  ui->latSpinBox3};
    for (int i = 0; i < 6; ++i) {
        fields[i]->setValue(stored[i]);
    }
    setWidgetVisible(true);
    setLatitude();
    setLongitude();
    // Comes last, so the dialog opens with the decimal fields showing, whichever notation was used
    // before.
    on_degreeRadioButton_clicked(true);
}

LocationDlg::~LocationDlg()
{
    delete ui;
}

void LocationDlg::buildForm()
{
    ui->setupUi(this);
    connect(ui->cancelPushButton, &QPushButton::clicked, this, &QWidget::close);
    addTitleRow(tr("Location Search"), ui->verticalLayout, 10, 5);
}

// For 122.3 the total is 440280 seconds: 440280 / 3600 = 122 degrees, 7338 % 60 = 18 minutes and 0
// seconds.
QString LocationDlg::getDMS(double x)
{
    // Whole seconds, truncated. They are counted from the whole value at once:
    // 122.3 is 122.29999... in binary, and truncating degrees, then minutes,
    // then seconds of that would give 17 minutes 59 seconds. The tolerance
    // (a ten-millionth of a second) only absorbs that binary error.
    const qint64 total = qint64(std::floor(std::fabs(x) * 3600.0 + 1e-7));
    // A double because an integer has no negative zero: -0.5 gives 1800 seconds, d is 0, and -d
    // prints as "-0" before 30 minutes.
    const double d = double(total / 3600);
    const qint64 m = (total / 60) % 60;
    const qint64 s = total % 60;
    QString degrees = QString::number(qint64(d));
    if (x < 0) {
        char text[32];
        std::snprintf(text, sizeof text, "%g", -d); // keeps the sign of -0
        degrees = QString::fromLatin1(text);
    }
    return degrees + tr("Degree") + QString::number(m) + tr("Minute") + QString::number(s) + tr("Second");
}

// Minutes and seconds are taken as positive and move the value away from zero, in the direction
// the degrees give: -10, 30, 0 is -10 - 0.5 = -10.5.
double LocationDlg::fromDMS(double d, double m, double s)
{
    return d >= 0 ? d + m / 60.0 + s / 3600.0 : d - m / 60.0 - s / 3600.0;
}

// Recomputes from all three fields and stores all three, whichever of them changed.
void LocationDlg::setLongitude()
{
    const double value = fromDMS(ui->longSpinBox1->value(), ui->longSpinBox2->value(), ui->longSpinBox3->value());
    ui->longLabel->setText(QString::asprintf("%0.6lf", value) + tr("Degree"));
    store->setValue(QStringLiteral("long1"), ui->longSpinBox1->value());
    store->setValue(QStringLiteral("long2"), ui->longSpinBox2->value());
    store->setValue(QStringLiteral("long3"), ui->longSpinBox3->value());
}

void LocationDlg::setLatitude()
{
    const double value = fromDMS(ui->latSpinBox1->value(), ui->latSpinBox2->value(), ui->latSpinBox3->value());
    ui->latLabel->setText(QString::asprintf("%0.6lf", value) + tr("Degree"));
    store->setValue(QStringLiteral("lat1"), ui->latSpinBox1->value());
    store->setValue(QStringLiteral("lat2"), ui->latSpinBox2->value());
    store->setValue(QStringLiteral("lat3"), ui->latSpinBox3->value());
}

// Shows one set of fields and hides the other. It also clears both result labels, so a caller has
// to fill them again afterwards.
void LocationDlg::setWidgetVisible(bool dms)
{
    // The casts give the braced list a single element type, which the range loop needs to deduce
    // it.
    for (QWidget* w :
         {static_cast<QWidget*>(ui->longSpinBox1), static_cast<QWidget*>(ui->longSpinBox2),
          static_cast<QWidget*>(ui->longSpinBox3), static_cast<QWidget*>(ui->latSpinBox1),
          static_cast<QWidget*>(ui->latSpinBox2), static_cast<QWidget*>(ui->latSpinBox3),
          static_cast<QWidget*>(ui->dLabel1), static_cast<QWidget*>(ui->mLabel1), static_cast<QWidget*>(ui->sLabel1),
          static_cast<QWidget*>(ui->dLabel2), static_cast<QWidget*>(ui->mLabel2), static_cast<QWidget*>(ui->sLabel2)}) {
        w->setVisible(dms);
    }
    for (QWidget* w : {static_cast<QWidget*>(ui->longSpinBox), static_cast<QWidget*>(ui->latSpinBox),
                       static_cast<QWidget*>(ui->ddLabel1), static_cast<QWidget*>(ui->ddLabel2)}) {
        w->setVisible(!dms);
    }
    ui->longLabel->clear();
    ui->latLabel->clear();
}

void LocationDlg::on_degreeMSRadioButton_clicked(bool on)
{
    setWidgetVisible(on);
    setLatitude();
    setLongitude();
}

void LocationDlg::on_degreeRadioButton_clicked(bool on)
{
    setWidgetVisible(!on);
    // Both values are read before either field is set, because setting a field writes to the
    // store.
    const double lon = store->value(QStringLiteral("long"), 0).toDouble();
    const double lat = store->value(QStringLiteral("lat"), 0).toDouble();
    ui->longSpinBox->setValue(lon);
    ui->latSpinBox->setValue(lat);
    // setValue signals only a real change. With an unchanged value the label just cleared would
    // stay empty, so the slots are called directly. They get the field's value, which the spin box
    // may have rounded or limited.
    on_longSpinBox_valueChanged(ui->longSpinBox->value());
    on_latSpinBox_valueChanged(ui->latSpinBox->value());
}

void LocationDlg::on_longSpinBox_valueChanged(double value)
{
    store->setValue(QStringLiteral("long"), value);
    ui->longLabel->setText(getDMS(value));
}

void LocationDlg::on_latSpinBox_valueChanged(double value)
{
    store->setValue(QStringLiteral("lat"), value);
    ui->latLabel->setText(getDMS(value));
}

// The argument is ignored here and in the five slots below, since the whole coordinate is computed
// again from its three fields.
void LocationDlg::on_longSpinBox1_valueChanged(double)
{
    setLongitude();
}
void LocationDlg::on_longSpinBox2_valueChanged(double)
{
    setLongitude();
}
void LocationDlg::on_longSpinBox3_valueChanged(double)
{
    setLongitude();
}
void LocationDlg::on_latSpinBox1_valueChanged(double)
{
    setLatitude();
}
void LocationDlg::on_latSpinBox2_valueChanged(double)
{
    setLatitude();
}
void LocationDlg::on_latSpinBox3_valueChanged(double)
{
    setLatitude();
}

void LocationDlg::on_iconPathLineEdit_textChanged(const QString& text)
{
    store->setValue(QStringLiteral("iconPath"), text);
}

void LocationDlg::on_chooseIconPushButton_clicked()
{
    const QString file = chooseIconFile();
    // An empty name means the file dialog was cancelled, and the old icon stays.
    if (!file.isEmpty()) {
        // The text change runs the slot that stores the path.
        ui->iconPathLineEdit->setText(file);
    }
}

QString LocationDlg::chooseIconFile()
{
    return QFileDialog::getOpenFileName(this, tr("Choose Icon File"), QString(), QStringLiteral("*.png"));
}

void LocationDlg::on_locationPushButton_clicked()
{
    double lon, lat;
    // The checked button, not the visibility of the fields, decides which set is read.
    if (ui->degreeRadioButton->isChecked()) {
        lon = ui->longSpinBox->value();
        lat = ui->latSpinBox->value();
    } else {
        lon = fromDMS(ui->longSpinBox1->value(), ui->longSpinBox2->value(), ui->longSpinBox3->value());
        lat = fromDMS(ui->latSpinBox1->value(), ui->latSpinBox2->value(), ui->latSpinBox3->value());
    }
    osgEarth::Annotation::PlaceNode* mark = placeMark(osg::Vec3d(lon, lat, 0), ui->iconPathLineEdit->text(), placeName);
    emit sentPlaceNode(mark);
    // The name belongs to one mark only. A coordinate typed in after a search gets the general
    // label again, not the name of the last place found.
    placeName = tr("Location");
}

void LocationDlg::on_searchPushButton_clicked()
{
    QList<SearchRegionResult> results;
    if (!findPlaces(ui->keywordLineEdit->text(), results)) {
        warnNotFound();
        return;
    }
    // Every result gets a mark. Going backwards places the first result last, so its coordinate is
    // the one left in the fields.
    for (int i = results.size() - 1; i >= 0; --i) {
        // Set again in each round, because placing a mark resets it.
        placeName = results[i].name;
        ui->degreeRadioButton->setChecked(true);
        // setChecked does not emit clicked, so the switch to the decimal fields is made by hand.
        // It loads the stored coordinate, which the next two lines replace with the result's.
        on_degreeRadioButton_clicked(true);
        ui->longSpinBox->setValue(results[i].lon);
        ui->latSpinBox->setValue(results[i].lat);
        // Reads the coordinate back from the spin boxes, so they and the radio button must be set
        // before this call.
        on_locationPushButton_clicked();
    }
}

void LocationDlg::warnNotFound()
{
    QMessageBox::warning(this, tr("Warning"), tr("The place name you searched does not exist, please re-enter!"),
                         QMessageBox::Ok);
}

bool LocationDlg::findPlaces(const QString& keywords, QList<SearchRegionResult>& results)
{
    return ZRCommon::getRegionInfo(keywords, results, false);
}

osgEarth::Annotation::PlaceNode* LocationDlg::placeMark(const osg::Vec3d& lonLatHeight, const QString& icon,
                                                        const QString& label)
{
    return ZRCommon::setViewpoint(lonLatHeight, icon, label, true);
}
