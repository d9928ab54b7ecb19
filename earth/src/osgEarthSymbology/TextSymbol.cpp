/*
 * Maps the text keys of a style to the fields of a TextSymbol, in both directions. One static
 * table holds an entry per key: its name, a read function that parses a string into the symbol,
 * and a write function that puts the value back into a Config. Local builders make the entries for
 * colours inside a fill or stroke, for one axis of the pixel offset and for plain optional
 * colours; shared helpers make the rest. Reading returns false on text that cannot be parsed. The
 * constructor sets the defaults first and then merges the given Config over them.
 */
#include "SymbolHelpers.h"

#include <osgEarthSymbology/Style>
#include <osgEarthSymbology/TextSymbol>

#include <cmath>

namespace osgEarth {
namespace Symbology {

using namespace symbol_helpers;

// The values here are what a key absent from conf leaves in place, for example a size of 16 or a
// halo offset of 0.07. Members without an initialiser here start from their own default
// constructor.
TextSymbol::TextSymbol(const Config& conf)
    : Symbol(conf), _haloOffset(0.07f), _backdropType(osgText::Text::OUTLINE),
      _backdropImpl(osgText::Text::DELAYED_DEPTH_WRITES), _size(NumericExpression(16.0)), _alignment(ALIGN_BASE_LINE),
      _layout(LAYOUT_LEFT_TO_RIGHT), _encoding(ENCODING_ASCII), _declutter(true), _occlusionCull(false),
      _occlusionCullAltitude(200000.0f), _pixelOffset(osg::Vec2s(0, 0)), _bboxBorderWidth(1.0f), _bboxMargin(3.0f),
      _bboxGeom(BBOX_GEOM_BOX)
{
    // The merge has to run in the body. The base constructor also gets conf, but at that point the
    // members of this class are not yet constructed, and their initialisers would overwrite
    // whatever had been stored in them.
    mergeConfig(conf);
}

// Copies field by field, so a new member has to be added to this list as well, or a copy silently
// gets its default instead of the source's value. The CopyOp goes to the base only; the members
// use their own copy constructors.
TextSymbol::TextSymbol(const TextSymbol& rhs, const osg::CopyOp& op)
    : Symbol(rhs, op), _fill(rhs._fill), _halo(rhs._halo), _haloOffset(rhs._haloOffset),
      _backdropType(rhs._backdropType), _backdropImpl(rhs._backdropImpl), _font(rhs._font), _size(rhs._size),
      _content(rhs._content), _priority(rhs._priority), _provider(rhs._provider), _alignment(rhs._alignment),
      _layout(rhs._layout), _encoding(rhs._encoding), _declutter(rhs._declutter), _occlusionCull(rhs._occlusionCull),
      _occlusionCullAltitude(rhs._occlusionCullAltitude), _pixelOffset(rhs._pixelOffset),
      _onScreenRotation(rhs._onScreenRotation), _geographicCourse(rhs._geographicCourse), _bboxFill(rhs._bboxFill),
      _bboxBorder(rhs._bboxBorder), _bboxBorderWidth(rhs._bboxBorderWidth), _bboxMargin(rhs._bboxMargin),
      _bboxGeom(rhs._bboxGeom)
{
}

namespace {

// The colour of the text's fill or halo (member M, an optional Fill or Stroke).
template <typename T, optional<T>& (TextSymbol::*M)(), const optional<T>& (TextSymbol::*CM)() const>
SymbolProperty partColor(const char* key, bool writes)
{
    // M is the accessor used for reading into the symbol and CM its const twin used for writing.
    // Both lambdas cast the Symbol without a check, so an entry may only be run on a TextSymbol.
    SymbolProperty p;
    p.key = key;
    p.read = [](Symbol& sym, const std::string& v, const URIContext&) {
        Color c;
        // Parsing goes into a local first, so a bad colour leaves the symbol as it was. On success
        // only the colour of the part is assigned; its other settings, such as a stroke's width,
        // are kept.
        if (!readColor(v, c))
            return false;
        (static_cast<TextSymbol&>(sym).*M)()->color() = c;
        return true;
    };
    // The lambda keeps its own string, so it does not depend on how long the caller's key pointer
    // stays valid.
    const std::string k = key;
    p.write = [k, writes](const Symbol& sym, Config& out) {
        const optional<T>& part = (static_cast<const TextSymbol&>(sym).*CM)();
        // An entry made with writes set to false is an alias: it is accepted on input but puts
        // nothing out, so one colour is not written under two keys.
        if (writes && part.isSet())
            out.add(k, part->color().toHTML());
    };
    return p;
}

SymbolProperty fillColor(const char* key, bool writes)
{
    // The same name is given twice because fill is overloaded; the template parameter types pick
    // the mutable accessor first and the const one second.
    return partColor<Fill, &TextSymbol::fill, &TextSymbol::fill>(key, writes);
}

SymbolProperty haloColor(const char* key, bool writes)
{
    return partColor<Stroke, &TextSymbol::halo, &TextSymbol::halo>(key, writes);
}

SymbolProperty offsetValue(const char* key, int index)
{
    // Builds the entry for one component of the pixel offset, with index 0 for x and 1 for y. Two
    // entries therefore share a single optional vector.
    SymbolProperty p;
    p.key = key;
    p.read = [index](Symbol& sym, const std::string& v, const URIContext&) {
        double d;
        // The range is that of a short and is tested before the conversion, so a large number is
        // refused instead of wrapping round.
        if (!parseDouble(v, d) || d < -32768.0 || d > 32767.0)
            return false;
        // The vector is changed in place, so reading y keeps an x that was read before it.
        osg::Vec2s& o = static_cast<TextSymbol&>(sym).pixelOffset().mutable_value();
        // Rounds to the nearest whole pixel, halves away from zero: 12.6 gives 13 and -2.5 gives
        // -3.
        o[index] = static_cast<short>(std::lround(d));
        return true;
    };
    const std::string k = key;
    p.write = [k, index](const Symbol& sym, Config& out) {
        const TextSymbol& s = static_cast<const TextSymbol&>(sym);
        // The test is on the whole vector, not on one axis. Once the offset is set both entries
        // write, so a style that gave only x as 5 also gets a y of 0.
        if (s.pixelOffset().isSet())
            out.add(k, std::to_string(s.pixelOffset().get()[index]));
    };
    return p;
}

SymbolProperty colorValue(const char* key, optional<Color>& (TextSymbol::*acc)(),
                          const optional<Color>& (TextSymbol::*cacc)() const)
{
    // Serves colours that are themselves the optional value, unlike partColor, where the colour
    // sits inside a Fill or Stroke. The accessors are ordinary arguments here and are captured by
    // the lambdas.
    SymbolProperty p;
    p.key = key;
    p.read = [acc](Symbol& sym, const std::string& v, const URIContext&) {
        Color c;
        if (!readColor(v, c))
            return false;
        (static_cast<TextSymbol&>(sym).*acc)() = c;
        return true;
    };
    const std::string k = key;
    p.write = [k, cacc](const Symbol& sym, Config& out) {
        const optional<Color>& c = (static_cast<const TextSymbol&>(sym).*cacc)();
        if (c.isSet())
            out.add(k, c->toHTML());
    };
    return p;
}

} // namespace

const SymbolProperties& TextSymbol::properties()
{
    typedef osgText::Text T;
    // Built once, on the first call, and shared by all symbols afterwards. The entries hold no
    // symbol of their own; each read or write is handed the one to work on.
    static const SymbolProperties props = [] {
        SymbolProperties p;
        p.push_back(fillColor("text-fill", true));
        p.push_back(fillColor("text-color", false)); // the same colour: written as text-fill
        {
            SymbolProperty o;
            o.key = "text-fill-opacity";
            o.read = [](Symbol& sym, const std::string& v, const URIContext&) {
                TextSymbol& s = static_cast<TextSymbol&>(sym);
                // Opacity starts from the colour the fill has at this moment and changes only what
                // readOpacity alters. The colour therefore has to be read first; a colour read
                // later replaces the whole value, alpha included.
                Color c = s.fill().get().color();
                if (!readOpacity(v, c))
                    return false;
                s.fill()->color() = c;
                return true;
            };
            // An empty function keeps write callable, as in the other entries.
            o.write = [](const Symbol&, Config&) {}; // written as the colour's alpha
            p.push_back(o);
        }
        p.push_back(numericProperty("text-size", &TextSymbol::_size));
        p.push_back(valueProperty("text-font", &TextSymbol::_font));
        p.push_back(haloColor("text-halo", true));
        p.push_back(haloColor("text-halo-color", false));
        p.push_back(valueProperty("text-halo-offset", &TextSymbol::_haloOffset));
        // The key names the horizontal side first and the OSG constant the vertical one, so
        // "right-bottom" pairs with BOTTOM_RIGHT. Keep that swap in mind when editing a pair.
        p.push_back(enumProperty<TextSymbol, T::BackdropType>("text-halo-backdrop-type", &TextSymbol::_backdropType,
                                                              {{"right-bottom", T::DROP_SHADOW_BOTTOM_RIGHT},
                                                               {"right-center", T::DROP_SHADOW_CENTER_RIGHT},
                                                               {"right-top", T::DROP_SHADOW_TOP_RIGHT},
                                                               {"center-bottom", T::DROP_SHADOW_BOTTOM_CENTER},
                                                               {"center-top", T::DROP_SHADOW_TOP_CENTER},
                                                               {"left-bottom", T::DROP_SHADOW_BOTTOM_LEFT},
                                                               {"left-center", T::DROP_SHADOW_CENTER_LEFT},
                                                               {"left-top", T::DROP_SHADOW_TOP_LEFT},
                                                               {"outline", T::OUTLINE},
                                                               {"none", T::NONE}}));
        // Selects how OSG keeps the halo from fighting with the glyphs in the depth buffer, since
        // both lie in nearly the same plane.
        p.push_back(
            enumProperty<TextSymbol, T::BackdropImplementation>("text-halo-implementation", &TextSymbol::_backdropImpl,
                                                                {{"polygon-offset", T::POLYGON_OFFSET},
                                                                 {"no-depth-buffer", T::NO_DEPTH_BUFFER},
                                                                 {"depth-range", T::DEPTH_RANGE},
                                                                 {"stencil-buffer", T::STENCIL_BUFFER},
                                                                 {"delayed-depth-writes", T::DELAYED_DEPTH_WRITES}}));
        // The plain "bottom" names align to the edge of the text's box, while the "base-line"
        // names align to the line the letters stand on, which leaves descenders below the anchor.
        p.push_back(enumProperty<TextSymbol, Alignment>("text-align", &TextSymbol::_alignment,
                                                        {{"left-top", ALIGN_LEFT_TOP},
                                                         {"left-center", ALIGN_LEFT_CENTER},
                                                         {"left-bottom", ALIGN_LEFT_BOTTOM},
                                                         {"center-top", ALIGN_CENTER_TOP},
                                                         {"center-center", ALIGN_CENTER_CENTER},
                                                         {"center-bottom", ALIGN_CENTER_BOTTOM},
                                                         {"right-top", ALIGN_RIGHT_TOP},
                                                         {"right-center", ALIGN_RIGHT_CENTER},
                                                         {"right-bottom", ALIGN_RIGHT_BOTTOM},
                                                         {"left-base-line", ALIGN_LEFT_BASE_LINE},
                                                         {"center-base-line", ALIGN_CENTER_BASE_LINE},
                                                         {"right-base-line", ALIGN_RIGHT_BASE_LINE},
                                                         {"left-bottom-base-line", ALIGN_LEFT_BOTTOM_BASE_LINE},
                                                         {"right-bottom-base-line", ALIGN_RIGHT_BOTTOM_BASE_LINE},
                                                         {"center-bottom-base-line", ALIGN_CENTER_BOTTOM_BASE_LINE},
                                                         {"base-line", ALIGN_BASE_LINE}}));
        p.push_back(enumProperty<TextSymbol, Layout>(
            "text-layout", &TextSymbol::_layout,
            {{"ltr", LAYOUT_LEFT_TO_RIGHT}, {"rtl", LAYOUT_RIGHT_TO_LEFT}, {"vertical", LAYOUT_VERTICAL}}));
        p.push_back(stringProperty("text-content", &TextSymbol::_content));
        p.push_back(numericProperty("text-priority", &TextSymbol::_priority));
        p.push_back(valueProperty("text-provider", &TextSymbol::_provider));
        p.push_back(enumProperty<TextSymbol, Encoding>("text-encoding", &TextSymbol::_encoding,
                                                       {{"utf-8", ENCODING_UTF8},
                                                        {"utf-16", ENCODING_UTF16},
                                                        {"utf-32", ENCODING_UTF32},
                                                        {"ascii", ENCODING_ASCII}}));
        p.push_back(valueProperty("text-declutter", &TextSymbol::_declutter));
        p.push_back(valueProperty("text-occlusion-cull", &TextSymbol::_occlusionCull));
        p.push_back(valueProperty("text-occlusion-cull-altitude", &TextSymbol::_occlusionCullAltitude));
        // Takes only the symbol type and no member pointer, unlike its neighbours.
        p.push_back(scriptProperty<TextSymbol>("text-script"));
        p.push_back(offsetValue("text-offset-x", 0));
        p.push_back(offsetValue("text-offset-y", 1));
        p.push_back(numericProperty("text-rotation", &TextSymbol::_onScreenRotation));
        p.push_back(numericProperty("text-geographic-course", &TextSymbol::_geographicCourse));
        // The repeated name again selects two overloads, the mutable accessor for reading and the
        // const one for writing.
        p.push_back(colorValue("text-bbox-fill", &TextSymbol::bboxFill, &TextSymbol::bboxFill));
        p.push_back(colorValue("text-bbox-border", &TextSymbol::bboxBorder, &TextSymbol::bboxBorder));
        p.push_back(valueProperty("text-bbox-border-width", &TextSymbol::_bboxBorderWidth));
        p.push_back(valueProperty("text-bbox-margin", &TextSymbol::_bboxMargin));
        // "box_oriented" is spelt with an underscore, unlike the hyphenated names in the other
        // lists, and styles have to use it that way.
        p.push_back(
            enumProperty<TextSymbol, BBoxGeom>("text-bbox-geom", &TextSymbol::_bboxGeom,
                                               {{"box", BBOX_GEOM_BOX}, {"box_oriented", BBOX_GEOM_BOX_ORIENTED}}));
        return p;
    }();
    return props;
}

bool TextSymbol::parseSLD(const Config& c, Style& style)
{
    // The template argument names the symbol type that the declaration is read into; the result is
    // passed on unchanged.
    return style.readDeclarationInto<TextSymbol>(c);
}

} // namespace Symbology
} // namespace osgEarth
