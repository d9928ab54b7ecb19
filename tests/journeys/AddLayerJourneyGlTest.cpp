// Adding every kind of map item through Layers > "add ..." as a user does:
// the dialog shows its fields, OK adds the item to the maps and the scene
// tree, and a copy saved and opened again still holds it.
#include "JourneyHost.h"

#include "DriverFixtures.h"
#include "TestSupport.h"
#include <osgEarthQt/ViewWidget>

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTreeWidgetItem>
#include <functional>
#include <gtest/gtest.h>
#include <osgEarth/Map>

namespace {

// The raster the image kinds show: the world fixture's colours over 100..120E,
// 20..40N, yellow (255, 255, 100) there, around the bundled map's viewpoint.
const double west = 100, south = 20, east = 120, north = 40;

// The picture is 64 pixels across 20 degrees, about 0.3 degrees a pixel. A failed write is a
// non-fatal failure, so the path comes back either way.
QString makeTiff(JourneyHost& host)
{
    const QString path = host.tempPath("patch.tif");
    EXPECT_TRUE(quorvia_test::writeWorldTiff(path.toStdString(), 64, 64, west, south, east, north));
    return path;
}

// The heights form a tilted plane, so neighbouring samples differ throughout: 100 * 10 + 20 * 5 =
// 1100 at the south-west corner and 120 * 10 + 40 * 5 = 1400 at the north-east one.
QString makeDem(JourneyHost& host)
{
    const QString path = host.tempPath("hills.tif");
    EXPECT_TRUE(quorvia_test::writeHeightTiff(path.toStdString(), 64, 64, west, south, east, north,
                                              [](double lon, double lat) { return float(lon * 10 + lat * 5); }));
    return path;
}

// Runs a GDAL program; the test fails when it does.
void runGdal(const QString& program, const QStringList& args)
{
    // waitForFinished gives false both when the program cannot be started and when it runs past
    // two minutes. The assertions return from this function only, so a maker calling it carries on
    // to its own return, and the test asks HasFatalFailure afterwards.
    QProcess p;
    p.start(program, args);
    ASSERT_TRUE(p.waitForFinished(120000)) << program.toStdString();
    ASSERT_EQ(p.exitCode(), 0) << program.toStdString() << ": " << p.readAllStandardError().toStdString();
}

// Has to run in two steps, as gdaladdo adds its levels to the store gdal_translate has written.
// The factors 2, 4, 8 and 16 give levels down to a sixteenth of the full resolution.
QString makeMbtiles(JourneyHost& host)
{
    // Fine enough for the globe's levels about the viewpoint, with the
    // coarser levels as overviews.
    const QString tiff = host.tempPath("fine.tif");
    EXPECT_TRUE(quorvia_test::writeWorldTiff(tiff.toStdString(), 1024, 1024, west, south, east, north));
    const QString path = host.tempPath("patch.mbtiles");
    runGdal("gdal_translate", {"-q", "-of", "MBTiles", tiff, path});
    runGdal("gdaladdo", {"-q", path, "2", "4", "8", "16"});
    return path;
}

// A store of one level, as GDAL converts a raster without overviews: the
// globe seen from space needs tiles far coarser than it holds.
QString makeOneLevelMbtiles(JourneyHost& host)
{
    const QString tiff = host.tempPath("fine.tif");
    EXPECT_TRUE(quorvia_test::writeWorldTiff(tiff.toStdString(), 1024, 1024, west, south, east, north));
    const QString path = host.tempPath("one-level.mbtiles");
    runGdal("gdal_translate", {"-q", "-of", "MBTiles", tiff, path});
    return path;
}

// Cuts the patch into a folder of tiles for levels 0 to 4 in plain longitude and latitude. With
// "--tmscompatible" level 0 is two tiles side by side, as the geodetic TMS profile has it. What
// goes into the url field is the XML description gdal2tiles writes beside the tiles, not the
// folder, and "-w none" leaves out the web viewer pages.
QString makeTms(JourneyHost& host)
{
    const QString tiff = makeTiff(host);
    const QString folder = host.tempPath("tms");
    runGdal("gdal2tiles.py", {"-q", "-p", "geodetic", "--tmscompatible", "-z", "0-4", "-w", "none", tiff, folder});
    return folder + "/tilemapresource.xml";
}

// One square of 105..115E, 25..35N, inside the area the rasters cover. The ring repeats its first
// corner at the end, as GeoJSON asks of a closed ring. The QFile is closed when the function
// returns, which flushes the text before anyone reads the path.
QString makePolygons(JourneyHost& host)
{
    const QString path = host.tempPath("block.geojson");
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(R"({"type":"FeatureCollection","features":[{"type":"Feature","properties":{"name":"block"},)"
            R"("geometry":{"type":"Polygon","coordinates":[[[105,25],[115,25],[115,35],[105,35],[105,25]]]}}]})");
    return path;
}

// What a user types into the form.
struct Form
{
    QString name;                                // typed into the name field (empty: the default stays)
    QString driver;                              // chosen from the driver list (empty: the default stays)
    QString view;                                // chosen from the map view list (empty: the default stays)
    // Called once the host has started and before the dialog opens, since it needs the host's
    // temporary folder. A null function leaves the url field as the dialog shows it.
    std::function<QString(JourneyHost&)> source; // typed into the url field
};

// One row of the table at the end of the suite. The rows fill it by position, so a field added or
// moved here has to be moved in them as well.
struct Kind
{
    // Also becomes the last part of the test's name, so it must be unique in the table and hold
    // only letters, digits and underscores: "mbtiles_one_level", not "mbtiles one level".
    const char* label;  // the picture's name
    const char* button; // Layers > this
    Form form;
    const char* saved; // the saved document holds this text
    // When set, the test also looks up the image layer by form.name in both maps, so such a row
    // needs a name and a view choice that puts the layer in both.
    bool imagery;      // the views show the yellow patch
};

// Works through key events, so the dialog sees the same edit signals as from a user. Ctrl+A and
// Delete come first because typing alone would add to the default text. The null check returns
// from here only, hence the ASSERT_NO_FATAL_FAILURE around the calls.
void retype(QLineEdit* edit, const QString& text)
{
    ASSERT_NE(edit, nullptr);
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
}

// Compares a mean around the centre instead of one pixel, with room for filtering and shading. The
// patch's (255, 255, 100) passes; white fails because its blue is 255, and blue or green ground
// fails on red.
bool yellowAtCentre(JourneyHost& host, int view)
{
    const QImage image = host.viewImage(view);
    const QColor c = quorvia_test::meanColor(image, image.width() / 2, image.height() / 2, 3);
    return c.red() > 200 && c.green() > 200 && c.blue() < 150;
}

// GoogleTest finds this by argument-dependent lookup when it describes a parameter, so it has to
// stay in the namespace of Kind. Without it a failing row would be printed as raw bytes.
void PrintTo(const Kind& kind, std::ostream* os)
{
    *os << kind.label;
}

// Adds nothing to the base class; it gives TEST_P and the instantiation a common suite name.
class AddLayerJourney : public ::testing::TestWithParam<Kind>
{
};

} // namespace

// Runs once for each row of the table. The row's empty fields switch off the steps that would use
// them, so kinds without a name are judged by the tree's growth and the saved text alone.
TEST_P(AddLayerJourney, TheFormShowsAndTheItemReachesTheMapsTheTreeAndTheSavedDocument)
{
    const Kind& kind = GetParam();
    JourneyHost host;
    ASSERT_NO_FATAL_FAILURE(host.start());
    ASSERT_NO_FATAL_FAILURE(host.waitSettled());
    // The file is made before the dialog opens, so a slow GDAL run does not eat into the time
    // allowed for the dialog. A fatal failure inside the maker does not stop this function, which
    // is why the next line asks for it.
    const QString source = kind.form.source ? kind.form.source(host) : QString();
    ASSERT_FALSE(HasFatalFailure());
    // Taken before the item is added, as the later check compares the number of entries. It is the
    // one tree check that rows without a name have.
    const QStringList treeBefore = host.treeTexts();

    // The first function opens the dialog and the second works it. Capturing by reference is sound
    // here because expectDialog keeps neither function after it returns.
    host.expectDialog([&] { host.clickRibbon("Layers", kind.button); },
                      [&](QWidget* dialog) {
                          host.writePng(dialog, QString(kind.label) + "-dialog");
                          EXPECT_TRUE(JourneyHost::layoutProblems(dialog).isEmpty())
                              << JourneyHost::layoutProblems(dialog).join("\n").toStdString();
                          // A form whose fields all failed to appear would still have a frame and
                          // buttons, and so could pass the layout check; its small height gives it
                          // away.
                          EXPECT_GT(dialog->height(), 100) << "an empty dialog";
                          auto* ok = JourneyHost::buttonByText(dialog, "OK");
                          ASSERT_NE(ok, nullptr);
                          EXPECT_TRUE(ok->isVisible());
                          if (!kind.form.driver.isEmpty()) {
                              auto* driver = dialog->findChild<QComboBox*>("driverCombo");
                              ASSERT_NE(driver, nullptr);
                              ASSERT_TRUE(driver->isVisible());
                              driver->setCurrentText(kind.form.driver);
                              // On a list that is not editable, setCurrentText ignores a text the
                              // list does not hold. Reading it back turns a driver missing from
                              // the list into a failure here instead of a puzzling one after OK.
                              ASSERT_EQ(driver->currentText(), kind.form.driver);
                          }
                          if (!kind.form.view.isEmpty()) {
                              auto* view = dialog->findChild<QComboBox*>("is2d3dCombo");
                              ASSERT_NE(view, nullptr);
                              view->setCurrentText(kind.form.view);
                          }
                          if (!kind.form.name.isEmpty()) {
                              ASSERT_NO_FATAL_FAILURE(
                                  retype(dialog->findChild<QLineEdit*>("nameEdit"), kind.form.name));
                          }
                          if (!source.isEmpty()) {
                              ASSERT_NO_FATAL_FAILURE(retype(dialog->findChild<QLineEdit*>("urlEdit"), source));
                          }
                          // Taken before OK, since the click may close the dialog and leave
                          // nothing to picture.
                          host.writePng(dialog, QString(kind.label) + "-filled");
                          host.click(ok);
                      });
    // An ASSERT inside the handler leaves only the handler, and expectDialog then returns as
    // usual. This carries such a failure on to the test, which would otherwise go looking for an
    // item that was never added.
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(host.openWindows().isEmpty());

    // The tree files the new item.
    EXPECT_TRUE(host.waitFor([&] { return host.treeTexts().size() > treeBefore.size(); }, 10000))
        << host.treeTexts().join("\n").toStdString();
    if (!kind.form.name.isEmpty()) {
        EXPECT_NE(host.treeItem(kind.form.name), nullptr) << host.treeTexts().join("\n").toStdString();
    }
    ASSERT_NO_FATAL_FAILURE(host.waitSettled());
    host.writeViewPngs(QString(kind.label) + "-added");
    osgApp* scene = host.window()->sceneRecord();
    if (kind.imagery) {
        // The globe and the flat map hold separate Map objects, so a layer filed in one says
        // nothing about the other.
        for (osgEarth::Map* map : {scene->_map.get(), scene->_map2d.get()})
            EXPECT_NE(map->getImageLayerByName(kind.form.name.toStdString()), nullptr);
        // The views may go quiet before the patch is drawn, so the colour is polled for up to 30
        // seconds. Both centres must be yellow in the same poll; one view alone does not pass.
        EXPECT_TRUE(host.waitFor([&] { return yellowAtCentre(host, 0) && yellowAtCentre(host, 1); }, 30000))
            << "the patch shows in neither view";
    }

    // Saved and opened again, the item is still there.
    const QString copy = host.tempPath("with-layer.earth");
    const QString text = host.saveAs(copy);
    // The row gives only a file name, or a word for the kinds without a file, so the check holds
    // whether the document keeps a relative or an absolute path.
    EXPECT_TRUE(text.contains(kind.saved)) << text.toStdString();
    // Opening the copy shows that the item survives reading as well as writing. The tree is
    // searched afresh afterwards, because items found before the document changed may no longer
    // exist.
    ASSERT_NO_FATAL_FAILURE(host.openThroughRibbon(copy));
    EXPECT_TRUE(host.window()->layerFailures().isEmpty()) << host.window()->layerFailures().join("\n").toStdString();
    if (!kind.form.name.isEmpty()) {
        EXPECT_NE(host.treeItem(kind.form.name), nullptr) << host.treeTexts().join("\n").toStdString();
    }
    if (kind.imagery) {
        // Lets the reopened document finish its first round of drawing before the colour is
        // polled; the picture is written only after that, so it shows the final state.
        ASSERT_NO_FATAL_FAILURE(host.waitSettled());
        EXPECT_TRUE(host.waitFor([&] { return yellowAtCentre(host, 0) && yellowAtCentre(host, 1); }, 30000))
            << "the reopened patch shows in neither view";
        host.writeViewPngs(QString(kind.label) + "-reopened");
    }
}

// The inner braces are name, driver, view and source. The four imagery rows pick "map_2d_3d", as
// the test expects their layer in both maps. The last function turns the label into the test's
// name, giving for example "EveryKind/AddLayerJourney.<test>/geotiff", which can be used to run
// one row by itself.
INSTANTIATE_TEST_SUITE_P(
    EveryKind, AddLayerJourney,
    ::testing::Values(
        Kind{"geotiff", "add image", {"patch", "gdal", "map_2d_3d", makeTiff}, "patch.tif", true},
        Kind{"mbtiles", "add image", {"store", "mbtiles", "map_2d_3d", makeMbtiles}, "patch.mbtiles", true},
        Kind{"mbtiles_one_level",
             "add image",
             {"store", "mbtiles", "map_2d_3d", makeOneLevelMbtiles},
             "one-level.mbtiles",
             true},
        Kind{"tms", "add image", {"pyramid", "tms", "map_2d_3d", makeTms}, "tilemapresource.xml", true},
        Kind{"dem", "add elevation", {"hills", "gdal", "", makeDem}, "hills.tif", false},
        Kind{"featuremodel", "add featuremodel", {"blocks", "", "map_2d_3d", makePolygons}, "block.geojson", false},
        Kind{"featuresource", "add featuresource", {"outline", "ogr", "", makePolygons}, "block.geojson", false},
        Kind{"vector", "add vector", {"shapes", "ogr", "map_2d_3d", makePolygons}, "block.geojson", false},
        Kind{"other", "add other layer", {"", "", "", nullptr}, "graticule", false},
        Kind{"extension", "add extensions", {"", "", "", nullptr}, "bumpmap", false}),
    [](const ::testing::TestParamInfo<Kind>& info) { return std::string(info.param.label); });

// The capture forms stay open while the user clicks on the globe.
struct Capture
{
    // Also the last part of the test's name, with the same limits on its characters as the label
    // of Kind.
    const char* label;  // the pictures' name
    const char* button; // Layers > this
    // Looked for as the whole text of a tree item and as part of the saved document, so it should
    // be a word the document does not hold already.
    const char* name;   // typed into the name field
    // What the user clicks on the globe before OK.
    std::function<void(JourneyHost&, QWidget* dialog, QWidget* globe)> clicks;
};

// Has to be in the namespace of Capture to be found, like the one for Kind.
void PrintTo(const Capture& capture, std::ostream* os)
{
    *os << capture.label;
}

// The position reaches the form some time after the mouse event, so the longitude field is watched
// until it is no longer empty. Pressing OK before that would file a viewpoint without the clicked
// place.
void clickViewpoint(JourneyHost& host, QWidget* dialog, QWidget* globe)
{
    host.click(globe, globe->rect().center());
    auto* lon = dialog->findChild<QLineEdit*>("longEdit");
    ASSERT_NE(lon, nullptr);
    ASSERT_TRUE(host.waitFor([&] { return !lon->text().isEmpty(); }, 10000)) << "the click filled no position";
}

// With the globe's centre at (400, 300) the corners are (360, 270), (440, 270) and (400, 340), a
// triangle small enough to stay on the globe. The viewer handles its events while rendering a
// frame, so two frames after each corner keep the clicks apart and in order.
void outlineMask(JourneyHost& host, QWidget*, QWidget* globe)
{
    // Three corners, the last one closed with a double click.
    const QPoint c = globe->rect().center();
    for (const QPoint& p : {c + QPoint(-40, -30), c + QPoint(40, -30)}) {
        host.click(globe, p);
        host.waitFrames(2);
    }
    host.doubleClick(globe, c + QPoint(0, 40));
    host.waitFrames(2);
}

// A suite of its own because its parameter is a Capture, not a Kind.
class AddCaptureJourney : public ::testing::TestWithParam<Capture>
{
};

// Follows the same course as the test above, except that the globe is clicked while the dialog is
// open, so the dialog must not block the main window's input.
TEST_P(AddCaptureJourney, WhatIsClickedOnTheGlobeIsFiledAndSaved)
{
    const Capture& capture = GetParam();
    JourneyHost host;
    ASSERT_NO_FATAL_FAILURE(host.start());
    ASSERT_NO_FATAL_FAILURE(host.waitSettled());
    host.expectDialog([&] { host.clickRibbon("Layers", capture.button); },
                      [&](QWidget* dialog) {
                          host.writePng(dialog, QString(capture.label) + "-dialog");
                          EXPECT_TRUE(JourneyHost::layoutProblems(dialog).isEmpty())
                              << JourneyHost::layoutProblems(dialog).join("\n").toStdString();
                          ASSERT_NO_FATAL_FAILURE(retype(dialog->findChild<QLineEdit*>("nameEdit"), capture.name));
                          // Runs inside the dialog's handler, with the dialog for reading its
                          // fields and the globe as the target. Assertions in the function passed
                          // in are fatal only to it, so they are passed on here.
                          ASSERT_NO_FATAL_FAILURE(capture.clicks(host, dialog, host.view(0)));
                          host.writePng(dialog, QString(capture.label) + "-filled");
                          host.writeViewPngs(QString(capture.label) + "-clicked");
                          auto* ok = JourneyHost::buttonByText(dialog, "OK");
                          ASSERT_NE(ok, nullptr);
                          host.click(ok);
                          // Waiting matters: tryDialog rejects a window that is still visible when
                          // its handler returns, which would turn a slow OK into a cancel.
                          EXPECT_TRUE(host.waitFor([&] { return !dialog->isVisible(); }, 5000));
                      });
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_NE(host.treeItem(capture.name), nullptr) << host.treeTexts().join("\n").toStdString();
    const QString copy = host.tempPath("with-capture.earth");
    EXPECT_TRUE(host.saveAs(copy).contains(capture.name));
    ASSERT_NO_FATAL_FAILURE(host.openThroughRibbon(copy));
    EXPECT_NE(host.treeItem(capture.name), nullptr) << host.treeTexts().join("\n").toStdString();
}

// Both rows use the globe, view 0, as the test passes no other. The name given must match the
// whole tree text, so it is a plain word.
INSTANTIATE_TEST_SUITE_P(BothForms, AddCaptureJourney,
                         ::testing::Values(Capture{"viewpoint", "add viewpoint", "harbour", clickViewpoint},
                                           Capture{"mask", "add mask", "cutout", outlineMask}),
                         [](const ::testing::TestParamInfo<Capture>& info) { return std::string(info.param.label); });
