// Changes made through the viewpoint, graticule, extension and simple-model
// panels survive a save of the map document and its reading back.
#include "ExtensionsProperty.h"
#include "MapProperty.h"
#include "OtherLayersProperty.h"
#include "PanelFixture.h"
#include "SimpleLayersProperty.h"
#include "ViewPointProperty.h"

#include <QTemporaryDir>
#include <osgEarth/MapDocument>

using osgEarth::Config;

namespace {
struct OpenMapPanel : MapProperty
{
    OpenMapPanel() : MapProperty(nullptr) {}
    using MapProperty::editLayer;
};
} // namespace

class PanelDocumentSave : public PanelFixture
{
};

TEST_F(PanelDocumentSave, PanelChangesSurviveSaveAndReopen)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    makeScene({}, Config("map"));
    ViewPointProperty viewpoints;
    viewpoints.initProperty(10, &m_app, nullptr);
    OtherLayersProperty graticules;
    graticules.initProperty(6, &m_app, nullptr);
    ExtensionsProperty extensions;
    extensions.initProperty(8, &m_app, nullptr);
    SimpleLayersProperty models;
    models.initProperty(7, &m_app, nullptr);
    OpenMapPanel mapPanel;
    mapPanel.initProperty(100, &m_app, nullptr);

    // A map option first: the later panels' writes must not lose it.
    mapPanel.editLayer("options+name", 65536, QString("edited"));

    viewpoints.addViewPoint({"home", "116", "39", "0", "0", "-45", "5000", ""});
    viewpoints.addViewPoint({"away", "1", "2", "0", "0", "-45", "5000", ""});
    graticules.addKeyToOtherLayer("geodetic_graticule");
    graticules.addKeyToOtherLayer("utm_graticule");
    extensions.addKeyToExtensions("contour_map");
    models.addSimpleLayer({"city", dir.filePath("city/meta.xml"), "120 30 5"});
    // Deleting one of each is written to the saved document too.
    viewpoints.mouseReleaseItem(nullptr);
    viewpoints.setLayIndex(1);
    viewpoints.deleteNode();
    graticules.setLayIndex(0);
    graticules.deleteNode();

    const std::string path = dir.filePath("scene.earth").toStdString();
    ASSERT_TRUE(osgEarth::MapDocument::write(m_app._map.get(), m_app._mapNode->getDocumentConfig(), path).isOK());
    osg::ref_ptr<osgEarth::Map> reopened;
    ASSERT_TRUE(osgEarth::MapDocument::read(path, reopened).isOK());
    const Config doc = reopened->getDocumentConfig();
    // The map's name comes back as the map element's name.
    const std::string name = reopened->getMapOptions().getConfig().value("name");
    EXPECT_EQ(name.empty() ? doc.value("name") : name, "edited");
    ASSERT_EQ(doc.child("viewpoints").children("viewpoint").size(), 1u);
    EXPECT_EQ(doc.child("viewpoints").child("viewpoint").value("name"), "home");
    EXPECT_FALSE(doc.hasChild("geodetic_graticule"));
    EXPECT_EQ(doc.children("utm_graticule").size(), 1u);
    EXPECT_TRUE(doc.hasChild("contour_map"));
    osgEarth::ModelLayerVector layers;
    reopened->getModelLayers(layers);
    ASSERT_EQ(layers.size(), 1u);
    EXPECT_EQ(layers[0]->getName(), "city");
}
