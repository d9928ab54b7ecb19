#include <osgEarth/Registry>

#include <osg/CopyOp>

using namespace osgEarth;

Registry* Registry::instance()
{
    static osg::ref_ptr<Registry> s_registry = new Registry();
    return s_registry.get();
}

Registry::Registry() : _objectIndex(new ObjectIndex()), _defaultOptions(new osgDB::Options()) {}

const Profile* Registry::getGlobalGeodeticProfile() const
{
    return Profile::createNamed(Profile::GLOBAL_GEODETIC);
}

const Profile* Registry::getSphericalMercatorProfile() const
{
    return Profile::createNamed(Profile::SPHERICAL_MERCATOR);
}

const Profile* Registry::getNamedProfile(const std::string& name) const
{
    return Profile::createNamed(name);
}

osgText::Font* Registry::getDefaultFont()
{
    std::lock_guard<std::mutex> lock(_mutex);
    if (!_defaultFont.valid())
        _defaultFont = osgText::Font::getDefaultFont();
    return _defaultFont.get();
}

void Registry::setDefaultFont(osgText::Font* font)
{
    std::lock_guard<std::mutex> lock(_mutex);
    _defaultFont = font;
}

URIReadCallback* Registry::getURIReadCallback() const
{
    std::lock_guard<std::mutex> lock(_mutex);
    return _uriReadCallback.get();
}

void Registry::setURIReadCallback(URIReadCallback* callback)
{
    std::lock_guard<std::mutex> lock(_mutex);
    _uriReadCallback = callback;
}

bool Registry::isBlacklisted(const std::string& filename) const
{
    std::lock_guard<std::mutex> lock(_mutex);
    return _blacklist.count(filename) > 0;
}

void Registry::blacklist(const std::string& filename)
{
    std::lock_guard<std::mutex> lock(_mutex);
    _blacklist.insert(filename);
}

void Registry::clearBlacklist()
{
    std::lock_guard<std::mutex> lock(_mutex);
    _blacklist.clear();
}

unsigned Registry::getNumBlacklistedFilenames() const
{
    std::lock_guard<std::mutex> lock(_mutex);
    return static_cast<unsigned>(_blacklist.size());
}

std::set<std::string> Registry::getBlacklistedFilenames() const
{
    std::lock_guard<std::mutex> lock(_mutex);
    return _blacklist;
}

osgDB::Options* Registry::cloneOrCreateOptions(const osgDB::Options* input)
{
    return input ? static_cast<osgDB::Options*>(input->clone(osg::CopyOp::SHALLOW_COPY)) : new osgDB::Options();
}
