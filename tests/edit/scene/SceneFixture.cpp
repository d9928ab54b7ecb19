/*
 * Surrounds a scene dock with a throwaway environment for each test and then puts the process-wide
 * state back. SetUp redirects the program folder, settings, flight hook and registry options.
 * makeScene fills the application object with two maps and publishes their nodes through those
 * same options, and bind attaches the dock to that scene. SetUp must run before makeScene, which
 * dereferences the root groups and m_options created there.
 */
#include "SceneFixture.h"

#include "ProgramFolder.h"
#include "SceneFlight.h"

#include <QDir>
#include <QSettings>
#include <osgDB/Registry>
#include <osgEarth/ImageLayer>
#include <osgEarth/Layer>
#include <osgEarth/MapNode>

void SceneFixture::SetUp()
{
    ASSERT_TRUE(m_dir.isValid());
    QDir(m_dir.path()).mkpath("bin");
    QDir(m_dir.path()).mkpath("data/system");
    QDir(m_dir.path()).mkpath("config");
    ProgramFolder::setPath(path("bin"));
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, path("config"));
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, path("config"));
    SceneFlight::setFlightHook([this](const osg::Vec3d& p) { m_flights.push_back(p); });
    // The reference keeps the previous options alive while the registry holds the test's own, so
    // TearDown can hand them back.
    m_savedOptions = osgDB::Registry::instance()->getOptions();
    m_options = new osgDB::Options;
    osgDB::Registry::instance()->setOptions(m_options.get());
    m_app._root = new osg::Group;
    m_app._root2d = new osg::Group;
}

void SceneFixture::TearDown()
{
    // The dock was given a raw pointer to the property widget, so it goes first. Both go while the
    // redirected settings and program folder are still in force.
    m_dock.reset();
    m_properties.reset();
    SceneFlight::setFlightHook(nullptr);
    osgDB::Registry::instance()->setOptions(m_savedOptions.get());
    ProgramFolder::setPath(QString());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, QDir::homePath() + "/.config");
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, QDir::homePath() + "/.config");
}

osgEarth::Config SceneFixture::layer(const std::string& key, const std::string& name,
                                     std::initializer_list<std::pair<std::string, std::string>> values)
{
    osgEarth::Config conf(key);
    conf.set("name", name);
    for (const auto& v : values) {
        conf.set(v.first, v.second);
    }
    return conf;
}

void SceneFixture::makeScene(const std::vector<osgEarth::Config>& layers, const osgEarth::Config& document,
                             int twoDCount)
{
    m_app._map = new osgEarth::Map;
    m_app._map2d = new osgEarth::Map;
    for (size_t i = 0; i < layers.size(); ++i) {
        m_app._map->addLayer(osgEarth::Layer::create(osgEarth::ConfigOptions(layers[i])));
        // With three layers and twoDCount 2, the 2D map gets indices 0 and 1; -1 gives it all
        // three. Each map gets its own layer object, so the two share none.
        if (twoDCount < 0 || int(i) < twoDCount) {
            m_app._map2d->addLayer(osgEarth::Layer::create(osgEarth::ConfigOptions(layers[i])));
        }
    }
    m_app._mapNode = new osgEarth::MapNode(m_app._map.get());
    m_app._mapNode2d = new osgEarth::MapNode(m_app._map2d.get());
    m_app._mapNode->setDocumentConfig(document);
    m_app._root->addChild(m_app._mapNode.get());
    m_app._root2d->addChild(m_app._mapNode2d.get());
    m_options->setPluginData("osgEarth::MapNode", m_app._mapNode.get());
    m_options->setPluginData("osgEarth::MapNode2d", m_app._mapNode2d.get());
}

void SceneFixture::makeDock()
{
    m_properties = std::make_unique<PropertyWidget>();
    m_dock = std::make_unique<TestSceneWidget>(QString(), nullptr, m_properties.get());
    m_dock->resize(300, 600);
}

void SceneFixture::bind()
{
    // A second bind reuses the dock and only attaches the scene again.
    if (!m_dock) {
        makeDock();
    }
    m_dock->addSceneProperty(&m_app, nullptr, nullptr);
}

QStringList SceneFixture::toolTips(const QTreeWidgetItem* parent)
{
    QStringList out;
    // A null parent ends the loop at once and gives an empty list.
    for (int i = 0; parent && i < parent->childCount(); ++i) {
        out << parent->child(i)->toolTip(0);
    }
    return out;
}

QStringList SceneFixture::imageNames(osgEarth::Map* map)
{
    QStringList out;
    osgEarth::ImageLayerVector layers;
    map->getImageLayers(layers);
    for (const auto& l : layers) {
        out << QString::fromStdString(l->getName());
    }
    return out;
}
