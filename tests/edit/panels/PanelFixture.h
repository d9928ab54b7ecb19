#pragma once
// Panels bound without a dock to a scene made by the test: a geocentric 3D
// map and a projected 2D map with their map nodes, and a map document.
#include "BaseLayersProperty.h"
#include "ImageLayersProperty.h"
#include "osgApp.h"

#include <QString>
#include <QStringList>
#include <gtest/gtest.h>
#include <osgEarth/Config>
#include <osgEarth/ImageLayer>
#include <ostream>
#include <vector>

inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}
inline void PrintTo(const QStringList& list, std::ostream* os)
{
    *os << '{' << list.join(", ").toStdString() << '}';
}

// A panel of any category whose schema table the test gives, with the
// protected operations open to the test.
class TestPanel : public BaseLayersProperty
{
public:
    PropertyMaps table;
    int rebuilt = 0;
    int listed = 0;
    osgEarth::Config lastWritten;

    using BaseLayersProperty::addConfigStyle;
    using BaseLayersProperty::addKeyConf;
    using BaseLayersProperty::addKeyNode;
    using BaseLayersProperty::addStyleConfig;
    using BaseLayersProperty::blockKeys;
    using BaseLayersProperty::changeStyleOrConfig;
    using BaseLayersProperty::currentItem;
    using BaseLayersProperty::deleteProperty;
    using BaseLayersProperty::delKeyConf;
    using BaseLayersProperty::delKeyNode;
    using BaseLayersProperty::delNodeFromLayer;
    using BaseLayersProperty::editKeyNode;
    using BaseLayersProperty::editLayer;
    using BaseLayersProperty::getCurentStyleConfig;
    using BaseLayersProperty::getCurPropertyName;
    using BaseLayersProperty::getCurrentKeyPropert;
    using BaseLayersProperty::getCurrentStyleKey;
    using BaseLayersProperty::getExtensionsNameList;
    using BaseLayersProperty::getLayConfig;
    using BaseLayersProperty::getLayerCount;
    using BaseLayersProperty::getParentLayConfig;
    using BaseLayersProperty::getSymbologyStyle;
    using BaseLayersProperty::itemChosen;
    using BaseLayersProperty::lastPath;
    using BaseLayersProperty::layerKey;
    using BaseLayersProperty::layerPaths;
    using BaseLayersProperty::menuPath;
    using BaseLayersProperty::multiBlockKeys;
    using BaseLayersProperty::on_delNode;
    using BaseLayersProperty::on_editStyleNode;
    using BaseLayersProperty::propertyPaths;
    using BaseLayersProperty::rootProperty;
    using BaseLayersProperty::setCurentStyleConfig;
    using BaseLayersProperty::setKeyNode;
    using BaseLayersProperty::setLayConfig;
    using BaseLayersProperty::updataStyle;
    using BaseLayersProperty::updateConfig;
    using BaseLayersProperty::valueChanged;
    using BaseLayersProperty::variantPropertys;

    void addFeaturesPropert_(std::string key, osgEarth::Config& conf, std::string url, int geometryType,
                             std::string driver)
    {
        addFeaturesPropert(key, conf, url, geometryType, driver);
    }

    // Builds the tree of entry index from conf under a new root.
    QtProperty* build(int index, const osgEarth::Config& conf);

    PropertyMaps getPropertyMaps(QString, QString) override { return table; }
    void readAllLayer() override { ++listed; }
    void updataCurentLayer(osgEarth::Config conf, QString path, int index) override
    {
        ++rebuilt;
        lastWritten = conf;
        BaseLayersProperty::updataCurentLayer(conf, path, index);
    }
};

class TestImagePanel : public ImageLayersProperty
{
public:
    using BaseLayersProperty::currentItem;
    using BaseLayersProperty::delNodeFromLayer;
    using BaseLayersProperty::editLayer;
    using BaseLayersProperty::editLayersRowPropert;
    using BaseLayersProperty::getLayConfig;
    using BaseLayersProperty::itemChosen;
    using BaseLayersProperty::layIndex;
    using BaseLayersProperty::on_delNode;
    using BaseLayersProperty::propertyPaths;
    using BaseLayersProperty::valueChanged;
    using BaseLayersProperty::variantPropertys;
};

class PanelFixture : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Builds both maps from the layer blocks (each goes into both) and sets
    // the document of the 3D map node and map.
    void makeScene(const std::vector<osgEarth::Config>& layers, const osgEarth::Config& document = osgEarth::Config());

    // Both maps without layers over a document holding an empty
    // "viewpoints" block, then the blocks.
    void makeBlocksScene(const std::vector<osgEarth::Config>& blocks);
    // The child keys of the 3D map node's and the map's documents are expected.
    void expectDocumentKeys(const QStringList& expected);

    // A layer block of key with its name and, when given, its driver.
    static osgEarth::Config layer(const std::string& key, const std::string& name,
                                  const std::string& driver = std::string());
    static osgEarth::Config image(const std::string& name,
                                  std::initializer_list<std::pair<std::string, std::string>> values = {});
    // The keys of a Config's children in order.
    static QStringList keys(const osgEarth::Config& conf);
    static QStringList names(osgEarth::Map* map);
    static osgEarth::ImageLayer* imageAt(osgEarth::Map* map, int index);

    osgApp m_app;
};
