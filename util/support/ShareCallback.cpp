/*
 * Answers node reads from a list of nodes already loaded, so that repeated requests for one name
 * share a node. A name is first normalised, then its extension decides whether sharing applies;
 * other names go straight to the registry. On a miss the file is read without holding the lock,
 * and the result is stored for later requests. The lists are guarded by one mutex, which the
 * lookups take themselves.
 */
#include "ShareCallback.h"

#include <OpenThreads/ScopedLock>
#include <algorithm>
#include <cctype>
#include <osgDB/FileNameUtils>
#include <osgDB/Options>
#include <osgDB/ReadFile>
#include <osgDB/Registry>
#include <set>

namespace {

using Lock = OpenThreads::ScopedLock<OpenThreads::Mutex>;

// Once the node list holds more than this many entries, the next stored read
// empties it first.
const std::size_t kMaxNodes = 20;

std::string lowerCase(std::string text)
{
    // The unsigned char parameter matters: std::tolower is undefined for negative values, which a
    // plain char can hold.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

const std::set<std::string>& sharedExtensions()
{
    // Built once, at the first call. Entries are lowered like the lookup key, so "3DClouds" can
    // match, and "glTF" and "gltf" become one entry. The empty entry lets names without an
    // extension be shared.
    static const std::set<std::string> extensions = [] {
        const char* const list[] = {"",    "ifc",  "las",     "symbol", "ods",  "model",  "layer", "geojson",  "json",
                                    "js",  "geom", "effects", "eff",    "dat",  "pdf",    "html",  "3DClouds", "style",
                                    "txt", "frag", "vert",    "txf",    "svg",  "xcf",    "btg",   "nas",      "xml",
                                    "ttf", "tar",  "7z",      "zip",    "rar",  "stg",    "gz",    "x",        "vrml",
                                    "tgz", "stl",  "ply",     "pfb",    "p3d",  "osgtgz", "ogr",   "mdl",      "logo",
                                    "fbx", "dxf",  "dw",      "bsp",    "flt",  "ac",     "glTF",  "gltf",     "dae",
                                    "obj", "3ds",  "osgb",    "osgt",   "osga", "osg",    "ive"};
        std::set<std::string> set;
        for (const char* e : list) {
            set.insert(lowerCase(e));
        }
        return set;
    }();
    return extensions;
}

void replaceAll(std::string& text, const std::string& from, const std::string& to)
{
    std::string::size_type pos = 0;
    while ((pos = text.find(from, pos)) != std::string::npos) {
        text.replace(pos, from.size(), to);
        // Continues behind the inserted text, so a replacement is not searched again.
        pos += to.size();
    }
}

bool loaded(const osgDB::ReaderWriter::ReadResult& result)
{
    return result.status() == osgDB::ReaderWriter::ReadResult::FILE_LOADED ||
           result.status() == osgDB::ReaderWriter::ReadResult::FILE_LOADED_FROM_CACHE;
}

} // namespace

// Recursive because readNode holds the mutex while getNodeByName locks it again.
ShareCallback::ShareCallback() : _listMutex(OpenThreads::Mutex::MUTEX_RECURSIVE) {}

ShareCallback::~ShareCallback() = default;

std::string ShareCallback::normalisedName(const std::string& uri)
{
    std::string name = uri;
    if (!osgDB::containsServerAddress(name)) {
        replaceAll(name, "\\", "/");
        replaceAll(name, "//", "/");
    }
    return name;
}

bool ShareCallback::isSharedExtension(const std::string& extension)
{
    return sharedExtensions().count(lowerCase(extension)) > 0;
}

osgEarth::ReadResult ShareCallback::readNode(const std::string& uri, const osgDB::Options* options)
{
    const std::string name = normalisedName(uri);
    const std::string extension = osgDB::getLowerCaseFileExtension(name);
    std::string crashBug = "false";
    // Without options the value stays "false" and sharing applies.
    if (options) {
        crashBug = options->getPluginStringData("PagedLOD::ForInstanceCrashBug");
    }

    osgDB::Registry* registry = osgDB::Registry::instance();
    if (!isSharedExtension(extension) || crashBug == "true") {
        osgDB::ReaderWriter::ReadResult direct = registry->readNodeImplementation(name, options);
        return osgEarth::ReadResult(direct.getNode());
    }

    osg::ref_ptr<osg::Node> node;
    {
        Lock lock(_listMutex);
        // The lock is held until the ref_ptr has its own reference; otherwise another thread could
        // clear the list and free the node behind the raw pointer.
        node = getNodeByName(name);
    }
    if (node.valid()) {
        // A stored node of this name is not handed out again but read anew, with fresh options
        // instead of the caller's. If that read fails, node is null and the normal read below is
        // tried.
        if (node->getName() == "videoNode") {
            osg::ref_ptr<osgDB::Options> fresh = new osgDB::Options;
            fresh->setPluginStringData("cache", "false");
            node = osgDB::readRefNodeFile(name, fresh.get());
        }
        if (node.valid() && node->getName() == "FollowingNode") {
            // The shallow copy gives this caller a node object of its own, while its children stay
            // shared.
            node = osg::clone(node.get(), osg::CopyOp::SHALLOW_COPY);
        }
        if (node.valid()) {
            return osgEarth::ReadResult(node.get());
        }
    }

    osgDB::ReaderWriter::ReadResult read = registry->readNodeImplementation(name, options);
    osg::ref_ptr<osg::Node> readNode = read.getNode();
    // A node that comes with another status is still returned below, but not stored.
    if (readNode.valid() && loaded(read)) {
        Lock lock(_listMutex);
        // At 20 entries a new name is still added as the 21st; the next store finds 21, empties
        // the list and leaves only its own entry.
        if (_nodeList.size() > kMaxNodes) {
            _nodeList.clear();
        }
        _nodeList[name] = readNode;
    }
    if (readNode.valid()) {
        return osgEarth::ReadResult(readNode.get());
    }
    if (osgDB::containsServerAddress(name)) {
        // Says that this callback did not handle the address, unlike a local file, where the
        // result is an empty object.
        return osgEarth::ReadResult(osgEarth::ReadResult::RESULT_NOT_IMPLEMENTED);
    }
    return osgEarth::ReadResult(static_cast<osg::Object*>(nullptr));
}

osg::Node* ShareCallback::getNodeByName(const std::string& name)
{
    Lock lock(_listMutex);
    const auto it = _nodeList.find(name);
    return it == _nodeList.end() ? nullptr : it->second.get();
}

osg::Image* ShareCallback::getImageByName(const std::string& name)
{
    Lock lock(_listMutex);
    const auto it = _imageList.find(name);
    return it == _imageList.end() ? nullptr : it->second.get();
}

void ShareCallback::clearNodeList()
{
    Lock lock(_listMutex);
    _nodeList.clear();
}

void ShareCallback::clearImageList()
{
    Lock lock(_listMutex);
    _imageList.clear();
}

void ShareCallback::prune(int n)
{
    if (n % 5 == 0) {
        return;
    }
    Lock lock(_listMutex);
    for (auto& entry : _nodeList) {
        if (entry.second.valid() && entry.second->referenceCount() <= 1) {
            // The key stays with a null value, which keeps the iteration valid. getNodeByName then
            // returns null, so readNode loads the file again and refills the entry; until then it
            // still counts towards kMaxNodes.
            entry.second = nullptr;
        }
    }
}
