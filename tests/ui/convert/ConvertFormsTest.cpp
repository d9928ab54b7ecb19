// The designer forms of the conversion and utility dialogs: the kinds, texts,
// ranges and defaults the dialogs and their users rely on, as each dialog
// stands right after it was built.
#include "AboutDialog.h"
#include "AttributeEditDlg.h"
#include "ConvertFixture.h"
#include "DownloadDialog.h"
#include "LocationDlg.h"
#include "OsgConvDlg.h"
#include "ProgressDialog.h"
#include "VectorCuttingDlg.h"

#include <QComboBox>
#include <QLayout>
#include <QTreeWidget>
#include <QVariant>
#include <functional>
#include <memory>

namespace {

// One row of a form's table: a property of one object, read by name through Qt's property system,
// so that spin boxes, labels and buttons fit into the same table.
struct Expect
{
    const char* object; // object name of a child, or null for the dialog
    // Tested with inherits(), so a class derived from the named one passes too.
    const char* className;
    const char* property;
    // Its type picks the comparison: a double is compared as a number, everything else as text.
    QVariant value;
};

// Goes through the rows in order. The ASSERTs leave only this helper, so a missing object or
// property skips the later rows of that table while the calling test continues.
void checkForm(QWidget& dialog, const std::vector<Expect>& expects)
{
    for (const Expect& e : expects) {
        // Names the row in a failure, such as tzSpinBox.maximum, or dialog.windowTitle for a null
        // object.
        SCOPED_TRACE(std::string(e.object ? e.object : "dialog") + "." + e.property);
        QObject* object = e.object ? dialog.findChild<QObject*>(QLatin1String(e.object)) : &dialog;
        ASSERT_NE(object, nullptr);
        EXPECT_TRUE(object->inherits(e.className)) << object->metaObject()->className();
        const QVariant actual = object->property(e.property);
        // An unknown property gives an invalid QVariant, whose text is empty and could pass for an
        // expected empty text.
        ASSERT_TRUE(actual.isValid());
        // Numbers such as the step 0.1 are compared within rounding error, which a comparison of
        // texts would not allow for.
        if (e.value.type() == QVariant::Double) {
            EXPECT_DOUBLE_EQ(actual.toDouble(), e.value.toDouble());
        } else {
            // Turns false into "false" and 2 into "2", so booleans, integers and texts need no
            // case of their own.
            EXPECT_EQ(actual.toString().toStdString(), e.value.toString().toStdString());
        }
    }
}

} // namespace

// The fixture redirects the settings before each test, so a dialog built in a test body finds no
// values stored by the user in place of the form's defaults.
class ConvertForms : public ConvertFixture
{
};

TEST_F(ConvertForms, ConversionDialogs)
{
    OsgConvDlg model(0);
    checkForm(model, {{nullptr, "QDialog", "windowTitle", "Dialog"},
                      {"choosePushButton", "QPushButton", "text", "Choose Path"},
                      {"dirCheckBox", "QCheckBox", "checked", false},
                      {"outputTextureCheckBox", "QCheckBox", "checked", true},
                      {"outToInCheckBox", "QCheckBox", "text", "Output To Input path"},
                      {"outToInCheckBox", "QCheckBox", "checked", true},
                      {"translationGroupBox", "QGroupBox", "checkable", true},
                      {"translationGroupBox", "QGroupBox", "checked", false},
                      {"txSpinBox", "QDoubleSpinBox", "minimum", -9999999.0},
                      {"tzSpinBox", "QDoubleSpinBox", "maximum", 99999999.0},
                      {"sySpinBox", "QDoubleSpinBox", "minimum", 0.0},
                      {"szSpinBox", "QDoubleSpinBox", "value", 1.0},
                      {"rxSpinBox", "QDoubleSpinBox", "decimals", 2},
                      {"rotateGroupBox", "QGroupBox", "title", "Rotate"},
                      {"simplifySpinBox", "QDoubleSpinBox", "minimum", 0.01},
                      {"simplifySpinBox", "QDoubleSpinBox", "maximum", 1.0},
                      {"simplifySpinBox", "QDoubleSpinBox", "singleStep", 0.1},
                      {"simplifySpinBox", "QDoubleSpinBox", "value", 1.0},
                      {"outputDDSCheckBox", "QCheckBox", "checked", true},
                      {"ddsFlipCheckBox", "QCheckBox", "text", "DDS Flip"},
                      {"enableObjectCacheCheckBox", "QCheckBox", "checked", false},
                      {"progressBar", "QProgressBar", "textVisible", false},
                      {"progressBar", "QProgressBar", "maximumHeight", 2},
                      {"convertPushButton", "QPushButton", "text", "Convert"}});
    // Counts the whole list, so adding or dropping a format means changing this number.
    EXPECT_EQ(model.findChild<QComboBox*>("formatComboBox")->count(), 11);
    ASSERT_NE(model.findChild<QLayout*>("verticalLayout_2"), nullptr);
    // SetFixedSize holds the widget of a layout at the layout's size hint, so the user cannot
    // resize it.
    EXPECT_EQ(model.findChild<QLayout*>("verticalLayout_2")->sizeConstraint(), QLayout::SetFixedSize);

    VectorCuttingDlg cutting;
    // The six decimals and the minimum of 0.000001 belong together: a spin box rounds its limits
    // to its decimals, so with two the minimum would become 0.
    checkForm(cutting, {{"chooseVectorPushButton", "QPushButton", "text", "Choose Path"},
                        {"widthSpinBox", "QDoubleSpinBox", "decimals", 6},
                        {"widthSpinBox", "QDoubleSpinBox", "minimum", 0.000001},
                        {"widthSpinBox", "QDoubleSpinBox", "maximum", 360.0},
                        {"heightSpinBox", "QDoubleSpinBox", "maximum", 180.0},
                        {"heightSpinBox", "QDoubleSpinBox", "value", 90.0},
                        {"heightSpinBox", "QDoubleSpinBox", "maximumWidth", 80},
                        {"methodCheckBox", "QCheckBox", "text", "Method"},
                        {"fontCodeComboBox", "QComboBox", "currentText", "system"},
                        {"driveComboBox", "QComboBox", "currentText", "ESRI Shapefile"},
                        {"stopPushButton", "QPushButton", "enabled", false},
                        {"cuttingPushButton", "QPushButton", "maximumWidth", 100}});
    // The table above checks only the entry selected at the start; this one fixes the place of the
    // second.
    EXPECT_EQ(cutting.findChild<QComboBox*>("driveComboBox")->itemText(1), "GeoJSON");
}

TEST_F(ConvertForms, SearchAndAttributeDialogs)
{
    LocationDlg location;
    // Enter presses the default button of a dialog, so search has that role and query must not.
    // The minute and second signs are not ASCII: QVariant reads a char string as UTF-8, so this
    // file must be kept in that encoding.
    checkForm(location, {{"groupBox", "QGroupBox", "title", "Place Name Search"},
                         {"searchPushButton", "QPushButton", "default", true},
                         {"degreeMSRadioButton", "QRadioButton", "text", "Degress Minute Second"},
                         {"degreeRadioButton", "QRadioButton", "checked", true},
                         {"longSpinBox1", "QDoubleSpinBox", "decimals", 0},
                         {"longSpinBox1", "QDoubleSpinBox", "minimum", -180.0},
                         {"latSpinBox1", "QDoubleSpinBox", "maximum", 90.0},
                         {"latSpinBox3", "QDoubleSpinBox", "maximum", 59.0},
                         {"longSpinBox", "QDoubleSpinBox", "decimals", 10},
                         {"latSpinBox", "QDoubleSpinBox", "minimum", -90.0},
                         {"mLabel1", "QLabel", "text", "′"},
                         {"sLabel2", "QLabel", "text", "″"},
                         {"chooseIconPushButton", "QPushButton", "text", "Choose Icon"},
                         {"locationPushButton", "QPushButton", "text", "Query"},
                         {"locationPushButton", "QPushButton", "default", false},
                         {"cancelPushButton", "QPushButton", "maximumWidth", 80}});

    AttributeEditDlg attributes;
    // With autoDefault off, Enter in a text field does not press the add or delete button.
    checkForm(attributes, {{"addPushButton", "QPushButton", "autoDefault", false},
                           {"changeNamePushButton", "QPushButton", "text", "Change Name"},
                           {"deletePushButton", "QPushButton", "autoDefault", false},
                           {"OKPushButton", "QPushButton", "text", "OK"},
                           {"treeWidget", "QTreeWidget", "columnCount", 2},
                           {"treeWidget", "QTreeWidget", "indentation", 0},
                           {"treeWidget", "QTreeWidget", "minimumWidth", 418},
                           {"treeWidget", "QTreeWidget", "minimumHeight", 343}});
    EXPECT_TRUE(attributes.findChild<QTreeWidget*>("treeWidget")->isHeaderHidden());
}

TEST_F(ConvertForms, UpdaterAndAboutDialogs)
{
    ProgressDialog progress;
    // The maximum of 0 equals the bar's default minimum, which makes Qt show a moving busy bar
    // instead of a percentage. The object named ui_progress_bar is the label with the text, not
    // the bar.
    checkForm(progress, {{nullptr, "QDialog", "windowTitle", "Software Updater"},
                         {"ui_progress_bar", "QLabel", "text", "Checking for updates..."},
                         {"progressBar", "QProgressBar", "maximum", 0},
                         {"progressBar", "QProgressBar", "minimumWidth", 250},
                         {"ui_cancel_button", "QPushButton", "text", "Cancel"}});
    EXPECT_NE(progress.findChild<QWidget*>("button_widget"), nullptr);

    DownloadDialog download;
    checkForm(download, {{"downloadLabel", "QLabel", "text", "Downloading updates"},
                         {"timeLabel", "QLabel", "text", "Time remaining: 0 minutes"},
                         {"progressBar", "QProgressBar", "value", 0},
                         {"openButton", "QPushButton", "enabled", false},
                         {"stopButton", "QPushButton", "text", "Stop"}});
    // isHidden() is needed here: in a dialog not yet shown isVisible() is false for every child,
    // hidden or not.
    EXPECT_TRUE(download.findChild<QWidget*>("openButton")->isHidden());
    for (const char* frame : {"widget", "progressFrame", "buttonFrame"}) {
        EXPECT_NE(download.findChild<QWidget*>(frame), nullptr) << frame;
    }
    EXPECT_TRUE(download.findChild<QWidget*>("downloadLabel")->font().bold());

    AboutDialog about;
    // The style sheet is compared as text only: renaming the image resource means changing this
    // row as well.
    checkForm(about, {{"label_2", "QLabel", "minimumWidth", 128},
                      {"label_2", "QLabel", "styleSheet", "image: url(:/img/halvane_logo);"},
                      {"label_url", "QLabel", "openExternalLinks", true},
                      {"pushButton", "QPushButton", "text", "OK"},
                      {"pushButton", "QPushButton", "maximumWidth", 100}});
    // Layouts belong to the dialog's object tree, so findChild reaches nested ones; EXPECT lets
    // one run report every missing name.
    for (const char* layout : {"horizontalLayout_3", "verticalLayout_title", "horizontalLayout", "verticalLayout"}) {
        EXPECT_NE(about.findChild<QLayout*>(layout), nullptr) << layout;
    }
}
