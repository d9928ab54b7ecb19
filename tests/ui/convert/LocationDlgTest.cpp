/*
 * Exercises a dialog that takes a point as decimal degrees or as degrees and minutes and places
 * marks for it. Tests fill spin boxes and click buttons by object name, while a subclass stands in
 * for the place search and the mark creation and records the points, labels and icons it is given.
 * The `sentPlaceNode` signal is counted separately. Field values outlive one dialog, so a second
 * instance shows what the first one stored.
 */
#include "LocationDlg.h"
#include "ConvertFixture.h"

#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QtTest>
#include <osg/Vec3d>
#include <osgEarthAnnotation/PlaceNode>
#include <vector>

namespace {

// The dialog with the place service and the place mark replaced.
class TestLocationDlg : public LocationDlg
{
public:
    using LocationDlg::LocationDlg;
    // Handed out only while `found` is true, so a test sets both before it clicks the search
    // button.
    QList<SearchRegionResult> answer;
    bool found = false;
    int warnings = 0;
    std::vector<osg::Vec3d> marks;
    QStringList labels, icons;

protected:
    bool findPlaces(const QString&, QList<SearchRegionResult>& results) override
    {
        // A failed search leaves the caller's list as it was.
        if (found) {
            results = answer;
        }
        return found;
    }
    osgEarth::Annotation::PlaceNode* placeMark(const osg::Vec3d& p, const QString& icon, const QString& label) override
    {
        marks.push_back(p);
        labels << label;
        icons << icon;
        // A made-up, non-null pointer, distinct for each mark: the size is read after push_back,
        // so the first is 1. No node stands behind it, so a slot connected to the signal must not
        // dereference it.
        return reinterpret_cast<osgEarth::Annotation::PlaceNode*>(quintptr(marks.size()));
    }
    void warnNotFound() override { ++warnings; }
};

class LocationDlgTest : public ConvertFixture
{
protected:
    // findChild gives null for an unknown name, and the callers dereference the result, so the
    // names must match the object names in the form.
    QDoubleSpinBox* box(LocationDlg& d, const char* name) { return d.findChild<QDoubleSpinBox*>(name); }
    QString text(LocationDlg& d, const char* name) { return d.findChild<QLabel*>(name)->text(); }
    // QAbstractButton covers both the push buttons and the radio buttons.
    void click(LocationDlg& d, const char* name) { d.findChild<QAbstractButton*>(name)->click(); }
};

} // namespace

TEST(LocationDms, EveryStepTruncatesAndTheSignSurvives)
{
    // 116.50025 leaves 0.50025 * 60 = 30.015 minutes, then 0.015 * 60 = 0.9 seconds, which is cut
    // to 0 and not rounded to 1. For 0.9999999 the seconds are 59.99964 and stay 59, so nothing
    // carries into the next degree. With -0.5 the whole degrees are 0, so the minus sign has to be
    // written separately from the number.
    const struct
    {
        double x;
        const char* text;
    } cases[] = {
        {116.5, "116Degree30Minute0Second"},
        {39.9, "39Degree54Minute0Second"},
        {-0.5, "-0Degree30Minute0Second"},
        {-116.5, "-116Degree30Minute0Second"},
        {0.0, "0Degree0Minute0Second"},
        // Decimal values that binary holds a hair below their degrees,
        // minutes and seconds keep them; real fractions of a second are cut.
        {122.3, "122Degree18Minute0Second"},
        {-122.3, "-122Degree18Minute0Second"},
        {0.1, "0Degree6Minute0Second"},
        {116.50025, "116Degree30Minute0Second"},
        {0.9999999, "0Degree59Minute59Second"},
        {180.0, "180Degree0Minute0Second"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LocationDlg::getDMS(c.x), QString::fromLatin1(c.text)) << c.x;
    }
    EXPECT_DOUBLE_EQ(LocationDlg::fromDMS(116, 30, 0), 116.5);
    // The sign of the degrees covers the minutes as well: -(33 + 15 / 60) = -33.25, not -32.75.
    EXPECT_DOUBLE_EQ(LocationDlg::fromDMS(-33, 15, 0), -33.25);
    EXPECT_DOUBLE_EQ(LocationDlg::fromDMS(0, 30, 0), 0.5); // degree fields of 0 count east and north
}

TEST_F(LocationDlgTest, DecimalFieldsShowTheirDmsText)
{
    TestLocationDlg d;
    box(d, "longSpinBox")->setValue(116.5);
    box(d, "latSpinBox")->setValue(39.9);
    EXPECT_EQ(text(d, "longLabel"), "116Degree30Minute0Second");
    EXPECT_EQ(text(d, "latLabel"), "39Degree54Minute0Second");
    click(d, "locationPushButton");
    ASSERT_EQ(d.marks.size(), 1u);
    // Marks carry longitude in x and latitude in y.
    EXPECT_DOUBLE_EQ(d.marks[0].x(), 116.5);
    EXPECT_DOUBLE_EQ(d.marks[0].y(), 39.9);
    EXPECT_EQ(d.labels[0], "Location");
    EXPECT_EQ(d.icons[0], "/images/marker.png");
}

TEST_F(LocationDlgTest, DmsModeGoesToTheConvertedPointAndModesKeepTheirOwnValues)
{
    {
        // The inner scope destroys this dialog before `reopened` is built, so all it stores, up to
        // and including its destruction, is there to be read.
        TestLocationDlg d;
        box(d, "longSpinBox")->setValue(10.25);
        box(d, "latSpinBox")->setValue(-5.5);
        click(d, "degreeMSRadioButton");
        // isHidden() is used because the dialog is not shown: isVisible() would be false for both
        // sets of fields.
        EXPECT_FALSE(box(d, "longSpinBox1")->isHidden());
        EXPECT_TRUE(box(d, "longSpinBox")->isHidden());
        box(d, "longSpinBox1")->setValue(116);
        box(d, "longSpinBox2")->setValue(30);
        box(d, "latSpinBox1")->setValue(-33);
        box(d, "latSpinBox2")->setValue(15);
        // In this mode the label shows the decimal value, the reverse of the decimal mode: -(33 +
        // 15 / 60) with six decimals.
        EXPECT_EQ(text(d, "latLabel"), "-33.250000Degree");
        int sent = 0;
        QObject::connect(&d, &LocationDlg::sentPlaceNode, [&sent] { ++sent; });
        click(d, "locationPushButton");
        ASSERT_EQ(d.marks.size(), 1u);
        EXPECT_DOUBLE_EQ(d.marks[0].x(), 116.5);
        EXPECT_DOUBLE_EQ(d.marks[0].y(), -33.25);
        EXPECT_EQ(sent, 1);
        click(d, "degreeRadioButton");
        EXPECT_DOUBLE_EQ(box(d, "longSpinBox")->value(), 10.25); // not converted
        EXPECT_DOUBLE_EQ(box(d, "latSpinBox")->value(), -5.5);
        // Leaves the dialog in the degree-minute mode when it is destroyed. The last check below
        // finds the decimal button selected again, so the mode is not restored with the values.
        click(d, "degreeMSRadioButton");
        EXPECT_DOUBLE_EQ(box(d, "longSpinBox2")->value(), 30);
        d.findChild<QLineEdit*>("iconPathLineEdit")->setText("/tmp/pin.png");
    }
    TestLocationDlg reopened; // all eight fields and the icon come back
    EXPECT_DOUBLE_EQ(box(reopened, "longSpinBox")->value(), 10.25);
    EXPECT_DOUBLE_EQ(box(reopened, "latSpinBox")->value(), -5.5);
    EXPECT_DOUBLE_EQ(box(reopened, "longSpinBox1")->value(), 116);
    EXPECT_DOUBLE_EQ(box(reopened, "longSpinBox2")->value(), 30);
    EXPECT_DOUBLE_EQ(box(reopened, "latSpinBox1")->value(), -33);
    EXPECT_DOUBLE_EQ(box(reopened, "latSpinBox2")->value(), 15);
    EXPECT_EQ(reopened.findChild<QLineEdit*>("iconPathLineEdit")->text(), "/tmp/pin.png");
    EXPECT_TRUE(reopened.findChild<QRadioButton*>("degreeRadioButton")->isChecked());
}

TEST_F(LocationDlgTest, SearchMarksResultsFromLastToFirst)
{
    TestLocationDlg d;
    d.found = true;
    // The numbers are longitude, then latitude.
    d.answer = {{"A", 1, 2}, {"B", 3, 4}, {"C", 5, 6}};
    int sent = 0;
    QObject::connect(&d, &LocationDlg::sentPlaceNode, [&sent] { ++sent; });
    click(d, "searchPushButton");
    ASSERT_EQ(d.marks.size(), 3u);
    EXPECT_EQ(sent, 3);
    // Going backwards makes the first result the last one marked, so its position, 1 and 2, is
    // what stays in the spin boxes.
    EXPECT_EQ(d.labels, (QStringList{"C", "B", "A"}));
    EXPECT_DOUBLE_EQ(d.marks[2].x(), 1);
    EXPECT_DOUBLE_EQ(box(d, "longSpinBox")->value(), 1);
    EXPECT_DOUBLE_EQ(box(d, "latSpinBox")->value(), 2);
    // Adds the fourth mark, labelled as a plain location and no longer with the name of a search
    // result.
    click(d, "locationPushButton");
    EXPECT_EQ(d.labels.last(), "Location");

    d.found = false;
    click(d, "searchPushButton");
    EXPECT_EQ(d.warnings, 1);
    // Still the three search marks and the one location: a search that finds nothing warns and
    // adds no mark.
    EXPECT_EQ(d.marks.size(), 4u);
}
