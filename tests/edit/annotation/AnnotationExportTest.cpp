// The shapefile export of the annotations, read back with OGR.
#include "AnnotationFixture.h"
#include "VectorExportDlg.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <cpl_conv.h>
#include <functional>
#include <gdal_priv.h>
#include <ogrsf_frmts.h>

using osgEarth::Config;

namespace {

// The panel with the export's dialog and messages answered by the test.
class ExportPanel : public AnnotationProperty
{
public:
    // Plays the user: it fills in the dialog and returns true to accept or false to cancel. When
    // it is not set, the dialog counts as cancelled.
    std::function<bool(VectorExportDlg*)> answer;
    QStringList messages;
    QStringList editable; // the name fields the dialog offered

protected:
    // Answers the dialog without waiting for input. The editable names are recorded before the
    // answer runs, so they are the ones the panel offered and not those typed by fill().
    bool runExportDialog(VectorExportDlg* dialog) override
    {
        for (const char* field : {"lineEdit_point", "lineEdit_line", "lineEdit_polygon"}) {
            auto* edit = dialog->findChild<QLineEdit*>(field);
            if (edit && !edit->isReadOnly()) {
                editable << edit->text();
            }
        }
        return answer ? answer(dialog) : false;
    }
    void showExportMessage(const QString&, const QString& text) override { messages << text; }
};

void fill(VectorExportDlg* dialog, const QString& folder, const QString& point = QString())
{
    dialog->findChild<QLineEdit*>("lineEditUrl")->setText(folder);
    // A null name keeps the offered one, while an empty name clears the field. The default
    // QString() is null but "" is not, and the "no point name" case depends on that difference.
    if (!point.isNull()) {
        dialog->findChild<QLineEdit*>("lineEdit_point")->setText(point);
    }
}

// The three lists run in parallel, one entry per feature in layer order, so index i means the same
// feature in each. The ok flag stays false if the file cannot be opened, which tells a failure
// from an empty layer.
struct Read
{
    QList<int> ids;
    QStringList names;
    std::vector<std::vector<osg::Vec3d>> shapes;
    bool ok = false;
};

// Copies the first layer into plain Qt and standard types before the dataset is closed, since the
// layer belongs to the dataset and must not be used afterwards.
Read readBack(const QString& path)
{
    Read out;
    // The drivers have to be registered before GDALOpenEx can recognise a shapefile. Repeating the
    // call for each read does no harm.
    GDALAllRegister();
    GDALDataset* ds =
        static_cast<GDALDataset*>(GDALOpenEx(path.toUtf8().constData(), GDAL_OF_VECTOR, nullptr, nullptr, nullptr));
    if (!ds) {
        return out;
    }
    OGRLayer* layer = ds->GetLayer(0);
    for (auto& feature : *layer) {
        out.ids << feature->GetFieldAsInteger("ID");
        out.names << QString::fromUtf8(feature->GetFieldAsString("NAME"));
        std::vector<osg::Vec3d> points;
        OGRGeometry* g = feature->GetGeometryRef();
        // The casts choose how to read the vertices. If none of them fits, or the geometry is
        // null, an empty shape is still stored, which keeps the shapes in step with the ids.
        if (auto* p = dynamic_cast<OGRPoint*>(g)) {
            points.emplace_back(p->getX(), p->getY(), 0);
        } else if (auto* l = dynamic_cast<OGRLineString*>(g)) {
            for (int i = 0; i < l->getNumPoints(); ++i) {
                points.emplace_back(l->getX(i), l->getY(i), 0);
            }
        } else if (auto* poly = dynamic_cast<OGRPolygon*>(g)) {
            // Only the outer ring is read. An empty polygon has none, and the null test in the
            // loop then leaves the shape empty.
            OGRLinearRing* ring = poly->getExteriorRing();
            for (int i = 0; ring && i < ring->getNumPoints(); ++i) {
                points.emplace_back(ring->getX(i), ring->getY(i), 0);
            }
        }
        out.shapes.push_back(points);
    }
    out.ok = true;
    GDALClose(ds);
    return out;
}

// Exports through a panel of its own, set up on the fixture's application and dock, because the
// dock's own panel would not answer the dialog from the test.
class AnnotationExport : public AnnotationFixture
{
protected:
    void openWith(const std::vector<Config>& elements)
    {
        // This has to come first: it builds the scene and binds the dock that the exporter is
        // given next.
        open(document(elements));
        exporter.initProperty(5, &m_app, m_dock.get());
    }
    QString out(const QString& name) const { return QDir(m_dir.path()).filePath(name); }
    ExportPanel exporter;
};

// Splits eight mixed elements over three files. The label and the feature with a POINT geometry
// are left out. IDs count from 0 within each file and do not follow the document: "l2" is element
// 7 but the third line, so its ID is 2.
TEST_F(AnnotationExport, WritesOneFilePerKindWithIdsUtf8NamesAndClosedRings)
{
    // Built by hand because place() would put the coordinates in a "position" child; here they sit
    // on the element itself.
    Config own("place");
    own.add("text", "地点");
    own.add("long", "12.5");
    own.add("lat", "41.9");
    openWith({place("p0", 1, 2), element("label", "skipped"), feature("l0", "LINESTRING(0 0,1 1)"),
              feature("odd", "POINT(1 2)"), feature("l1", "LINESTRING(2 2,3 3)"), own,
              feature("a0", "POLYGON((0 0,4 0,4 4))"), feature("l2", "LINESTRING(5 5,6 6)")});
    exporter.answer = [&](VectorExportDlg* d) {
        fill(d, m_dir.path(), "a.v2.shp");
        return true;
    };
    // This GDAL option outlives the export call, so the export must leave it as it was. Null means
    // that it is not set, and the check below compares the two pointers, not their text.
    const char* before = CPLGetConfigOption("SHAPE_ENCODING", nullptr);
    exporter.saveShapefile();
    EXPECT_EQ(CPLGetConfigOption("SHAPE_ENCODING", nullptr), before);
    EXPECT_EQ(exporter.messages, QStringList{"Save file Success"});
    // All three kinds occur in the document, so all three fields are open. The point name is still
    // the offered one, as it was recorded before "a.v2.shp" was typed.
    EXPECT_EQ(exporter.editable, (QStringList{"point.shp", "line.shp", "polygon.shp"}));

    const Read points = readBack(out("a.v2.shp"));
    ASSERT_TRUE(points.ok);
    EXPECT_EQ(points.ids, (QList<int>{0, 1}));
    EXPECT_EQ(points.names, (QStringList{"p0", "地点"}));
    ASSERT_EQ(points.shapes.size(), 2u);
    // A place with its keys on itself is exported where it stands.
    EXPECT_EQ(points.shapes[1].front(), osg::Vec3d(12.5, 41.9, 0));
    // Only the last suffix may be replaced for the encoding file. Cutting the name at its first
    // dot would give "a.cpg".
    EXPECT_TRUE(QFile::exists(out("a.v2.cpg")));

    const Read lines = readBack(out("line.shp"));
    EXPECT_EQ(lines.ids, (QList<int>{0, 1, 2}));
    EXPECT_EQ(lines.names, (QStringList{"l0", "l1", "l2"}));
    const Read polygons = readBack(out("polygon.shp"));
    ASSERT_EQ(polygons.shapes.size(), 1u);
    // "a0" is given with three vertices and no closing one. The export adds the first again at the
    // end, which makes four.
    ASSERT_EQ(polygons.shapes[0].size(), 4u);
    EXPECT_EQ(polygons.shapes[0].front(), polygons.shapes[0].back());
}

TEST_F(AnnotationExport, AnExistingFileIsReplacedAndOnlyPlacesLeaveTheOtherNamesEmpty)
{
    openWith({place("p0"), place("p1")});
    {
        // The inner block closes the file, and so writes its content out, before the export has to
        // replace it. The content is no shapefile, so opening the old file to append to it could
        // not work.
        QFile old(out("point.shp"));
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("not a shapefile");
    }
    exporter.answer = [&](VectorExportDlg* d) {
        EXPECT_TRUE(d->getLineName().isEmpty());
        EXPECT_TRUE(d->getPolygonName().isEmpty());
        // No point name is passed, so the offered "point.shp" stays in use.
        fill(d, m_dir.path());
        return true;
    };
    exporter.saveShapefile();
    EXPECT_EQ(exporter.messages, QStringList{"Save file Success"});
    EXPECT_EQ(readBack(out("point.shp")).ids, (QList<int>{0, 1}));
    EXPECT_FALSE(QFile::exists(out("line.shp")));
}

TEST_F(AnnotationExport, FailuresAndCancelsAreReported)
{
    struct Case
    {
        const char* name;
        std::vector<Config> elements;
        std::function<bool(VectorExportDlg*)> answer;
        // The whole list has to match, in order. An empty list means that cancelling ends the
        // export without a message.
        QStringList messages;
    };
    // None of these folders exists, so the layer cannot be created. That gives two messages, one
    // for the layer and one for the point file.
    const QString missing = QDir(m_dir.path()).filePath("no/such/folder");
    const std::vector<Case> cases{
        {"nothing to export",
         {element("label", "l"), element("circle", "c")},
         nullptr,
         {"no annotations can be export in the scene"}},
        {"cancelled", {place("p")}, [](VectorExportDlg*) { return false; }, {}},
        {"no folder", {place("p")}, [](VectorExportDlg*) { return true; }, {"file path is empty"}},
        {"no point name",
         {place("p"), feature("l", "LINESTRING(0 0,1 1)")},
         [&](VectorExportDlg* d) {
             fill(d, m_dir.path(), "");
             return true;
         },
         {"point file name is empty"}},
        {"unwritable folder",
         {place("p")},
         [&](VectorExportDlg* d) {
             fill(d, missing);
             return true;
         },
         {"Layer creation failed", "Save Point Shapefile Failure"}},
    };
    for (const Case& c : cases) {
        // A new panel for each case, so that no messages are carried over from the one before.
        ExportPanel panel;
        open(document(c.elements));
        panel.initProperty(5, &m_app, m_dock.get());
        panel.answer = c.answer;
        panel.saveShapefile();
        EXPECT_EQ(panel.messages, c.messages) << c.name;
    }
}

TEST(VectorExportDlg, NameFieldsAndAFolderPickThatIsCancelled)
{
    // Answers the folder picker with a preset text; an empty text stands for a cancelled pick.
    struct Picker : VectorExportDlg
    {
        using VectorExportDlg::VectorExportDlg;
        QString next;
        QString chooseFolder() override { return next; }
    } dialog("save shape file");
    EXPECT_EQ(dialog.objectName(), "VectorExportDlg");
    EXPECT_EQ(dialog.size(), QSize(306, 181));
    for (int kind : {0, 1, 2, 3}) {
        dialog.setLineEditReadOnly(kind, false);
    }
    // Fields that are open for editing show their default names. In the export of places alone,
    // the line and polygon names stay empty instead.
    EXPECT_EQ(dialog.getPointName(), "point.shp");
    EXPECT_EQ(dialog.getLineName(), "line.shp");
    EXPECT_EQ(dialog.getPolygonName(), "polygon.shp");
    auto* choose = dialog.findChild<QPushButton*>("pushButton_choose");
    ASSERT_NE(choose, nullptr);
    dialog.next = "/tmp/out";
    choose->click();
    EXPECT_EQ(dialog.getFilePath(), "/tmp/out");
    dialog.next.clear();
    choose->click();
    // A cancelled pick clears the path and does not fall back on the earlier "/tmp/out".
    EXPECT_TRUE(dialog.getFilePath().isEmpty());
}

} // namespace
