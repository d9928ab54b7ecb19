/*
 * Turns an XYZ URL template into the address of one tile and lets FeatureTileHandler::fetchTile
 * download and save it. The constructor cuts the bracketed subdomain letters out of the template
 * once, and createURL fills in the key's numbers and picks the next letter through an atomic
 * counter.
 */
#include "FeatureXYZTileHandler.h"

#include "FeatureTileHandler.h"

#include <osgEarth/TileVisitor>

namespace PackageQt {

namespace {

void replaceAll(std::string& text, const std::string& what, const std::string& with)
{
    // An empty search text is found at every position, so the loop below would not end.
    if (what.empty())
        return;
    // The search goes on behind the inserted text, so a replacement is not itself searched again.
    for (std::string::size_type at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
}

} // namespace

FeatureXYZTileHandler::FeatureXYZTileHandler(const std::string& url, const std::string& destination, bool invertY)
    : _url(url), _destination(destination), _invertY(invertY), _template(url)
{
    _open = url.find('[');
    _close = url.find(']');
    // "[abc]" gives the group "[abc]" and the letters "abc"; "[]" or a missing bracket leaves both
    // empty, and createURL then leaves out the subdomain step.
    if (_open != std::string::npos && _close != std::string::npos && _close != _open + 1) {
        if (_close > _open) {
            _subdomainGroup = url.substr(_open, _close - _open + 1);
            _subdomains = url.substr(_open + 1, _close - _open - 1);
        } else {
            _subdomainGroup = url.substr(_open);
            _subdomains = url.substr(_open + 1);
        }
    }
}

// Written by hand because an atomic can't be copied; the copy goes on from the counter's present
// value.
FeatureXYZTileHandler::FeatureXYZTileHandler(const FeatureXYZTileHandler& other)
    : osgEarth::TileHandler(), _url(other._url), _destination(other._destination), _invertY(other._invertY),
      _template(other._template), _subdomains(other._subdomains), _subdomainGroup(other._subdomainGroup),
      _open(other._open), _close(other._close), _counter(other._counter.load())
{
}

FeatureXYZTileHandler& FeatureXYZTileHandler::operator=(const FeatureXYZTileHandler& other)
{
    _url = other._url;
    _destination = other._destination;
    _invertY = other._invertY;
    _template = other._template;
    _subdomains = other._subdomains;
    _subdomainGroup = other._subdomainGroup;
    _open = other._open;
    _close = other._close;
    _counter = other._counter.load();
    return *this;
}

std::string FeatureXYZTileHandler::createURL(const osgEarth::TileKey& key)
{
    const std::string x = std::to_string(key.getTileX());
    const std::string y = std::to_string(FeatureTileHandler::requestRow(key, _invertY));
    const std::string z = std::to_string(key.getLOD());
    std::string url = _template;
    // The "${x}" forms go first: replacing "{x}" inside "${x}" would leave a stray "$" in the URL.
    replaceAll(url, "${x}", x);
    replaceAll(url, "${y}", y);
    replaceAll(url, "${z}", z);
    replaceAll(url, "{x}", x);
    replaceAll(url, "{y}", y);
    replaceAll(url, "{z}", z);
    if (!_subdomains.empty()) {
        // The atomic increment gives concurrent calls different numbers. With "abc" the first
        // calls take b, c, a.
        const unsigned n = ++_counter;
        replaceAll(url, _subdomainGroup, std::string(1, _subdomains[n % _subdomains.size()]));
    }
    return url;
}

bool FeatureXYZTileHandler::handleTile(const osgEarth::TileKey& key, const osgEarth::TileVisitor& tv)
{
    if (key.getLOD() < tv.getPackagerMinLevel())
        return true;
    // invert-y changes the row in the URL but not the one in the file name.
    return FeatureTileHandler::fetchTile(createURL(key), _destination, key, key.getTileY());
}

} // namespace PackageQt
