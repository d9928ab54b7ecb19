/*
 * Holds the terrain settings and moves them between typed fields and a Config. One key table
 * drives both reading and writing, while the colour is handled apart because it goes through text
 * parsing. Reading ends by forcing the values into usable ranges, so construction and merging
 * share the same limits.
 */
#include <osgEarth/TerrainOptions>

#include <algorithm>

namespace osgEarth {

TerrainOptions::TerrainOptions(const ConfigOptions& options)
    : ConfigOptions(options), _tileSize(17u), _minLOD(0u), _maxLOD(19u), _skirtRatio(0.05f), _pixelSize(320.0f),
      _color(Color::White), _lighting(false)
{
    // A key already given is kept; only an unnamed Config becomes "terrain".
    if (_conf.key().empty())
        _conf.setKey("terrain");
    fromConfig(_conf);
}

void TerrainOptions::mergeConfig(const Config& conf)
{
    fromConfig(conf);
}

const OptionsKeyTable<TerrainOptions>& TerrainOptions::keys()
{
    static const OptionsKeyTable<TerrainOptions> table = OptionsKeyTable<TerrainOptions>()
                                                             .value("tile_size", &TerrainOptions::_tileSize)
                                                             .value("min_lod", &TerrainOptions::_minLOD)
                                                             .value("max_lod", &TerrainOptions::_maxLOD)
                                                             .value("skirt_ratio", &TerrainOptions::_skirtRatio)
                                                             .value("pixel_size", &TerrainOptions::_pixelSize)
                                                             .value("lighting", &TerrainOptions::_lighting);
    return table;
}

void TerrainOptions::fromConfig(const Config& conf)
{
    keys().read(conf, *this);
    Color c;
    // Text that does not parse leaves the colour as it was.
    if (conf.hasValue("color") && Color::parse(conf.value("color"), c))
        _color = c;
    // A grid needs two vertices along an edge; very large grids are of no use.
    if (_tileSize.get() < 2u || _tileSize.get() > 257u)
        _tileSize = std::clamp(_tileSize.get(), 2u, 257u);
    // The minimum wins a conflict: min_lod 5 with max_lod 3 gives 5 for both.
    if (_maxLOD.get() < _minLOD.get())
        _maxLOD = _minLOD.get();
    // Negated so that NaN, which fails the comparison, falls back to 320 too.
    if (!(_pixelSize.get() > 1.0f))
        _pixelSize = 320.0f;
}

Config TerrainOptions::getConfig() const
{
    Config conf = ConfigOptions::getConfig();
    keys().write(conf, *this);
    if (_color.isSet()) {
        // The text already there is kept while it still parses to the current colour; otherwise it
        // is rewritten as HTML.
        if (Config* c = conf.mutable_child("color")) {
            Color current;
            if (!Color::parse(c->value(), current) || current != _color.get())
                c->setValue(_color.get().toHTML());
        } else {
            conf.add("color", _color.get().toHTML());
        }
    }
    return conf;
}

} // namespace osgEarth
