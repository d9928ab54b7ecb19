// The simple-model panel: value lists to model Configs, adding, rebuilding,
// deleting with billboards and mask layers, merging, following, flattening
// clear and the picking and moving state machine, over a generated model file.
#include "BillboardCallback.h"
#include "PanelFixture.h"
#include "SimpleLayersProperty.h"

#include "qtvariantproperty.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTreeWidgetItem>
#include <osg/Geode>
#include <osg/ShapeDrawable>
#include <osgDB/Registry>
#include <osgDB/WriteFile>
#include <osgEarth/ElevationLayer>
#include <osgGA/NodeTrackerManipulator>
#include <osgViewer/Viewer>

using osgEarth::Config;

namespace {

// Drives the simple-model panel against a scene with a 3D map and a 2D map and compares what the
// panel leaves in both. The test class re-exports base members, so slots and indexes can be
// reached without any window. The fixture writes a small model file, builds the scene with one
// foreign model layer, "roads", and binds the panel. Tests then feed value lists through add(),
// act on a layer index, and read names and Configs back. The registry options and the info box
// outlive a test, so TearDown resets them.
class TestSimplePanel : public SimpleLayersProperty
{
public:
    using BaseLayersProperty::currentItem;
    using BaseLayersProperty::editSubMenuProperty;
    using BaseLayersProperty::getLayConfig;
    using BaseLayersProperty::getLayerCount;
    using BaseLayersProperty::lastAddedIndex;
    using BaseLayersProperty::menuPath;
    using BaseLayersProperty::on_followingNode;
    using BaseLayersProperty::on_mergeNode;
    using BaseLayersProperty::on_modelFlattenClear;
    using SimpleLayersProperty::editLayer;
    using SimpleLayersProperty::setMapLayerPropert;
    using SimpleLayersProperty::updataCurentLayer;
    // With the flag set, the result leaves out model layers such as "roads". That is why indexes
    // in these tests count simple models alone, while getNumModelLayers() gives a larger number.
    static osgEarth::LayerVector simpleLayers(const osgEarth::Map* map) { return modelLayers(map, true); }
};

// Records what the panel asks of a model's billboard.
class RecordingBillboard : public quorvia::BillboardCallback
{
public:
    // The base arguments are fillers; the tests read nothing but the two recording fields below.
    RecordingBillboard() : BillboardCallback({}, {}, osg::Vec3d(), false, osg::Vec2f(), 10, 10, std::string()) {}
    // Counts without calling the base, so the check for exactly one clearing is not disturbed by
    // real billboard work.
    void clearBillboard() override { ++cleared; }
    // Keeps the values in call order, so a test can tell a single hide from a hide followed by a
    // show.
    void setVisible(bool value) override { shown.push_back(value); }
    int cleared = 0;
    std::vector<bool> shown;
};

// The 26 values of the place-model form; overrides by position.
QStringList fullForm(std::initializer_list<std::pair<int, QString>> changes = {})
{
    // Positions count from zero: 0 is the name, 1 the url, 2 to 4 the place, 6 the maximum range,
    // 16 the icon, 22 the animation path, 24 the mask switch and 25 the workgroup. "Invalid" at 16
    // and 22 stands for no icon and no path.
    QStringList v{"plane", "",  "116.5", "39.9",    "50", "0", "10000", "false", "1", "1",       "1",    "0",     "0",
                  "0",     "0", "5000",  "Invalid", "10", "0", "100",   "0",     "0", "Invalid", "true", "false", ""};
    for (const auto& c : changes) {
        // Replaces a value and never lengthens the list, so a position must lie between 0 and 25.
        // The length matters because the panel tells its input forms apart by it.
        v[c.first] = c.second;
    }
    return v;
}

} // namespace

// GoogleTest builds a new fixture object for each test, so panel, folder and model file are not
// shared between tests.
class SimpleLayers : public PanelFixture
{
protected:
    // The base runs first, then the model file is written, then the scene is made, and the panel
    // is bound last, to an application that already has its maps. A failed ASSERT here makes
    // GoogleTest skip the test body.
    void SetUp() override
    {
        PanelFixture::SetUp();
        ASSERT_TRUE(dir.isValid());
        // A model whose followed part is named "FollowingNode".
        osg::ref_ptr<osg::Group> root = new osg::Group;
        osg::ref_ptr<osg::Geode> body = new osg::Geode;
        // The name sits on the child and not on the root, so following has to search below the top
        // of the loaded model to find it.
        body->setName("FollowingNode");
        body->addDrawable(new osg::ShapeDrawable(new osg::Box(osg::Vec3(), 4.0f)));
        root->addChild(body.get());
        // The extension selects the OSG writer plugin; writeNodeFile returns false if none can
        // handle it, which the ASSERT catches.
        modelFile = dir.filePath("plane.osgt");
        ASSERT_TRUE(osgDB::writeNodeFile(*root, modelFile.toStdString()));
        // A model layer with another driver acts as the control: merging and deleting simple
        // models must leave it in the map.
        Config roads("model");
        roads.add("name", "roads");
        roads.add("driver", "feature_geom");
        makeScene({roads});
        panel.initProperty(7, &m_app, nullptr);
    }
    void TearDown() override
    {
        // The box set by a test may hold references to that test's locals, so it must not stay
        // installed after the test ends.
        BaseLayersProperty::setInfoBox(nullptr);
        // Drops the options that carry a raw view pointer. The view belongs to the test that
        // published it and must not be found by a later one.
        osgDB::Registry::instance()->setOptions(savedOptions.get());
        PanelFixture::TearDown();
    }
    // The name argument wins over a change at position 0. An empty url is filled with the
    // generated file, so models added by default share one url and can be merged; a url given at
    // position 1 is kept.
    void add(const QString& name, std::initializer_list<std::pair<int, QString>> changes = {})
    {
        QStringList v = fullForm(changes);
        v[0] = name;
        if (v[1].isEmpty()) {
            v[1] = modelFile;
        }
        panel.addSimpleLayer(v);
    }
    QStringList simpleNames(osgEarth::Map* map)
    {
        QStringList out;
        for (const auto& layer : TestSimplePanel::simpleLayers(map)) {
            out << QString::fromStdString(layer->getName());
        }
        return out;
    }
    // Returns null when i is past the end; i must not be negative. The map owns the layer, so the
    // pointer is good only while the map keeps it. Edits rebuild layers, which is why tests ask
    // again after a change instead of holding the result.
    osgEarth::ModelLayer* simpleAt(osgEarth::Map* map, int i)
    {
        const osgEarth::LayerVector layers = TestSimplePanel::simpleLayers(map);
        return i < int(layers.size()) ? dynamic_cast<osgEarth::ModelLayer*>(layers[i].get()) : nullptr;
    }
    // The picked node of a model: the first child of its layer node.
    osg::Node* pickedNode(osgEarth::Map* map, int i)
    {
        // A missing layer, a layer without a node, a node that is no group and a group without
        // children all end in null, so callers check for null before they use the result.
        osgEarth::ModelLayer* layer = simpleAt(map, i);
        osg::Group* group = layer && layer->getNode() ? layer->getNode()->asGroup() : nullptr;
        return group && group->getNumChildren() ? group->getChild(0) : nullptr;
    }
    void publishView(osgViewer::View* view)
    {
        savedOptions = osgDB::Registry::instance()->getOptions();
        osg::ref_ptr<osgDB::Options> options = new osgDB::Options;
        // The pointer is stored as void*, so its static type must be exactly the one a reader
        // casts back to. osgViewer::Viewer has several bases, and a pointer to the whole viewer
        // could have another address. The registry does not keep the view alive.
        options->setPluginData("osgViewer::View", static_cast<osgViewer::View*>(view));
        osgDB::Registry::instance()->setOptions(options.get());
    }
    // Two models, the second followed in a published view whose globe
    // manipulator is globe.
    void followTheSecondOfTwo(osgViewer::Viewer* view, ZRManip* globe)
    {
        // Passing false keeps the manipulator from moving to its home position. It is installed
        // before following starts, because the tests expect this same object back when following
        // ends.
        view->setCameraManipulator(globe, false);
        publishView(view);
        add("a");
        add("b");
        panel.readAllLayer();
        // The follow slot takes no argument and works on the panel's index, so the index is set
        // just before it, after the layers have been read.
        panel.setLayIndex(1);
        panel.on_followingNode();
    }
    // An empty tag leaves the key out altogether, which makes the layer ordinary terrain. With a
    // tag in the form "long lat alt" it looks like the elevation layer that belongs to a masked
    // model.
    void addTaggedElevation(const std::string& name, const std::string& tag)
    {
        Config conf("elevation");
        conf.add("name", name);
        conf.add("driver", "gdal");
        if (!tag.empty()) {
            conf.add("tag", tag);
        }
        // Goes into the 3D map alone, which is also where elevationNames() looks. The tests read
        // names and need no elevation data.
        m_app._map->addLayer(osgEarth::Layer::create(osgEarth::ConfigOptions(conf)));
    }
    QStringList elevationNames()
    {
        QStringList out;
        osgEarth::ElevationLayerVector layers;
        m_app._map->getElevationLayers(layers);
        for (const auto& l : layers) {
            out << QString::fromStdString(l->getName());
        }
        return out;
    }

    // Declared before the panel and so destroyed after it: the folder and the model file are
    // removed once the panel is gone.
    QTemporaryDir dir;
    QString modelFile;
    TestSimplePanel panel;
    // Holds a reference to the earlier options while the published ones replace them in the
    // registry.
    osg::ref_ptr<osgDB::Options> savedOptions;
};

// The key lists are compared in order, so a key that is added, lost or moved makes the test fail,
// even if its value is never read.
TEST_F(SimpleLayers, AFullListGivesThePositionalKeysThenTheBillboardAndTheDefaultAnimation)
{
    const Config conf = panel.addConfig(fullForm());
    EXPECT_EQ(keys(conf),
              QStringList({"name",    "driver", "enabled", "lod_scale", "max_range",       "min_range", "paged",
                           "url",     "long",   "lat",     "alt",       "scaleX",          "scaleY",    "scaleZ",
                           "heading", "pitch",  "roll",    "is2d3d",    "model_billboard", "animation"}));
    // The mask switch is "false" in the default form, which puts the model in both views; the mask
    // case in the next test gives "map_3d" instead.
    EXPECT_EQ(conf.value("is2d3d"), "map_2d_3d");
    EXPECT_EQ(conf.value("max_range"), "10000");
    EXPECT_EQ(keys(conf.child("model_billboard")),
              QStringList({"enabled", "properties", "background_color", "line_color", "offset_pixel", "follow", "url",
                           "width", "height"}));
    EXPECT_EQ(conf.child("model_billboard").value("follow"), "true");
    EXPECT_EQ(keys(conf.child("animation")),
              QStringList({"path_name", "speed", "clamp_to_terrain", "easing_curve", "loop_mode"}));
    // "Invalid" at position 22 ends up as an empty path name, the mark of a model that has an
    // animation block but no path.
    EXPECT_EQ(conf.child("animation").value("path_name"), "");
}

// Each row has its own check, and the trace names the row that failed. A failed ASSERT inside a
// check leaves that lambda alone, so the remaining rows still run.
TEST_F(SimpleLayers, TheValueListsOptionalPartsAndForms)
{
    struct Case
    {
        const char* what;
        QStringList values;
        std::function<void(const Config&)> check;
    } cases[] = {
        {"mask", fullForm({{24, "true"}}),
         [](const Config& c) {
             // The tag is made of positions 2, 3 and 4 joined by blanks: "116.5", "39.9" and "50".
             // The same text on an elevation layer ties that layer to this model when the model is
             // rebuilt.
             EXPECT_EQ(c.value("tag"), "116.5 39.9 50");
             EXPECT_EQ(c.value("mask_enabled"), "true");
             // A Config may hold several children with one key, and value() reads the first.
             // Counting them shows that the mask replaced the default value instead of adding a
             // second one behind it.
             EXPECT_EQ(c.children("is2d3d").size(), 1u);
             EXPECT_EQ(c.value("is2d3d"), "map_3d");
         }},
        {"icon and path", fullForm({{16, "/icons/plane.png"}, {22, "route"}, {25, "fleet"}}),
         [](const Config& c) {
             EXPECT_EQ(c.value("icon_min_range"), "0");
             EXPECT_NE(c.child("style").value().find("icon:\"/icons/plane.png\""), std::string::npos);
             ASSERT_EQ(c.children("animation").size(), 2u);
             // Readers take the first block: the path's.
             EXPECT_EQ(c.child("animation").value("path_name"), "route");
             // The key list proves which block comes first: start_time and turning_radius belong
             // to the path's block, easing_curve and loop_mode to the default one.
             EXPECT_EQ(keys(c.child("animation")), QStringList({"path_name", "start_time", "start_speed", "speed",
                                                                "end_speed", "turning_radius", "clamp_to_terrain"}));
             EXPECT_EQ(c.value("workgroup"), "fleet");
         }},
        {"short form, upper-case JSON",
         {"tiles", "/data/city/Tileset.JSON", "120 30 5"},
         [](const Config& c) {
             // Three values are name, url and a place in one string. The file name decides whether
             // this form applies, without regard to case, as "Tileset.JSON" shows.
             EXPECT_EQ(keys(c),
                       QStringList({"name", "driver", "url", "long", "lat", "alt", "patch", "is2d3d", "min_range",
                                    "max_range", "lod_scale", "paged", "loading_priority_offset"}));
             EXPECT_EQ(c.value("is2d3d"), "map_3d");
         }},
        {"short form, two blanks in a row",
         {"tiles", "/data/city/meta.xml", "120  30 5"},
         [](const Config& c) {
             // A place that does not split cleanly is left out as a whole, with no half-read
             // coordinates, while the rest of the Config is still built.
             EXPECT_FALSE(c.hasChild("long"));
             EXPECT_FALSE(c.hasChild("alt"));
             EXPECT_EQ(c.value("url"), "/data/city/meta.xml");
         }},
        {"three values of another file: too short for the full form",
         {"x", "/data/plane.osgb", "1 2 3"},
         [](const Config& c) { EXPECT_TRUE(c.empty()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.check(panel.addConfig(c.values));
    }
}

TEST_F(SimpleLayers, AnObliqueProjectAddedTwiceIsAddedOnce)
{
    add("plane");
    const QString project = dir.filePath("city/meta.xml");
    panel.addSimpleLayer({"city", project, "120 30 5"});
    // "plane" holds index 0, so the project gets 1. Adding it again must give this index back, not
    // the index of a new layer.
    EXPECT_EQ(panel.lastAddedIndex, 1);
    EXPECT_EQ(panel.getLayerCount(), 2);
    // The same file by another road to it.
    panel.addSimpleLayer({"again", dir.filePath("city/../city/meta.xml"), "1 2 3"});
    EXPECT_EQ(panel.getLayerCount(), 2);
    EXPECT_EQ(panel.lastAddedIndex, 1);
    EXPECT_EQ(simpleNames(m_app._map2d.get()), QStringList({"plane", "city"}));
    // A short list of the wrong length or a cut full list adds nothing.
    panel.addSimpleLayer({"cut", "a", "b", "c"});
    // Four values fit neither the three of the short form nor the 26 of the full one.
    EXPECT_EQ(panel.getLayerCount(), 2);
}

// Three models with the masked one in the middle show that a rebuild keeps the position, and three
// elevation layers show that only the one whose tag equals the model's place is removed.
TEST_F(SimpleLayers, ARenameRebuildsInPlaceAfterRemovingTheMaskElevationLayer)
{
    add("a");
    add("b", {{24, "true"}});
    add("c");
    addTaggedElevation("other mask", "1 2 3");
    addTaggedElevation("b mask", "116.5 39.9 50");
    addTaggedElevation("ground", "");
    Config parent("models");
    Config model = panel.getLayConfig(1);
    // set() replaces the value; add() would leave two names, and readers would still find the old
    // one first.
    model.set("name", "renamed");
    // The panel expects the model Config wrapped in a parent, as it is when it comes from the
    // property tree.
    parent.add(model);
    panel.updataCurentLayer(parent, "model+name", 1);
    EXPECT_EQ(simpleNames(m_app._map.get()), QStringList({"a", "renamed", "c"}));
    EXPECT_EQ(simpleNames(m_app._map2d.get()), QStringList({"a", "renamed", "c"}));
    EXPECT_EQ(elevationNames(), QStringList({"other mask", "ground"}));
    // The masked model stays out of the 2D view.
    EXPECT_FALSE(simpleAt(m_app._map2d.get(), 1)->getEnabled());
    EXPECT_TRUE(simpleAt(m_app._map.get(), 1)->getEnabled());
}

// Index -1 with no current item means all simple models. Their masks go by having a tag at all,
// whatever place it names, so "ground" without a tag stays.
TEST_F(SimpleLayers, DeletingAllKeepsOtherModelLayersAndRemovesEveryTaggedElevation)
{
    add("a");
    add("b");
    addTaggedElevation("mask 1", "1 2 3");
    addTaggedElevation("mask 2", "4 5 6");
    addTaggedElevation("ground", "");
    panel.setLayIndex(-1);
    panel.currentItem = nullptr;
    panel.deleteNode();
    EXPECT_EQ(panel.getLayerCount(), 0);
    EXPECT_TRUE(simpleNames(m_app._map2d.get()).isEmpty());
    ASSERT_EQ(m_app._map->getNumModelLayers(), 1u);
    EXPECT_EQ(m_app._map->getModelLayerAt(0)->getName(), "roads");
    EXPECT_EQ(m_app._map2d->getNumModelLayers(), 1u);
    EXPECT_EQ(elevationNames(), QStringList({"ground"}));
    // A pick that found nothing deletes nothing.
    add("c");
    // A failed pick sets the index to -2, which is kept apart from -1. If the two were mixed up, a
    // click on empty ground followed by a deletion would remove all models.
    panel.setCurrentIndex(nullptr, true);
    panel.deleteNode();
    EXPECT_EQ(panel.getLayerCount(), 1);
}

TEST_F(SimpleLayers, BillboardsAreClearedBeforeAnEditAndShownWithTheModel)
{
    add("a");
    // The test keeps its own reference, because the edit below rebuilds the layer and its old node
    // may be destroyed before the counter is read.
    osg::ref_ptr<RecordingBillboard> board = new RecordingBillboard;
    osg::Node* node = pickedNode(m_app._map.get(), 0);
    ASSERT_NE(node, nullptr);
    // The panel finds a model's billboard as the update callback of the picked node, so the
    // recorder is put in that place.
    node->setUpdateCallback(board.get());
    QTreeWidgetItem item;
    // A bare item is enough: the hidden text names the kind of layer, and the status tip carries
    // the layer index as text.
    item.setWhatsThis(0, "simplemodel");
    item.setStatusTip(0, "0");
    panel.setVisibleLayer(&item, false);
    EXPECT_EQ(board->shown, std::vector<bool>({false}));
    EXPECT_FALSE(simpleAt(m_app._map.get(), 0)->getVisible());
    EXPECT_FALSE(simpleAt(m_app._map2d.get(), 0)->getVisible());
    panel.editLayer("model+name", 0, QString("b"));
    EXPECT_EQ(board->cleared, 1);
    EXPECT_EQ(simpleNames(m_app._map.get()), QStringList({"b"}));
}

// Six models fall into three groups in order of first appearance: k1 is 0, k2 is 1 and k3 is 2. k2
// has a single member and keeps its name but still uses up a number, so the k3 group is called
// mergeModel2.
TEST_F(SimpleLayers, MergeKeysNumberFromZeroOverAllKeys)
{
    auto model = [](const std::string& name, const std::string& url, const std::string& lon) {
        Config c("model");
        c.add("name", name);
        c.add("driver", "simple");
        c.add("url", url);
        c.add("long", lon);
        c.add("lat", "2");
        c.add("alt", "3");
        return c;
    };
    Config withLocation = model("k3b", "k3", "8");
    withLocation.add("location", "9 9 9");
    const std::vector<Config> merged =
        BaseLayersProperty::mergeModels({model("k1a", "k1", "1"), model("k1b", "k1", "2"), model("k2", "k2", "4"),
                                         model("k3a", "k3", "5"), model("k1c", "k1", "6"), withLocation});
    ASSERT_EQ(merged.size(), 3u);
    EXPECT_EQ(merged[0].value("name"), "mergeModel0");
    // Points follow the input order within the group, though k1c comes after models with other
    // urls.
    EXPECT_EQ(merged[0].value("geometry"), "1 2 3,2 2 3,6 2 3");
    EXPECT_EQ(merged[0].value("random"), "true");
    EXPECT_EQ(merged[1].value("name"), "k2");
    EXPECT_FALSE(merged[1].hasChild("geometry"));
    EXPECT_EQ(merged[2].value("name"), "mergeModel2");
    // A model with a location gives two points, the location first and then its own place: "5 2 3"
    // is from k3a, "9 9 9" and "8 2 3" are from k3b.
    EXPECT_EQ(merged[2].value("geometry"), "5 2 3,9 9 9,8 2 3");
}

// The model's position is appended to its key when a path is set, so "u" at position 4 becomes
// "u4" and matches no other model with that url. An empty path name, as default models have, does
// not count.
TEST_F(SimpleLayers, OnlyAModelWithAnAnimationPathStaysOnItsOwn)
{
    Config placed("model");
    placed.add("url", "u");
    Config defaults("animation");
    defaults.add("path_name", "");
    placed.add(defaults);
    Config animated("model");
    animated.add("url", "u");
    Config path("animation");
    path.add("path_name", "route");
    animated.add(path);
    EXPECT_EQ(BaseLayersProperty::mergeKey(placed, 4), "u");
    EXPECT_EQ(BaseLayersProperty::mergeKey(animated, 4), "u4");
    // The two placed models share the key "u" and become one; the animated one at position 2 stays
    // separate.
    EXPECT_EQ(BaseLayersProperty::mergeModels({placed, placed, animated}).size(), 2u);
}

TEST_F(SimpleLayers, APathAttachedByPositionIsStoredAndShownByItsName)
{
    // Two line annotations and a place; the path names are the lines'.
    Config annotations("annotations");
    for (const char* name : {"route", "detour"}) {
        Config line("feature");
        line.add("name", name);
        line.add("geometry", "LINESTRING(1 2 0,3 4 0)");
        annotations.add(line);
    }
    Config place("place");
    place.add("text", "camp");
    annotations.add(place);
    Config doc("map");
    doc.add(annotations);
    // The document exists as two copies, one at the map node and one at the map, so both are given
    // the annotations.
    m_app._mapNode->setDocumentConfig(doc);
    m_app._map->setDocumentConfig(doc);
    add("a");
    add("b");
    const struct
    {
        int layer;    // the model the path is attached to
        int shown;    // the layer the panel shows before (-2: none)
        int position; // the 1-based position among the line annotations
        const char* name;
    } cases[] = {{1, -2, 2, "detour"}, {0, 1, 1, "route"}, {1, 1, 1, "route"}, {0, 0, 0, "unknown"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        panel.setLayIndex(c.shown);
        if (c.shown >= 0) {
            // A left click builds the property tree of the shown layer. In row two that is layer 1
            // while layer 0 is edited, so the panel has to switch trees.
            panel.setMapLayerPropert(Qt::LeftButton);
        }
        panel.editSimpleLayer("model+animation+path_name", c.layer, c.position);
        EXPECT_EQ(panel.getLayConfig(c.layer).child("animation").value("path_name"), c.name);
        // The tree the panel shows now is the edited layer's, with the path's name.
        const QString row = QString("model+animation+path_name@%1").arg(c.layer);
        ASSERT_TRUE(panel.getQtVariantPropertys().contains(row));
        EXPECT_EQ(panel.getQtVariantPropertys().value(row)->valueText(), c.name);
        // A later edit of the same layer keeps the name and shows it again.
        panel.editSimpleLayer("model+animation+speed", c.layer, 250.0);
        EXPECT_EQ(panel.getLayConfig(c.layer).child("animation").value("path_name"), c.name);
        EXPECT_EQ(panel.getLayConfig(c.layer).child("animation").value("speed"), "250");
        ASSERT_TRUE(panel.getQtVariantPropertys().contains(row));
        EXPECT_EQ(panel.getQtVariantPropertys().value(row)->valueText(), c.name);
    }
}

TEST_F(SimpleLayers, MergingReplacesEverySimpleModelInBothMaps)
{
    add("a");
    add("b");
    // All three models share a url, but a different workgroup keeps "c" out of the merge.
    add("c", {{25, "other"}});
    panel.on_mergeNode();
    EXPECT_EQ(simpleNames(m_app._map.get()), QStringList({"mergeModel0", "c"}));
    EXPECT_EQ(simpleNames(m_app._map2d.get()), QStringList({"mergeModel0", "c"}));
    // Both models stand at the same place, and the point is listed twice: equal points are not
    // folded together.
    EXPECT_EQ(panel.getLayConfig(0).value("geometry"), "116.5 39.9 50,116.5 39.9 50");
    // Two simple models remain after the merge, and "roads" makes three.
    EXPECT_EQ(m_app._map->getNumModelLayers(), 3u);
}

TEST_F(SimpleLayers, FollowingTracksTheFollowingNodeAndDeletingGivesTheGlobeBack)
{
    osg::ref_ptr<osgViewer::Viewer> view = new osgViewer::Viewer;
    osg::ref_ptr<ZRManip> globe = new ZRManip;
    followTheSecondOfTwo(view.get(), globe.get());
    auto* tracker = dynamic_cast<osgGA::NodeTrackerManipulator*>(view->getCameraManipulator());
    ASSERT_NE(tracker, nullptr);
    ASSERT_NE(tracker->getTrackNode(), nullptr);
    EXPECT_EQ(tracker->getTrackNode()->getName(), "FollowingNode");
    EXPECT_EQ(tracker->getTrackerMode(), osgGA::NodeTrackerManipulator::NODE_CENTER_AND_ROTATION);
    panel.deleteNode();
    // Compares the object itself: deleting the followed model must give back the very manipulator
    // that was installed before.
    EXPECT_EQ(view->getCameraManipulator(), globe.get());
    EXPECT_EQ(simpleNames(m_app._map.get()), QStringList({"a"}));
}

TEST_F(SimpleLayers, SwitchingASubKeyOfAFollowedModelFollowsItAgainOrGivesTheGlobeBack)
{
    osg::ref_ptr<osgViewer::Viewer> view = new osgViewer::Viewer;
    osg::ref_ptr<ZRManip> globe = new ZRManip;
    followTheSecondOfTwo(view.get(), globe.get());
    // Holding a reference keeps the first tracker alive. Otherwise a new tracker could be created
    // at the freed address, and the check that the two differ would fail by chance.
    osg::ref_ptr<osgGA::CameraManipulator> first = view->getCameraManipulator();
    ASSERT_NE(dynamic_cast<osgGA::NodeTrackerManipulator*>(first.get()), nullptr);

    // Switched on: the model is followed anew.
    panel.menuPath = "model@1";
    // The list names the sub-keys taken as present. With an empty list the key is switched on;
    // with "paged" in it, the same call switches it off.
    panel.editSubMenuProperty("paged", QStringList());
    EXPECT_TRUE(panel.getLayConfig(1).hasValue("paged"));
    auto* again = dynamic_cast<osgGA::NodeTrackerManipulator*>(view->getCameraManipulator());
    ASSERT_NE(again, nullptr);
    EXPECT_NE(again, first.get());
    ASSERT_NE(again->getTrackNode(), nullptr);
    EXPECT_EQ(again->getTrackNode()->getName(), "FollowingNode");

    // Switched off: the globe manipulator is back.
    panel.editSubMenuProperty("paged", QStringList({"paged"}));
    EXPECT_FALSE(panel.getLayConfig(1).hasValue("paged"));
    EXPECT_EQ(view->getCameraManipulator(), globe.get());

    // Not following, a switch leaves the globe manipulator in place.
    panel.editSubMenuProperty("paged", QStringList());
    // Following restarts only if it was active before the switch, and the step above ended it.
    EXPECT_EQ(view->getCameraManipulator(), globe.get());
}

TEST_F(SimpleLayers, ClearingTheFlatteningRemovesUserValueAndKeyThenSaysSo)
{
    add("a");
    simpleAt(m_app._map.get(), 0)->setUserValue("flatten_list", std::string("1 2,3 4"));
    QStringList told;
    // Title and text are stored as two entries, so a size of two at the end means exactly one
    // message.
    BaseLayersProperty::setInfoBox([&](const QString& title, const QString& text) { told << title << text; });
    // A rebuild first carries the list into the Config.
    Config parent("models");
    parent.add(panel.getLayConfig(0));
    panel.updataCurentLayer(parent, "model+heading", 0);
    EXPECT_EQ(panel.getLayConfig(0).value("flatten_list"), "1 2,3 4");
    // The rebuild made a new layer object, so the value is set again. Clearing then has to remove
    // the list from both the layer and its Config.
    simpleAt(m_app._map.get(), 0)->setUserValue("flatten_list", std::string("1 2,3 4"));
    panel.setLayIndex(0);
    panel.on_modelFlattenClear();
    // The rebuilt model carries no list any more.
    std::string left;
    const bool has = simpleAt(m_app._map.get(), 0)->getUserValue("flatten_list", left);
    // Accepts a value that is absent as well as one that is present but empty.
    EXPECT_TRUE(!has || left.empty());
    EXPECT_FALSE(panel.getLayConfig(0).hasChild("flatten_list"));
    EXPECT_EQ(told.size(), 2);
}

TEST_F(SimpleLayers, PickingFindsTheModelByTheFirstChildOfItsNode)
{
    add("a");
    add("b");
    EXPECT_EQ(panel.getSimpleLayerIndex(pickedNode(m_app._map.get(), 1), m_app._map), 1);
    // A node is looked up in the map it was picked from; the 3D and 2D nodes of one model differ
    // but give the same index.
    EXPECT_EQ(panel.getSimpleLayerIndex(pickedNode(m_app._map2d.get(), 1), m_app._map2d), 1);
    osg::ref_ptr<osg::Node> stranger = new osg::Node;
    EXPECT_EQ(panel.getSimpleLayerIndex(stranger.get(), m_app._map), -2);
    EXPECT_EQ(panel.getSimpleLayerIndex(nullptr, m_app._map), -2);
    panel.setCurrentIndex(nullptr, true);
    EXPECT_EQ(panel.getLayIndex(), -2);
}

// The dragged model is rebuilt at the end of the list. Without keep the original goes, so a, b
// becomes b, a; with keep it stays, giving a, b, a.
TEST_F(SimpleLayers, AnAltDragMovesTheModelAndACtrlDragCopiesIt)
{
    struct Case
    {
        bool keep;
        QStringList names;
    } cases[] = {{false, {"b", "a"}}, {true, {"a", "b", "a"}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keep ? "Ctrl" : "Alt");
        panel.setLayIndex(-1);
        panel.currentItem = nullptr;
        // Both rows use the same maps, so what the first one left is deleted before the second
        // starts.
        panel.deleteNode();
        add("a");
        add("b");
        panel.startMoveSimpleLayer(pickedNode(m_app._map.get(), 0), c.keep, true);
        panel.moveSimpleLayer(osg::Vec3d(10.0, 20.0, 30.5), true);
        // The second move replaces the first; the place written at the end is this one, with 21.0
        // and 30.0 stored as "21" and "30".
        panel.moveSimpleLayer(osg::Vec3d(11.25, 21.0, 30.0), true);
        bool flag = true;
        // The flag is passed by reference, and the panel sets it to false when the drag is over.
        panel.endMoveSimpleLayer(flag, c.keep);
        EXPECT_FALSE(flag);
        EXPECT_EQ(simpleNames(m_app._map.get()), c.names);
        EXPECT_EQ(simpleNames(m_app._map2d.get()), c.names);
        const Config moved = panel.getLayConfig(panel.getLayerCount() - 1);
        EXPECT_EQ(moved.value("long"), "11.25");
        EXPECT_EQ(moved.value("lat"), "21");
        EXPECT_EQ(moved.value("alt"), "30");
        EXPECT_EQ(moved.child("model_billboard").value("enabled"), "false");
        if (c.keep) {
            EXPECT_EQ(panel.getLayConfig(0).child("model_billboard").value("enabled"), "false");
        }
    }
}

// The last argument says which map the drag comes from. The point 105, 32 is turned into the flat
// map's coordinates first, and the panel has to turn it back, so the comparison allows for
// rounding.
TEST_F(SimpleLayers, ADragInTheFlatMapWritesGlobeCoordinates)
{
    add("a");
    panel.startMoveSimpleLayer(pickedNode(m_app._map2d.get(), 0), false, false);
    const osgEarth::GeoPoint flat =
        osgEarth::GeoPoint(m_app._map->getSRS(), 105.0, 32.0, 0.0).transform(m_app._map2d->getSRS());
    panel.moveSimpleLayer(flat.vec3d(), false);
    bool flag = true;
    panel.endMoveSimpleLayer(flag, false);
    const Config moved = panel.getLayConfig(0);
    EXPECT_NEAR(moved.value<double>("long", 0.0), 105.0, 1e-9);
    EXPECT_NEAR(moved.value<double>("lat", 0.0), 32.0, 1e-9);
    EXPECT_EQ(panel.getLayerCount(), 1);
}

// The tile must really exist at Data/t1/t1.osgb beside the metadata, since the drag starts from
// the node the layer loads.
TEST_F(SimpleLayers, ObliqueProjectsStandAt20AndMaskedModelsDoNotMove)
{
    // A project: its metadata file and one root tile beside it.
    ASSERT_TRUE(QDir(dir.path()).mkpath("city/Data/t1"));
    osg::ref_ptr<osg::Geode> tile = new osg::Geode;
    tile->addDrawable(new osg::ShapeDrawable(new osg::Box(osg::Vec3(), 1.0f)));
    ASSERT_TRUE(osgDB::writeNodeFile(*tile, dir.filePath("city/Data/t1/t1.osgb").toStdString()));
    QFile meta(dir.filePath("city/meta.xml"));
    ASSERT_TRUE(meta.open(QIODevice::WriteOnly));
    meta.write("<ModelMetadata/>");
    meta.close();
    panel.addSimpleLayer({"city", dir.filePath("city/meta.xml"), "1 2 3"});
    osg::Node* city = pickedNode(m_app._map.get(), 0);
    ASSERT_NE(city, nullptr);
    panel.startMoveSimpleLayer(city, false, true);
    panel.moveSimpleLayer(osg::Vec3d(5, 6, 700), true);
    bool moving = true;
    panel.endMoveSimpleLayer(moving, false);
    // The height of 700 from the drag is dropped in favour of 20, while the longitude is taken as
    // dragged.
    EXPECT_EQ(panel.getLayConfig(0).value("alt"), "20");
    EXPECT_EQ(panel.getLayConfig(0).value("long"), "5");
    add("masked", {{24, "true"}});
    const int last = panel.getLayerCount() - 1;
    osg::Node* masked = pickedNode(m_app._map.get(), last);
    ASSERT_NE(masked, nullptr);
    panel.startMoveSimpleLayer(masked, false, true);
    panel.moveSimpleLayer(osg::Vec3d(1, 1, 1), true);
    bool flag = true;
    panel.endMoveSimpleLayer(flag, false);
    // Nothing was removed or appended, and the place is still the one from the form, so the whole
    // drag was ignored.
    EXPECT_EQ(panel.getLayerCount(), last + 1);
    EXPECT_EQ(panel.getLayConfig(last).value("long"), "116.5");
    EXPECT_EQ(panel.getLayConfig(last).child("model_billboard").value("enabled"), "false");
}
