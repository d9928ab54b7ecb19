// Layer import by file type: which panel gets which values for each suffix,
// the oblique-project position rules, and the KML annotation list.
#include "AnnoGraphControlFactory.h"
#include "BackgroundTask.h"
#include "HandleSolts.h"
#include "KmlImport.h"
#include "SceneFixture.h"
#include "SourceFixtures.h"
#include "TestSupport.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMessageBox>
#include <QSemaphore>
#include <QTimer>
#include <osgEarthAnnotation/AnnotationData>
#include <osgEarthAnnotation/PlaceNode>

#include <atomic>
#include <memory>

using namespace SourceFixtures;

// Starts each case with a dock bound to two empty maps. Since the test dock records what it is
// handed instead of adding a layer, the maps stay empty through a whole table of imports, and each
// expected layer name ends in 0.
class SceneImport : public SceneFixture
{
protected:
    void SetUp() override
    {
        // The base must run first: makeScene attaches its map nodes to the root groups created
        // there.
        SceneFixture::SetUp();
        makeScene({});
        bind();
    }
    // The name may hold a subfolder, as in "site/enu.xml". The folder is not created here, so each
    // test makes it with mkpath before it writes.
    std::string file(const char* name) const { return path(QStringLiteral("import/") + name).toStdString(); }
    void write(const char* name, const QByteArray& text) const
    {
        // The file is closed when f leaves scope, so the text is on disk before the caller imports
        // it.
        QFile f(QString::fromStdString(file(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    // Imports path, answering (and counting) a warning box.
    int import(const std::string& p)
    {
        int warnings = 0;
        // Queued before the import, because a modal box runs its own event loop inside
        // addNewLayer: the timer fires there and closes it, where the test would otherwise hang.
        // It fires once, so at most one box is counted.
        QTimer::singleShot(0, [&warnings] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                ++warnings;
                box->accept();
            }
        });
        m_dock->addNewLayer(p);
        // When no box opened, the timer is still pending. It has to fire here, finding no modal
        // widget, because its lambda refers to the local counter, which is gone after the return.
        QApplication::processEvents();
        return warnings;
    }
};

// Runs one file of each kind through the import and compares the recorded hand-over with a table.
// Upper and mixed case names such as DEM.TIF and a.GeoJSON check that the case of a suffix does
// not matter.
TEST_F(SceneImport, EachSuffixReachesItsPanel)
{
    QDir().mkpath(path("import"));
    // The two TIFF files differ in bands and sample type: one Int16 band is expected as elevation
    // (category 1), three byte bands as an image (category 0).
    writeTiff(file("DEM.TIF"), 1, GDT_Int16);
    writeTiff(file("rgb.tif"), 3, GDT_Byte);
    writeTiff(file("chart.GNB"), 3, GDT_Byte);
    writeTiff(file("chart.GNI"), 3, GDT_Byte);
    // These two files are empty, so the expected "mbtiles" driver can only come from the file
    // name.
    write("tiles.mbtiles", "");
    write("cache.db", "");
    // Two files with the same suffix and different root elements: TileMap goes to the image panel
    // as "tms", the other root raises a warning.
    write("tilemap.xml", "<?xml version=\"1.0\"?><TileMap version=\"1.0.0\"><Title>t</Title></TileMap>");
    write("other.xml", "<?xml version=\"1.0\"?><Something/>");
    write("tileset.json", "{\"asset\":{}}");
    // The geometry type shows up in the code handed over: 1 for the line file, 0 for the point
    // file.
    writeVector(file("a.GeoJSON"), "GeoJSON", wkbLineString, 1);
    writeVector(file("b.geojson"), "GeoJSON", wkbPoint, 1);

    // The code is compared only where a category is expected, so the 0 in the rows with -1 has no
    // meaning. Of those rows only other.xml expects a warning; tileset.json and chart.GNI are
    // passed over silently.
    const struct
    {
        const char* name;
        int category; // -1: nothing handed over
        const char* layerName;
        const char* driver;
        int code;
        int warnings;
    } cases[] = {
        {"DEM.TIF", 1, "elevationlayers0", "gdal", -1, 0},
        {"rgb.tif", 0, "imagelayers0", "gdal", -1, 0},
        {"tiles.mbtiles", 0, "imagelayers0", "mbtiles", -1, 0},
        {"cache.db", 0, "imagelayers0", "mbtiles", -1, 0},
        {"tilemap.xml", 0, "imagelayers0", "tms", -1, 0},
        {"other.xml", -1, nullptr, nullptr, 0, 1},
        {"tileset.json", -1, nullptr, nullptr, 0, 0},
        {"a.GeoJSON", 4, "vectorlayers0", "ogr", 1, 0},
        {"b.geojson", 4, "vectorlayers0", "ogr", 0, 0},
        {"chart.GNB", 0, "imagelayers0", "gdal", -1, 0},
        {"chart.GNI", -1, nullptr, nullptr, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Only the hand-overs are cleared for each case. The projects are left to pile up, so a
        // project from any earlier row would fail the check below.
        m_dock->handed.clear();
        EXPECT_EQ(import(file(c.name)), c.warnings);
        EXPECT_TRUE(m_dock->projects.empty());
        if (c.category < 0) {
            EXPECT_TRUE(m_dock->handed.empty());
            continue;
        }
        // Must stop the test on failure, since front() on an empty vector is undefined.
        ASSERT_EQ(m_dock->handed.size(), 1u);
        const TestSceneWidget::Handed& h = m_dock->handed.front();
        EXPECT_EQ(h.category, c.category);
        EXPECT_EQ(h.code, c.code);
        // The whole list is compared, so the order counts: layer name, driver, path, map choice
        // and a last empty value.
        EXPECT_EQ(h.values, (std::vector<std::string>{c.layerName, c.driver, file(c.name), "map_2d_3d", ""}));
    }
}

// Checks the position string built for each kind of project file, and that a file without a usable
// position returns false and hands over no project.
TEST_F(SceneImport, ObliqueProjectsTakeTheirPositionOrAreRefused)
{
    QDir().mkpath(path("import/site"));
    // ENU text has latitude first and the result has longitude first: "ENU:30.5,114.3" becomes
    // "114.3 30.5 120". The height is 120 when it is absent or negative, as with -4, while 15 is
    // kept. The SRS line of a .desc file passes through in its own order. One ENU number, an empty
    // or absent SRS, a JSON without a root and a transform of three numbers are each refused.
    const struct
    {
        const char* name;
        QByteArray text;
        const char* position; // null: refused
    } cases[] = {
        {"site/enu.xml", "<ModelMetadata><SRS>ENU:30.5,114.3</SRS></ModelMetadata>", "114.3 30.5 120"},
        {"site/enuneg.xml", "<ModelMetadata><SRS>ENU: 30.5, 114.3, -4</SRS></ModelMetadata>", "114.3 30.5 120"},
        {"site/enualt.xml", "<ModelMetadata><SRS>ENU:30.5,114.3,15</SRS></ModelMetadata>", "114.3 30.5 15"},
        {"site/short.xml", "<ModelMetadata><SRS>ENU:30.5</SRS></ModelMetadata>", nullptr},
        {"site/empty.xml", "<ModelMetadata><SRS></SRS></ModelMetadata>", nullptr},
        {"site/plain.desc", "name x\nSRS 114.1 30.2 50\n", "114.1 30.2 50"},
        {"site/nosrs.desc", "name x\n", nullptr},
        {"site/noroot.json", "{\"asset\":{}}", nullptr},
        {"site/short.json", "{\"root\":{\"transform\":[1,0,0]}}", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        write(c.name, c.text);
        // Cleared for each case so that the count of one below belongs to this file alone.
        m_dock->projects.clear();
        const bool handed = m_dock->addObliquePhotographToScene(file(c.name));
        EXPECT_EQ(handed, c.position != nullptr);
        if (c.position) {
            ASSERT_EQ(m_dock->projects.size(), 1u);
            // The first entry is the name of the folder that holds the file, not the file's own
            // name.
            EXPECT_EQ(m_dock->projects.front(),
                      (QStringList{"site", QString::fromStdString(file(c.name)), QString::fromLatin1(c.position)}));
        } else {
            EXPECT_TRUE(m_dock->projects.empty());
        }
    }
    // A metadata file that is a project is not tried as a tile map.
    m_dock->handed.clear();
    // Compare other.xml in the table above, which is XML too but does end in a warning.
    EXPECT_EQ(import(file("site/enu.xml")), 0);
    EXPECT_TRUE(m_dock->handed.empty());
    // A file that does not exist is refused through the return value like one without a position.
    EXPECT_FALSE(m_dock->addObliquePhotographToScene(file("site/missing.xml")));
}

namespace {

// Makes a group that counts as an annotation because it carries AnnotationData as its user data.
// The node takes a reference to the data, so the raw pointer needs no further owner.
osg::ref_ptr<osg::Group> annotated(const std::string& name, bool withViewpoint)
{
    osg::ref_ptr<osg::Group> node = new osg::Group;
    auto* data = new osgEarth::Annotation::AnnotationData;
    data->setName(name);
    if (withViewpoint) {
        data->setViewpoint(osgEarth::Viewpoint("look", 114, 30, 0, 0, -45, 1000));
    }
    node->setUserData(data);
    return node;
}

} // namespace

// Builds a small tree by hand: root holds folder, folder holds place and plain, plain holds
// deeper. Root and plain carry no annotation data, so five nodes give three rows.
TEST(AnnoGraphControls, RowsNameIndentAndViewpoints)
{
    using namespace osgEarth::Util::Controls;
    osg::ref_ptr<osg::Group> root = new osg::Group;
    osg::ref_ptr<osg::Group> folder = annotated("  Folder ", false);
    osg::ref_ptr<osg::Group> place = annotated("", true);
    osg::ref_ptr<osg::Group> plain = new osg::Group;
    osg::ref_ptr<osg::Group> deeper = annotated("deep", false);
    // A hidden node must still get a row, or the user could not switch it on again. Its box starts
    // unchecked.
    deeper->setNodeMask(0);
    root->addChild(folder.get());
    folder->addChild(place.get());
    folder->addChild(plain.get());
    plain->addChild(deeper.get());

    osg::ref_ptr<Control> control = AnnoGraphControlFactory().create(root.get(), nullptr);
    auto* grid = dynamic_cast<Grid*>(control.get());
    ASSERT_NE(grid, nullptr);
    ASSERT_EQ(grid->getNumRows(), 3u);
    const struct
    {
        const char* name;
        float indent;
        bool checked;
        // Each level below the first adds 20: Folder is at level 1 (0), the unnamed place at level
        // 2 (20) and deep at level 3 (40). Plain has no row but still counts as a level. Blanks
        // around a name are trimmed, and an empty name becomes "<unnamed>".
        bool flies;
    } rows[] = {{"Folder", 0, true, false}, {"<unnamed>", 20, true, true}, {"deep", 40, false, false}};
    for (unsigned r = 0; r < 3; ++r) {
        SCOPED_TRACE(rows[r].name);
        auto* box = dynamic_cast<CheckBoxControl*>(grid->getControl(0, r));
        auto* label = dynamic_cast<LabelControl*>(grid->getControl(1, r));
        ASSERT_TRUE(box && label);
        EXPECT_EQ(label->text(), rows[r].name);
        EXPECT_FLOAT_EQ(label->margin().left(), rows[r].indent);
        EXPECT_EQ(box->getValue(), rows[r].checked);
        // Only a row whose annotation has a viewpoint gets a handler on its label.
        EXPECT_EQ(!label->getEventHandlers().empty(), rows[r].flies);
    }
    // The check box hides and shows its node.
    auto* box = dynamic_cast<CheckBoxControl*>(grid->getControl(0, 1));
    // No window delivers clicks here, so the handlers are called directly, as a change of the box
    // would call them.
    for (auto& handler : box->getEventHandlers()) {
        handler->onValueChanged(box, false);
    }
    EXPECT_EQ(place->getNodeMask(), 0u);
    for (auto& handler : box->getEventHandlers()) {
        handler->onValueChanged(box, true);
    }
    // Showing sets all mask bits rather than bringing back an earlier mask.
    EXPECT_EQ(place->getNodeMask(), ~0u);

    // A null scene gives an empty grid, not a null control, so a caller can place the result
    // without a check.
    osg::ref_ptr<Control> empty = AnnoGraphControlFactory().create(nullptr, nullptr);
    ASSERT_TRUE(dynamic_cast<Grid*>(empty.get()));
    EXPECT_EQ(dynamic_cast<Grid*>(empty.get())->getNumRows(), 0u);
}

TEST_F(SceneImport, ASecondKmlImportReplacesTheFirstNodeAndList)
{
    osg::ref_ptr<osgViewer::View> view3d = new osgViewer::View;
    osg::ref_ptr<osgViewer::View> view2d = new osgViewer::View;
    // SetUp bound the dock without views. This test looks for the list on the 3D view's canvas, so
    // the scene is bound again with views.
    m_dock->removeProperty();
    m_dock->addSceneProperty(&m_app, view3d, view2d);
    QDir().mkpath(path("import"));
    // The placemark has a LookAt but no name, which is where the "<unnamed>" row looked for below
    // comes from.
    write("places.kml", "<?xml version=\"1.0\"?><kml><Document><name>doc</name><Folder><name>inner</name>"
                        "<Placemark><Point><coordinates>114,30,0</coordinates></Point>"
                        "<LookAt><longitude>114</longitude><latitude>30</latitude><range>1000</range></LookAt>"
                        "</Placemark></Folder></Document></kml>");
    m_dock->addNewLayer(file("places.kml"));
    // The import goes on after addNewLayer has returned, so the node and the list may be read only
    // once it has stopped running.
    ASSERT_TRUE(quorvia_test::waitUntil([&] { return !m_dock->kmlImportRunning(); }, 10000));
    ASSERT_TRUE(m_dock->getKmlNode().valid());
    // Holding the first node and list keeps their addresses from being reused, which makes the
    // later comparison of pointers meaningful.
    osg::ref_ptr<osg::Node> firstNode = m_dock->getKmlNode();
    osg::ref_ptr<osgEarth::Util::Controls::Control> firstList = m_dock->getKmlControl();
    ASSERT_TRUE(firstList.valid());
    auto* grid = dynamic_cast<osgEarth::Util::Controls::Grid*>(firstList.get());
    ASSERT_NE(grid, nullptr);
    EXPECT_GE(grid->getNumRows(), 1u);
    bool unnamed = false;
    for (unsigned r = 0; r < grid->getNumRows(); ++r) {
        auto* label = dynamic_cast<osgEarth::Util::Controls::LabelControl*>(grid->getControl(1, r));
        unnamed = unnamed || (label && label->text() == "<unnamed>");
    }
    EXPECT_TRUE(unnamed);
    // getChildIndex returns the number of children for a node that is not a child. A smaller index
    // therefore means attached, and an equal one means removed.
    EXPECT_LT(m_app._mapNode->getChildIndex(firstNode.get()), m_app._mapNode->getNumChildren());
    // Nothing of a KML goes to the layer panels.
    EXPECT_TRUE(m_dock->handed.empty());

    m_dock->addNewLayer(file("places.kml"));
    ASSERT_TRUE(quorvia_test::waitUntil([&] { return !m_dock->kmlImportRunning(); }, 10000));
    EXPECT_NE(m_dock->getKmlNode().get(), firstNode.get());
    EXPECT_EQ(m_app._mapNode->getChildIndex(firstNode.get()), m_app._mapNode->getNumChildren());
    auto* canvas = osgEarth::Util::Controls::ControlCanvas::get(view3d.get());
    ASSERT_NE(canvas, nullptr);
    // The old list must leave the canvas along with its node; otherwise its check boxes would stay
    // on screen for a scene no longer shown.
    EXPECT_EQ(canvas->getChildIndex(firstList.get()), canvas->getNumChildren());
    EXPECT_LT(canvas->getChildIndex(m_dock->getKmlControl().get()), canvas->getNumChildren());

    // The second call finds nothing left to remove and must be harmless.
    m_dock->removeKml();
    m_dock->removeKml();
    EXPECT_EQ(m_app._mapNode->getChildIndex(m_dock->getKmlNode().get()), m_app._mapNode->getNumChildren());
}

namespace {

// Each annotation node of a scene, one a line: its kind, name, style and
// icon image, so that two reads can be compared.
class Signature : public osg::NodeVisitor
{
public:
    // Visits all children, also those a switch or a level of detail would leave out at the moment.
    // Nodes with a mask of 0 are still skipped.
    Signature() : osg::NodeVisitor(TRAVERSE_ALL_CHILDREN) {}
    // One overload is enough: the visitor's versions for more specific node types fall back to
    // this one.
    void apply(osg::Node& node) override
    {
        if (auto* a = dynamic_cast<osgEarth::Annotation::AnnotationNode*>(&node)) {
            text += std::string(a->className()) + " " + a->getName() + " " + a->getStyle().getConfig().toJSON();
            if (auto* place = dynamic_cast<osgEarth::Annotation::PlaceNode*>(a)) {
                // Where it stands, in the map's SRS once it has its map node.
                const osgEarth::GeoPoint& p = place->getPosition();
                text += " at " + std::to_string(p.x()) + " " + std::to_string(p.y()) + " " + std::to_string(p.z()) +
                        (place->getMapNode() ? " on the map node" : " without a map node");
                const osg::Image* image = place->getIconImage();
                text += " icon " + (image ? std::to_string(image->s()) + "x" + std::to_string(image->t()) : "none");
                // Stored even when null, so the size of images is the number of place nodes. The
                // pointers own nothing and are good only while the scene lives.
                images.push_back(image);
            }
            text += "\n";
        }
        traverse(node);
    }
    std::string text;
    std::vector<const osg::Image*> images;
};

Signature signatureOf(osg::Node* scene)
{
    // A null scene gives an empty signature.
    Signature s;
    if (scene) {
        scene->accept(s);
    }
    return s;
}

} // namespace

// Reads one file twice, directly on the test's thread and through the dock's import, and compares
// the two scenes as text. A difference in style, position, map node or icon size then appears in
// the failure message.
TEST_F(SceneImport, TheWorkerReadGivesWhatTheGuiThreadReadGives)
{
    osg::ref_ptr<osgViewer::View> view3d = new osgViewer::View;
    osg::ref_ptr<osgViewer::View> view2d = new osgViewer::View;
    m_dock->removeProperty();
    m_dock->addSceneProperty(&m_app, view3d, view2d);
    QDir().mkpath(path("import"));
    QImage icon(6, 4, QImage::Format_RGBA8888);
    icon.fill(Qt::green);
    ASSERT_TRUE(icon.save(QString::fromStdString(file("pin.png")), "PNG"));
    QByteArray text = "<kml><Document><Style id=\"pin\"><IconStyle><Icon><href>pin.png</href></Icon></IconStyle>"
                      "<LabelStyle><color>ff00ffff</color></LabelStyle></Style>"
                      "<Style id=\"area\"><PolyStyle><color>7f00ff00</color></PolyStyle></Style>"
                      "<GroundOverlay><name>g</name></GroundOverlay><Folder><name>f</name>";
    // Every third placemark is a polygon, so 600 give 200 polygons and 400 points. The remainder
    // by 90 keeps longitudes within 0 to 89; number 91 stands at 1.
    for (int i = 0; i < 600; ++i) {
        const QByteArray n = QByteArray::number(i);
        text += i % 3 == 2 ? "<Placemark><name>a" + n +
                                 "</name><styleUrl>#area</styleUrl><Polygon><outerBoundaryIs>"
                                 "<LinearRing><coordinates>1,1 2,1 2,2 1,1</coordinates></LinearRing>"
                                 "</outerBoundaryIs></Polygon></Placemark>"
                           : "<Placemark><name>p" + n + "</name><styleUrl>#pin</styleUrl><Point><coordinates>" +
                                 QByteArray::number(i % 90) + ",10</coordinates></Point></Placemark>";
    }
    text += "</Folder></Document></kml>";
    write("many.kml", text);

    // Both reads must use the dock's own options, or a difference could come from the options and
    // not from the thread.
    const osgEarth::Drivers::KMLOptions kml = SceneWidget::kmlOptions();
    osg::ref_ptr<osg::Node> onGui = KmlImport::read(file("many.kml"), m_app._mapNode.get(), kml);
    ASSERT_TRUE(onGui.valid());
    m_dock->addNewLayer(file("many.kml"));
    ASSERT_TRUE(quorvia_test::waitUntil([&] { return !m_dock->kmlImportRunning(); }, 30000));
    ASSERT_TRUE(m_dock->getKmlNode().valid());

    const Signature gui = signatureOf(onGui.get());
    const Signature worker = signatureOf(m_dock->getKmlNode().get());
    // The 400 points. The fixed number also keeps the comparison of texts from passing on two
    // empty scenes.
    EXPECT_EQ(worker.images.size(), 400u);
    EXPECT_EQ(worker.text, gui.text);
    // Both reads share the one decoded icon.
    for (const osg::Image* image : worker.images) {
        // Compares addresses, not pixels. It stops at the first mismatch instead of reporting up
        // to 400.
        ASSERT_EQ(image, gui.images.front());
    }
    // The one element the read leaves out is reported by count and kind.
    EXPECT_EQ(m_dock->getKmlSkipped(), "1 GroundOverlay");
}

namespace {

// The rows of an annotation grid, one line each: check state, indent, name
// and whether the label flies to a viewpoint.
std::string rowsOf(osgEarth::Util::Controls::Control* control)
{
    using namespace osgEarth::Util::Controls;
    auto* grid = dynamic_cast<Grid*>(control);
    // Problems come back as text, so a comparison with the wanted rows fails and shows the reason.
    if (!grid) {
        return "no grid";
    }
    std::string rows;
    for (unsigned r = 0; r < grid->getNumRows(); ++r) {
        auto* box = dynamic_cast<CheckBoxControl*>(grid->getControl(0, r));
        auto* label = dynamic_cast<LabelControl*>(grid->getControl(1, r));
        if (!box || !label) {
            return rows + "row " + std::to_string(r) + " is no check box and label";
        }
        // A checked row at indent 20 named p1 with a viewpoint reads "[x] 20 p1 (flies)".
        rows += std::string(box->getValue() ? "[x] " : "[ ] ") + std::to_string(int(label->margin().left())) + " " +
                label->text() + (label->getEventHandlers().empty() ? "" : " (flies)") + "\n";
    }
    return rows;
}

} // namespace

// Checks that the list made by an import has the rows the factory gives for a scene read directly,
// and that its boxes act on the imported scene.
TEST_F(SceneImport, TheListOfAnImportHasTheRowsOfItsScene)
{
    osg::ref_ptr<osgViewer::View> view3d = new osgViewer::View;
    osg::ref_ptr<osgViewer::View> view2d = new osgViewer::View;
    m_dock->removeProperty();
    m_dock->addSceneProperty(&m_app, view3d, view2d);
    QDir().mkpath(path("import"));
    QByteArray text = "<kml><Document><name>d</name><Folder><name>outer</name><Folder><name>inner</name>";
    // The remainders spread the special cases: 3, 10, 17, 24, 31 and 38 are hidden, and 1, 6, 11
    // and so on up to 36 have a viewpoint. Number 31 has both.
    for (int i = 0; i < 40; ++i) {
        const QByteArray n = QByteArray::number(i);
        text +=
            "<Placemark><name>p" + n + "</name>" + (i % 7 == 3 ? "<visibility>0</visibility>" : "") +
            (i % 5 == 1 ? "<LookAt><longitude>10</longitude><latitude>20</latitude><range>1000</range></LookAt>" : "") +
            "<Point><coordinates>" + QByteArray::number(i % 90) + ",10</coordinates></Point></Placemark>";
        // Closes the inner folder after p19, so p0 to p19 lie one level deeper than p20 to p39 and
        // the rows differ in indent.
        if (i == 19) {
            text += "</Folder>";
        }
    }
    text += "<Placemark><Point><coordinates>1,1</coordinates></Point></Placemark></Folder></Document></kml>";
    write("rows.kml", text);

    osg::ref_ptr<osg::Node> onGui = KmlImport::read(file("rows.kml"), m_app._mapNode.get(), SceneWidget::kmlOptions());
    ASSERT_TRUE(onGui.valid());
    osg::ref_ptr<osgEarth::Util::Controls::Control> want = AnnoGraphControlFactory().create(onGui.get(), view3d);
    const std::string wanted = rowsOf(want.get());
    // Makes sure that the reference itself has checked and unnamed rows. Without this, two equally
    // empty lists would compare equal.
    ASSERT_NE(wanted.find("[x] "), std::string::npos) << wanted;
    ASSERT_NE(wanted.find(" <unnamed>"), std::string::npos) << wanted;

    m_dock->addNewLayer(file("rows.kml"));
    ASSERT_TRUE(quorvia_test::waitUntil([&] { return !m_dock->kmlImportRunning(); }, 30000));
    ASSERT_TRUE(m_dock->getKmlControl().valid());
    EXPECT_EQ(rowsOf(m_dock->getKmlControl().get()), wanted);
    EXPECT_EQ(m_dock->getKmlControl()->vertAlign().get(), osgEarth::Util::Controls::Control::ALIGN_TOP);
    // The list's check boxes reach the nodes that are drawn.
    auto* grid = dynamic_cast<osgEarth::Util::Controls::Grid*>(m_dock->getKmlControl().get());
    ASSERT_NE(grid, nullptr);
    osgEarth::Util::Controls::CheckBoxControl* box = nullptr;
    // Stops at the first row named p0; the box stays null if there is none.
    for (unsigned r = 0; r < grid->getNumRows() && !box; ++r) {
        auto* label = dynamic_cast<osgEarth::Util::Controls::LabelControl*>(grid->getControl(1, r));
        if (label && label->text() == "p0") {
            box = dynamic_cast<osgEarth::Util::Controls::CheckBoxControl*>(grid->getControl(0, r));
        }
    }
    ASSERT_NE(box, nullptr);
    struct Named : public osg::NodeVisitor
    {
        // The override lets the visitor enter nodes whose own mask is 0, such as the placemarks
        // with visibility 0.
        Named() : osg::NodeVisitor(TRAVERSE_ALL_CHILDREN) { setNodeMaskOverride(~0u); }
        void apply(osg::Node& n) override
        {
            if (auto* data = dynamic_cast<osgEarth::Annotation::AnnotationData*>(n.getUserData())) {
                if (data->getName() == "p0") {
                    found = &n;
                }
            }
            traverse(n);
        }
        osg::Node* found = nullptr;
    } named;
    // Searches the dock's node, not the scene read for comparison. A list tied to another copy
    // would leave this node's mask unchanged.
    m_dock->getKmlNode()->accept(named);
    ASSERT_NE(named.found, nullptr);
    for (auto& handler : box->getEventHandlers()) {
        handler->onValueChanged(box, false);
    }
    EXPECT_EQ(named.found->getNodeMask(), 0u);
}

TEST(KmlFileFilter, TheFirstFilterOffersBothKinds)
{
    // Filters in one string are separated by ";;", and the first is the one looked at.
    const QString first = HandleSolts::kmlFileFilter().split(";;").first();
    // Keeps what stands between the brackets: a filter ending in "(*.a *.b)" gives "*.a *.b",
    // which is then split at the blank.
    const QString patterns = first.mid(first.indexOf('(') + 1).chopped(1);
    for (const char* name : {"places.kml", "places.kmz", "PLACES.KMZ"}) {
        // QDir::match ignores case, so PLACES.KMZ fits a lower case pattern.
        EXPECT_TRUE(QDir::match(patterns.split(' '), name)) << name;
    }
}

// Uses KmlImport without the dock, so that a callback can hold a read at a known point. First a
// second start overtakes a held read, then an import is destroyed during a read.
TEST_F(SceneImport, ASecondKmlImportStartsWithoutWaitingForTheFirst)
{
    QDir().mkpath(path("import"));
    write("first.kml", "<kml><Placemark><name>first</name><Point><coordinates>1,2</coordinates></Point></Placemark>"
                       "</kml>");
    write("second.kml", "<kml><Placemark><name>second</name><Point><coordinates>3,4</coordinates></Point>"
                        "</Placemark></kml>");
    const osgEarth::Drivers::KMLOptions kml = SceneWidget::kmlOptions();
    // The first read holds its worker until it is let go (or, should the
    // second start wait for it, for at most 20 s, so the test ends).
    QSemaphore letGo;
    // Set on the worker and polled by the test, hence atomic. They are declared outside the block,
    // like the semaphore and the list, because the callbacks use them by reference until the
    // import is gone.
    std::atomic<bool> firstEntered{false};
    std::atomic<bool> firstLeft{false};
    QStringList handed;
    {
        KmlImport import;
        import.start(
            file("first.kml"), m_app._mapNode.get(), kml,
            [&](osg::Node* scene, osg::Referenced*) { handed << (scene ? "first" : "first (none)");
    },
            [&](osg::Node*) -> osg::ref_ptr<osg::Referenced> {
        // Marks the read as entered, holds it, and marks it as left. Only the time between the two
        // marks counts as still running.
        firstEntered = true;
        letGo.tryAcquire(1, 20000);
        firstLeft = true;
        return nullptr;
            });
    // Without this wait the second start could come before the first read had begun, and the test
    // would show nothing.
    ASSERT_TRUE(quorvia_test::waitUntil([&] { return firstEntered.load(); }, 10000));
        import.start(file("second.kml"), m_app._mapNode.get(), kml, [&](osg::Node* scene, osg::Referenced*) {
            // Asks for children too, so an empty group does not pass as the second scene.
            handed << (scene && scene->asGroup() && scene->asGroup()->getNumChildren() ? "second" : "second (none)");
});
// The second import started while the first read still ran.
EXPECT_FALSE(firstLeft.load());
EXPECT_TRUE(import.isRunning());
// Becomes true while the first read is still held: isRunning follows the current import, not the
// replaced one.
ASSERT_TRUE(quorvia_test::waitUntil([&] { return !import.isRunning(); }, 10000));
EXPECT_EQ(handed, QStringList({"second"}));
// Must come before the block ends, since destroying the import waits for a worker that still runs.
letGo.release();
ASSERT_TRUE(quorvia_test::waitUntil([&] { return firstLeft.load(); }, 10000));
// The first read's end hands nothing on.
QCoreApplication::sendPostedEvents();
// Gives a late hand-over from the first read the chance to arrive. Without it the list would be
// unchanged simply because nothing had been delivered.
QCoreApplication::processEvents();
EXPECT_EQ(handed, QStringList({"second"}));
// At most one task object may remain, so replaced reads do not pile up under the import.
EXPECT_LE(import.findChildren<BackgroundTask*>().size(), 1);
}
// An import that goes while its read runs stops it and waits for it.
firstEntered = false;
// Both marks are still true from the first part and would satisfy the checks below at once.
firstLeft = false;
{
    auto import = std::make_unique<KmlImport>();
        import->start(
            file("first.kml"), m_app._mapNode.get(), kml, [&](osg::Node*, osg::Referenced*) { handed << "gone";
},
            [&](osg::Node*) -> osg::ref_ptr<osg::Referenced> {
    firstEntered = true;
    // Nothing releases the semaphore in this part, so the read lasts about half a second, long
    // enough for the reset to meet it running.
    letGo.tryAcquire(1, 500);
    firstLeft = true;
    return nullptr;
            });
ASSERT_TRUE(quorvia_test::waitUntil([&] { return firstEntered.load(); }, 10000));
import.reset();
// Checked straight after the reset without waiting: the mark can only be set if the destructor
// waited for the read. The callback uses locals of this test, so a worker must not outlive the
// import.
EXPECT_TRUE(firstLeft.load());
}
QCoreApplication::processEvents();
// "gone" must not appear even after the pending events have run, as the import that would hand it
// over no longer exists.
EXPECT_EQ(handed, QStringList({"second"}));
}
