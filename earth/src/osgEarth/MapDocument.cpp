#include <osgEarth/MapDocument>

#include <osgEarth/FileUtils>
#include <osgEarth/Notify>
#include <osgEarth/Progress>
#include <osgEarth/StringUtils>
#include <osgEarth/XmlUtils>

#include <osgDB/FileNameUtils>
#include <osgDB/FileUtils>

#include <QDir>
#include <QFileInfo>

#include <cstdio>
#include <fstream>
#include <sstream>

namespace osgEarth {

namespace {

const char* const s_layerKeys[] = {"image",      "elevation",    "heightfield",   "model",
                                   "mask",       "feature_mask", "feature_model", "feature_source",
                                   "land_cover", "road_surface", "video",         "fractal_elevation"};

// The "map" element of a parsed document, or null.
const Config* findMap(const Config& docConf)
{
    if (ciEquals(docConf.key(), "map"))
        return &docConf;
    for (const Config& c : docConf.children()) {
        if (ciEquals(c.key(), "map"))
            return &c;
    }
    return nullptr;
}

std::string absolutePath(const std::string& path)
{
    if (path.empty() || osgDB::containsServerAddress(path))
        return path;
    std::string real = osgDB::getRealPath(path);
    return real.empty() ? path : osgDB::convertFileNameToUnixStyle(real);
}

} // namespace

bool MapDocument::isLayerKey(const std::string& key)
{
    for (const char* k : s_layerKeys) {
        if (key == k)
            return true;
    }
    return false;
}

Status MapDocument::fromConfig(const Config& input, osg::ref_ptr<Map>& out)
{
    out = nullptr;
    const Config* found = findMap(input);
    if (!found)
        return Status(Status::ConfigurationError, "The document has no \"map\" element");
    const Config& mapConf = *found;

    // "name" and "type" are the map element's attributes; an "options" block
    // may carry its own. When both are given and differ, the options win for
    // the map and the element's text is kept in the document.
    const Config& optionsConf = mapConf.child("options");
    MapOptions options(optionsConf);
    Config document("map");
    document.setReferrer(mapConf.referrer());
    document.takeDocumentForm(mapConf);
    if (mapConf.hasValue("name")) {
        if (!optionsConf.hasValue("name"))
            options.name() = mapConf.value("name");
        else if (optionsConf.value("name") != mapConf.value("name"))
            document.add("name", mapConf.value("name"));
    }
    if (mapConf.hasValue("type")) {
        MapOptions::CoordinateSystemType type;
        if (!MapOptions::parseCoordSysType(mapConf.value("type"), type))
            return Status(Status::ConfigurationError, "Unknown map type \"" + mapConf.value("type") + "\"");
        if (!optionsConf.hasValue("type"))
            options.coordSysType() = type;
        else if (optionsConf.value("type") != mapConf.value("type"))
            document.add("type", mapConf.value("type"));
    }

    osg::ref_ptr<Map> map = new Map(options);
    map->beginUpdate();
    for (const Config& child : mapConf.children()) {
        const std::string& key = child.key();
        if (key == "options" || key == "name" || key == "type")
            continue;
        if (isLayerKey(key)) {
            osg::ref_ptr<Layer> layer = Layer::create(ConfigOptions(child));
            if (layer.valid())
                map->addLayer(layer.get());
            continue;
        }
        document.add(child);
    }
    map->setDocumentConfig(document);
    map->endUpdate();
    out = map;
    return Status::OK();
}

Config MapDocument::toConfig(const Map* map)
{
    return map ? toConfig(map, map->getDocumentConfig()) : Config("map");
}

Config MapDocument::toConfig(const Map* map, const Config& document)
{
    Config mapConf("map");
    if (!map)
        return mapConf;
    mapConf.takeDocumentForm(document);

    Config options = document.hasChild("options") ? document.child("options") : map->getMapOptions().getConfig();
    options.setKey("options");
    const std::string name = document.hasValue("name") ? document.value("name") : options.value("name");
    const std::string type = document.hasValue("type") ? document.value("type") : options.value("type");
    if (options.value("name") == name)
        options.remove("name");
    if (options.value("type") == type)
        options.remove("type");

    if (!name.empty())
        mapConf.add("name", name);
    if (!type.empty())
        mapConf.add("type", type);
    mapConf.add("version", document.hasValue("version") ? document.value("version") : std::string("2"));
    // The document's leading simple entries were the map element's own
    // attributes: they stay attributes, which keep their text as it is. An
    // entry with comments or text as written of its own was an element.
    auto isMapKey = [](const std::string& key) {
        return key == "version" || key == "options" || key == "name" || key == "type";
    };
    size_t leading = 0;
    for (const Config& child : document.children()) {
        if (!child.isSimple() || child.hasDocumentForm())
            break;
        ++leading;
        if (!isMapKey(child.key()))
            mapConf.add(child);
    }
    if (!options.children().empty() || !options.value().empty())
        mapConf.add(options);

    LayerVector layers;
    map->getLayers(layers);
    for (const auto& layer : layers) {
        // A layer of another kind (a graticule) is made from a block of the
        // document, which is written below: writing it here too would add
        // a second block at every save.
        const Config conf = layer->getConfig();
        if (!isLayerKey(conf.key()) && document.hasChild(conf.key()))
            continue;
        mapConf.add(conf);
    }

    size_t index = 0;
    for (const Config& child : document.children()) {
        if (index++ < leading || isMapKey(child.key()))
            continue;
        mapConf.add(child);
    }
    return mapConf;
}

Status MapDocument::read(std::istream& in, const URIContext& context, osg::ref_ptr<Map>& out)
{
    out = nullptr;
    if (!in)
        return Status(Status::ResourceUnavailable, "The map document cannot be read");
    osg::ref_ptr<XmlDocument> doc = XmlDocument::load(in, context);
    if (!doc.valid())
        return Status(Status::ConfigurationError, "The map document is not well-formed XML");
    Config conf = doc->getConfig();
    conf.setReferrer(context.referrer());
    return fromConfig(conf, out);
}

Status MapDocument::readConfig(const std::string& path, Config& out, ProgressCallback* progress)
{
    out = Config();
    const std::string full = absolutePath(path);
    const QFileInfo info(QString::fromStdString(full));
    // Opening a named pipe waits for a writer, and a device may never end.
    if (info.exists() && !info.isFile())
        return Status(Status::ResourceUnavailable, "The map document \"" + path + "\" is not a regular file");
    if (progress && progress->isCanceled())
        return Status(Status::GeneralError, "The reading of the map document was cancelled");
    std::ifstream in(full.c_str(), std::ios::binary);
    if (!in.is_open())
        return Status(Status::ResourceUnavailable, "Cannot open the map document \"" + path + "\"");
    osg::ref_ptr<XmlDocument> doc = XmlDocument::load(in, URIContext(full), false, progress);
    if (progress && progress->isCanceled())
        return Status(Status::GeneralError, "The reading of the map document was cancelled");
    if (!doc.valid())
        return Status(Status::ConfigurationError, "The map document is not well-formed XML");
    out = doc->getConfig();
    out.setReferrer(full);
    return Status();
}

Status MapDocument::read(const std::string& path, osg::ref_ptr<Map>& out)
{
    out = nullptr;
    Config conf;
    Status s = readConfig(path, conf);
    if (s.isOK())
        s = fromConfig(conf, out);
    if (s.isError())
        OE_WARN << "Map document \"" << path << "\": " << s.toString() << std::endl;
    return s;
}

namespace {

// Keys whose values name files relative to the document that holds them.
bool isPathKey(const std::string& key)
{
    return key == "url" || key == "icon" || key == "ramp";
}

// One form of a folder for comparing and relating paths: with symbolic
// links resolved where the folder exists (a document is read through its
// real path, whatever link reached it), else its clean absolute path.
QString folderForm(const QDir& dir)
{
    const QString real = dir.canonicalPath();
    return real.isEmpty() ? QDir::cleanPath(dir.absolutePath()) : real;
}

// A document saved into another folder keeps pointing at the same files: a
// relative path read against its old document is rewritten against the new
// folder. A document saved into the folder it came from, by whatever path,
// keeps its paths as they were. Server addresses and absolute paths stay as
// they are.
void rebasePaths(Config& conf, const QString& target)
{
    if (isPathKey(conf.key()) && conf.children().empty() && !conf.value().empty() && !conf.referrer().empty()) {
        const QString value = QString::fromStdString(conf.value());
        const bool remote = value.contains(QLatin1String("://"));
        if (!remote && QDir::isRelativePath(value)) {
            const QFileInfo referrer(QString::fromStdString(conf.referrer()));
            const QString from = folderForm(referrer.isDir() ? QDir(referrer.filePath()) : referrer.dir());
            if (from != target) {
                const QString absolute = QDir::cleanPath(QDir(from).absoluteFilePath(value));
                conf.setValue(QDir(target).relativeFilePath(absolute).toStdString());
            }
        }
    }
    for (Config& child : conf.children())
        rebasePaths(child, target);
}

Status store(const Config& conf, std::ostream& out)
{
    osg::ref_ptr<XmlDocument> doc = new XmlDocument(conf);
    doc->store(out);
    out.flush();
    if (!out)
        return Status(Status::ResourceUnavailable, "Writing the map document failed");
    return Status::OK();
}

} // namespace

Status MapDocument::write(const Map* map, std::ostream& out)
{
    if (!map)
        return Status(Status::AssertionFailure, "No map to write");
    return write(map, map->getDocumentConfig(), out);
}

Status MapDocument::write(const Map* map, const Config& document, std::ostream& out)
{
    if (!map)
        return Status(Status::AssertionFailure, "No map to write");
    return store(toConfig(map, document), out);
}

Status MapDocument::write(const Map* map, const std::string& path)
{
    return map ? write(map, map->getDocumentConfig(), path) : Status(Status::AssertionFailure, "No map to write");
}

Status MapDocument::write(const Map* map, const Config& document, const std::string& path)
{
    if (!map)
        return Status(Status::AssertionFailure, "No map to write");
    // Written to a fresh temporary beside the target (made exclusively, so a
    // planted name is never followed) and renamed over it: a failed write
    // leaves the old document as it was, and a kept document keeps its mode.
    Config conf = toConfig(map, document);
    rebasePaths(conf, folderForm(QFileInfo(QString::fromStdString(path)).absoluteDir()));
    std::ostringstream text;
    Status s = store(conf, text);
    if (s.isError())
        return s;
    QString error;
    if (!saveFileContents(QString::fromStdString(path), QByteArray::fromStdString(text.str()), &error))
        return Status(Status::ResourceUnavailable,
                      "Cannot write the map document \"" + path + "\": " + error.toStdString());
    return Status::OK();
}

} // namespace osgEarth
