// Layer templates of the resources under ":/earths/" (the test's own, from
// PanelTemplates.qrc): the block read in the interface language, style text
// normalisation, and the online adds of the image, elevation and vector
// panels with their duplicate rules. The sources are local paths that do not
// exist, so nothing reaches a network when the globe asks for tiles.
#include "ElevationLayersProperty.h"
#include "ImageLayersProperty.h"
#include "ModelLayersProperty.h"
#include "SceneFixture.h"
#include "ZRManip.h"
#include "ZRStringUtil.h"

#include <QDir>
#include <QFileInfo>
#include <osgEarth/ElevationLayer>
#include <osgEarth/ImageLayer>
#include <osgEarth/Viewpoint>
#include <osgViewer/Viewer>

using osgEarth::Config;

namespace {

// Opens the three steps of template reading: the resource path, the raw text and the parsed block.
class TemplateReader : public BaseLayersProperty
{
public:
    using BaseLayersProperty::readFileConfig;
    using BaseLayersProperty::readQRCFile;
    using BaseLayersProperty::readQRCFilePath;
};

// Stands in for the globe's manipulator and keeps each requested viewpoint in order. The base
// method is not called, so the camera does not move and the flight time is ignored.
class RecordingManip : public ZRManip
{
public:
    void setViewpoint(const osgEarth::Viewpoint& vp, double) override { flights.push_back(vp); }
    std::vector<osgEarth::Viewpoint> flights;
};

// Keys in document order with repeats kept, so a test can check the position of a key as well as
// its presence.
QStringList childKeys(const Config& conf)
{
    QStringList out;
    for (const Config& c : conf.children()) {
        out << QString::fromStdString(c.key());
    }
    return out;
}

// Names in the order the map holds its elevation layers, which the duplicate tests depend on.
QStringList elevationNames(osgEarth::Map* map)
{
    QStringList out;
    osgEarth::ElevationLayerVector layers;
    map->getElevationLayers(layers);
    for (const auto& l : layers) {
        out << QString::fromStdString(l->getName());
    }
    return out;
}

// The address as it should be after parsing, with plain ampersands and the English marker.
const char* const kStreetSource = "tiles/{z}/{x}/{y}.png?lang=en&x=1&y=2";

class PanelTemplates : public SceneFixture
{
protected:
    // The language is one setting for the whole process. Setting it before every test keeps a test
    // that switches to Chinese from affecting the next.
    void SetUp() override
    {
        SceneFixture::SetUp();
        ZRStringUtil::setLanguageName(":/lang/en_GB");
    }
    void TearDown() override
    {
        // The options hold a bare pointer to the viewer and do not keep it alive, so the entry has
        // to go before the fixture releases the viewer. The check covers tests that never bind a
        // dock.
        if (m_options.valid()) {
            m_options->removePluginData("osgViewer::View");
        }
        SceneFixture::TearDown();
    }
    // Binds the dock and has a recording globe manipulator take the flights.
    void bindWithView()
    {
        // Binding comes first because m_options is used a few lines further down.
        bind();
        view = new osgViewer::Viewer;
        manip = new RecordingManip;
        // False keeps the viewer from sending the camera to its home position when the manipulator
        // is set.
        view->setCameraManipulator(manip.get(), false);
        // Plugin data is stored as void*, and Viewer inherits from View as its second base, so the
        // two addresses can differ. The cast stores the address of the View part, which is what a
        // reader casting back to View needs.
        m_options->setPluginData("osgViewer::View", static_cast<osgViewer::View*>(view.get()));
    }
    // Shows for each image layer, in map order, whether it is switched on; a hidden layer is still
    // listed.
    static QStringList enabled(osgEarth::Map* map)
    {
        QStringList out;
        osgEarth::ImageLayerVector layers;
        map->getImageLayers(layers);
        for (const auto& l : layers) {
            out << (l->getEnabled() ? "on" : "off");
        }
        return out;
    }
    TemplateReader reader;
    osg::ref_ptr<osgViewer::Viewer> view;
    osg::ref_ptr<RecordingManip> manip;
};

TEST_F(PanelTemplates, ABlockReadsWithItsSourceInTheInterfaceLanguage)
{
    struct Case
    {
        const char* language;
        const char* name;
        const char* block;
        const char* url;
    };
    // One file can hold several blocks, each with its own marker: "lang=" in the image block and
    // "hl=" in the elevation block. In the styled template the language changes the style's id in
    // the path as well as the marker, "zh" against "EN".
    const Case cases[] = {
        // The raw "&" of the template parses; "&amp;" comes back as "&".
        {":/lang/en_GB", "image/test/lang.xml", "image", kStreetSource},
        {":/lang/en_GB", "image/test/lang.xml", "elevation", "heights/{z}/{x}/{y}.png?hl=en&q=1"},
        {":/lang/zh_CN", "image/test/lang.xml", "image", "tiles/{z}/{x}/{y}.png?lang=zh-CN&x=1&y=2"},
        // Markers are matched without regard to case.
        {":/lang/zh_CN", "image/test/styled.xml", "image", "styled/styles/strava.j80kjk5o/{z}/{x}/{y}?lang=zh&k=1"},
        {":/lang/en_GB", "image/test/styled.xml", "image", "styled/styles/strava.blprdx6r/{z}/{x}/{y}?lang=EN&k=1"},
    };
    for (const Case& c : cases) {
        ZRStringUtil::setLanguageName(c.language);
        const Config block = reader.readFileConfig(c.name, c.block);
        EXPECT_EQ(block.key(), c.block) << c.name << " " << c.language;
        EXPECT_EQ(block.value("url"), c.url) << c.name << " " << c.language;
        ASSERT_FALSE(block.children().empty());
        // The address is the last key of the returned block, so code that depends on key order has
        // to expect it there.
        EXPECT_EQ(block.children().back().key(), "url") << c.name;
    }
    ZRStringUtil::setLanguageName(":/lang/en_GB");
    EXPECT_EQ(childKeys(reader.readFileConfig("image/test/lang.xml", "image")),
              QString("name,driver,cacheid,is2d3d,viewpoint,url").split(','));
}

TEST_F(PanelTemplates, AMissingTemplateOrBlockReadsEmpty)
{
    // A missing block, a missing file and a file that does not parse all give the same empty
    // block, so callers need a single check.
    EXPECT_TRUE(reader.readFileConfig("image/test/lang.xml", "model").empty());
    EXPECT_TRUE(reader.readFileConfig("image/test/none.xml", "image").empty());
    EXPECT_TRUE(reader.readFileConfig("image/test/broken.xml", "image").empty());
    EXPECT_TRUE(TemplateReader::readQRCFile("image/test/none.xml").isEmpty());

    // Every ampersand is written once as an entity.
    const QString text = TemplateReader::readQRCFile("image/test/lang.xml");
    // The interface is English here and the text still says zh-CN: this step only escapes, and the
    // language is applied later by readFileConfig. Text without escaped ampersands would not parse
    // as XML.
    EXPECT_TRUE(text.contains("lang=zh-CN&amp;x=1&amp;y=2"));
    // An ampersand that is already an entity must not be escaped a second time, or the parsed
    // address would contain "&amp;".
    EXPECT_FALSE(text.contains("&amp;amp;"));

    // The copy needs the template's folders below the data folder; the
    // destination comes back either way.
    const QString destination = TemplateReader::readQRCFilePath("image/test/no-such-folder/lang.xml");
    EXPECT_TRUE(destination.endsWith("/../data/system/image/test/no-such-folder/lang.xml"));
    // The target folder does not exist, so the copy fails without an error and callers cannot take
    // the returned path as proof of a file.
    EXPECT_FALSE(QFileInfo::exists(destination));
}

TEST_F(PanelTemplates, StyleTextLosesItsBlanks)
{
    // Blanks next to ":", ";" and braces go, while those inside a value stay, as in "a b.png",
    // quoted or not. A style with stroke-stipple-factor is returned whole, including the blanks
    // after its other colons.
    const std::pair<const char*, const char*> cases[] = {
        {"fill: #ff0000; stroke: #000000", "fill:#ff0000;stroke:#000000"},
        {"icon: a b.png; fill: red", "icon:a b.png;fill:red"},
        {"{  icon :  \"x y.png\" ;  fill: red}", "{icon:\"x y.png\";fill:red}"},
        {"stroke-stipple-factor: 1; stroke: red", "stroke-stipple-factor: 1; stroke: red"},
    };
    for (const auto& c : cases) {
        QString style = c.first;
        // The text is changed in place.
        BaseLayersProperty::replaceSpace(style);
        EXPECT_EQ(style, c.second) << c.first;
    }
}

TEST_F(PanelTemplates, AnImageSourceAlreadyThereIsRaisedNotAddedAgain)
{
    // The layer's URL holds "&amp;" where the template has "&".
    makeScene({layer("image", "a", {{"driver", "xyz"}, {"url", "tiles/{z}/{x}/{y}.png?lang=en&x=1&amp;y=2"}}),
               layer("image", "b", {{"driver", "xyz"}, {"url", "b/{z}/{x}/{y}.png"}})});
    bindWithView();
    // The two spellings of the ampersand must count as the same source. Layer "a" then moves from
    // first to last, the top of the drawing order, in both maps, and the tree follows.
    m_dock->getImageProperty()->on_addOnLineImage("image/test/lang.xml");
    EXPECT_EQ(imageNames(m_app._map.get()), QString("b,a").split(','));
    EXPECT_EQ(imageNames(m_app._map2d.get()), QString("b,a").split(','));
    ASSERT_NE(m_dock->getTypeItem(SceneImage), nullptr);
    EXPECT_EQ(toolTips(m_dock->getTypeItem(SceneImage)), QString("b,a").split(','));
    // For images a known source is only raised. The vector panel behaves differently and flies
    // each time.
    EXPECT_TRUE(manip->flights.empty());
}

TEST_F(PanelTemplates, AnImageOnlyInTheGlobeIsRaisedThereAlone)
{
    // The last argument limits the flat map to the first two layers, so "a" exists in the globe
    // alone.
    makeScene({layer("image", "b", {{"driver", "xyz"}, {"url", "b/{z}/{x}/{y}.png"}}),
               layer("image", "c", {{"driver", "xyz"}, {"url", "c/{z}/{x}/{y}.png"}}),
               layer("image", "a", {{"driver", "xyz"}, {"url", kStreetSource}})},
              Config(), 2);
    // Puts "a" at the bottom so that raising it is visible. The globe now reads a, b, c and the
    // flat map b, c, so one index means different layers in the two maps.
    m_app._map->moveLayer(m_app._map->getLayerByName("a"), 0);
    bindWithView();
    m_dock->getImageProperty()->on_addOnLineImage("image/test/lang.xml");
    EXPECT_EQ(imageNames(m_app._map.get()), QString("b,c,a").split(','));
    // Index 0 is "a" in the globe but "b" here. Using the globe's index on this map would have
    // moved "b" to the end.
    EXPECT_EQ(imageNames(m_app._map2d.get()), QString("b,c").split(','));
}

TEST_F(PanelTemplates, ANewImageIsAddedToBothMapsAndFlownTo)
{
    makeScene({layer("image", "b", {{"driver", "xyz"}, {"url", "b/{z}/{x}/{y}.png"}})});
    bindWithView();
    m_dock->getImageProperty()->on_addOnLineImage("image/test/lang.xml");
    EXPECT_EQ(imageNames(m_app._map.get()), QString("b,Street Map").split(','));
    EXPECT_EQ(imageNames(m_app._map2d.get()), QString("b,Street Map").split(','));
    EXPECT_EQ(toolTips(m_dock->getTypeItem(SceneImage)), QString("b,Street Map").split(','));
    osgEarth::ImageLayerVector layers;
    m_app._map->getImageLayers(layers);
    // A new layer is appended, so the last one is the layer just added.
    const Config added = layers.back()->getConfig();
    EXPECT_EQ(added.value("url"), kStreetSource);
    // No Chinese marker: the template's cache id stays.
    EXPECT_EQ(added.value("cacheid"), "street");
    // The flight goes to the viewpoint given in the template, and there is exactly one although
    // two maps received the layer.
    ASSERT_EQ(manip->flights.size(), 1u);
    EXPECT_NEAR(manip->flights[0].focalPoint()->x(), 116.39, 1e-9);
    EXPECT_NEAR(manip->flights[0].focalPoint()->y(), 39.9, 1e-9);
    // A range carries its unit, so it is converted to metres before comparing.
    EXPECT_NEAR(manip->flights[0].range()->as(osgEarth::Units::METERS), 5000.0, 1e-9);

    // A missing template adds and flies nowhere.
    m_dock->getImageProperty()->on_addOnLineImage("image/test/none.xml");
    EXPECT_EQ(imageNames(m_app._map.get()).size(), 2);
    // An empty block has to stop the add before the flight as well.
    EXPECT_EQ(manip->flights.size(), 1u);
}

TEST_F(PanelTemplates, AChineseInterfaceJoinsTheNameAndCachesLocalisedTilesUnderIt)
{
    // Has to be set before the add, since the template is localised while it is being read.
    ZRStringUtil::setLanguageName(":/lang/zh_CN");
    makeScene({});
    bindWithView();
    m_dock->getImageProperty()->on_addOnLineImage("image/test/styled.xml");
    osgEarth::ImageLayerVector layers;
    m_app._map->getImageLayers(layers);
    ASSERT_EQ(layers.size(), 1u);
    const Config added = layers[0]->getConfig();
    // The name loses its blank and also replaces the template's cache id. Localised tiles thus get
    // a cache entry of their own and do not mix with those of another language.
    EXPECT_EQ(added.value("name"), "StyledMap");
    EXPECT_EQ(added.value("cacheid"), "StyledMap");
    // "map_3d": the map's copy is there but hidden.
    EXPECT_EQ(enabled(m_app._map.get()), QStringList{"on"});
    // Both maps hold the layer, so a later switch only has to change its visibility and not add
    // it.
    EXPECT_EQ(enabled(m_app._map2d.get()), QStringList{"off"});
}

TEST_F(PanelTemplates, GoogleSourcesAreOneSourceWhateverTheirAddress)
{
    makeScene({});
    bindWithView();
    m_dock->getImageProperty()->on_addOnLineImage("image/test/google1.xml");
    // The second template has another name and address but is taken as the source already there,
    // so the first name stays. The elevation panel follows the same rule below.
    m_dock->getImageProperty()->on_addOnLineImage("image/test/google2.xml");
    EXPECT_EQ(imageNames(m_app._map.get()), QStringList{"Google One"});
    m_dock->getElevationProperty()->on_addOnLineDem("elevation/test/google1.xml");
    m_dock->getElevationProperty()->on_addOnLineDem("elevation/test/google2.xml");
    EXPECT_EQ(elevationNames(m_app._map.get()), QStringList{"Google Heights"});
    // Heights are added to the globe alone; the flat map has no use for them.
    EXPECT_TRUE(elevationNames(m_app._map2d.get()).isEmpty());
}

TEST_F(PanelTemplates, AnElevationSourceAlreadyThereStaysWhereItIs)
{
    makeScene({layer("elevation", "h", {{"driver", "xyz"}, {"url", "heights/{z}/{x}/{y}.png?hl=en&q=1"}}),
               layer("elevation", "k", {{"driver", "xyz"}, {"url", "k/{z}/{x}/{y}.png"}})});
    bindWithView();
    m_dock->getElevationProperty()->on_addOnLineDem("elevation/test/lang.xml");
    // Layer "h" has the template's address under another name, so the match is by source. Unlike
    // an image it is not raised: the order stays h, k.
    EXPECT_EQ(elevationNames(m_app._map.get()), QString("h,k").split(','));
    // With the matching layer gone the same template counts as new and is appended under its own
    // name, "Heights".
    m_app._map->removeLayer(m_app._map->getLayerByName("h"));
    m_dock->getElevationProperty()->on_addOnLineDem("elevation/test/lang.xml");
    EXPECT_EQ(elevationNames(m_app._map.get()), QString("k,Heights").split(','));
}

TEST_F(PanelTemplates, AVectorTemplateFliesAlsoWhenItsNameIsTaken)
{
    makeScene({});
    bindWithView();
    m_dock->getModelProperty()->on_addOnLineModel("model/test/lines.xml");
    // The second add finds the name taken and leaves both maps with one layer each, yet it still
    // flies.
    m_dock->getModelProperty()->on_addOnLineModel("model/test/lines.xml");
    EXPECT_EQ(m_app._map->getNumModelLayers(), 1u);
    EXPECT_EQ(m_app._map2d->getNumModelLayers(), 1u);
    ASSERT_EQ(manip->flights.size(), 2u);
    // Index 1 is the flight of the second call, the one that added nothing.
    EXPECT_NEAR(manip->flights[1].focalPoint()->x(), 10.0, 1e-9);
    EXPECT_NEAR(manip->flights[1].focalPoint()->y(), 20.0, 1e-9);
    EXPECT_NEAR(manip->flights[1].range()->as(osgEarth::Units::METERS), 3000.0, 1e-9);
}

} // namespace
