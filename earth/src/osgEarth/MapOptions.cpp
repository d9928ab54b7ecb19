/*
 * Carries a map's name, coordinate system type, profile and elevation interpolation between config
 * text and typed values. Reading happens at construction and again after each merge. Writing
 * starts from the stored config and replaces the type and interpolation texts only where they no
 * longer mean the typed value, so a document keeps its own spelling.
 */
#include <osgEarth/MapOptions>

#include <osgEarth/StringUtils>

#include "OptionsWriting.h"

namespace osgEarth {

namespace {

// Indexed by the ElevationInterpolation value for reading and writing alike, so the order must
// follow the enumeration.
const char* const s_interpNames[] = {"nearest", "average", "bilinear", "triangulate"};

// Writes an enumeration text in place unless the stored text already names it.
void writeText(Config& conf, const std::string& key, const std::string& text)
{
    Config* c = conf.mutable_child(key);
    if (!c)
        conf.add(key, text);
    else if (!ciEquals(c->value(), text))
        c->setValue(text);
}

} // namespace

MapOptions::MapOptions(const ConfigOptions& options)
    : ConfigOptions(options), _cstype(CSTYPE_GEOCENTRIC), _elevationInterpolation(INTERP_BILINEAR)
{
    _conf.setKey("options");
    fromConfig(_conf);
}

std::string MapOptions::toString(CoordinateSystemType type)
{
    return type == CSTYPE_PROJECTED ? "projected" : "geocentric";
}

bool MapOptions::parseCoordSysType(const std::string& text, CoordinateSystemType& out)
{
    const std::string t = toLower(trim(text));
    if (t == "geocentric" || t == "round" || t == "globe" || t == "earth") {
        out = CSTYPE_GEOCENTRIC;
        return true;
    }
    if (t == "projected" || t == "flat" || t == "plate-carre" || t == "plate-carree") {
        out = CSTYPE_PROJECTED;
        return true;
    }
    return false;
}

void MapOptions::fromConfig(const Config& conf)
{
    conf.get("name", _name);
    CoordinateSystemType type;
    // A text that names no known type leaves the value as it was, at construction the geocentric
    // default.
    if (conf.hasValue("type") && parseCoordSysType(conf.value("type"), type))
        _cstype = type;
    if (conf.hasChild("profile"))
        _profile = ProfileOptions(conf.child("profile"));
    for (int i = 0; i < 4; ++i)
        conf.get("elevation_interpolation", s_interpNames[i], _elevationInterpolation,
                 static_cast<ElevationInterpolation>(i));
}

void MapOptions::mergeConfig(const Config& conf)
{
    ConfigOptions::mergeConfig(conf);
    fromConfig(conf);
}

Config MapOptions::getConfig() const
{
    Config conf = ConfigOptions::getConfig();
    conf.setKey("options");
    OptionsWriting::writeValue(conf, "name", _name);
    if (_cstype.isSet()) {
        CoordinateSystemType stored;
        // Compares meanings, not spellings: a stored "flat" parses as projected and stays while
        // the type is projected, but becomes "geocentric" once the type is changed to that.
        if (!(conf.hasValue("type") && parseCoordSysType(conf.value("type"), stored) && stored == _cstype.get()))
            writeText(conf, "type", toString(_cstype.get()));
    }
    OptionsWriting::writeObject(conf, "profile", _profile);
    if (_elevationInterpolation.isSet())
        writeText(conf, "elevation_interpolation", s_interpNames[_elevationInterpolation.get()]);
    return conf;
}

} // namespace osgEarth
