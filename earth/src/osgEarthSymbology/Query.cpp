/*
 * Reads a feature query from a config block and writes it back. Children that are not understood
 * are collected in _other and written out again, so a round trip keeps them.
 */
#include <osgEarthSymbology/Query>

namespace osgEarth {
namespace Symbology {

Query::Query(const Config& conf)
{
    mergeConfig(conf);
}

void Query::mergeConfig(const Config& conf)
{
    for (const Config& c : conf.children()) {
        if (c.key() == "expr") {
            _expression = c.value();
        } else if (c.key() == "orderby") {
            _orderby = c.value();
        } else if (c.key() == "limit") {
            unsigned n;
            // A limit that is not an unsigned number leaves _limit alone and is kept as raw config
            // instead.
            if (osgEarth::detail::StringConv<unsigned>::from(c.value(), n))
                _limit = n;
            else
                _other.add(c);
        } else if (c.key() == "extent") {
            // An edge missing from the block counts as 0, so an extent with only xmax=10 and
            // ymax=5 runs from 0,0 to 10,5.
            Bounds b(c.value<double>("xmin", 0.0), c.value<double>("ymin", 0.0), c.value<double>("xmax", 0.0),
                     c.value<double>("ymax", 0.0));
            _bounds = b;
        } else {
            _other.add(c);
        }
    }
    // A bare text value is the expression.
    if (!_expression.isSet() && !conf.value().empty())
        _expression = conf.value();
}

Config Query::getConfig() const
{
    Config conf("query");
    conf.set("expr", _expression);
    conf.set("orderby", _orderby);
    if (_bounds.isSet()) {
        Config extent("extent");
        extent.set("xmin", _bounds->xMin());
        extent.set("ymin", _bounds->yMin());
        extent.set("xmax", _bounds->xMax());
        extent.set("ymax", _bounds->yMax());
        conf.add(extent);
    }
    conf.set("limit", _limit);
    for (const Config& c : _other.children())
        conf.add(c);
    return conf;
}

} // namespace Symbology
} // namespace osgEarth
