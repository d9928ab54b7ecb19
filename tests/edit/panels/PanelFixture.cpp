/*
 * Builds the scene that panel tests bind their panels to and reads parts of it back for
 * comparison. SetUp makes two empty scene roots; makeScene then fills m_app with both maps and
 * hangs their nodes under those roots, so it runs after SetUp and before a panel is bound. The
 * static helpers make layer blocks or list what a map or document holds. TestPanel::build needs no
 * layers: it lays out property rows straight from one Config.
 */
#include "PanelFixture.h"

#include "BaseLayersProperty.h"
#include "PublicProperty.h"
#include "qtvariantproperty.h"

#include <osgEarth/MapOptions>

QtProperty* TestPanel::build(int index, const osgEarth::Config& conf)
{
    // Drops the previous tree first, so a test can build repeatedly. Row paths start with the
    // block's key and a plus sign, and the test must fill table beforehand.
    deleteProperty();
    rootProperty = PublicProperty::setPropertyName(QStringLiteral("otherlayers-"), variantManager, index, QString());
    registerRoot(rootProperty);
    layerKey = QString::fromStdString(conf.key());
    setKeyNode(index, conf, rootProperty, layerKey + "+", layerKey, table, QString());
    return rootProperty;
}

void PanelFixture::SetUp()
{
    m_app._root = new osg::Group;
    m_app._root2d = new osg::Group;
    // These callbacks are static, so one left by another test would still answer here.
    BaseLayersProperty::setDeleteQuestion(nullptr);
    BaseLayersProperty::setStyleEditor(nullptr);
}

void PanelFixture::TearDown()
{
    BaseLayersProperty::setDeleteQuestion(nullptr);
    BaseLayersProperty::setStyleEditor(nullptr);
}

void PanelFixture::makeScene(const std::vector<osgEarth::Config>& layers, const osgEarth::Config& document)
{
    osgEarth::MapOptions projected;
    projected.coordSysType() = osgEarth::MapOptions::CSTYPE_PROJECTED;
    m_app._map = new osgEarth::Map;
    m_app._map2d = new osgEarth::Map(projected);
    for (const osgEarth::Config& conf : layers) {
        // Each map gets a layer object of its own from the same block, so the two can be changed
        // and compared separately.
        m_app._map->addLayer(osgEarth::Layer::create(osgEarth::ConfigOptions(conf)));
        m_app._map2d->addLayer(osgEarth::Layer::create(osgEarth::ConfigOptions(conf)));
    }
    m_app._mapNode = new osgEarth::MapNode(m_app._map.get());
    m_app._mapNode2d = new osgEarth::MapNode(m_app._map2d.get());
    m_app._mapNode->setDocumentConfig(document);
    // The document goes to the 3D node and the 3D map, and expectDocumentKeys checks both; the 2D
    // side gets none.
    m_app._map->setDocumentConfig(document);
    m_app._root->addChild(m_app._mapNode.get());
    m_app._root2d->addChild(m_app._mapNode2d.get());
}

osgEarth::Config PanelFixture::layer(const std::string& key, const std::string& name, const std::string& driver)
{
    osgEarth::Config conf(key);
    conf.add("name", name);
    if (!driver.empty()) {
        conf.add("driver", driver);
    }
    return conf;
}

osgEarth::Config PanelFixture::image(const std::string& name,
                                     std::initializer_list<std::pair<std::string, std::string>> values)
{
    osgEarth::Config conf("image");
    conf.add("name", name);
    for (const auto& v : values) {
        conf.add(v.first, v.second);
    }
    return conf;
}

void PanelFixture::makeBlocksScene(const std::vector<osgEarth::Config>& blocks)
{
    osgEarth::Config doc("map");
    doc.add("viewpoints", osgEarth::Config("viewpoints"));
    for (const osgEarth::Config& b : blocks) {
        doc.add(b);
    }
    makeScene({}, doc);
}

void PanelFixture::expectDocumentKeys(const QStringList& expected)
{
    EXPECT_EQ(keys(m_app._mapNode->getDocumentConfig()), expected);
    EXPECT_EQ(keys(m_app._map->getDocumentConfig()), expected);
}

QStringList PanelFixture::keys(const osgEarth::Config& conf)
{
    QStringList out;
    for (const osgEarth::Config& child : conf.children()) {
        out << QString::fromStdString(child.key());
    }
    return out;
}

QStringList PanelFixture::names(osgEarth::Map* map)
{
    QStringList out;
    osgEarth::ImageLayerVector layers;
    map->getImageLayers(layers);
    for (const auto& l : layers) {
        out << QString::fromStdString(l->getName());
    }
    return out;
}

osgEarth::ImageLayer* PanelFixture::imageAt(osgEarth::Map* map, int index)
{
    osgEarth::ImageLayerVector layers;
    map->getImageLayers(layers);
    // The map keeps the layer alive, not the caller; a bad index gives null.
    return index >= 0 && index < int(layers.size()) ? layers[index].get() : nullptr;
}
