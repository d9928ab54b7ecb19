#pragma once
// The place search: finds a place by name through the place service, or takes
// a coordinate in decimal degrees or in degrees, minutes and seconds, then puts
// a place mark there on the globe and flies to it.
#include "BaseDialog.h"
#include "ZRCommon.h"

#include <QList>
#include <osg/Vec3d>

class QSettings;

namespace osgEarth {
namespace Annotation {
class PlaceNode;
}
} // namespace osgEarth

namespace Ui {
class LocationDlg;
}

class LocationDlg : public BaseDialog
{
    Q_OBJECT
public:
    explicit LocationDlg(QWidget* parent = nullptr);
    ~LocationDlg() override;

    // x as degrees, minutes and seconds; every step truncates and the sign of
    // a negative value survives even below one degree.
    static QString getDMS(double x);
    // Degrees, minutes and seconds to degrees; degree fields of 0 count east
    // and north.
    static double fromDMS(double d, double m, double s);

    QString getPlaceName() const { return placeName; }

signals:
    void sentPlaceNode(osgEarth::Annotation::PlaceNode* node);

public slots:
    void on_searchPushButton_clicked();
    void on_locationPushButton_clicked();
    void on_degreeRadioButton_clicked(bool on);
    void on_degreeMSRadioButton_clicked(bool on);
    void on_longSpinBox_valueChanged(double value);
    void on_latSpinBox_valueChanged(double value);
    void on_longSpinBox1_valueChanged(double value);
    void on_longSpinBox2_valueChanged(double value);
    void on_longSpinBox3_valueChanged(double value);
    void on_latSpinBox1_valueChanged(double value);
    void on_latSpinBox2_valueChanged(double value);
    void on_latSpinBox3_valueChanged(double value);
    void on_iconPathLineEdit_textChanged(const QString& text);
    void on_chooseIconPushButton_clicked();

protected:
    // The place service and the place mark; tests replace them.
    virtual bool findPlaces(const QString& keywords, QList<SearchRegionResult>& results);
    virtual osgEarth::Annotation::PlaceNode* placeMark(const osg::Vec3d& lonLatHeight, const QString& icon,
                                                       const QString& label);
    virtual QString chooseIconFile();
    virtual void warnNotFound();

private:
    void setLongitude();
    void setLatitude();
    void setWidgetVisible(bool dms);
    void buildForm();

    QString placeName;
    Ui::LocationDlg* ui;
    QSettings* store = nullptr;
};
