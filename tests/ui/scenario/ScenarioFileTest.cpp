/*
 * Writes small scenario texts to a temporary folder, opens them in a dialog and checks what the
 * reader keeps: the header, the position and event records, the entity table and the two scene
 * graphs, globe and map. The section tags are looked up as translations, so a translator has to be
 * installed before a file is opened. The fixture keeps one installed for the length of a test,
 * while the last test builds its own from the host's translation source. One test reads no file
 * and places a single sample directly.
 */
#include "ScenarioFixture.h"

#include "IconNode.h"

#include <QXmlStreamReader>
#include <gtest/gtest.h>
#include <osg/CoordinateSystemNode>
#include <osgEarth/DepthOffsetGroup>
#include <osgEarth/SpatialReference>
#include <osgParticle/ParticleSystem>
#include <osgText/Text>
#include <set>

#include "TestSupport.h"

using namespace scenario_test;

namespace {

// Holds one dialog at a time; a test opens a text through it and then inspects the dialog's
// records and nodes.
class ScenarioFile : public ::testing::Test
{
protected:
    // Without the translator Qt hands back the source key, such as "[Position]", and no line
    // starting with "[POSI]" would match.
    void SetUp() override { QCoreApplication::installTranslator(&tags); }
    // Runs before dlg is destroyed, so the dialog has to close without the tags.
    void TearDown() override { QCoreApplication::removeTranslator(&tags); }

    // Opens text as a scenario file in a new dialog.
    Dialog& open(const std::string& text)
    {
        // Destroys the dialog of an earlier call, so a reference returned before dangles from here
        // on.
        dlg = std::make_unique<Dialog>();
        dlg->openScn(writeScenario(dir, text));
        return *dlg;
    }

    TagTranslator tags;
    QTemporaryDir dir;
    // Declared last and so destroyed first, before dir removes the folder with the scenario files.
    std::unique_ptr<Dialog> dlg;
};

// Builds a header line of ten fields with the step as the fifth. The checks find the second field
// in text1 and the tenth in text9, so the numbers in those names count from zero.
std::string header(float eventStep)
{
    // std::to_string writes six decimals: 2.5 becomes "2.500000".
    return std::string(kScenarioTag) + "demo||title||1||2||" + std::to_string(eventStep) + "||5||6||7||8||end\n";
}

TEST_F(ScenarioFile, LinesAndFields)
{
    // Lines to be dropped are mixed with lines to be kept; the dropped ones must not disturb their
    // neighbours.
    std::string text = header(2.5f);
    text += "[PO\n";                                                             // shorter than a tag
    text += std::string(kPositionTag) + "1||A||RED||1||2||3||0||0||0||||SHIP\n"; // empty field before f10
    // The tenth field alone is 10001 characters long, and the whole line is dropped for it.
    text += std::string(kPositionTag) + "1||B||RED||1||2||3||0||0||0||" + std::string(10001, '9') + "||SHIP\n";
    text += "[Position]1||C||RED||1||2||3||0||0||0||0||SHIP\n"; // the untranslated key is no tag
    // Sides are matched without regard to case, as "red" and "blue" show. Types are not: "SHIP" is
    // turned into a code while "Ship" stays as written.
    text += position(0, "S", "red", 120, 30, 0, "SHIP");
    text += position(0, "M", "BLUE", 121, 30, 0, "CRUISE MISSILE");
    text += position(0, "N", "blue", 122, 30, 0, "n/a");
    text += position(0, "L", "RED", 123, 30, 0, "Ship");
    text += position(0, "U", "RED", 123, 30, 0, "../../etc/x");
    // The cut falls right after the latitude: 6 characters for the tag, then 3 for the time, 3 for
    // the name, 5 for the side and 12 and 11 for the coordinates, separators included, make 40.
    // Five of the eleven fields are left, too few for a position.
    text += position(0, "T", "RED", 123, 30, 0, "SHIP").substr(0, 40) + "\r\n";
    // The three events differ in what they refer to: this one names a known entity, the next stops
    // after its kind, and the last names an entity without a position line.
    text += event(3, "击毁", "S", "M");
    // Ends in CR LF; the kind read back must be "Activate" without the carriage return.
    text += std::string(kEventTag) + "4||Activate\r\n";
    text += event(5, "击毁", "nobody");
    Dialog& d = open(text);

    EXPECT_TRUE(d.isScenarioLoaded());
    EXPECT_EQ(d.text("labelInfo"), QStringLiteral("Scenario open success"));
    ASSERT_TRUE(d.scenarioHeader);
    EXPECT_FLOAT_EQ(d.scenarioHeader->eventStep, 2.5f);
    EXPECT_EQ(d.scenarioHeader->text1, "title");
    EXPECT_EQ(d.scenarioHeader->text9, "end");

    // The records keep the order of the file, so the names compare as a list. A, B, C and T must
    // be absent.
    std::vector<std::string> names;
    for (const ScnPosition* p : d.positionRecords) {
        names.push_back(p->name);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"S", "M", "N", "L", "U"}));
    const struct
    {
        const char* name;
        // A type with no code of its own is kept as the code itself, as for L and U.
        const char* code;
        bool red;
    } expected[] = {{"S", "Q_QJJ", true},
                    {"M", "D_DD", false},
                    {"N", "W_WX", false},
                    {"L", "Ship", true},
                    {"U", "../../etc/x", true}};
    for (const auto& e : expected) {
        commonFunc::_tagBseInfo* entity = d.entity(e.name);
        ASSERT_TRUE(entity) << e.name;
        EXPECT_EQ(entity->typeCode, e.code);
        EXPECT_EQ(entity->red, e.red);
        // The state is set by opening the file, before any event is played.
        EXPECT_EQ(entity->state, "Activate");
    }
    // The path-like code read no file: the box stands in.
    EXPECT_TRUE(dynamic_cast<osg::Geode*>(d.entity("U")->node3d->modelNode.get()));

    // An event is recorded even if it belongs to no entity; attaching it to one is a separate
    // step, checked below.
    ASSERT_EQ(d.eventRecords.size(), 3u);
    EXPECT_EQ(d.eventRecords[1]->kind, "Activate");
    EXPECT_EQ(d.eventRecords[1]->entity, ""); // filled up with empty fields
    EXPECT_EQ(d.eventRecords[0]->target, "M");
    EXPECT_EQ(d.entity("S")->events.size(), 1u);
    // Summed over the whole table, so that an event attached to the wrong entity is noticed too.
    size_t attached = 0;
    for (const auto& e : d.entityTable) {
        attached += e.second->events.size();
    }
    EXPECT_EQ(attached, 1u); // neither the nameless nor the unknown entity's event
}

TEST_F(ScenarioFile, UnreadableFileFailsAndNoMatchingLineSucceeds)
{
    dlg = std::make_unique<Dialog>();
    dlg->openScn(dir.filePath("missing.txt"));
    EXPECT_FALSE(dlg->isScenarioLoaded());
    EXPECT_EQ(dlg->text("labelInfo"), QStringLiteral("Scenario open failure"));

    // A new dialog, so nothing of the failed open carries over. The text can be read but has no
    // line with a known tag, which counts as an empty scenario and not as a failure.
    Dialog& d = open("nothing here\n[Scenario]x||y\n");
    EXPECT_TRUE(d.isScenarioLoaded());
    EXPECT_TRUE(d.entityTable.empty());
    EXPECT_EQ(d.getTotalSeconds(), 0u); // no position line: no timeline
}

TEST_F(ScenarioFile, LinesWithTimesOrPlacesThatAreNoUsableNumbersAreSkippedAndCounted)
{
    // An infinite last time once overflowed the timeline's length.
    std::string text = position(0, "A", "RED", 120, 20, 0, "SHIP") + position(30, "A", "RED", 120.1, 20, 0, "SHIP");
    // 1e30 and -1e30 are finite and parse as numbers, yet are no usable times. Each value goes
    // into one position line and one event line.
    for (const char* bad : {"inf", "nan", "1e30", "-1e30"}) {
        text += std::string(kPositionTag) + bad + "||A||RED||120.2||20||0||0||0||0||0||SHIP\n";
        text += std::string(kEventTag) + bad + "||Activate||A||x\n";
    }
    text += std::string(kPositionTag) + "40||A||RED||nan||20||0||0||0||0||0||SHIP\n";
    // A latitude of 95 degrees lies beyond the pole.
    text += std::string(kPositionTag) + "40||A||RED||120||95||0||0||0||0||0||SHIP\n";
    Dialog& d = open(text);
    ASSERT_TRUE(d.isScenarioLoaded());
    // The last position lines in the file say 40, but skipped lines do not count for the timeline:
    // 30 - 0 = 30.
    EXPECT_EQ(d.getTotalSeconds(), 30u);
    EXPECT_EQ(d.positionRecords.size(), 2u);
    EXPECT_TRUE(d.eventRecords.empty());
    EXPECT_TRUE(d.text("labelInfo").startsWith(QStringLiteral("Scenario open success")));
    // Four bad times on two lines each and the two bad places: 4 * 2 + 2 = 10.
    EXPECT_TRUE(d.text("labelInfo").contains(QStringLiteral("10 lines")));
}

TEST_F(ScenarioFile, EveryExplosionHasAParticleSystemOfItsOwn)
{
    // Copied nodes shared one system: all explosions burnt in one place.
    Dialog& d = open(position(0, "A", "RED", 120, 20, 0, "SHIP") + position(10, "A", "RED", 120.1, 20, 0, "SHIP") +
                     position(0, "B", "BLUE", 121, 20, 100, "Aircraft"));
    ASSERT_EQ(d.entityTable.size(), 2u);
    // Collects the distinct particle systems below a node; other drawables are passed over.
    struct Systems : public osg::NodeVisitor
    {
        // The override is combined with the mask of each node visited, so a node whose mask is 0
        // is still entered.
        Systems() : osg::NodeVisitor(TRAVERSE_ALL_CHILDREN) { setNodeMaskOverride(~0u); } // hidden until hit
        void apply(osg::Geode& geode) override
        {
            for (unsigned i = 0; i < geode.getNumDrawables(); ++i) {
                if (auto* ps = dynamic_cast<osgParticle::ParticleSystem*>(geode.getDrawable(i))) {
                    found.insert(ps);
                }
            }
        }
        // A set of pointers: a system shared by two explosions would be counted once and lower the
        // total.
        std::set<osgParticle::ParticleSystem*> found;
    } systems;
    for (auto& e : d.entityTable) {
        for (commonFunc::_bseNode* n : {e.second->node3d, e.second->node2d}) {
            n->explosionNode->accept(systems);
        }
    }
    // Two entities with a globe node and a map node each: 2 * 2 = 4.
    EXPECT_EQ(systems.found.size(), 4u);
}

TEST_F(ScenarioFile, EntityStructure)
{
    Dialog& d =
        open(position(0, "A", "RED", 116, 40, 100, "Aircraft") + position(10, "A", "RED", 117, 40, 100, "Aircraft"));
    commonFunc::_tagBseInfo* a = d.entity("A");
    ASSERT_TRUE(a);
    // Both views of an entity are built alike, so one set of checks serves for both.
    for (commonFunc::_bseNode* n : {a->node3d, a->node2d}) {
        osg::MatrixTransform* root = n->entityTransform.get();
        // The children are compared by index, so inserting a node in the middle breaks the checks
        // after it.
        ASSERT_EQ(root->getNumChildren(), 5u);
        EXPECT_EQ(root->getChild(0), n->labelNode.get());
        EXPECT_EQ(root->getChild(1), n->iconGroup.get());
        EXPECT_EQ(root->getChild(2), n->markerShape.get());
        EXPECT_EQ(root->getChild(3), n->sensorNode.get());
        EXPECT_EQ(root->getChild(4), n->autoTransform.get());
        EXPECT_EQ(n->autoTransform->getChild(0), n->scaleTransform.get());
        ASSERT_EQ(n->scaleTransform->getNumChildren(), 3u);
        EXPECT_EQ(n->scaleTransform->getChild(0), n->modelTransform.get());
        EXPECT_EQ(n->scaleTransform->getChild(1), n->explosionNode.get());
        EXPECT_EQ(n->scaleTransform->getChild(2), n->wakeHolder.get());
        EXPECT_EQ(n->modelTransform->getChild(0), n->modelNode.get());
        EXPECT_TRUE(dynamic_cast<IconNode*>(n->iconGroup->getChild(0)));
        // The path callback sits on the root, so an update traversal moves label, icon and model
        // together.
        EXPECT_EQ(root->getUpdateCallback(), n->pathCallback.get());
        for (osg::Node* hidden :
             {n->labelNode.get(), static_cast<osg::Node*>(n->iconGroup.get()), n->explosionNode.get(),
              n->sensorNode.get(), static_cast<osg::Node*>(n->trackLineGroup.get())}) {
            EXPECT_EQ(hidden->getNodeMask(), 0u);
        }
        // The model is switched on from the start, unlike the parts above that wait for playback.
        EXPECT_EQ(n->modelNode->getNodeMask(), 1u);
        auto* label = dynamic_cast<osgText::Text*>(static_cast<osg::Geode*>(n->labelNode.get())->getDrawable(0));
        ASSERT_TRUE(label);
        EXPECT_EQ(label->getColor(), osg::Vec4(1, 0, 0, 1)); // the red side's label
        // The colour and the shared program on the model and the track line.
        for (osg::StateSet* ss : {n->modelNode->getStateSet(), n->trackLineGroup->getStateSet()}) {
            ASSERT_TRUE(ss);
            osg::Vec4f colour;
            ASSERT_TRUE(ss->getUniform("redOrBlueColor"));
            ss->getUniform("redOrBlueColor")->get(colour);
            EXPECT_EQ(colour, osg::Vec4f(1, 0, 0, 1));
            EXPECT_TRUE(ss->getAttribute(osg::StateAttribute::PROGRAM));
        }
        // The track line: a depth offset group with the path of both samples.
        ASSERT_EQ(n->trackLineGroup->getNumChildren(), 1u);
        EXPECT_TRUE(dynamic_cast<osgEarth::DepthOffsetGroup*>(n->trackLineGroup->getChild(0)));
        EXPECT_EQ(n->trackVertices->size(), 3u); // deployment and both samples
    }
    // The track line hangs beside the entity and not below its transform, which would carry the
    // line along with the moving entity.
    EXPECT_EQ(d.group3d()->getNumChildren(), 2u); // entity and its track line group
    EXPECT_TRUE(d.group3d()->containsNode(a->node3d->entityTransform.get()));
    EXPECT_TRUE(d.group2d()->containsNode(a->node2d->entityTransform.get()));
    // One entry per entity, not one per view.
    EXPECT_EQ(d.sinkFlags.size(), 1u);
    EXPECT_EQ(d.sinkDepths.size(), 1u);
}

TEST_F(ScenarioFile, PositionsScalesTimelineAndHoldLast)
{
    std::string text;
    // Time 5 stands first in the file although 0 and 2 follow, so the timeline is 25 - 5 = 20 s;
    // the earliest and latest times would give 25.
    text += position(5, "late", "RED", 116, 40, 100, "Aircraft");
    text += position(15, "late", "RED", 116.5, 40, 100, "Aircraft");
    text += position(0, "short", "BLUE", 10, -20, 0, "Aircraft");
    text += position(10, "short", "BLUE", 11, -20, 0, "Aircraft");
    text += position(2, "back", "BLUE", 0, 0, 0, "Aircraft");
    text += position(25, "back", "BLUE", 1, 0, 0, "Aircraft"); // the last line in file order
    Dialog& d = open(text);
    // Last line's time minus first line's time, in file order.
    EXPECT_EQ(d.getTotalSeconds(), 20u);

    osg::EllipsoidModel wgs84;
    commonFunc::_tagBseInfo* late = d.entity("late");
    const auto& points3d = late->node3d->pathCallback->getAnimationPath()->getTimeControlPointMap();
    // The samples of "late" lie at 5 and 15, so the point at 0 is the added deployment point.
    ASSERT_EQ(points3d.count(0.0), 1u);
    EXPECT_EQ(points3d.at(0.0).getScale(), osg::Vec3d(1, 1, 1)); // the deployment point grows to the model scale
    // Samples keep the times of the file; the first line's 5 is not subtracted from them.
    ASSERT_EQ(points3d.count(15.0), 1u);
    EXPECT_EQ(points3d.at(15.0).getScale(), osg::Vec3d(10, 10, 10));
    double x, y, z;
    // OSG takes latitude before longitude, both in radians, the reverse of the order in a position
    // line.
    wgs84.convertLatLongHeightToXYZ(osg::DegreesToRadians(40.0), osg::DegreesToRadians(116.5), 100.0, x, y, z);
    EXPECT_NEAR((points3d.at(15.0).getPosition() - osg::Vec3d(x, y, z)).length(), 0.0, 0.5);

    // The 2D map position: spherical Mercator metres.
    const auto& points2d = late->node2d->pathCallback->getAnimationPath()->getTimeControlPointMap();
    const double R = 6378137.0;
    // The easting is radius times longitude in radians: 116.5 degrees give about 12,968,721 m.
    const double mx = R * osg::DegreesToRadians(116.5);
    const double my = R * std::log(std::tan(osg::PI / 4 + osg::DegreesToRadians(40.0) / 2));
    EXPECT_NEAR(points2d.at(15.0).getPosition().x(), mx, 1.0);
    EXPECT_NEAR(points2d.at(15.0).getPosition().y(), my, 1.0);
    // The altitude is passed on as z without any projection.
    EXPECT_NEAR(points2d.at(15.0).getPosition().z(), 100.0, 1e-6);

    // "short" ends at 10 and is held there until the end of the timeline.
    commonFunc::_tagBseInfo* shortOne = d.entity("short");
    for (commonFunc::_bseNode* n : {shortOne->node2d, shortOne->node3d}) {
        const auto& pts = n->pathCallback->getAnimationPath()->getTimeControlPointMap();
        // The point at 20 comes from no line of the file: it is added when a path stops before the
        // timeline does.
        ASSERT_EQ(pts.count(20.0), 1u);
        EXPECT_EQ(pts.at(20.0).getPosition(), pts.at(10.0).getPosition());
    }
    // Track vertices follow the file order.
    EXPECT_EQ(d.entity("back")->node3d->trackVertices->size(), 3u);
}

TEST_F(ScenarioFile, GeographicMapAndWorldAttitude)
{
    dlg = std::make_unique<Dialog>();
    // A geographic map system has degrees as its unit, so the map position has to be scaled to
    // metres by a fixed factor.
    dlg->mapSRS2d = osgEarth::SpatialReference::create("wgs84");
    // The eleven strings stand in the order of the fields of a position line.
    ScnPosition p({"0", "A", "RED", "10", "20", "30", "90", "0", "0", "0", "SHIP"});
    osg::Vec3d mapPos, worldPos;
    osg::Quat local, world;
    dlg->placeSample(p, mapPos, worldPos, local, world);
    // 10 degrees times 111120 m are 1,111,200 m; the same factor serves for the latitude, giving
    // 2,222,400 m.
    EXPECT_NEAR(mapPos.x(), 10 * 111120.0, 1e-3);
    EXPECT_NEAR(mapPos.y(), 20 * 111120.0, 1e-3);
    EXPECT_DOUBLE_EQ(mapPos.z(), 30.0);
    // The order of the factors matters: OSG applies the left rotation first, so the heading turns
    // the model before it is set up at its place on the globe.
    const osg::Quat expected = commonFunc::HprToQuat(osg::Vec3d(p.heading, 0, 0)) * commonFunc::xyzToAtti(worldPos);
    EXPECT_NEAR((world.asVec4() - expected.asVec4()).length(), 0.0, 1e-12);
    // The record holds the heading in radians: the 90 of the file has become half of pi.
    EXPECT_NEAR(p.heading, 3.1415927f / 2, 1e-6);
}

// The tags the host ships, read from its translation source, open the sample
// scenario of the data folder.
TEST(ScenarioShippedTags, SampleScenarioOpensWithTheHostTags)
{
    QFile ts(quorvia_test::sourceDir() + "/apps/quorvia/lang/scenario_tags.ts");
    ASSERT_TRUE(ts.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&ts);
    QMap<QString, QString> map;
    QString source;
    while (!xml.atEnd()) {
        xml.readNext();
        // A message gives its source before its translation, so the source read last is the key
        // for the translation that follows.
        if (xml.isStartElement() && xml.name() == QLatin1String("source")) {
            source = xml.readElementText();
        } else if (xml.isStartElement() && xml.name() == QLatin1String("translation")) {
            map[source] = xml.readElementText();
        }
    }
    ASSERT_EQ(map.size(), 3);
    for (const QString& tag : map) {
        // Counted in UTF-8 bytes, not in characters; six is also the length of the tags the other
        // tests write.
        EXPECT_EQ(tag.toUtf8().size(), 6) << tag.toStdString();
    }
    // Answers from the map for the dialog's context; a null string for other contexts lets Qt go
    // on to its other translators or the source text.
    class Shipped : public QTranslator
    {
    public:
        QMap<QString, QString> map;
        QString translate(const char* context, const char* s, const char*, int) const override
        {
            return qstrcmp(context, "ScenarioCtrDlg") == 0 ? map.value(QString::fromUtf8(s)) : QString();
        }
        // No catalogue is loaded into the base class, which would therefore report the translator
        // as empty.
        bool isEmpty() const override { return false; }
    } shipped;
    shipped.map = map;
    QCoreApplication::installTranslator(&shipped);
    Dialog d;
    d.openScn(quorvia_test::dataDir() + "/scenario/sample_scenario.txt");
    // The tags are needed up to the end of openScn; the checks below read records that are already
    // built.
    QCoreApplication::removeTranslator(&shipped);
    EXPECT_TRUE(d.isScenarioLoaded());
    // Lower bounds, so the sample scenario can grow without breaking the test.
    EXPECT_GE(d.entityTable.size(), 3u);
    EXPECT_GT(d.getTotalSeconds(), 0u);
    EXPECT_FALSE(d.eventRecords.empty());
}

} // namespace
