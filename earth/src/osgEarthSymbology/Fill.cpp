/*
 * Saves a fill as one HTML colour string, and keeps the current colour when the configuration has
 * none.
 */
#include <osgEarthSymbology/Fill>

namespace osgEarth {
namespace Symbology {

Config Fill::getConfig() const
{
    Config conf("fill");
    conf.set("color", _color.toHTML());
    return conf;
}

void Fill::mergeConfig(const Config& conf)
{
    if (conf.hasValue("color"))
        Color::parse(conf.value("color"), _color);
}

} // namespace Symbology
} // namespace osgEarth
