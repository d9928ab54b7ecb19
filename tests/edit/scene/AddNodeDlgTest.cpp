// The add-layer dialog: its rows and lists per category, the value lists it
// hands to the panels, and its three source probes on files made here.
#include "AddNodeDlg.h"
#include "MaskLayerMouseHandler.h"
#include "SourceFixtures.h"
#include "TestSupport.h"
#include "ViewPointProperty.h"
#include "ZRStringUtil.h"

#include <QApplication>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>
#include <osgEarth/SpatialReference>
#include <osgGA/EventQueue>
#include <osgViewer/View>

using namespace SourceFixtures;

using quorvia_test::formChild;

namespace {

// The files live only as long as the QTemporaryDir, which deletes its directory when it goes out
// of scope.
std::string at(const QTemporaryDir& dir, const char* name)
{
    return dir.filePath(name).toStdString();
}

// Answers the warning box that a probe may show, counting it.
struct WarningCounter
{
    int shown = 0;
    // The zero timer fires in the next event loop that runs. That is the loop of the warning box
    // if the probe opens one, otherwise the processEvents call of the test. The callback holds a
    // pointer to this counter, so the counter must live until then.
    void arm()
    {
        QTimer::singleShot(0, [this] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                ++shown;
                // Closing the box ends its nested loop; without this the probe would never return.
                box->accept();
            }
        });
    }
};

} // namespace

TEST(AddNodeDlgProbes, RastersAndVectorsGiveTheirCodes)
{
    QTemporaryDir dir;
    writeTiff(at(dir, "dem16.tif"), 1, GDT_Int16);
    writeTiff(at(dir, "dem32.tif"), 1, GDT_Float32);
    writeTiff(at(dir, "rgb.tif"), 3, GDT_Byte);
    writeTiff(at(dir, "grey8.tif"), 1, GDT_Byte);
    writeTiff(at(dir, "noprj.tif"), 3, GDT_Byte, false);
    // Written exactly like noprj.tif. Only the writePrj call below sets the two apart, so the
    // different validity results come from that side file.
    writeTiff(at(dir, "withprj.tif"), 3, GDT_Byte, false);
    writePrj(at(dir, "withprj.tif"));
    writeVector(at(dir, "points.shp"), "ESRI Shapefile", wkbPoint, 2);
    writeVector(at(dir, "lines.shp"), "ESRI Shapefile", wkbLineString, 1);
    writeVector(at(dir, "polygons.shp"), "ESRI Shapefile", wkbPolygon, 1);
    writeVector(at(dir, "empty.shp"), "ESRI Shapefile", wkbPolygon, 0);
    // GeoPackages number their features from 1.
    writeVector(at(dir, "areas.gpkg"), "GPKG", wkbPolygon, 1);

    const struct
    {
        const char* file;
        // One band of Int16 or Float32 gives 2. Three bands, or a single Byte band, give 1, and a
        // file that cannot be opened gives 0.
        int elevation;
    } rasters[] = {{"dem16.tif", 2}, {"dem32.tif", 2}, {"rgb.tif", 1}, {"grey8.tif", 1}, {"missing.tif", 0}};
    for (const auto& r : rasters) {
        EXPECT_EQ(AddNodeDlg::isElevationFile(at(dir, r.file)), r.elevation) << r.file;
    }

    const struct
    {
        const char* file;
        const char* driver;
        // The missing file is refused for gdal but accepted for tms, so the file itself is
        // examined only for some drivers.
        bool valid;
    } formats[] = {{"rgb.tif", "gdal", true},
                   {"noprj.tif", "gdal", false},
                   {"withprj.tif", "gdal", true},
                   {"missing.tif", "gdal", false},
                   {"missing.tif", "tms", true}};
    for (const auto& f : formats) {
        EXPECT_EQ(AddNodeDlg::isValidFormat(nullptr, at(dir, f.file), f.driver), f.valid) << f.file << " " << f.driver;
    }

    const struct
    {
        const char* file;
        int category;
        int code;
        // The empty file gives -1 in all three categories tried, but only category 4 also warns
        // the user.
        int warnings;
    } shapes[] = {{"points.shp", 4, 0, 0}, {"lines.shp", 4, 1, 0},  {"polygons.shp", 4, 2, 0}, {"empty.shp", 2, -1, 0},
                  {"empty.shp", 3, -1, 0}, {"empty.shp", 4, -1, 1}, {"nothing.shp", 4, 4, 0},  {"areas.gpkg", 4, 2, 0}};
    for (const auto& s : shapes) {
        WarningCounter warnings;
        // Must come before the probe, because a warning box blocks inside the call.
        warnings.arm();
        EXPECT_EQ(AddNodeDlg::getShapeType(nullptr, at(dir, s.file), s.category), s.code) << s.file;
        // When no box opened, the timer is still pending. Running it here keeps it from firing
        // after the counter has been destroyed at the end of the loop body.
        QApplication::processEvents();
        EXPECT_EQ(warnings.shown, s.warnings) << s.file << " category " << s.category;
    }
}

TEST(AddNodeDlgForm, RowsAndDriversFollowTheCategory)
{
    const struct
    {
        int category;
        bool name, driver, view, workgroup, url, height;
        // Zero where the category has no driver row; the count is compared only if the combo
        // exists.
        int drivers;
        // A null pointer skips the check of the preselected driver. The empty strings belong to
        // categories without a driver combo and are never compared.
        const char* selected;
        // The trailing 3 is the first constructor argument. Null means that the name is not
        // checked, as for category 9, which has a name field.
        const char* defaultName;
    } cases[] = {
        {0, true, true, true, true, true, false, 19, "gdal", "imagelayer3"},
        {1, true, true, false, true, true, false, 8, "gdal", "elevationlayer3"},
        {2, true, false, true, true, true, false, 0, "", "featuremodellayer3"},
        {3, true, true, false, true, true, false, 6, "ogr", "featuresourcelayer3"},
        {4, true, true, true, true, true, false, 6, "ogr", "vectorlayer3"},
        {6, false, true, false, false, false, false, 4, nullptr, nullptr},
        {8, false, true, false, false, false, false, 7, nullptr, nullptr},
        {9, true, false, false, true, false, true, 0, "", nullptr},
    };
    for (const auto& c : cases) {
        AddNodeDlg dlg(3, c.category, "title");
        SCOPED_TRACE(c.category);
        // A row the category has not is gone from the form.
        auto* nameEdit = dlg.findChild<QLineEdit*>("nameEdit");
        // findChild gives null for a row that is not in the form, so presence is tested by
        // comparing the pointer with the expected flag.
        auto* driverCombo = dlg.findChild<QComboBox*>("driverCombo");
        auto* is2d3dCombo = dlg.findChild<QComboBox*>("is2d3dCombo");
        EXPECT_EQ(nameEdit != nullptr, c.name);
        EXPECT_EQ(driverCombo != nullptr, c.driver);
        EXPECT_EQ(is2d3dCombo != nullptr, c.view);
        EXPECT_EQ(dlg.findChild<QLineEdit*>("workGroupEdit") != nullptr, c.workgroup);
        EXPECT_EQ(dlg.findChild<QLineEdit*>("urlEdit") != nullptr, c.url);
        EXPECT_EQ(dlg.findChild<QDoubleSpinBox*>("heightSpin") != nullptr, c.height);
        if (driverCombo) {
            EXPECT_EQ(driverCombo->count(), c.drivers);
            if (c.selected) {
                EXPECT_EQ(driverCombo->currentText().toStdString(), c.selected);
            }
        }
        if (is2d3dCombo) {
            EXPECT_EQ(is2d3dCombo->currentText().toStdString(), "map_3d");
            EXPECT_EQ(is2d3dCombo->count(), 3);
        }
        if (c.defaultName) {
            EXPECT_EQ(nameEdit->text().toStdString(), c.defaultName);
        }
        // The defaults did not reach the colour-ramp slot.
        EXPECT_FALSE(dlg.elevationGroupBuilt);
    }
}

TEST(AddNodeDlgForm, ColourRampAddsTheElevationSourceAndAmpEntitiesAreDecoded)
{
    AddNodeDlg dlg(1, 0, "add image");
    // Holds one encoded and one plain ampersand: "&amp;b" must become "&b", while "&c" must stay
    // as it is.
    formChild<QLineEdit>(dlg, "urlEdit")->setText("http://host/t?a=1&amp;b=2&c=3");
    formChild<QLineEdit>(dlg, "workGroupEdit")->setText("wg");
    // Choosing this driver is what builds the elevation group, so its fields can be looked up only
    // after this line.
    formChild<QComboBox>(dlg, "driverCombo")->setCurrentText("colorramp");
    ASSERT_TRUE(dlg.elevationGroupBuilt);
    EXPECT_FALSE(formChild<QGroupBox>(dlg, "elevationGroup")->isHidden());
    EXPECT_EQ(formChild<QLineEdit>(dlg, "elevationNameEdit")->text().toStdString(), "elevation");
    EXPECT_EQ(formChild<QComboBox>(dlg, "elevationDriverCombo")->currentText().toStdString(), "tms");
    formChild<QLineEdit>(dlg, "elevationUrlEdit")->setText("e?x=1&amp;y=2");

    // Eight values: the name, driver, source and view of the layer, then the three elevation
    // fields, and the work group last. Code that reads the list by position depends on this order.
    const std::vector<std::string> ramp = dlg.imageValues();
    const std::vector<std::string> expected{
        "imagelayer1", "colorramp", "http://host/t?a=1&b=2&c=3", "map_3d", "elevation", "tms", "e?x=1&y=2", "wg"};
    EXPECT_EQ(ramp, expected);

    // Another driver hides the group but does not delete it, so it can still be found. Its three
    // values leave the list: eight become five.
    formChild<QComboBox>(dlg, "driverCombo")->setCurrentText("xyz");
    EXPECT_TRUE(formChild<QGroupBox>(dlg, "elevationGroup")->isHidden());
    EXPECT_EQ(dlg.imageValues().size(), 5u);
}

TEST(AddNodeDlgForm, ValueListsPerCategoryAndKeysByIndex)
{
    // Category 1 has no view combo, yet its list still carries "map_3d" in fourth place, so the
    // positions match those of the five image values.
    AddNodeDlg elevation(2, 1, "t");
    formChild<QLineEdit>(elevation, "urlEdit")->setText("dem.tif");
    EXPECT_EQ(elevation.elevationValues(),
              (std::vector<std::string>{"elevationlayer2", "gdal", "dem.tif", "map_3d", ""}));

    // Without a driver row the list has four values and the source moves up to second place.
    AddNodeDlg featureModel(1, 2, "t");
    formChild<QLineEdit>(featureModel, "urlEdit")->setText("a.shp");
    EXPECT_EQ(featureModel.featureModelValues(),
              (std::vector<std::string>{"featuremodellayer1", "a.shp", "map_3d", ""}));

    AddNodeDlg vector(1, 4, "t");
    // Index 0 is "map_2d_3d", not the preselected "map_3d", so the value must come from the combo.
    formChild<QComboBox>(vector, "is2d3dCombo")->setCurrentIndex(0);
    EXPECT_EQ(vector.vectorValues(), (std::vector<std::string>{"vectorlayer1", "ogr", "", "map_2d_3d", ""}));

    AddNodeDlg other(1, 6, "t");
    EXPECT_EQ(other.chosenKey().toStdString(), "geodetic_graticule");
    // The last of the four entries; together with index 0 above it checks both ends of the mapping
    // from index to key.
    formChild<QComboBox>(other, "driverCombo")->setCurrentIndex(3);
    EXPECT_EQ(other.chosenKey().toStdString(), "gars_graticule");
    AddNodeDlg extensions(1, 8, "t");
    formChild<QComboBox>(extensions, "driverCombo")->setCurrentIndex(6);
    EXPECT_EQ(extensions.chosenKey().toStdString(), "terrainshader");
}

namespace {

// Where a widget lies in the dialog.
QRect placeIn(const QWidget& dialog, const QWidget* w)
{
    // mapTo adds up the offsets of all parents, so a field inside a group box can be compared with
    // one placed directly in the dialog. The dialog must be an ancestor of the widget, and the
    // layout must already have run.
    return QRect(w->mapTo(&dialog, QPoint(0, 0)), w->size());
}

} // namespace

TEST(AddNodeDlgForm, EveryFormShowsItsRowsInOrderAboveItsButtonsAndFitsTheScreen)
{
    const struct
    {
        int category;
        std::vector<const char*> fields; // top to bottom
    } cases[] = {
        {0, {"nameEdit", "driverCombo", "is2d3dCombo", "workGroupEdit", "urlEdit"}},
        {1, {"nameEdit", "driverCombo", "workGroupEdit", "urlEdit"}},
        {2, {"nameEdit", "is2d3dCombo", "workGroupEdit", "urlEdit"}},
        {3, {"nameEdit", "driverCombo", "workGroupEdit", "urlEdit"}},
        {4, {"nameEdit", "driverCombo", "is2d3dCombo", "workGroupEdit", "urlEdit"}},
        {6, {"driverCombo"}},
        {8, {"driverCombo"}},
        {9, {"nameEdit", "workGroupEdit", "heightSpin"}},
        {10,
         {"nameEdit", "longEdit", "latEdit", "heightEdit", "headingEdit", "pitchEdit", "rangeEdit", "workGroupEdit"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.category);
        // Category 10 uses a longer constructor. The typed null pointer tells the compiler which
        // overload is meant, which a bare nullptr might not.
        std::unique_ptr<AddNodeDlg> dlg =
            c.category == 10
                ? std::make_unique<AddNodeDlg>(1, 10, "t", nullptr, static_cast<ViewPointProperty*>(nullptr))
                : std::make_unique<AddNodeDlg>(1, c.category, "t");
        // Has to come before any geometry is read, since positions and visibility mean nothing
        // until the dialog is shown.
        const QSize frame = quorvia_test::showAndPicture(*dlg, QString("AddNodeDlg-%1").arg(c.category));
        EXPECT_LE(frame.width(), 1600);
        EXPECT_LE(frame.height(), 1000);
        const QRect inside = dlg->rect();
        // Carries the bottom edge of the previous field from one pass to the next, and after the
        // loop that of the last field, which the buttons are checked against.
        int below = 0;
        for (const char* name : c.fields) {
            auto* field = dlg->findChild<QWidget*>(name);
            ASSERT_NE(field, nullptr) << name;
            ASSERT_TRUE(field->isVisible()) << name;
            const QRect r = placeIn(*dlg, field);
            EXPECT_TRUE(inside.contains(r)) << name;
            EXPECT_GE(r.top(), below) << name << " is not below the row before it";
            // Catches a field that is present and visible but squeezed too narrow to use.
            EXPECT_GE(r.width(), 60) << name;
            below = r.bottom();
        }
        auto* urlEdit = dlg->findChild<QLineEdit*>("urlEdit");
        // A file chooser button is expected exactly where there is a source field to fill.
        const bool chooser = urlEdit != nullptr;
        EXPECT_EQ(dlg->findChild<QPushButton*>("chooseButton") != nullptr, chooser);
        if (chooser) {
            const QRect url = placeIn(*dlg, urlEdit);
            const QRect choose = placeIn(*dlg, dlg->findChild<QPushButton*>("chooseButton"));
            EXPECT_GT(choose.left(), url.right());
            // The strip spans the dialog at the height of the source field. Touching it is enough
            // to count as the same row, so button and field may differ in height.
            EXPECT_TRUE(choose.intersects(QRect(0, url.top(), inside.width(), url.height())));
        }
        for (const char* name : {"okButton", "cancelButton"}) {
            auto* button = dlg->findChild<QPushButton*>(name);
            ASSERT_NE(button, nullptr) << name;
            const QRect r = placeIn(*dlg, button);
            EXPECT_TRUE(inside.contains(r)) << name;
            EXPECT_GT(r.top(), below) << name << " is not below the rows";
        }
    }
}

TEST(AddNodeDlgForm, TheColourRampBoxShowsBetweenTheRowsAndTheButtonsAndTheDialogGrowsWithIt)
{
    AddNodeDlg dlg(1, 0, "add image");
    quorvia_test::showAndPicture(dlg, "AddNodeDlg-0-gdal");
    // The height without the box, against which both the growth and the later return are measured.
    const int before = dlg.height();
    formChild<QComboBox>(dlg, "driverCombo")->setCurrentText("colorramp");
    ASSERT_TRUE(dlg.elevationGroupBuilt);
    const QSize frame = quorvia_test::showAndPicture(dlg, "AddNodeDlg-0-colorramp");
    EXPECT_LE(frame.height(), 1000);
    EXPECT_GT(dlg.height(), before);
    const QRect box = placeIn(dlg, formChild<QGroupBox>(dlg, "elevationGroup"));
    EXPECT_TRUE(dlg.rect().contains(box));
    EXPECT_GT(box.top(), placeIn(dlg, formChild<QLineEdit>(dlg, "urlEdit")).bottom());
    EXPECT_LT(box.bottom(), placeIn(dlg, dlg.findChild<QPushButton*>("okButton")).top());
    // The casts give the braced list one common element type; without them the loop could not
    // deduce it from different widget classes.
    for (QWidget* field : {static_cast<QWidget*>(formChild<QLineEdit>(dlg, "elevationNameEdit")),
                           static_cast<QWidget*>(formChild<QComboBox>(dlg, "elevationDriverCombo")),
                           static_cast<QWidget*>(formChild<QLineEdit>(dlg, "elevationUrlEdit"))}) {
        EXPECT_TRUE(field->isVisible());
        EXPECT_TRUE(box.contains(placeIn(dlg, field)));
    }
    auto* chooseEle = dlg.findChild<QPushButton*>("chooseEleButton");
    ASSERT_NE(chooseEle, nullptr);
    EXPECT_TRUE(box.contains(placeIn(dlg, chooseEle)));

    formChild<QComboBox>(dlg, "driverCombo")->setCurrentText("gdal");
    // Layout changes after hiding the box are delivered as posted events, so the height is settled
    // only once these have run.
    QApplication::processEvents();
    EXPECT_EQ(dlg.height(), before);
}

TEST(AddNodeDlgForm, EachButtonReachesItsSlot)
{
    // OK accepts; cancel rejects and ends the current tool.
    const struct
    {
        const char* button;
        int result;
        // The tool id is set to 7 before each click: OK must leave it alone and cancel must reset
        // it to 0.
        int toolAfter;
    } closers[] = {{"okButton", QDialog::Accepted, 7}, {"cancelButton", QDialog::Rejected, 0}};
    for (const auto& c : closers) {
        SCOPED_TRACE(c.button);
        AddNodeDlg dlg(1, 1, "t");
        ZRStringUtil::setCurID(7);
        auto* button = dlg.findChild<QPushButton*>(c.button);
        ASSERT_NE(button, nullptr);
        // Queued beforehand because exec blocks; the click is delivered by the dialog's own event
        // loop.
        QTimer::singleShot(0, button, &QPushButton::click);
        // A button that reaches nothing leaves the dialog open: end it then.
        QTimer::singleShot(10000, &dlg, [&dlg] { dlg.done(-1); });
        // The fallback ends with -1, which is neither Accepted nor Rejected, so a dead button
        // fails here instead of hanging the run. The timer is bound to the dialog and dies with
        // it.
        EXPECT_EQ(dlg.exec(), c.result);
        EXPECT_EQ(ZRStringUtil::getCurID(), c.toolAfter);
    }
    ZRStringUtil::setCurID(0);

    // The choosers open with their titles; cancelled, they empty their field.
    const struct
    {
        // The driver decides what the same button opens: bgc asks for a directory, gdal for a
        // file.
        const char* driver;
        const char* button;
        const char* title;
    } choosers[] = {{"gdal", "chooseButton", "choose file"},
                    {"bgc", "chooseButton", "Choose Directory"},
                    {"colorramp", "chooseEleButton", "choose file"}};
    for (const auto& c : choosers) {
        SCOPED_TRACE(c.driver);
        AddNodeDlg dlg(1, 0, "t");
        formChild<QComboBox>(dlg, "driverCombo")->setCurrentText(c.driver);
        QLineEdit* field =
            dlg.findChild<QLineEdit*>(QString(c.button) == "chooseEleButton" ? "elevationUrlEdit" : "urlEdit");
        ASSERT_NE(field, nullptr);
        // Filled beforehand so that the emptying after a cancelled choice can be seen.
        field->setText("before.tif");
        QString title;
        QTimer answer;
        // The chooser blocks inside click, so a repeating timer looks for it from within that
        // nested loop. It keeps trying until the chooser is the active modal widget, then notes
        // the title and cancels.
        QObject::connect(&answer, &QTimer::timeout, [&] {
            if (auto* chooser = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
                title = chooser->windowTitle();
                chooser->reject();
                answer.stop();
            }
        });
        answer.start(10);
        auto* button = dlg.findChild<QPushButton*>(c.button);
        ASSERT_NE(button, nullptr);
        button->click();
        // If no chooser was met the title is still empty and the comparison fails.
        EXPECT_EQ(title.toStdString(), c.title);
        EXPECT_TRUE(field->text().isEmpty());
    }
}

namespace {

// The outline handler with the terrain replaced by the window position.
struct FlatMaskHandler : public MaskLayerMouseHandler
{
    using MaskLayerMouseHandler::MaskLayerMouseHandler;

protected:
    // Divides window positions by ten to get degrees, so a click at (15, 45) becomes the point 1.5
    // 4.5. It reports a hit every time, so no test depends on terrain.
    bool pointUnderMouse(const osgGA::GUIEventAdapter& ea, osgGA::GUIActionAdapter&, osgEarth::GeoPoint& out) override
    {
        out = osgEarth::GeoPoint(osgEarth::SpatialReference::get("wgs84"), ea.getX() / 10.0, ea.getY() / 10.0, 0.0);
        return true;
    }
};

struct Events
{
    osg::ref_ptr<osgGA::EventQueue> queue = new osgGA::EventQueue;
    osg::ref_ptr<osgViewer::View> view = new osgViewer::View;

    // The view serves as the action adapter that handle expects. The result tells whether the
    // handler consumed the event.
    bool send(MaskLayerMouseHandler& handler, osgGA::GUIEventAdapter* ea) { return handler.handle(*ea, *view); }
    bool press(MaskLayerMouseHandler& h, float x, float y) { return send(h, queue->mouseButtonPress(x, y, 1)); }
    bool release(MaskLayerMouseHandler& h, float x, float y) { return send(h, queue->mouseButtonRelease(x, y, 1)); }
    bool doubleClick(MaskLayerMouseHandler& h, float x, float y)
    {
        return send(h, queue->mouseDoubleButtonPress(x, y, 1));
    }
    // Press and release at the same position, which the handler takes as one point.
    void click(MaskLayerMouseHandler& h, float x, float y)
    {
        press(h, x, y);
        release(h, x, y);
    }
};

} // namespace

TEST(AddNodeDlgCapture, FourClicksGiveAFourPointOutlineWrittenInTheCLocale)
{
    // The default locale holds for the whole process, so it is kept here and put back at the end.
    const QLocale saved;
    // German writes a decimal comma. In the outline a comma separates points, so 1.5 written as
    // "1,5" would break the text.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    AddNodeDlg dlg(1, 9, "add mask");
    formChild<QLineEdit>(dlg, "nameEdit")->setText("mask");
    osg::ref_ptr<FlatMaskHandler> handler = new FlatMaskHandler(&dlg, nullptr);
    Events events;

    events.click(*handler, 10, 20);
    events.click(*handler, 30, 20);
    // A press and a release one pixel apart add no point.
    events.press(*handler, 40, 40);
    events.release(*handler, 41, 40);
    events.click(*handler, 30, 40);
    // The window system's double click: press, release, double click, release.
    events.press(*handler, 15, 45);
    events.release(*handler, 15, 45);
    // The press and release before it already added the fourth point, so the double click only
    // ends the drawing and adds no second copy.
    EXPECT_TRUE(events.doubleClick(*handler, 15, 45));
    EXPECT_FALSE(events.release(*handler, 15, 45));
    EXPECT_TRUE(handler->finished);

    // Each point carries the word "height" in place of a number, and the first point is not
    // repeated at the end of the ring.
    EXPECT_EQ(dlg.getMaskWkt().toStdString(), "POLYGON((1 2 height,3 2 height,3 4 height,1.5 4.5 height))");
    const QStringList values = dlg.maskValues();
    ASSERT_EQ(values.size(), 3);
    // maskValues puts the height, with two decimals, in place of the word at each of the four
    // points.
    EXPECT_EQ(values.at(1).toStdString(), "POLYGON((1 2 100.00,3 2 100.00,3 4 100.00,1.5 4.5 100.00))");
    QLocale::setDefault(saved);
}

TEST(AddNodeDlgCapture, ADoubleClickWithTooFewPointsHandsNothingOver)
{
    AddNodeDlg dlg(1, 9, "add mask");
    osg::ref_ptr<FlatMaskHandler> handler = new FlatMaskHandler(&dlg, nullptr);
    Events events;
    events.click(*handler, 10, 10);
    events.press(*handler, 20, 20);
    events.release(*handler, 20, 20);
    // Only two points exist by now, one from the click and one from the press and release. The
    // event is still consumed although no outline results.
    EXPECT_TRUE(events.doubleClick(*handler, 20, 20));
    EXPECT_TRUE(dlg.getMaskWkt().isEmpty());
    // Moves outside a drawing are ignored and not consumed.
    EXPECT_FALSE(events.send(*handler, events.queue->mouseMotion(5, 5)));
    // Events still queued after the outline is taken away do nothing.
    handler->removeNode();
    events.click(*handler, 10, 10);
    EXPECT_FALSE(events.send(*handler, events.queue->mouseMotion(6, 6)));
    // The same kind of event was consumed above; after removeNode the handler lets it pass.
    EXPECT_FALSE(events.doubleClick(*handler, 10, 10));
}
