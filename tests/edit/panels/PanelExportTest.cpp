// Scene-tree item actions of the panels: annotation outlines exported as a
// model file with its origin text beside it, the shader parameter dialog made
// once, a document row edited in the document editor, and a vector layer
// without a viewpoint flown to its feature extent.
#include "ModelLayersProperty.h"
#include "PanelFixture.h"
#include "ZRManip.h"
#include "qtvariantproperty.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTreeWidgetItem>
#include <osg/Geode>
#include <osg/Group>
#include <osgDB/ReadFile>
#include <osgEarth/Viewpoint>
#include <osgViewer/Viewer>

using osgEarth::Config;

namespace {

// Opens the item actions and the state they work on. on_exportModel takes the children of
// currentItem when one is set and the single entry layIndex otherwise; on_editNodeDoc works on the
// row named by menuPath.
class ActionPanel : public TestPanel
{
public:
    using BaseLayersProperty::docKind;
    using BaseLayersProperty::layIndex;
    using BaseLayersProperty::on_editNodeDoc;
    using BaseLayersProperty::on_exportModel;
    using BaseLayersProperty::on_setParameters;
};

Config feature(const std::string& wkt)
{
    Config conf("feature");
    conf.add("name", "f");
    conf.add("geometry", wkt);
    return conf;
}

QByteArray readAll(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened reads as empty, so a missing origin text shows up as a failed
    // comparison.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class PanelExport : public PanelFixture
{
protected:
    void SetUp() override
    {
        PanelFixture::SetUp();
        ASSERT_TRUE(dir.isValid());
        // The tests address the entries by this order: 0 is the line at 40 degrees north, 1 the
        // polygon from 39 degrees, 2 a place without geometry.
        Config annotations("annotations");
        annotations.add(feature("LINESTRING(116 40 0,116.01 40 0)"));
        annotations.add(feature("POLYGON((116 39 0,116.01 39 0,116.01 39.01 0))"));
        Config place("place");
        place.add("long", "1");
        place.add("lat", "2");
        annotations.add(place);
        Config doc("map");
        doc.add(annotations);
        makeScene({}, doc);
        panel.blockKeys = QStringList{"feature", "place"};
        panel.initProperty(5, &m_app, nullptr);

        BaseLayersProperty::ExportHooks hooks;
        // Takes the place of the file dialog: it counts the questions and returns whatever path
        // the test has put in answer.
        hooks.saveFileName = [this](QWidget*, const QString& caption, const QString& filter) {
            ++asked;
            EXPECT_EQ(caption, "Export Model File");
            EXPECT_EQ(filter, "*.osgb;;*.flt");
            return answer;
        };
        hooks.report = [this](QWidget*, const QString&, const QString& text, bool ok) {
            reports.push_back({text, ok});
        };
        hooks.openFolder = [this](const QString& folder) { opened.push_back(folder); };
        BaseLayersProperty::setExportHooks(hooks);
    }
    void TearDown() override
    {
        // The hooks, the dialog factory and the document editor are static and capture this
        // fixture or locals of a test, so they must be cleared before those are gone.
        BaseLayersProperty::setExportHooks({});
        BaseLayersProperty::setParametersDialogFactory(nullptr);
        BaseLayersProperty::setDocumentEditor(nullptr);
        PanelFixture::TearDown();
    }
    // The workgroup item of annotation entries.
    void workgroupOf(QTreeWidgetItem& group, std::initializer_list<int> indices)
    {
        for (int i : indices) {
            // The parent item owns the child and deletes it with itself.
            auto* child = new QTreeWidgetItem(&group);
            child->setStatusTip(0, QString::number(i));
        }
    }

    QTemporaryDir dir;
    ActionPanel panel;
    // The path the user would choose; empty means cancelled.
    QString answer;
    int asked = 0;
    // Text and success flag of each message, in order.
    std::vector<std::pair<QString, bool>> reports;
    QStringList opened;
};

TEST_F(PanelExport, AWorkgroupIsWrittenAroundTheOriginOfItsSouthernOutline)
{
    QTreeWidgetItem group;
    workgroupOf(group, {0, 1, 2});
    panel.currentItem = &group;
    answer = dir.filePath("roads.osgb");
    panel.on_exportModel();
    // The group dies with this test body while the panel lives on in the fixture, so the pointer
    // must not stay behind.
    panel.currentItem = nullptr;

    EXPECT_EQ(asked, 1);
    // The origin is the polygon's first corner at 39 degrees, although the line comes first in the
    // group. The text takes the model's base name with the ending txt.
    EXPECT_EQ(readAll(dir.filePath("roads.txt")),
              QByteArray("Origin Longtitude Lattitude:116.000000000000 39.000000000000"));
    const osg::ref_ptr<osg::Node> node = osgDB::readNodeFile(answer.toStdString());
    ASSERT_TRUE(node.valid());
    osg::Group* root = node->asGroup();
    ASSERT_NE(root, nullptr);
    // Three entries went in and two outlines come out: the place is skipped and does not stop the
    // export.
    ASSERT_EQ(root->getNumChildren(), 2u);
    // The line lies about 1.1 km north of the origin, the polygon at it.
    const osg::BoundingBox line = root->getChild(0)->asGeode()->getBoundingBox();
    const osg::BoundingBox polygon = root->getChild(1)->asGeode()->getBoundingBox();
    // From 39 to 40 degrees north is one degree of latitude, about 111 km; the margin allows for
    // the shape of the earth.
    EXPECT_NEAR(line.yMin(), 111000.0 * 1.0, 1500.0);
    EXPECT_NEAR(polygon.yMin(), 0.0, 1.0);
    EXPECT_NEAR(polygon.xMin(), 0.0, 1.0);

    ASSERT_EQ(reports.size(), 1u);
    EXPECT_TRUE(reports[0].second);
    EXPECT_EQ(reports[0].first, "Export model file success!");
    EXPECT_EQ(opened, QStringList{QDir(dir.path()).absolutePath()});
}

TEST_F(PanelExport, OneAnnotationIsWrittenAroundItsOwnOrigin)
{
    // No current item is set here, so the index alone picks the line. Both its ends lie at 40
    // degrees, and the first one becomes the origin.
    panel.layIndex = 0;
    answer = dir.filePath("line.flt");
    panel.on_exportModel();
    EXPECT_EQ(readAll(dir.filePath("line.txt")),
              QByteArray("Origin Longtitude Lattitude:116.000000000000 40.000000000000"));
    EXPECT_TRUE(QFile::exists(answer));
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_TRUE(reports[0].second);
}

TEST_F(PanelExport, NothingIsWrittenWithoutAnOutlineOrAFile)
{
    // A place has no outline: the user is not even asked.
    panel.layIndex = 2;
    panel.on_exportModel();
    EXPECT_EQ(asked, 0);
    // Cancelled: nothing written, nothing shown.
    panel.layIndex = 0;
    answer.clear();
    panel.on_exportModel();
    EXPECT_EQ(asked, 1);
    // The folder holds no origin text either, so that is written only once a path has been chosen.
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
    EXPECT_TRUE(reports.empty());
}

TEST_F(PanelExport, AFailedWriteSaysSoAndKeepsTheOriginText)
{
    panel.layIndex = 0;
    // No osgDB plugin writes this ending, so the model fails after the path has been accepted.
    answer = dir.filePath("line.nosuchformat");
    panel.on_exportModel();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_FALSE(reports[0].second);
    EXPECT_EQ(reports[0].first, "Export model file failure!");
    // The folder is shown only after a successful export.
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_TRUE(QFile::exists(dir.filePath("line.txt")));
}

TEST_F(PanelExport, TheParameterDialogIsMadeOnceAndShownAgain)
{
    // No dialog registered: nothing happens.
    panel.on_setParameters();

    int made = 0;
    QWidget* dialog = nullptr;
    BaseLayersProperty::setParametersDialogFactory(
        [&](osg::ref_ptr<osg::Group> root3d, osg::ref_ptr<osg::Group> root2d, QWidget* parent) {
            ++made;
            EXPECT_EQ(root3d.get(), m_app._root.get());
            EXPECT_EQ(root2d.get(), m_app._root2d.get());
            EXPECT_EQ(parent, nullptr);
            // Made without a parent, so the test owns the dialog and deletes it itself.
            dialog = new QWidget;
            return dialog;
        });
    panel.on_setParameters();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    // Hidden but still alive, so the next call must show this same dialog and not ask the factory
    // again.
    dialog->hide();
    panel.on_setParameters();
    EXPECT_EQ(made, 1);
    EXPECT_TRUE(dialog->isVisible());
    // A dialog closed for good is made anew next time.
    delete dialog;
    // The panel has to notice that its dialog was deleted. The factory then points dialog at the
    // second one, which the last line deletes.
    panel.on_setParameters();
    EXPECT_EQ(made, 2);
    delete dialog;
}

TEST_F(PanelExport, ADocumentRowTakesTheEditedTextOnlyWhenConfirmed)
{
    QtVariantProperty* item = panel.getVariantPropertyManager()->addProperty(QVariant::String, "code");
    item->setValue("old text");
    // The row is found by its path: menuPath must equal the key it is stored under.
    panel.variantPropertys.insert("extension+code@0", item);
    panel.menuPath = "extension+code@0";
    panel.docKind = 1;

    QString shown;
    int kind = -1;
    bool confirm = false;
    BaseLayersProperty::setDocumentEditor([&](int k, QString& text) {
        kind = k;
        shown = text;
        // The text is changed even when the answer is no, so the row keeping "old text" shows that
        // the return value decides.
        text = "new text";
        return confirm;
    });
    panel.on_editNodeDoc();
    EXPECT_EQ(kind, 1);
    EXPECT_EQ(shown, "old text");
    EXPECT_EQ(item->value().toString(), "old text");
    // The kind serves one call and falls back to 0, which the second call then receives.
    EXPECT_EQ(panel.docKind, 0);

    confirm = true;
    panel.on_editNodeDoc();
    EXPECT_EQ(kind, 0);
    EXPECT_EQ(item->value().toString(), "new text");

    // A row that is gone opens nothing.
    kind = -1;
    panel.menuPath = "extension+gone@0";
    panel.on_editNodeDoc();
    EXPECT_EQ(kind, -1);
    // Cleared before the delete, so the panel keeps no pointer to a dead row.
    panel.variantPropertys.clear();
    delete item;
}

// Each view gets its own recorder, so flights of the globe and of the map are counted apart.
class RecordingManip : public ZRManip
{
public:
    void setViewpoint(const osgEarth::Viewpoint& vp, double duration) override { flights.push_back({vp, duration}); }
    std::vector<std::pair<osgEarth::Viewpoint, double>> flights;
};

TEST_F(PanelExport, AVectorLayerWithoutAViewpointFliesToItsFeatureExtent)
{
    const QString path = dir.filePath("roads.geojson");
    {
        // The inner block closes the file, and so writes it out, before the layer reads it.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The two ends are opposite corners of a box from 100 to 110 and 30 to 34 degrees, so its
        // centre is (105, 32) and its width 10.
        file.write(R"({"type":"FeatureCollection","features":[{"type":"Feature","properties":{},)"
                   R"("geometry":{"type":"LineString","coordinates":[[100,30],[110,34]]}}]})");
    }
    Config model("model");
    model.add("name", "roads");
    model.add("driver", "feature_geom");
    Config features("features");
    features.add("driver", "ogr");
    features.add("url", path.toStdString());
    model.add(features);
    makeScene({model});
    ModelLayersProperty vectors;
    vectors.initProperty(4, &m_app, nullptr);

    osg::ref_ptr<osgViewer::Viewer> view3d = new osgViewer::Viewer;
    osg::ref_ptr<osgViewer::Viewer> view2d = new osgViewer::Viewer;
    osg::ref_ptr<RecordingManip> manip3d = new RecordingManip;
    osg::ref_ptr<RecordingManip> manip2d = new RecordingManip;
    view3d->setCameraManipulator(manip3d.get(), false);
    view2d->setCameraManipulator(manip2d.get(), false);

    QTreeWidgetItem item;
    item.setStatusTip(0, "0");
    vectors.mouseDoubleClickItem(&item, view3d, view2d);
    ASSERT_EQ(manip3d->flights.size(), 1u);
    const osgEarth::Viewpoint& vp = manip3d->flights[0].first;
    EXPECT_NEAR(vp.focalPoint()->x(), 105.0, 1e-6);
    EXPECT_NEAR(vp.focalPoint()->y(), 32.0, 1e-6);
    // 10 degrees at 133344 m each, the same rule as for image layers; the 2D view adds 2000 m.
    EXPECT_NEAR(vp.range()->as(osgEarth::Units::METERS), 10.0 * 133344.0, 1e-3);
    EXPECT_DOUBLE_EQ(manip3d->flights[0].second, 5.0);
    ASSERT_EQ(manip2d->flights.size(), 1u);
    EXPECT_NEAR(manip2d->flights[0].first.range()->as(osgEarth::Units::METERS), 10.0 * 133344.0 + 2000.0, 1e-3);

    // A stale index flies nowhere.
    item.setStatusTip(0, "3");
    vectors.mouseDoubleClickItem(&item, view3d, view2d);
    EXPECT_EQ(manip3d->flights.size(), 1u);
}

} // namespace
