/*
 * Holds how a line is drawn and converts it to and from a config block. The other constructors
 * start from the default one and then overwrite what they were given, so fields that are not
 * mentioned keep their defaults. getConfig and mergeConfig use the same keys and have to be
 * changed together.
 */
#include <osgEarthSymbology/Stroke>

namespace osgEarth {
namespace Symbology {

Stroke::Stroke()
    : _color(Color::White), _width(1.0f), _widthUnits(Units::PIXELS), _lineCap(LINECAP_FLAT), _lineJoin(LINEJOIN_ROUND),
      _roundingRatio(0.4f), _stipplePattern(0xFFFF), _stippleFactor(1u), _minPixels(0.0f), _smooth(false)
{
}

Stroke::Stroke(float r, float g, float b, float a) : Stroke()
{
    // Set in the body because a delegating constructor cannot also initialise members.
    _color = Color(r, g, b, a);
}

Stroke::Stroke(const Color& color) : Stroke()
{
    _color = color;
}

Stroke::Stroke(const Config& conf) : Stroke()
{
    mergeConfig(conf);
}

Config Stroke::getConfig() const
{
    Config conf("stroke");
    conf.set("color", _color.toHTML());
    conf.set("width", _width);
    if (_widthUnits.isSet())
        conf.set("width_units", _widthUnits->getAbbr());
    // Enum values travel as words, one call for each pairing of word and value. A new cap or join
    // style needs a line here and a matching one in mergeConfig.
    conf.set("linecap", "flat", _lineCap, LINECAP_FLAT);
    conf.set("linecap", "square", _lineCap, LINECAP_SQUARE);
    conf.set("linecap", "round", _lineCap, LINECAP_ROUND);
    conf.set("linejoin", "mitre", _lineJoin, LINEJOIN_MITRE);
    conf.set("linejoin", "round", _lineJoin, LINEJOIN_ROUND);
    conf.set("rounding_ratio", _roundingRatio);
    conf.set("stipple_pattern", _stipplePattern);
    conf.set("stipple_factor", _stippleFactor);
    conf.set("min_pixels", _minPixels);
    conf.set("smooth", _smooth);
    return conf;
}

void Stroke::mergeConfig(const Config& conf)
{
    if (conf.hasValue("color"))
        Color::parse(conf.value("color"), _color);
    conf.get("width", _width);
    Units u;
    // The units are parsed into a local, so an unknown abbreviation leaves the current units in
    // place.
    if (conf.hasValue("width_units") && Units::parse(conf.value("width_units"), u))
        _widthUnits = u;
    conf.get("linecap", "flat", _lineCap, LINECAP_FLAT);
    conf.get("linecap", "square", _lineCap, LINECAP_SQUARE);
    conf.get("linecap", "round", _lineCap, LINECAP_ROUND);
    conf.get("linejoin", "mitre", _lineJoin, LINEJOIN_MITRE);
    // Both spellings are read but only "mitre" is written, so a block with "miter" comes back as
    // "mitre".
    conf.get("linejoin", "miter", _lineJoin, LINEJOIN_MITRE);
    conf.get("linejoin", "round", _lineJoin, LINEJOIN_ROUND);
    conf.get("rounding_ratio", _roundingRatio);
    conf.get("stipple_pattern", _stipplePattern);
    conf.get("stipple_factor", _stippleFactor);
    conf.get("min_pixels", _minPixels);
    conf.get("smooth", _smooth);
}

// Compares field by field, so a new field has to be added here too, or strokes that differ only in
// it count as equal.
bool Stroke::operator==(const Stroke& rhs) const
{
    return _color == rhs._color && _width == rhs._width && _widthUnits == rhs._widthUnits && _lineCap == rhs._lineCap &&
           _lineJoin == rhs._lineJoin && _roundingRatio == rhs._roundingRatio &&
           _stipplePattern == rhs._stipplePattern && _stippleFactor == rhs._stippleFactor &&
           _minPixels == rhs._minPixels && _smooth == rhs._smooth;
}

} // namespace Symbology
} // namespace osgEarth
