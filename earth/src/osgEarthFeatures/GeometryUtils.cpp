/*
 * Turns geometries into WKT and GeoJSON text and builds geometries from such text. On the way out,
 * a geometry is first checked for nesting without recursion, then scanned for a non-zero z, and
 * that one answer decides whether its coordinates are written with two or three numbers. On the
 * way in, a cursor-based parser handles WKT, while Qt parses GeoJSON into a tree that is then
 * walked. A malformed part makes the whole input fail. Failure is reported as an empty string or a
 * null pointer, and a returned geometry is the caller's to hold in a ref_ptr.
 */
#include <osgEarthFeatures/GeometryUtils>

#include <osgEarth/StringUtils>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

#include <cctype>
#include <cmath>
#include <iomanip>
#include <locale>
#include <sstream>

using namespace osgEarth;
using namespace osgEarth::Features;

namespace {

// Collections nested deeper than this are neither read nor written (the
// same limit as the engine's XML reader), so the recursive readers and
// writers stay well within the stack.
const size_t kMaxNesting = 512;

// Whether collections nest deeper than kMaxNesting, found without recursion.
bool nestsTooDeep(const Geometry* g)
{
    // The outermost geometry has depth 0, so 512 collections inside one another (depths 0 to 511)
    // pass, and one more, at depth 512, is refused. Null parts are skipped.
    std::vector<std::pair<const Geometry*, size_t>> todo{{g, 0}};
    while (!todo.empty()) {
        const auto [geom, depth] = todo.back();
        todo.pop_back();
        if (!geom || geom->getType() != Geometry::TYPE_MULTI)
            continue;
        if (depth >= kMaxNesting)
            return true;
        for (const osg::ref_ptr<Geometry>& part : static_cast<const MultiGeometry*>(geom)->getComponents())
            todo.emplace_back(part.get(), depth + 1);
    }
    return false;
}

// ---------------------------------------------------------------- writing

bool hasZ(const Geometry* g)
{
    // Recurses into collections, so callers run nestsTooDeep() first. One non-zero z anywhere,
    // even in a hole, makes the whole output three-dimensional.
    if (const MultiGeometry* m = dynamic_cast<const MultiGeometry*>(g)) {
        for (const osg::ref_ptr<Geometry>& part : m->getComponents())
            if (hasZ(part.get()))
                return true;
        return false;
    }
    for (const osg::Vec3d& p : *g)
        if (p.z() != 0.0)
            return true;
    if (const Polygon* poly = dynamic_cast<const Polygon*>(g))
        for (const osg::ref_ptr<Ring>& hole : poly->getHoles())
            if (hole.valid() && hasZ(hole.get()))
                return true;
    return false;
}

// Fifteen significant digits drop binary noise: 0.1 + 0.2 comes out as 0.3. The classic locale
// keeps the decimal sign a point, since a comma would split the coordinate in two. Negative zero
// equals 0.0 and is replaced by it, which keeps "-0" out of the text.
std::string number(double v)
{
    std::ostringstream out;
    out.imbue(std::locale::classic());
    out << std::setprecision(15) << (v == 0.0 ? 0.0 : v);
    return out.str();
}

// The points of a ring with its closing point.
// A polygon read from text: its first ring is the outline, the others holes;
// every ring is kept open.
void addRing(Polygon& poly, Vec3dVector& pts, bool first)
{
    // The outline's points live in the polygon itself, while each hole is a Ring of its own. Text
    // repeats a ring's first point at its end; open() takes that repeat off, and closed() puts it
    // back on writing.
    if (first) {
        poly.insert(poly.end(), pts.begin(), pts.end());
        poly.open();
        return;
    }
    osg::ref_ptr<Ring> hole = new Ring(&pts);
    hole->open();
    poly.getHoles().push_back(hole);
}

// Works on a copy, so the geometry itself stays open. Points A, B, C become A, B, C, A, while a
// list that already ends in A gets no second closing point.
std::vector<osg::Vec3d> closed(const Geometry* ring)
{
    std::vector<osg::Vec3d> pts(ring->begin(), ring->end());
    if (!pts.empty() && pts.front() != pts.back())
        pts.push_back(pts.front());
    return pts;
}

// Builds the text from the inside out. body() returns the parenthesised part and hands the type
// tag back separately, so that multi() can see the tags of all members before it decides whether
// to write them.
struct WktWriter
{
    bool z;

    std::string coord(const osg::Vec3d& p) const
    {
        std::string s = number(p.x()) + " " + number(p.y());
        if (z)
            s += " " + number(p.z());
        return s;
    }
    std::string list(const std::vector<osg::Vec3d>& pts) const
    {
        std::string s = "(";
        for (size_t i = 0; i < pts.size(); ++i)
            s += (i ? "," : "") + coord(pts[i]);
        return s + ")";
    }
    // A plain Ring fails the cast and is written as a polygon without holes. Empty holes are left
    // out, as "()" is not a ring the reader accepts.
    std::string polygonBody(const Ring* outer) const
    {
        std::string s = "(" + list(closed(outer));
        if (const Polygon* poly = dynamic_cast<const Polygon*>(outer))
            for (const osg::ref_ptr<Ring>& hole : poly->getHoles())
                if (hole.valid() && !hole->empty())
                    s += "," + list(closed(hole.get()));
        return s + ")";
    }
    // Body of a geometry, without its tag; "" when it has no points.
    std::string body(const Geometry* g, std::string& tag) const
    {
        // The type code selects the static casts below, so it has to agree with the object's real
        // class.
        switch (g->getType()) {
        case Geometry::TYPE_POINT:
            tag = "POINT";
            return g->empty() ? "" : "(" + coord(g->front()) + ")";
        case Geometry::TYPE_POINTSET: {
            tag = "MULTIPOINT";
            if (g->empty())
                return "";
            std::string s = "(";
            for (size_t i = 0; i < g->size(); ++i)
                s += (i ? ",(" : "(") + coord((*g)[i]) + ")";
            return s + ")";
        }
        case Geometry::TYPE_LINESTRING:
            tag = "LINESTRING";
            return g->empty() ? "" : list(std::vector<osg::Vec3d>(g->begin(), g->end()));
        case Geometry::TYPE_RING:
        case Geometry::TYPE_POLYGON:
            tag = "POLYGON";
            return g->empty() ? "" : polygonBody(static_cast<const Ring*>(g));
        case Geometry::TYPE_MULTI:
            return multi(static_cast<const MultiGeometry*>(g), tag);
        default:
            return "";
        }
    }
    // Members that are null or have no points are dropped, and a collection left with none gives
    // "" like any other empty geometry. Two lines become MULTILINESTRING((...),(...)), with the
    // member tags dropped; a line and a polygon become
    // GEOMETRYCOLLECTION(LINESTRING(...),POLYGON(...)).
    std::string multi(const MultiGeometry* m, std::string& tag) const
    {
        std::vector<std::pair<std::string, std::string>> parts;
        for (const osg::ref_ptr<Geometry>& part : m->getComponents()) {
            std::string partTag;
            const std::string b = part.valid() ? body(part.get(), partTag) : "";
            if (!b.empty())
                parts.emplace_back(partTag, b);
        }
        if (parts.empty())
            return "";
        bool same = true;
        // Only members sharing one simple type can be folded into a MULTI tag. Members that are
        // themselves MULTI or collections would give a tag such as MULTIMULTIPOINT, so they go
        // into a GEOMETRYCOLLECTION even when all are alike.
        for (const auto& p : parts)
            same = same && p.first == parts.front().first && p.first != "MULTIPOINT" &&
                   p.first.rfind("MULTI", 0) != 0 && p.first != "GEOMETRYCOLLECTION";
        std::string s = "(";
        if (same) {
            tag = "MULTI" + parts.front().first;
            for (size_t i = 0; i < parts.size(); ++i)
                s += (i ? "," : "") + parts[i].second;
        } else {
            tag = "GEOMETRYCOLLECTION";
            for (size_t i = 0; i < parts.size(); ++i)
                s += (i ? "," : "") + parts[i].first + parts[i].second;
        }
        return s + ")";
    }
};

// ---------------------------------------------------------------- WKT reading

class WktReader
{
public:
    // Keeps a reference to the text, not a copy, so the string must outlive the reader.
    explicit WktReader(const std::string& text) : _s(text), _i(0) {}

    // Only trailing blanks may follow the geometry: "POINT(1 2) x" is refused although its start
    // is valid. The ref_ptr frees the parsed geometry in that case, and release() hands it over
    // otherwise.
    Geometry* read()
    {
        osg::ref_ptr<Geometry> g = geometry();
        skip();
        if (!g.valid() || _i != _s.size())
            return nullptr;
        return g.release();
    }

private:
    void skip()
    {
        while (_i < _s.size() && std::isspace(static_cast<unsigned char>(_s[_i])))
            ++_i;
    }
    bool peek(char c)
    {
        skip();
        return _i < _s.size() && _s[_i] == c;
    }
    // Moves past the character only when it matches. Blanks before it are skipped either way, so
    // the grammar methods need not handle spacing.
    bool take(char c)
    {
        if (!peek(c))
            return false;
        ++_i;
        return true;
    }
    // Upper-casing makes tags case-insensitive. When no letter follows, the result is "" and only
    // blanks have been passed.
    std::string word()
    {
        skip();
        size_t start = _i;
        while (_i < _s.size() && std::isalpha(static_cast<unsigned char>(_s[_i])))
            ++_i;
        return toUpper(_s.substr(start, _i - start));
    }
    // Collects every character that could belong to a number and leaves the judgement to
    // parseDouble, so "1-2" is tried as one piece, not split into two numbers. Values that are not
    // finite are refused.
    bool num(double& out)
    {
        skip();
        size_t start = _i;
        while (_i < _s.size() && (std::isdigit(static_cast<unsigned char>(_s[_i])) || _s[_i] == '.' || _s[_i] == '-' ||
                                  _s[_i] == '+' || _s[_i] == 'e' || _s[_i] == 'E'))
            ++_i;
        return _i > start && parseDouble(_s.substr(start, _i - start), out) && std::isfinite(out);
    }
    // 2, 3 or 4 numbers.
    bool coord(osg::Vec3d& out)
    {
        // Stops at a comma or closing parenthesis, which is left for the caller. After four
        // numbers the loop ends by itself, and a fifth then fails the caller's test for "," or
        // ")".
        double v[4] = {0, 0, 0, 0};
        int n = 0;
        while (n < 4) {
            skip();
            if (_i >= _s.size() || _s[_i] == ',' || _s[_i] == ')')
                break;
            if (!num(v[n]))
                return false;
            ++n;
        }
        if (n < 2)
            return false;
        // Under an M tag the third number is a measure, so POINT M (1 2 3) gets z 0, while POINT(1
        // 2 3) and POINT Z (1 2 3) get z 3. A fourth number is read and dropped.
        const bool measuredOnly = _dims == "M";
        out.set(v[0], v[1], n >= 3 && !measuredOnly ? v[2] : 0.0);
        return true;
    }
    // Needs at least one coordinate, so "()" fails. On failure, out may already hold some points,
    // and callers discard it.
    bool coordList(Vec3dVector& out)
    {
        if (!take('('))
            return false;
        do {
            osg::Vec3d p;
            if (!coord(p))
                return false;
            out.push_back(p);
        } while (take(','));
        return take(')');
    }
    // Reads the rings without a tag, which lets POLYGON and each member of MULTIPOLYGON share it.
    // The ref_ptr frees the half-built polygon on an early return.
    Polygon* polygonBody()
    {
        if (!take('('))
            return nullptr;
        osg::ref_ptr<Polygon> poly = new Polygon();
        bool first = true;
        do {
            Vec3dVector pts;
            if (!coordList(pts))
                return nullptr;
            addRing(*poly, pts, first);
            first = false;
        } while (take(','));
        return take(')') ? poly.release() : nullptr;
    }
    // Reads the optional dimension tag and EMPTY; false when the geometry is empty.
    bool header(bool& empty)
    {
        // Emptiness is reported through the argument. If the first word is neither a dimension tag
        // nor EMPTY, the position goes back to where it was, so the caller meets that text itself.
        const size_t at = _i;
        std::string w = word();
        if (w == "Z" || w == "M" || w == "ZM") {
            _dims = w;
            w = word();
        } else if (w != "EMPTY") {
            _i = at;
            w.clear();
        }
        empty = w == "EMPTY";
        return true;
    }
    // Reads one tagged geometry and calls itself for the members of a collection, with depth
    // counting the collections around it. Null stands for a syntax error, an unknown tag, an EMPTY
    // geometry or too deep nesting; the collection branch has to tell these apart.
    Geometry* geometry(size_t depth = 0)
    {
        const std::string tag = word();
        if (tag.empty())
            return nullptr;
        if (tag == "GEOMETRYCOLLECTION" && depth >= kMaxNesting) {
            _tooDeep = true;
            return nullptr;
        }
        // Each geometry goes by its own dimension tag, so one left from an earlier member must not
        // carry over to the next.
        _dims.clear();
        bool empty = false;
        header(empty);
        if (empty)
            return nullptr;

        if (tag == "POINT") {
            Vec3dVector pts;
            if (!coordList(pts) || pts.size() != 1)
                return nullptr;
            return new Point(pts.front());
        }
        if (tag == "LINESTRING") {
            Vec3dVector pts;
            return coordList(pts) ? new LineString(&pts) : nullptr;
        }
        if (tag == "POLYGON")
            return polygonBody();
        if (tag == "MULTIPOINT") {
            if (!take('('))
                return nullptr;
            osg::ref_ptr<PointSet> ps = new PointSet();
            do {
                osg::Vec3d p;
                // Both spellings are accepted: MULTIPOINT((1 2),(3 4)) and MULTIPOINT(1 2,3 4).
                // The result is one PointSet, not a MultiGeometry of points.
                if (peek('(')) {
                    Vec3dVector one;
                    if (!coordList(one) || one.size() != 1)
                        return nullptr;
                    p = one.front();
                } else if (!coord(p)) {
                    return nullptr;
                }
                ps->push_back(p);
            } while (take(','));
            return take(')') ? ps.release() : nullptr;
        }
        if (tag == "MULTILINESTRING" || tag == "MULTIPOLYGON") {
            if (!take('('))
                return nullptr;
            osg::ref_ptr<MultiGeometry> multi = new MultiGeometry();
            do {
                if (tag == "MULTILINESTRING") {
                    Vec3dVector pts;
                    if (!coordList(pts))
                        return nullptr;
                    multi->add(new LineString(&pts));
                } else {
                    Polygon* poly = polygonBody();
                    if (!poly)
                        return nullptr;
                    multi->add(poly);
                }
            } while (take(','));
            return take(')') ? multi.release() : nullptr;
        }
        if (tag == "GEOMETRYCOLLECTION") {
            if (!take('('))
                return nullptr;
            osg::ref_ptr<MultiGeometry> multi = new MultiGeometry();
            do {
                const size_t at = _i;
                osg::ref_ptr<Geometry> part = geometry(depth + 1);
                // Tested before the retry below, which would otherwise pass over an EMPTY
                // collection beyond the limit as just another empty member.
                if (_tooDeep)
                    return nullptr;
                if (!part.valid()) {
                    // An empty member is skipped; anything else is an error.
                    _i = at;
                    word();
                    bool e = false;
                    header(e);
                    if (!e)
                        return nullptr;
                    // In a do-while loop, continue goes on to the take(',') test, so the member
                    // after an empty one is still read.
                    continue;
                }
                multi->add(part.get());
            } while (take(','));
            // A collection whose members were all empty counts as empty itself and gives null.
            if (!take(')') || multi->getComponents().empty())
                return nullptr;
            return multi.release();
        }
        return nullptr;
    }

    const std::string& _s;
    size_t _i;
    std::string _dims;
    bool _tooDeep = false;
};

// ---------------------------------------------------------------- GeoJSON

double rounded(double v)
{
    // Goes through the WKT number text and back, so both formats carry the same value. If the text
    // does not convert, v is used as it is.
    return as<double>(number(v), v);
}

QJsonArray jsonCoord(const osg::Vec3d& p, bool z)
{
    QJsonArray a;
    // 15 significant digits, as in WKT.
    a.append(rounded(p.x()));
    a.append(rounded(p.y()));
    if (z)
        a.append(rounded(p.z()));
    return a;
}

QJsonArray jsonList(const std::vector<osg::Vec3d>& pts, bool z)
{
    QJsonArray a;
    for (const osg::Vec3d& p : pts)
        a.append(jsonCoord(p, z));
    return a;
}

QJsonArray jsonPolygon(const Ring* outer, bool z)
{
    QJsonArray rings;
    rings.append(jsonList(closed(outer), z));
    if (const Polygon* poly = dynamic_cast<const Polygon*>(outer))
        for (const osg::ref_ptr<Ring>& hole : poly->getHoles())
            if (hole.valid() && !hole->empty())
                rings.append(jsonList(closed(hole.get()), z));
    return rings;
}

// The object is usable only when ok comes back true; for an empty geometry it may hold a type
// without usable coordinates. Recursion depth is bounded because geometryToGeoJSON() calls
// nestsTooDeep() first.
QJsonObject jsonGeometry(const Geometry* g, bool z, bool& ok)
{
    QJsonObject o;
    switch (g->getType()) {
    case Geometry::TYPE_POINT:
        ok = !g->empty();
        o["type"] = "Point";
        if (ok)
            o["coordinates"] = jsonCoord(g->front(), z);
        break;
    case Geometry::TYPE_POINTSET:
        ok = !g->empty();
        o["type"] = "MultiPoint";
        o["coordinates"] = jsonList(std::vector<osg::Vec3d>(g->begin(), g->end()), z);
        break;
    case Geometry::TYPE_LINESTRING:
        ok = !g->empty();
        o["type"] = "LineString";
        o["coordinates"] = jsonList(std::vector<osg::Vec3d>(g->begin(), g->end()), z);
        break;
    case Geometry::TYPE_RING:
    case Geometry::TYPE_POLYGON:
        ok = !g->empty();
        o["type"] = "Polygon";
        o["coordinates"] = jsonPolygon(static_cast<const Ring*>(g), z);
        break;
    case Geometry::TYPE_MULTI: {
        const MultiGeometry* m = static_cast<const MultiGeometry*>(g);
        std::vector<QJsonObject> parts;
        for (const osg::ref_ptr<Geometry>& part : m->getComponents()) {
            bool partOk = false;
            if (!part.valid())
                continue;
            QJsonObject p = jsonGeometry(part.get(), z, partOk);
            if (partOk)
                parts.push_back(p);
        }
        ok = !parts.empty();
        bool same = ok;
        // Follows the same folding rule as the WKT writer: two Point members become one MultiPoint
        // that takes over their coordinates, while mixed, Multi or collection members are kept
        // whole under "geometries".
        for (const QJsonObject& p : parts)
            same = same && p["type"] == parts.front()["type"] &&
                   (p["type"] == "Point" || p["type"] == "LineString" || p["type"] == "Polygon");
        if (same) {
            o["type"] = "Multi" + parts.front()["type"].toString();
            QJsonArray coords;
            for (const QJsonObject& p : parts)
                coords.append(p["coordinates"]);
            o["coordinates"] = coords;
        } else {
            o["type"] = "GeometryCollection";
            QJsonArray geoms;
            for (const QJsonObject& p : parts)
                geoms.append(p);
            o["geometries"] = geoms;
        }
        break;
    }
    default:
        ok = false;
    }
    return o;
}

bool readCoord(const QJsonValue& v, osg::Vec3d& out)
{
    if (!v.isArray())
        return false;
    const QJsonArray a = v.toArray();
    if (a.size() < 2 || a.size() > 4)
        return false;
    for (const QJsonValue& n : a)
        if (!n.isDouble())
            return false;
    out.set(a[0].toDouble(), a[1].toDouble(), a.size() >= 3 ? a[2].toDouble() : 0.0);
    return true;
}

// An empty array is refused, so a line or ring built from the result has at least one point.
bool readList(const QJsonValue& v, Vec3dVector& out)
{
    if (!v.isArray() || v.toArray().isEmpty())
        return false;
    for (const QJsonValue& c : v.toArray()) {
        osg::Vec3d p;
        if (!readCoord(c, p))
            return false;
        out.push_back(p);
    }
    return true;
}

// The first array is the outline and the rest are holes, as in the WKT reader. One bad ring
// refuses the whole polygon.
Polygon* readPolygon(const QJsonValue& v)
{
    if (!v.isArray() || v.toArray().isEmpty())
        return nullptr;
    osg::ref_ptr<Polygon> poly = new Polygon();
    bool first = true;
    for (const QJsonValue& ringValue : v.toArray()) {
        Vec3dVector pts;
        if (!readList(ringValue, pts))
            return nullptr;
        addRing(*poly, pts, first);
        first = false;
    }
    return poly.release();
}

// Expects a bare geometry object; other types, such as Feature, give null. The depth test bounds
// the recursion through nested GeometryCollections.
Geometry* readJsonGeometry(const QJsonObject& o, size_t depth = 0)
{
    if (depth > kMaxNesting)
        return nullptr;
    const QString type = o["type"].toString();
    const QJsonValue coords = o["coordinates"];
    if (type == "Point") {
        osg::Vec3d p;
        return readCoord(coords, p) ? new Point(p) : nullptr;
    }
    if (type == "MultiPoint" || type == "LineString") {
        Vec3dVector pts;
        if (!readList(coords, pts))
            return nullptr;
        // Both types have the same coordinate layout, so only the class built from the points
        // differs.
        return type == "LineString" ? static_cast<Geometry*>(new LineString(&pts)) : new PointSet(&pts);
    }
    if (type == "Polygon")
        return readPolygon(coords);
    if (type == "MultiLineString" || type == "MultiPolygon") {
        if (!coords.isArray() || coords.toArray().isEmpty())
            return nullptr;
        osg::ref_ptr<MultiGeometry> multi = new MultiGeometry();
        for (const QJsonValue& part : coords.toArray()) {
            Geometry* g = nullptr;
            if (type == "MultiPolygon") {
                g = readPolygon(part);
            } else {
                Vec3dVector pts;
                if (readList(part, pts))
                    g = new LineString(&pts);
            }
            if (!g)
                return nullptr;
            multi->add(g);
        }
        return multi.release();
    }
    if (type == "GeometryCollection") {
        const QJsonValue geoms = o["geometries"];
        if (!geoms.isArray() || geoms.toArray().isEmpty())
            return nullptr;
        osg::ref_ptr<MultiGeometry> multi = new MultiGeometry();
        for (const QJsonValue& part : geoms.toArray()) {
            // Unlike WKT, where an EMPTY member is passed over, a member that cannot be read
            // refuses the whole collection here.
            Geometry* g = part.isObject() ? readJsonGeometry(part.toObject(), depth + 1) : nullptr;
            if (!g)
                return nullptr;
            multi->add(g);
        }
        return multi.release();
    }
    return nullptr;
}

} // namespace

std::string GeometryUtils::geometryToWKT(const Geometry* geometry)
{
    // The nesting check has to come first, because hasZ() and the writer both recurse.
    if (!geometry || nestsTooDeep(geometry))
        return "";
    WktWriter writer{hasZ(geometry)};
    std::string tag;
    const std::string body = writer.body(geometry, tag);
    if (body.empty())
        return "";
    return tag + body;
}

Geometry* GeometryUtils::geometryFromWKT(const std::string& wkt)
{
    // Blank text is turned away before a reader is set up.
    if (trim(wkt).empty())
        return nullptr;
    return WktReader(wkt).read();
}

std::string GeometryUtils::geometryToGeoJSON(const Geometry* geometry)
{
    if (!geometry || nestsTooDeep(geometry))
        return "";
    bool ok = false;
    // hasZ() is asked once for the whole geometry, so all members get coordinates of the same
    // length.
    const QJsonObject o = jsonGeometry(geometry, hasZ(geometry), ok);
    if (!ok)
        return "";
    return QJsonDocument(o).toJson(QJsonDocument::Compact).toStdString();
}

Geometry* GeometryUtils::geometryFromGeoJSON(const std::string& geojson)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(geojson), &error);
    // A valid document whose top level is an array is refused too.
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return nullptr;
    return readJsonGeometry(doc.object());
}
