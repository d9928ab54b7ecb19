/*
 * Sets up a scene with a globe map and a projected one, and gives drawing tests short ways to open
 * a dialog, make points and read back the stored elements. openScene fills the shared m_app, and
 * geo and flat take their spatial reference from the map nodes it creates, so it has to run before
 * them. A typical test then calls draw, lets settle run the event loop, and checks count, last and
 * vertices.
 */
#include "ShapeFixture.h"

#include <QStandardPaths>
#include <QStringList>
#include <QTest>
#include <osgEarth/MapNode>
#include <osgEarth/MapOptions>

using osgEarth::Config;

void ShapeFixture::SetUp()
{
    // Switched on before the base set-up, so standard paths looked up there already resolve to
    // Qt's test locations.
    QStandardPaths::setTestModeEnabled(true);
    AnnotationFixture::SetUp();
}

void ShapeFixture::TearDown()
{
    // Reverse order of SetUp: the base is torn down while test mode still holds.
    AnnotationFixture::TearDown();
    QStandardPaths::setTestModeEnabled(false);
}

void ShapeFixture::openScene(const Config& doc)
{
    osgEarth::MapOptions projected;
    projected.coordSysType() = osgEarth::MapOptions::CSTYPE_PROJECTED;
    m_app._map = new osgEarth::Map;
    m_app._map2d = new osgEarth::Map(projected);
    m_app._mapNode = new osgEarth::MapNode(m_app._map.get());
    m_app._mapNode2d = new osgEarth::MapNode(m_app._map2d.get());
    m_app._mapNode->setDocumentConfig(doc);
    m_app._map->setDocumentConfig(doc);
    m_app._root->addChild(m_app._mapNode.get());
    m_app._root2d->addChild(m_app._mapNode2d.get());
    // Plugin data is a raw pointer without a reference; the nodes stay alive through m_app and the
    // scene roots.
    m_options->setPluginData("osgEarth::MapNode", m_app._mapNode.get());
    m_options->setPluginData("osgEarth::MapNode2d", m_app._mapNode2d.get());
    bind();
}

ShapeDialog* ShapeFixture::draw(const QString& key, bool editMode, int frontEndMode)
{
    m_dock->addShapes(key, editMode, frontEndMode);
    return m_dock->getShapeDialog();
}

osgEarth::GeoPoint ShapeFixture::geo(double lon, double lat, double z) const
{
    return osgEarth::GeoPoint(m_app._mapNode->getMapSRS(), lon, lat, z);
}

osgEarth::GeoPoint ShapeFixture::flat(double x, double y) const
{
    return osgEarth::GeoPoint(m_app._mapNode2d->getMapSRS(), x, y, 0.0);
}

void ShapeFixture::settle(int ms)
{
    QTest::qWait(ms);
}

int ShapeFixture::count() const
{
    return int(AnnotationProperty::annotationElements(doc3d()).size());
}

Config ShapeFixture::last() const
{
    const osgEarth::ConfigSet elements = AnnotationProperty::annotationElements(doc3d());
    // back() on an empty set is undefined, so a document without elements gives an empty Config.
    return elements.empty() ? Config() : elements.back();
}

std::vector<osg::Vec3d> ShapeFixture::vertices(const Config& element)
{
    QString text = QString::fromStdString(element.value("geometry"));
    // "POLYGON((1 2 3,4 5 6))" becomes "1 2 3,4 5 6", which splits into two vertices.
    text.remove("POLYGON").remove("LINESTRING").remove('(').remove(')');
    std::vector<osg::Vec3d> out;
    for (const QString& vertex : text.split(',', Qt::SkipEmptyParts)) {
        const QStringList n = vertex.trimmed().split(' ', Qt::SkipEmptyParts);
        // value() past the end gives an empty string, which reads as 0, so "1 2" becomes (1, 2,
        // 0).
        out.emplace_back(n.value(0).toDouble(), n.value(1).toDouble(), n.value(2).toDouble());
    }
    return out;
}
