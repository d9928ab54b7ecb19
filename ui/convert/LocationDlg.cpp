#include "LocationDlg.h"

#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QVBoxLayout>
#include <cmath>
#include <cstdio>

namespace {

QDoubleSpinBox* spinBox(const char* name, int decimals, double low, double high)
{
    auto* box = new QDoubleSpinBox;
    box->setObjectName(QLatin1String(name));
    box->setDecimals(decimals);
    box->setRange(low, high);
    return box;
}

QLabel* label(const char* name, const QString& text)
{
    auto* l = new QLabel(text);
    l->setObjectName(QLatin1String(name));
    return l;
}

} // namespace

LocationDlg::LocationDlg(QWidget* parent) : BaseDialog(parent), placeName(tr("Location"))
{
    store = new QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Quorvia"),
                          QStringLiteral("Location"), this);
    buildForm();
    QMetaObject::connectSlotsByName(this);

    // Read every stored field before filling any: filling one field stores
    // all three of its row.
    const QString icon = store->value(QStringLiteral("iconPath"), QStringLiteral("/images/marker.png")).toString();
    double stored[6];
    const char* keys[6] = {"long1", "long2", "long3", "lat1", "lat2", "lat3"};
    for (int i = 0; i < 6; ++i) {
        stored[i] = store->value(QLatin1String(keys[i]), 0).toDouble();
    }
    iconPathLineEdit->setText(icon);
    QDoubleSpinBox* fields[6] = {longSpinBox1, longSpinBox2, longSpinBox3, latSpinBox1, latSpinBox2, latSpinBox3};
    for (int i = 0; i < 6; ++i) {
        fields[i]->setValue(stored[i]);
    }
    setWidgetVisible(true);
    setLatitude();
    setLongitude();
    on_degreeRadioButton_clicked(true);
}

LocationDlg::~LocationDlg() = default;

void LocationDlg::buildForm()
{
    setWindowTitle(QStringLiteral("Dialog"));
    auto* outer = new QVBoxLayout(this);
    outer->setObjectName(QStringLiteral("verticalLayout"));

    auto* groupBox = new QGroupBox(tr("Place Name Search"));
    groupBox->setObjectName(QStringLiteral("groupBox"));
    auto* searchRow = new QHBoxLayout(groupBox);
    searchRow->addWidget(new QLabel(tr("Keyword")));
    keywordLineEdit = new QLineEdit;
    keywordLineEdit->setObjectName(QStringLiteral("keywordLineEdit"));
    searchRow->addWidget(keywordLineEdit);
    searchPushButton = new QPushButton(tr("Search"));
    searchPushButton->setObjectName(QStringLiteral("searchPushButton"));
    searchPushButton->setDefault(true);
    searchRow->addWidget(searchPushButton);
    outer->addWidget(groupBox);

    auto* groupBox2 = new QGroupBox(tr("Coordinate Search"));
    groupBox2->setObjectName(QStringLiteral("groupBox_2"));
    auto* grid = new QGridLayout(groupBox2);
    degreeMSRadioButton = new QRadioButton(tr("Degress Minute Second"));
    degreeMSRadioButton->setObjectName(QStringLiteral("degreeMSRadioButton"));
    degreeRadioButton = new QRadioButton(tr("Decimal Degrees"));
    degreeRadioButton->setObjectName(QStringLiteral("degreeRadioButton"));
    degreeRadioButton->setChecked(true);
    grid->addWidget(degreeMSRadioButton, 0, 1, 1, 3);
    grid->addWidget(degreeRadioButton, 0, 4, 1, 3);

    longSpinBox1 = spinBox("longSpinBox1", 0, -180, 180);
    longSpinBox2 = spinBox("longSpinBox2", 0, 0, 59);
    longSpinBox3 = spinBox("longSpinBox3", 0, 0, 59);
    longSpinBox = spinBox("longSpinBox", 10, -180, 180);
    latSpinBox1 = spinBox("latSpinBox1", 0, -90, 90);
    latSpinBox2 = spinBox("latSpinBox2", 0, 0, 59);
    latSpinBox3 = spinBox("latSpinBox3", 0, 0, 59);
    latSpinBox = spinBox("latSpinBox", 10, -90, 90);
    dLabel1 = label("dLabel1", QStringLiteral("°"));
    mLabel1 = label("mLabel1", QStringLiteral("′"));
    sLabel1 = label("sLabel1", QStringLiteral("″"));
    ddLabel1 = label("ddLabel1", QStringLiteral("°"));
    dLabel2 = label("dLabel2", QStringLiteral("°"));
    mLabel2 = label("mLabel2", QStringLiteral("′"));
    sLabel2 = label("sLabel2", QStringLiteral("″"));
    ddLabel2 = label("ddLabel2", QStringLiteral("°"));
    longLabel = label("longLabel", QString());
    latLabel = label("latLabel", QString());

    const struct
    {
        QString title;
        QWidget* w[10];
    } rows[2] = {
        {tr("Longitude"),
         {longSpinBox1, dLabel1, longSpinBox2, mLabel1, longSpinBox3, sLabel1, longSpinBox, ddLabel1, longLabel,
          nullptr}},
        {tr("Latitude"),
         {latSpinBox1, dLabel2, latSpinBox2, mLabel2, latSpinBox3, sLabel2, latSpinBox, ddLabel2, latLabel, nullptr}}};
    for (int r = 0; r < 2; ++r) {
        grid->addWidget(new QLabel(rows[r].title), r + 1, 0);
        for (int c = 0; rows[r].w[c]; ++c) {
            grid->addWidget(rows[r].w[c], r + 1, c + 1);
        }
    }
    auto* iconRow = new QHBoxLayout;
    iconRow->addWidget(new QLabel(tr("Icon")));
    iconPathLineEdit = new QLineEdit;
    iconPathLineEdit->setObjectName(QStringLiteral("iconPathLineEdit"));
    iconRow->addWidget(iconPathLineEdit);
    chooseIconPushButton = new QPushButton(tr("Choose Icon"));
    chooseIconPushButton->setObjectName(QStringLiteral("chooseIconPushButton"));
    chooseIconPushButton->setAutoDefault(false);
    iconRow->addWidget(chooseIconPushButton);
    grid->addLayout(iconRow, 3, 0, 1, 10);
    outer->addWidget(groupBox2);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    cancelPushButton = new QPushButton(tr("Cancel"));
    cancelPushButton->setObjectName(QStringLiteral("cancelPushButton"));
    cancelPushButton->setMaximumWidth(80);
    cancelPushButton->setAutoDefault(false);
    locationPushButton = new QPushButton(tr("Query"));
    locationPushButton->setObjectName(QStringLiteral("locationPushButton"));
    locationPushButton->setMaximumWidth(80);
    locationPushButton->setAutoDefault(false);
    buttons->addWidget(cancelPushButton);
    buttons->addWidget(locationPushButton);
    outer->addLayout(buttons);
    connect(cancelPushButton, &QPushButton::clicked, this, &QWidget::close);

    initTitle();
    setVerticalLayout(outer, 0, 10, 5);
    titleLabel->setText(tr("Location Search"));
    outer->setSizeConstraint(QLayout::SetFixedSize);
}

QString LocationDlg::getDMS(double x)
{
    double a = std::fabs(x);
    const double d = std::trunc(a);
    a = (a - d) * 60.0;
    const double m = std::trunc(a);
    const double s = std::trunc((a - m) * 60.0);
    QString degrees = QString::number(qint64(d));
    if (x < 0) {
        char text[32];
        std::snprintf(text, sizeof text, "%g", -d); // keeps the sign of -0
        degrees = QString::fromLatin1(text);
    }
    return degrees + tr("Degree") + QString::number(qint64(m)) + tr("Minute") + QString::number(qint64(s)) +
           tr("Second");
}

double LocationDlg::fromDMS(double d, double m, double s)
{
    return d >= 0 ? d + m / 60.0 + s / 3600.0 : d - m / 60.0 - s / 3600.0;
}

void LocationDlg::setLongitude()
{
    const double value = fromDMS(longSpinBox1->value(), longSpinBox2->value(), longSpinBox3->value());
    longLabel->setText(QString::asprintf("%0.6lf", value) + tr("Degree"));
    store->setValue(QStringLiteral("long1"), longSpinBox1->value());
    store->setValue(QStringLiteral("long2"), longSpinBox2->value());
    store->setValue(QStringLiteral("long3"), longSpinBox3->value());
}

void LocationDlg::setLatitude()
{
    const double value = fromDMS(latSpinBox1->value(), latSpinBox2->value(), latSpinBox3->value());
    latLabel->setText(QString::asprintf("%0.6lf", value) + tr("Degree"));
    store->setValue(QStringLiteral("lat1"), latSpinBox1->value());
    store->setValue(QStringLiteral("lat2"), latSpinBox2->value());
    store->setValue(QStringLiteral("lat3"), latSpinBox3->value());
}

void LocationDlg::setWidgetVisible(bool dms)
{
    for (QWidget* w :
         {static_cast<QWidget*>(longSpinBox1), static_cast<QWidget*>(longSpinBox2), static_cast<QWidget*>(longSpinBox3),
          static_cast<QWidget*>(latSpinBox1), static_cast<QWidget*>(latSpinBox2), static_cast<QWidget*>(latSpinBox3),
          static_cast<QWidget*>(dLabel1), static_cast<QWidget*>(mLabel1), static_cast<QWidget*>(sLabel1),
          static_cast<QWidget*>(dLabel2), static_cast<QWidget*>(mLabel2), static_cast<QWidget*>(sLabel2)}) {
        w->setVisible(dms);
    }
    for (QWidget* w : {static_cast<QWidget*>(longSpinBox), static_cast<QWidget*>(latSpinBox),
                       static_cast<QWidget*>(ddLabel1), static_cast<QWidget*>(ddLabel2)}) {
        w->setVisible(!dms);
    }
    longLabel->clear();
    latLabel->clear();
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
    const double lon = store->value(QStringLiteral("long"), 0).toDouble();
    const double lat = store->value(QStringLiteral("lat"), 0).toDouble();
    longSpinBox->setValue(lon);
    latSpinBox->setValue(lat);
    on_longSpinBox_valueChanged(longSpinBox->value());
    on_latSpinBox_valueChanged(latSpinBox->value());
}

void LocationDlg::on_longSpinBox_valueChanged(double value)
{
    store->setValue(QStringLiteral("long"), value);
    longLabel->setText(getDMS(value));
}

void LocationDlg::on_latSpinBox_valueChanged(double value)
{
    store->setValue(QStringLiteral("lat"), value);
    latLabel->setText(getDMS(value));
}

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
    if (!file.isEmpty()) {
        iconPathLineEdit->setText(file);
    }
}

QString LocationDlg::chooseIconFile()
{
    return QFileDialog::getOpenFileName(this, tr("Choose Icon File"), QString(), QStringLiteral("*.png"));
}

void LocationDlg::on_locationPushButton_clicked()
{
    double lon, lat;
    if (degreeRadioButton->isChecked()) {
        lon = longSpinBox->value();
        lat = latSpinBox->value();
    } else {
        lon = fromDMS(longSpinBox1->value(), longSpinBox2->value(), longSpinBox3->value());
        lat = fromDMS(latSpinBox1->value(), latSpinBox2->value(), latSpinBox3->value());
    }
    osgEarth::Annotation::PlaceNode* mark = placeMark(osg::Vec3d(lon, lat, 0), iconPathLineEdit->text(), placeName);
    emit sentPlaceNode(mark);
    placeName = tr("Location");
}

void LocationDlg::on_searchPushButton_clicked()
{
    QList<SearchRegionResult> results;
    if (!findPlaces(keywordLineEdit->text(), results)) {
        warnNotFound();
        return;
    }
    for (int i = results.size() - 1; i >= 0; --i) {
        placeName = results[i].name;
        degreeRadioButton->setChecked(true);
        on_degreeRadioButton_clicked(true);
        longSpinBox->setValue(results[i].lon);
        latSpinBox->setValue(results[i].lat);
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
