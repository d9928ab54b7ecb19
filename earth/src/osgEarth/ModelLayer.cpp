#include <osgEarth/ModelLayer>

#include "OptionsWriting.h"

#include <osgEarth/Notify>

#include <osg/LOD>
#include <osg/MatrixTransform>
#include <osgDB/ReadFile>

#include <QDir>
#include <QFileInfo>

#include <cfloat>

namespace osgEarth {

ModelLayerOptions::ModelLayerOptions(const ConfigOptions& options)
    : VisibleLayerOptions(options), _driver(_conf), _maskMinLevel(0u)
{
    setDefaultKey("model");
    fromConfig(_conf);
}

void ModelLayerOptions::fromConfig(const Config& conf)
{
    conf.get("mask_min_level", _maskMinLevel);
}

void ModelLayerOptions::mergeConfig(const Config& conf)
{
    VisibleLayerOptions::mergeConfig(conf);
    fromConfig(conf);
    _driver = DriverConfigOptions(_conf);
}

void ModelLayerOptions::writeConfig(Config& conf) const
{
    OptionsWriting::mergeInPlace(conf, _driver.getConfig());
    VisibleLayerOptions::writeConfig(conf);
    OptionsWriting::writeValue(conf, "mask_min_level", _maskMinLevel);
}

ModelLayer::ModelLayer(const ModelLayerOptions& options)
    : VisibleLayer(&_optionsConcrete), _optionsConcrete(options), _node(new osg::Group())
{
    _node->setName(getName());
}

namespace {

// A path of the document made absolute against the document that holds it;
// server addresses and absolute paths stay as they are.
std::string resolvePath(const std::string& path, const std::string& referrer)
{
    const QString value = QString::fromStdString(path);
    if (referrer.empty() || value.contains(QLatin1String("://")) || !QDir::isRelativePath(value))
        return path;
    const QFileInfo ref(QString::fromStdString(referrer));
    const QDir from = ref.isDir() ? QDir(ref.filePath()) : ref.dir();
    return QDir::cleanPath(from.absoluteFilePath(value)).toStdString();
}

} // namespace

Status ModelLayer::openImplementation()
{
    const std::string& driver = _optionsConcrete.driver().getDriver();
    if (driver == "simple")
        return openSimple();
    if (driver.empty())
        return Status(Status::ConfigurationError, "The model layer names no driver");
    // Other drivers fill the node themselves.
    return Status::OK();
}

Status ModelLayer::openSimple()
{
    const Config conf = _optionsConcrete.driver().getConfig();
    const Config* urlConf = conf.child_ptr("url");
    if (!urlConf || urlConf->value().empty())
        return Status(Status::ConfigurationError, "The model layer \"" + getName() + "\" names no model file (url)");
    const std::string path = resolvePath(urlConf->value(), urlConf->referrer());

    osg::ref_ptr<osg::Node> model = osgDB::readRefNodeFile(path, getReadOptions());
    if (!model.valid())
        return Status(Status::ResourceUnavailable, "The model \"" + path + "\" could not be read");

    const double heading = conf.value("heading", 0.0);
    const double pitch = conf.value("pitch", 0.0);
    const double roll = conf.value("roll", 0.0);
    const osg::Vec3d scale(conf.value("scaleX", 1.0), conf.value("scaleY", 1.0), conf.value("scaleZ", 1.0));
    if (scale.x() <= 0.0 || scale.y() <= 0.0 || scale.z() <= 0.0)
        return Status(Status::ConfigurationError,
                      "The model layer \"" + getName() + "\" has a scale that is not positive");

    // Heading turns clockwise from north about the up axis, pitch about east,
    // roll about north.
    const osg::Quat attitude(osg::DegreesToRadians(roll), osg::Y_AXIS, osg::DegreesToRadians(pitch), osg::X_AXIS,
                             osg::DegreesToRadians(-heading), osg::Z_AXIS);
    osg::ref_ptr<osg::MatrixTransform> local = new osg::MatrixTransform();
    local->setMatrix(osg::Matrixd::scale(scale) * osg::Matrixd::rotate(attitude));
    local->addChild(model.get());

    // The LOD's ranges carry the LOD scale: a larger scale keeps the model
    // visible from farther away.
    double lodScale = conf.value("lod_scale", 1.0);
    if (!(lodScale > 0.0))
        lodScale = 1.0;
    const double minRange = conf.value("min_range", 0.0);
    const double maxRange = conf.value("max_range", static_cast<double>(FLT_MAX));
    osg::ref_ptr<osg::LOD> lod = new osg::LOD();
    lod->addChild(local.get(), static_cast<float>(std::max(0.0, minRange) * lodScale),
                  static_cast<float>(std::min(static_cast<double>(FLT_MAX), maxRange * lodScale)));

    _xform = new GeoTransform();
    _xform->setName(getName());
    _xform->addChild(lod.get());
    place();
    _node->removeChildren(0, _node->getNumChildren());
    _node->addChild(_xform.get());
    return Status::OK();
}

void ModelLayer::setMapSRS(const SpatialReference* srs)
{
    _mapSRS = srs;
    place();
}

void ModelLayer::place()
{
    if (!_xform.valid())
        return;
    const Config conf = _optionsConcrete.driver().getConfig();
    const SpatialReference* wgs84 = SpatialReference::create("wgs84");
    GeoPoint point(wgs84, conf.value("long", 0.0), conf.value("lat", 0.0), conf.value("alt", 0.0), ALTMODE_ABSOLUTE);
    if (_mapSRS.valid() && !_mapSRS->isGeographic())
        point = point.transform(_mapSRS.get());
    if (!_xform->setPosition(point))
        OE_WARN << "The model layer \"" << getName() << "\" could not be placed in the map" << std::endl;
}

} // namespace osgEarth
