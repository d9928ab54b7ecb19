/*
 * Maps "stroke" style keys to a line symbol and back. Most keys describe parts of one Stroke
 * value, so helper functions wrap a small reader and writer into a property that edits a copy of
 * the stroke and stores it on success. Tessellation, crease angle, image and script belong to the
 * symbol itself and bypass that path. The table is built once, and parseSLD leaves the reading of
 * declarations to the style.
 */
#include "SymbolHelpers.h"

#include <osgEarthSymbology/LineSymbol>
#include <osgEarthSymbology/Style>

namespace osgEarth {
namespace Symbology {

using namespace symbol_helpers;

LineSymbol::LineSymbol(const Config& conf) : Symbol(conf), _tessellation(0u)
{
    mergeConfig(conf);
}

LineSymbol::LineSymbol(const LineSymbol& rhs, const osg::CopyOp& op)
    : Symbol(rhs, op), _stroke(rhs._stroke), _tessellation(rhs._tessellation), _tessellationSize(rhs._tessellationSize),
      _creaseAngle(rhs._creaseAngle), _imageURI(rhs._imageURI)
{
}

namespace {

// Returns false to reject the text, in which case strokeProperty discards whatever the reader did
// to its copy.
typedef std::function<bool(Stroke&, const std::string&)> StrokeReader;
typedef std::function<void(const Stroke&, Config&)> StrokeWriter;

// A property of the line's stroke: reading sets the stroke; writing happens
// only when the stroke is set.
SymbolProperty strokeProperty(const char* key, StrokeReader reader, StrokeWriter writer)
{
    SymbolProperty p;
    p.key = key;
    p.read = [reader](Symbol& sym, const std::string& value, const URIContext&) {
        LineSymbol& line = static_cast<LineSymbol&>(sym);
        // Works on a copy so that a rejected value neither changes the symbol nor marks its stroke
        // as set. Starting from the current stroke keeps what earlier keys stored: a width read
        // first survives a later colour.
        Stroke s = line.stroke().get();
        if (!reader(s, value))
            return false;
        line.stroke() = s;
        return true;
    };
    p.write = [writer](const Symbol& sym, Config& out) {
        const LineSymbol& line = static_cast<const LineSymbol&>(sym);
        if (line.stroke().isSet())
            writer(line.stroke().get(), out);
    };
    return p;
}

// Builds a property for one optional field of the stroke. Both accessor overloads are needed, as
// reading requires a mutable reference and writing sees a const stroke.
template <typename T>
SymbolProperty strokeValue(const char* key, optional<T>& (Stroke::*acc)(), const optional<T>& (Stroke::*cacc)() const)
{
    // The writer outlives this call, so it captures an owned string instead of the raw pointer.
    const std::string k = key;
    return strokeProperty(
        key,
        [acc](Stroke& s, const std::string& v) {
            T t;
            if (!readValue(v, t))
                return false;
            (s.*acc)() = t;
            return true;
        },
        [cacc, k](const Stroke& s, Config& out) {
            // Second of two conditions: strokeProperty has checked that a stroke exists, and this
            // skips a field that was not given.
            if ((s.*cacc)().isSet())
                out.add(k, valueText((s.*cacc)().get()));
        });
}

} // namespace

const SymbolProperties& LineSymbol::properties()
{
    // A lambda called on the spot lets the table be filled step by step and still initialise a
    // static once.
    static const SymbolProperties props = [] {
        SymbolProperties p;
        // The colour has no set test of its own, so any stroke writes it: a symbol given only
        // "stroke-width" also writes "stroke" with its current colour.
        p.push_back(strokeProperty(
            "stroke", [](Stroke& s, const std::string& v) { return readColor(v, s.color()); },
            [](const Stroke& s, Config& out) { out.add("stroke", s.color().toHTML()); }));
        p.push_back(strokeProperty(
            "stroke-opacity", [](Stroke& s, const std::string& v) { return readOpacity(v, s.color()); },
            [](const Stroke&, Config&) {})); // written as the colour's alpha
        p.push_back(strokeProperty(
            "stroke-width", [](Stroke& s, const std::string& v) { return readWidth(v, s); },
            [](const Stroke& s, Config& out) {
                if (s.width().isSet())
                    out.add("stroke-width", widthText(s));
            }));
        p.push_back(strokeProperty(
            "stroke-linecap",
            [](Stroke& s, const std::string& v) {
                // An unknown name returns false, which leaves the previous cap in place instead of
                // falling back to a default.
                if (detail::enumNameMatches(v, "flat"))
                    s.lineCap() = Stroke::LINECAP_FLAT;
                else if (detail::enumNameMatches(v, "square"))
                    s.lineCap() = Stroke::LINECAP_SQUARE;
                else if (detail::enumNameMatches(v, "round"))
                    s.lineCap() = Stroke::LINECAP_ROUND;
                else
                    return false;
                return true;
            },
            [](const Stroke& s, Config& out) {
                if (s.lineCap().isSet())
                    out.add("stroke-linecap", s.lineCap() == Stroke::LINECAP_FLAT     ? "flat"
                                              : s.lineCap() == Stroke::LINECAP_SQUARE ? "square"
                                                                                      : "round");
            }));
        p.push_back(strokeProperty(
            "stroke-linejoin",
            [](Stroke& s, const std::string& v) {
                // Both spellings are read, but the writer produces "mitre", so "miter" comes back
                // in the other form.
                if (detail::enumNameMatches(v, "mitre") || detail::enumNameMatches(v, "miter"))
                    s.lineJoin() = Stroke::LINEJOIN_MITRE;
                else if (detail::enumNameMatches(v, "round"))
                    s.lineJoin() = Stroke::LINEJOIN_ROUND;
                else
                    return false;
                return true;
            },
            [](const Stroke& s, Config& out) {
                if (s.lineJoin().isSet())
                    out.add("stroke-linejoin", s.lineJoin() == Stroke::LINEJOIN_MITRE ? "mitre" : "round");
            }));
        p.push_back(strokeValue<float>("stroke-rounding-ratio", &Stroke::roundingRatio, &Stroke::roundingRatio));
        {
            // Written out by hand because the value lives on the symbol, not on its stroke, and
            // carries a unit.
            SymbolProperty t;
            t.key = "stroke-tessellation-size";
            t.read = [](Symbol& sym, const std::string& v, const URIContext&) {
                double d;
                Units u;
                // Metres apply when the text names no unit: "25" becomes 25 metres, while a value
                // with a recognised unit keeps it.
                if (!Units::parse(v, d, u, Units::METERS))
                    return false;
                static_cast<LineSymbol&>(sym).tessellationSize() = Distance(d, u);
                return true;
            };
            t.write = [](const Symbol& sym, Config& out) {
                const LineSymbol& line = static_cast<const LineSymbol&>(sym);
                // The text includes the unit, so reading it back does not fall into the metres
                // default.
                if (line.tessellationSize().isSet())
                    out.add("stroke-tessellation-size", line.tessellationSize()->asParseableString());
            };
            p.push_back(t);
        }
        p.push_back(valueProperty("stroke-tessellation-segments", &LineSymbol::_tessellation));
        p.push_back(strokeValue<float>("stroke-min-pixels", &Stroke::minPixels, &Stroke::minPixels));
        p.push_back(strokeValue<unsigned>("stroke-stipple-factor", &Stroke::stippleFactor, &Stroke::stippleFactor));
        // Shared by the two stipple keys below, so both accept the same text and fill the same
        // field.
        auto stippleReader = [](Stroke& s, const std::string& v) {
            unsigned short pattern;
            if (!readStipple(v, pattern))
                return false;
            s.stipplePattern() = pattern;
            return true;
        };
        p.push_back(strokeProperty("stroke-stipple-pattern", stippleReader, [](const Stroke& s, Config& out) {
            if (s.stipplePattern().isSet())
                out.add("stroke-stipple-pattern", stippleText(s.stipplePattern().get()));
        }));
        // A second key for the same pattern. Its writer is empty because "stroke-stipple-pattern"
        // already writes the value, and a filled one would store it twice.
        p.push_back(strokeProperty("stroke-stipple", stippleReader, [](const Stroke&, Config&) {}));
        p.push_back(valueProperty("stroke-crease-angle", &LineSymbol::_creaseAngle));
        p.push_back(scriptProperty<LineSymbol>("stroke-script"));
        p.push_back(stringProperty("stroke-image", &LineSymbol::_imageURI));
        p.push_back(strokeValue<bool>("stroke-smooth", &Stroke::smooth, &Stroke::smooth));
        return p;
    }();
    return props;
}

bool LineSymbol::parseSLD(const Config& c, Style& style)
{
    return style.readDeclarationInto<LineSymbol>(c);
}

} // namespace Symbology
} // namespace osgEarth
