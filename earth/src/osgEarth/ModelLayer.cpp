#include <osgEarth/ModelLayer>

#include <osgEarth/Registry>

#include "OptionsWriting.h"

#include <osgEarth/MapNode>
#include <osgEarth/Notify>
#include <osgEarth/StringUtils>
#include <osgEarthFeatures/FeatureModelGraph>
#include <osgEarthFeatures/FeatureModelSource>
#include <osgEarthSymbology/AltitudeSymbol>
#include <osgEarthSymbology/IconSymbol>
#include <osgEarthSymbology/Style>

#include "AnnotationDrawing.h"

#include <osg/AutoTransform>
#include <osg/BlendFunc>
#include <osg/ClusterCullingCallback>
#include <osg/Geode>

#include <osg/LOD>
#include <osg/MatrixTransform>
#include <osg/PagedLOD>
#include <osgDB/ReadFile>
#include <osgDB/Registry>

#include <QDir>
#include <QFileInfo>

#include <cfloat>
#include <cmath>
#include <set>
#include <vector>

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
    // A placed model is picked as its layer node.
    if (options.driver().getDriver() == "simple")
        Registry::instance()->getObjectIndex()->tagNode(_node.get());
    const ModelSourceOptions sourceOptions(ConfigOptions(_optionsConcrete.driver().getConfig()));
    if (sourceOptions.getDriver() == "feature_geom")
        _modelSource = new Features::FeatureModelSource(sourceOptions);
    else
        _modelSource = new ModelSource(sourceOptions);
}

ModelSource* ModelLayer::getModelSource() const
{
    return _modelSource.get();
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

// Reads a paged model for the database pager and puts it under the model's
// attitude and scale transform. Reads the model itself makes go on without
// this callback.
class PagedModelReader : public osgDB::ReadFileCallback
{
public:
    PagedModelReader(const std::vector<std::string>& paths, const osg::Matrixd& local)
        : _paths(paths.begin(), paths.end()), _local(local)
    {
    }

    osgDB::ReaderWriter::ReadResult readNode(const std::string& file, const osgDB::Options* options) override
    {
        osg::ref_ptr<osgDB::Options> inner = options ? options->cloneOptions() : new osgDB::Options();
        inner->setReadFileCallback(nullptr);
        osgDB::ReaderWriter::ReadResult result = osgDB::Registry::instance()->readNode(file, inner.get());
        if (!_paths.count(file) || !result.validNode())
            return result;
        osg::ref_ptr<osg::MatrixTransform> local = new osg::MatrixTransform(_local);
        local->addChild(result.getNode());
        return osgDB::ReaderWriter::ReadResult(local.get());
    }

private:
    std::set<std::string> _paths;
    osg::Matrixd _local;
};

bool isProjectFile(const std::string& path)
{
    const QString suffix = QFileInfo(QString::fromStdString(path)).suffix().toLower();
    return suffix == QLatin1String("xml") || suffix == QLatin1String("desc") || suffix == QLatin1String("json");
}

// The root tiles of an oblique-photography project, as its exporters lay
// them out beside the metadata file: "Data/<tile>/<tile>.osgb", in name order.
std::vector<std::string> projectTiles(const std::string& metadataPath)
{
    std::vector<std::string> out;
    const QDir data(QFileInfo(QString::fromStdString(metadataPath)).dir().filePath(QStringLiteral("Data")));
    for (const QString& tile : data.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        const QString root = data.filePath(tile + QLatin1Char('/') + tile + QStringLiteral(".osgb"));
        if (QFileInfo::exists(root))
            out.push_back(root.toStdString());
    }
    return out;
}

// The altitude mode a model's style asks for: relative to the terrain for
// relative clamping, on the terrain (flag set) for terrain clamping.
AltitudeMode altitudeModeOf(const Config& conf, bool& onTerrain)
{
    onTerrain = false;
    if (!conf.hasChild("style"))
        return ALTMODE_ABSOLUTE;
    const Symbology::Style style(conf.child("style"));
    const Symbology::AltitudeSymbol* alt = style.getSymbol<Symbology::AltitudeSymbol>();
    if (!alt || !alt->clamping().isSet())
        return ALTMODE_ABSOLUTE;
    switch (alt->clamping().get()) {
    case Symbology::AltitudeSymbol::CLAMP_TO_TERRAIN:
        onTerrain = true;
        return ALTMODE_RELATIVE;
    case Symbology::AltitudeSymbol::CLAMP_RELATIVE_TO_TERRAIN:
        return ALTMODE_RELATIVE;
    default:
        return ALTMODE_ABSOLUTE;
    }
}

bool isLocalPath(const std::string& path)
{
    return QString::fromStdString(path).indexOf(QLatin1String("://")) < 0;
}

// The positions of a "geometry" list, "lon lat alt,lon lat alt,..." (degrees
// and metres; a missing height is 0), as merged models write it. Entries
// that are not two or three numbers are left out; bad counts them.
std::vector<osg::Vec3d> positionsOf(const std::string& list, unsigned& bad)
{
    std::vector<osg::Vec3d> out;
    bad = 0;
    for (const QString& entry : QString::fromStdString(list).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QStringList numbers = entry.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
        bool ok = numbers.size() == 2 || numbers.size() == 3;
        osg::Vec3d p;
        for (int i = 0; ok && i < numbers.size(); ++i)
            p[i] = numbers[i].toDouble(&ok);
        if (ok && std::isfinite(p.x()) && std::isfinite(p.y()) && std::isfinite(p.z()) && std::fabs(p.y()) <= 90.0)
            out.push_back(p);
        else if (!entry.trimmed().isEmpty())
            ++bad;
    }
    return out;
}

// The icon of a model's style, facing the screen at its pixel size, shown
// from "icon_min_range" to "icon_max_range" and hidden while the point is
// below the eye's horizon; null when the style has no icon that loads.
osg::ref_ptr<osg::Node> iconNodeOf(const Config& conf)
{
    if (!conf.hasChild("style"))
        return nullptr;
    const Symbology::Style style(conf.child("style"));
    osg::ref_ptr<osg::Image> image = Annotation::detail::loadIconImage(style);
    if (!image.valid())
        return nullptr;
    const Symbology::IconSymbol* icon = style.get<Symbology::IconSymbol>();
    float scale = 1.0f;
    if (icon && icon->scale().isSet())
        scale = static_cast<float>(icon->scale()->eval());
    osg::ref_ptr<osg::Drawable> quad = Annotation::detail::makeIcon(image.get(), scale > 0.0f ? scale : 1.0f);
    if (!quad.valid())
        return nullptr;
    osg::ref_ptr<osg::Geode> geode = new osg::Geode();
    geode->addDrawable(quad.get());
    osg::ref_ptr<osg::AutoTransform> screen = Annotation::detail::makeScreenGroup();
    screen->addChild(geode.get());

    const float minRange = static_cast<float>(std::max(0.0, conf.value("icon_min_range", 0.0)));
    const float maxRange =
        static_cast<float>(std::min(static_cast<double>(FLT_MAX), conf.value("icon_max_range", 1.0e8)));
    osg::ref_ptr<osg::LOD> lod = new osg::LOD();
    lod->setName("icon");
    lod->setCenterMode(osg::LOD::USER_DEFINED_CENTER);
    lod->setCenter(osg::Vec3(0, 0, 0));
    lod->setRadius(1.0f);
    lod->addChild(screen.get(), minRange, maxRange);
    lod->setCullCallback(new osg::ClusterCullingCallback(osg::Vec3(0, 0, 0), osg::Vec3(0, 0, 1), 0.0f));
    osg::StateSet* ss = lod->getOrCreateStateSet();
    ss->setMode(GL_LIGHTING, osg::StateAttribute::OFF | osg::StateAttribute::PROTECTED);
    ss->setMode(GL_DEPTH_TEST, osg::StateAttribute::OFF);
    ss->setAttributeAndModes(new osg::BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA));
    ss->setRenderBinDetails(100, "RenderBin");
    return lod;
}

} // namespace

ModelLayer::~ModelLayer()
{
    if (_featureGraph.valid())
        _featureGraph->stop();
}

Status ModelLayer::openImplementation()
{
    const std::string& driver = _optionsConcrete.driver().getDriver();
    if (driver == "simple")
        return openSimple();
    if (driver == "feature_geom")
        return openFeatures();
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

    const bool paged = conf.value("paged", false);
    // An oblique-photography project (its metadata file) stands for its root
    // tiles; a 3D Tiles tileset is not read.
    std::vector<std::string> files{path};
    if (isProjectFile(path)) {
        if (QFileInfo(QString::fromStdString(path)).suffix().toLower() == QLatin1String("json"))
            return Status(Status::ResourceUnavailable, "The tileset \"" + path + "\" cannot be read as a model");
        files = projectTiles(path);
        if (files.empty())
            return Status(Status::ResourceUnavailable,
                          "The project \"" + path + "\" has no tiles (Data/<tile>/<tile>.osgb)");
    }
    osg::ref_ptr<osg::Node> model;
    if (paged) {
        // Read later by the pager; a local file must be there now.
        if (isLocalPath(path) && !QFileInfo::exists(QString::fromStdString(path)))
            return Status(Status::ResourceUnavailable, "The model \"" + path + "\" does not exist");
    } else if (files.size() == 1 && files.front() == path) {
        model = osgDB::readRefNodeFile(path, getReadOptions());
        if (!model.valid())
            return Status(Status::ResourceUnavailable, "The model \"" + path + "\" could not be read");
    } else {
        osg::ref_ptr<osg::Group> tiles = new osg::Group();
        tiles->setName(QFileInfo(QString::fromStdString(path)).dir().dirName().toStdString());
        for (const std::string& file : files) {
            osg::ref_ptr<osg::Node> tile = osgDB::readRefNodeFile(file, getReadOptions());
            if (tile.valid())
                tiles->addChild(tile.get());
            else
                OE_WARN << "The tile \"" << file << "\" could not be read" << std::endl;
        }
        if (tiles->getNumChildren() == 0)
            return Status(Status::ResourceUnavailable, "No tile of the project \"" + path + "\" could be read");
        model = tiles;
    }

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
    const osg::Matrixd localMatrix = osg::Matrixd::scale(scale) * osg::Matrixd::rotate(attitude);

    // The LOD's ranges carry the LOD scale: a larger scale keeps the model
    // visible from farther away.
    double lodScale = conf.value("lod_scale", 1.0);
    if (!(lodScale > 0.0))
        lodScale = 1.0;
    const double minRange = conf.value("min_range", 0.0);
    const double maxRange = conf.value("max_range", static_cast<double>(FLT_MAX));
    const float lodMin = static_cast<float>(std::max(0.0, minRange) * lodScale);
    const float lodMax = static_cast<float>(std::min(static_cast<double>(FLT_MAX), maxRange * lodScale));

    // A "geometry" list places the model at each of its positions; without
    // one it stands at "long", "lat", "alt".
    _positions.clear();
    const std::string list = conf.value("geometry");
    if (!trim(list).empty()) {
        unsigned bad = 0;
        _positions = positionsOf(list, bad);
        if (_positions.empty())
            return Status(Status::ConfigurationError,
                          "The model layer \"" + getName() + "\" has no position in its geometry list");
        if (bad > 0)
            OE_WARN << "The model layer \"" << getName() << "\" leaves out " << bad
                    << " unreadable positions of its geometry list" << std::endl;
    } else {
        _positions.emplace_back(conf.value("long", 0.0), conf.value("lat", 0.0), conf.value("alt", 0.0));
    }

    // The model under its range node, made once per position when paged (the
    // pager keeps one file per paged node) and shared otherwise.
    osg::ref_ptr<osg::MatrixTransform> sharedLocal;
    auto makeContent = [&]() -> osg::ref_ptr<osg::LOD> {
        if (paged) {
            // Until the model is read the node has no bound, so it is never
            // culled and the pager asks for it as soon as the camera is within
            // range.
            osg::ref_ptr<osg::PagedLOD> plod = new osg::PagedLOD();
            for (unsigned i = 0; i < files.size(); ++i) {
                plod->setFileName(i, files[i]);
                plod->setRange(i, lodMin, lodMax);
                plod->setPriorityOffset(i, static_cast<float>(conf.value("loading_priority_offset", 0.0)));
                plod->setPriorityScale(i, static_cast<float>(conf.value("loading_priority_scale", 1.0)));
            }
            osg::ref_ptr<osgDB::Options> options =
                getReadOptions() ? getReadOptions()->cloneOptions() : new osgDB::Options();
            options->setReadFileCallback(new PagedModelReader(files, localMatrix));
            plod->setDatabaseOptions(options.get());
            return plod;
        }
        if (!sharedLocal.valid()) {
            sharedLocal = new osg::MatrixTransform();
            sharedLocal->setMatrix(localMatrix);
            sharedLocal->addChild(model.get());
        }
        osg::ref_ptr<osg::LOD> lod = new osg::LOD();
        lod->addChild(sharedLocal.get(), lodMin, lodMax);
        return lod;
    };
    osg::ref_ptr<osg::Node> icon = iconNodeOf(conf);

    _altitudeMode = altitudeModeOf(conf, _onTerrain);
    _xforms.clear();
    _node->removeChildren(0, _node->getNumChildren());
    for (size_t i = 0; i < _positions.size(); ++i) {
        osg::ref_ptr<GeoTransform> xform = new GeoTransform();
        xform->setName(getName());
        xform->addChild(makeContent().get());
        if (icon.valid())
            xform->addChild(icon.get());
        _xforms.push_back(xform);
        _node->addChild(xform.get());
    }
    place();
    return Status::OK();
}

Status ModelLayer::openFeatures()
{
    // A block of its own features opens now; a named source is found in the
    // map when the layer is attached.
    const Config conf = _optionsConcrete.getConfig();
    if (!conf.hasChild("features")) {
        if (conf.value("feature_source").empty())
            return Status(Status::ConfigurationError, "The model layer \"" + getName() +
                                                          "\" names no features (a \"features\" block or "
                                                          "\"feature_source\")");
        return Status::OK();
    }
    const Status status =
        Features::FeatureModelGraph::openFeatureSource(conf, nullptr, getReadOptions(), _featureSource);
    if (auto* source = dynamic_cast<Features::FeatureModelSource*>(_modelSource.get()))
        source->setFeatureSource(status.isOK() ? _featureSource.get() : nullptr);
    return status;
}

void ModelLayer::setMapNode(MapNode* mapNode)
{
    osg::ref_ptr<MapNode> current;
    _mapNode.lock(current);
    setMapSRS(mapNode ? mapNode->getMapSRS() : nullptr);
    for (const auto& xform : _xforms)
        xform->setTerrain(mapNode && _altitudeMode == ALTMODE_RELATIVE ? mapNode->getTerrain() : nullptr);
    if (current.get() == mapNode && (_featureGraph.valid() || !mapNode))
        return;
    _mapNode = mapNode;

    if (_optionsConcrete.driver().getDriver() != "feature_geom" || !mapNode || !isOpen() || getStatus().isError())
        return;
    if (_featureGraph.valid()) {
        _featureGraph->cancel();
        _node->removeChild(_featureGraph.get());
        _featureGraph = nullptr;
    }
    Status status;
    osg::ref_ptr<Features::FeatureModelGraph> graph = Features::FeatureModelGraph::createForLayer(
        _optionsConcrete.getConfig(), _featureSource.get(), mapNode->getMap(), getReadOptions(), status);
    if (!graph.valid()) {
        setStatus(status);
        OE_WARN << "Model layer \"" << getName() << "\": " << status.toString() << std::endl;
        return;
    }
    graph->setName(getName());
    if (auto* source = dynamic_cast<Features::FeatureModelSource*>(_modelSource.get()))
        source->setFeatureSource(graph->getFeatureSource());
    _featureGraph = graph;
    _node->addChild(graph.get());
    graph->start();
}

Features::FeatureModelGraph* ModelLayer::getFeatureModelGraph() const
{
    return _featureGraph.get();
}

void ModelLayer::setMapSRS(const SpatialReference* srs)
{
    _mapSRS = srs;
    place();
}

void ModelLayer::place()
{
    const SpatialReference* wgs84 = SpatialReference::create("wgs84");
    for (size_t i = 0; i < _xforms.size() && i < _positions.size(); ++i) {
        const osg::Vec3d& p = _positions[i];
        // On the terrain the altitude counts for nothing.
        GeoPoint point(wgs84, p.x(), p.y(), _onTerrain ? 0.0 : p.z(), _altitudeMode);
        if (_mapSRS.valid() && !_mapSRS->isGeographic())
            point = point.transform(_mapSRS.get());
        if (!_xforms[i]->setPosition(point))
            OE_WARN << "The model layer \"" << getName() << "\" could not be placed in the map" << std::endl;
    }
}

} // namespace osgEarth
