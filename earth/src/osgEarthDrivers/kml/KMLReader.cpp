/*
 * Turns KML text, a .kml file or a zipped .kmz into an OSG scene graph. The XML is first parsed
 * into a tree of Element objects, then Builder walks that tree twice: once to collect shared
 * styles, once to create groups, places and features. The read functions end in the same two
 * steps, parse and buildScene, and differ in where the bytes and icon images come from. A null
 * result goes with a reason in _error. Cancellation is polled during both steps, and a partly
 * built scene is dropped. Archive icons are reachable only while readFile holds the archive open.
 */
#include "KMLReader.h"

#include "AnnotationDrawing.h"
#include "KmlTextRuns.h"

#include <osgEarth/MapNode>
#include <osgEarth/Progress>
#include <osgEarth/StringUtils>
#include <osgEarth/Viewpoint>
#include <osgEarthAnnotation/AnnotationData>
#include <osgEarthAnnotation/FeatureNode>
#include <osgEarthAnnotation/PlaceBatch>
#include <osgEarthAnnotation/PlaceNode>
#include <osgEarthSymbology/AltitudeSymbol>
#include <osgEarthSymbology/LineSymbol>
#include <osgEarthSymbology/PolygonSymbol>

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QXmlStreamReader>

#include <osgDB/FileNameUtils>
#include <osgDB/FileUtils>
#include <osgDB/ReadFile>
#include <osgDB/Registry>

#if __has_include(<zip.h>)
// Defined only where libzip's header is found; without it the archive code drops out and readFile
// answers a .kmz with an error.
#define KML_WITH_ZIP 1
#include <zip.h>
#endif

#include <cmath>
#include <cstdint>
#include <fstream>
#include <limits>
#include <map>
#include <memory>
#include <sstream>
#include <vector>

namespace osgEarth {
namespace Drivers {

using namespace Annotation;
using namespace Symbology;

namespace {

// Largest "doc.kml" taken from an archive.
const std::uint64_t kMaxKmlBytes = 256ull * 1024 * 1024;

// Deeper documents are refused, as the engine's XML reader does, so that the
// recursive walks over the elements stay well within the stack.
const size_t kMaxDepth = 512;

// A parsed KML element: local name (namespace prefix dropped), attributes,
// text and children in order.
struct Element
{
    // Since the prefix is dropped, "gx:Track" and "Track" both arrive here as "Track", and the
    // name comparisons in Builder rely on that.
    std::string name;
    // Keys are local names too, so attributes that differ only in their prefix share one key and
    // the last one read wins.
    std::map<std::string, std::string> attrs;
    // Mutable so that a long text read once can be moved out (takeChildText).
    mutable std::string text;
    // Each child lives in its own heap allocation, so the raw pointers on parse's stack stay valid
    // when this vector grows.
    std::vector<std::unique_ptr<Element>> children;

    // Looks at direct children only and returns the first match in document order, or null. The
    // tree keeps ownership of the result.
    const Element* child(const char* n) const
    {
        for (const auto& c : children)
            if (c->name == n)
                return c.get();
        return nullptr;
    }
    // A missing child and a blank one both give an empty string, so callers treat empty as "not
    // given".
    std::string childText(const char* n) const
    {
        const Element* c = child(n);
        return c ? trim(c->text) : std::string();
    }
    // childText, moved out of the child: a description can be most of a
    // document, and the scene keeps it.
    std::string takeChildText(const char* n) const
    {
        // The text leaves the tree here, so this may be called once per element and name; a later
        // read of the same child cannot count on finding it. addData, which uses it for
        // descriptions, runs once for an element.
        const Element* c = child(n);
        if (!c)
            return std::string();
        static const char* const blanks = " \t\r\n\f\v";
        std::string& t = c->text;
        const size_t first = t.find_first_not_of(blanks);
        // Covers an empty text as well as one made only of blanks; without this test the erase
        // calls below would get npos as a position.
        if (first == std::string::npos) {
            t.clear();
        } else {
            // The tail goes first, which leaves the index in first valid and less text to shift.
            // With "  ab \n", first is 2, the text is cut to "  ab", then the two leading blanks
            // go and "ab" remains.
            t.erase(t.find_last_not_of(blanks) + 1);
            t.erase(0, first);
        }
        // t is a reference to the child's member, so a plain return would copy the text; the
        // explicit move is what avoids that.
        return std::move(t);
    }
    std::string attr(const char* n) const
    {
        auto i = attrs.find(n);
        return i == attrs.end() ? std::string() : i->second;
    }
};

// Appends text as UTF-8 a slice at a time, so a long text costs no second
// whole copy on its way.
void appendUtf8(std::string& out, const QStringRef& text)
{
    const int slice = 1 << 16;
    for (int at = 0; at < text.size();) {
        // Counts UTF-16 units, not bytes or characters.
        int n = std::min(slice, text.size() - at);
        // A surrogate pair cut in two would be converted as two invalid halves. If unit 65535 of a
        // longer text is a high surrogate, this slice takes 65535 units and the next one starts
        // with the whole pair. The test applies only to full slices, so n cannot drop to zero and
        // stall the loop.
        if (at + n < text.size() && text.at(at + n - 1).isHighSurrogate())
            --n; // a pair stays whole
        const QByteArray utf8 = text.mid(at, n).toUtf8();
        out.append(utf8.constData(), size_t(utf8.size()));
        at += n;
    }
}

// Shared by parse and buildScene, so a cancelled read reports the same reason whichever step it
// was in.
const char* const kCancelled = "the KML read was cancelled";

// A null callback means that the read cannot be cancelled.
bool isCanceled(ProgressCallback* progress)
{
    return progress && progress->isCanceled();
}

// Parses the device's bytes, which are read (and decoded) a block at a time.
std::unique_ptr<Element> parse(QIODevice& device, std::string& error, ProgressCallback* progress)
{
    // The reader pulls its input through this adapter, so the adapter must be declared before the
    // reader and outlive it.
    KmlTextRuns runs(device);
    QXmlStreamReader xml(&runs);
    std::unique_ptr<Element> root;
    // The chain of open elements from the root down, without ownership; the tree under root owns
    // them. Its size is the current depth.
    std::vector<Element*> stack;
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            // Polled at each start tag, which keeps a long document responsive to cancelling
            // without a check for every token.
            if (isCanceled(progress)) {
                error = kCancelled;
                return nullptr;
            }
            // The test runs before the new element is pushed, so 512 nested elements pass and the
            // 513th is refused.
            if (stack.size() >= kMaxDepth) {
                error = Stringify() << "KML nested deeper than " << kMaxDepth << " elements at line "
                                    << xml.lineNumber();
                return nullptr;
            }
            auto e = std::make_unique<Element>();
            e->name = xml.name().toString().toStdString();
            for (const QXmlStreamAttribute& a : xml.attributes())
                e->attrs[a.name().toString().toStdString()] = a.value().toString().toStdString();
            // The pointer is taken before e is moved into the tree, because e is null afterwards
            // while the element itself stays where it is.
            Element* raw = e.get();
            if (stack.empty()) {
                if (root) {
                    error = "KML has more than one root element";
                    return nullptr;
                }
                root = std::move(e);
            } else {
                stack.back()->children.push_back(std::move(e));
            }
            stack.push_back(raw);
        } else if (token == QXmlStreamReader::EndElement) {
            if (!stack.empty())
                stack.pop_back();
        } else if (token == QXmlStreamReader::Characters && !stack.empty()) {
            // One text can arrive as several Characters tokens, so it is appended, not assigned.
            // Text on both sides of a child element ends up joined in the parent.
            appendUtf8(stack.back()->text, xml.text());
        }
    }
    // The loop also ends on a parse error, with a partial tree in root, so this test has to come
    // before root is used.
    if (xml.hasError()) {
        error = Stringify() << "malformed KML at line " << xml.lineNumber() << ", column " << xml.columnNumber() << ": "
                            << xml.errorString().toStdString();
        return nullptr;
    }
    if (!root) {
        error = "KML text holds no element";
        return nullptr;
    }
    // These are the roots that Builder::build can handle: "kml" is unwrapped into its children,
    // the other three are passed to addFeature themselves.
    if (root->name != "kml" && root->name != "Document" && root->name != "Folder" && root->name != "Placemark") {
        error = "not a KML document (root element \"" + root->name + "\")";
        return nullptr;
    }
    return root;
}

// The byte array only points into text, so text must stay alive and unchanged during the call. Its
// size must fit an int, which readText checks beforehand.
std::unique_ptr<Element> parse(const std::string& text, std::string& error, ProgressCallback* progress)
{
    // Read through a device over the text itself: no copy of the text.
    QByteArray bytes = QByteArray::fromRawData(text.data(), static_cast<int>(text.size()));
    QBuffer device(&bytes);
    device.open(QIODevice::ReadOnly);
    return parse(device, error, progress);
}

#ifdef KML_WITH_ZIP
// One archive entry as a sequential device: the entry is decompressed as
// the parser reads it, never held whole.
class ZipEntryDevice : public QIODevice
{
public:
    // Takes ownership of the entry and closes it in the destructor, so the device must be
    // destroyed before the archive is closed. It opens itself, which makes it readable right after
    // construction.
    explicit ZipEntryDevice(zip_file_t* file) : _file(file) { open(QIODevice::ReadOnly); }
    ~ZipEntryDevice() override { zip_fclose(_file); }
    // The entry is read front to back as it is decompressed; declaring it sequential keeps Qt from
    // seeking in it or relying on its size.
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char* data, qint64 max) override
    {
        const zip_int64_t got = zip_fread(_file, data, zip_uint64_t(max));
        return got < 0 ? -1 : qint64(got);
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    zip_file_t* _file;
};
#endif

// KML colours are "aabbggrr" in hexadecimal.
bool kmlColor(const std::string& text, osg::Vec4& out)
{
    const std::string t = trim(text);
    if (t.size() != 8)
        return false;
    unsigned long v = 0;
    try {
        size_t used = 0;
        v = std::stoul(t, &used, 16);
        // std::stoul stops quietly at the first character that is no hex digit. "ff00zz00" has
        // eight characters but only four are used, so it is refused.
        if (used != 8)
            return false;
    } catch (...) {
        return false;
    }
    // Red is the lowest byte and alpha the highest. "7f0000ff" gives red 1, green 0, blue 0 and
    // alpha 127/255, about 0.5.
    out.set(float(v & 0xff) / 255.0f, float((v >> 8) & 0xff) / 255.0f, float((v >> 16) & 0xff) / 255.0f,
            float((v >> 24) & 0xff) / 255.0f);
    return true;
}

// "lon,lat[,alt]" tuples separated by white space.
std::vector<osg::Vec3d> coordinates(const Element* e)
{
    std::vector<osg::Vec3d> out;
    if (!e)
        return out;
    // Works tuple by tuple and keeps the order. "10,20,5 11,95 x,3" yields the single point (10,
    // 20, 5): the second latitude is beyond 90 and the third longitude does not read as a number.
    std::istringstream in(e->text);
    std::string tuple;
    while (in >> tuple) {
        const StringVector parts = split(tuple, ',');
        if (parts.size() < 2)
            continue;
        // A tuple whose numbers do not read is skipped, not put at 0,0.
        const double nan = std::numeric_limits<double>::quiet_NaN();
        osg::Vec3d p(as<double>(parts[0], nan), as<double>(parts[1], nan),
                     parts.size() > 2 ? as<double>(parts[2], nan) : 0.0);
        // KML latitudes lie within the poles; longitudes may be any number.
        if (!std::isfinite(p.x()) || !std::isfinite(p.y()) || std::abs(p.y()) > 90.0)
            continue;
        // A bad altitude does not cost the point; it falls back to 0, the same value as a tuple
        // without altitude.
        if (!std::isfinite(p.z()))
            p.z() = 0.0;
        out.push_back(p);
    }
    return out;
}

// The values of one Style element that the scene builder looks at. An unset optional means that
// the document gave no value, and makePlace or makeFeature then chooses the default.
struct KmlStyle
{
    optional<osg::Vec4> iconColor, labelColor, lineColor, polyColor;
    optional<float> lineWidth, labelScale;
    optional<bool> fill, outline;
    std::string iconHref;
};

// Builds the scene for one document and is used for a single build call, since styles and skipped
// counts gather in its members. It keeps a reference to the options and raw pointers to the map
// node, the database options and the progress callback, so these must outlive it.
class Builder
{
public:
    Builder(MapNode* mapNode, const KMLOptions& options, const std::string& referrer, const osgDB::Options* db,
            const KMLReader::ImageLookup& archiveImages, ProgressCallback* progress)
        : _mapNode(mapNode), _options(options), _referrer(referrer), _db(db), _archiveImages(archiveImages),
          _progress(progress)
    {
        // KML coordinates are longitude and latitude, so points need the geographic form of the
        // map's reference system, not its projected one. Without a map, WGS84 stands in.
        _srs = _mapNode && _mapNode->getMapSRS() ? _mapNode->getMapSRS()->getGeographicSRS()
                                                 : SpatialReference::create("wgs84");
    }

    // The scene of root; null when the read was cancelled meanwhile.
    osg::ref_ptr<osg::Node> build(const Element& root)
    {
        // Runs over the whole tree before any feature is made, so a placemark can refer to a style
        // that is defined later in the document.
        collectStyles(root);
        osg::ref_ptr<osg::Group> group = new osg::Group();
        if (root.name == "kml") {
            group->setName("kml");
            for (const auto& c : root.children)
                addFeature(*c, group.get());
        } else {
            addFeature(root, group.get());
        }
        // addFeature just returns on cancelling, which leaves the group incomplete; this test
        // turns such a partial scene into null.
        if (isCanceled(_progress))
            return nullptr;
        // Serves places that sit directly under the root; each Document or Folder has already
        // batched its own.
        batchPlaces(group.get());
        noteSkipped(group.get());
        return group;
    }

private:
    // Registers styles with an id at any depth, not just at document level. When an id occurs
    // twice, the later one in document order replaces the earlier.
    void collectStyles(const Element& e)
    {
        if (e.name == "Style" && !e.attr("id").empty())
            _styles[e.attr("id")] = readStyle(e);
        else if (e.name == "StyleMap" && !e.attr("id").empty()) {
            for (const auto& pair : e.children) {
                // Only the "normal" state of a style map is kept; pairs with another key are
                // ignored.
                if (pair->name == "Pair" && pair->childText("key") == "normal")
                    _styleMaps[e.attr("id")] = pair->childText("styleUrl");
            }
        }
        for (const auto& c : e.children)
            collectStyles(*c);
    }

    static KmlStyle readStyle(const Element& e)
    {
        KmlStyle s;
        osg::Vec4 c;
        if (const Element* icon = e.child("IconStyle")) {
            if (kmlColor(icon->childText("color"), c))
                s.iconColor = c;
            if (const Element* i = icon->child("Icon"))
                s.iconHref = i->childText("href");
        }
        if (const Element* label = e.child("LabelStyle")) {
            if (kmlColor(label->childText("color"), c))
                s.labelColor = c;
            // The scale is stored only when the element has text, so a missing one stays unset and
            // the default text size survives in makePlace.
            if (!label->childText("scale").empty())
                s.labelScale = as<float>(label->childText("scale"), 1.0f);
        }
        if (const Element* line = e.child("LineStyle")) {
            if (kmlColor(line->childText("color"), c))
                s.lineColor = c;
            if (!line->childText("width").empty())
                s.lineWidth = as<float>(line->childText("width"), 1.0f);
        }
        if (const Element* poly = e.child("PolyStyle")) {
            if (kmlColor(poly->childText("color"), c))
                s.polyColor = c;
            if (!poly->childText("fill").empty())
                s.fill = poly->childText("fill") != "0";
            if (!poly->childText("outline").empty())
                s.outline = poly->childText("outline") != "0";
        }
        return s;
    }

    KmlStyle styleOf(const Element& placemark) const
    {
        // An inline Style is taken as a whole and ends the search; styleUrl is then not consulted.
        if (const Element* inline_ = placemark.child("Style"))
            return readStyle(*inline_);
        std::string url = placemark.childText("styleUrl");
        // Follows style maps to a style: "#m" is no style but maps to "#s", and the second pass
        // finds s. The limit of four passes ends maps that point at each other, and the placemark
        // then gets an empty style.
        for (int hops = 0; hops < 4 && !url.empty(); ++hops) {
            // The leading '#' is optional. A reference that matches no collected id, such as one
            // into another document, gives the empty style.
            const std::string id = url[0] == '#' ? url.substr(1) : url;
            auto s = _styles.find(id);
            if (s != _styles.end())
                return s->second;
            auto m = _styleMaps.find(id);
            url = m != _styleMaps.end() ? m->second : std::string();
        }
        return KmlStyle();
    }

    // Attaches name, description and viewpoint to the node that stands for the element. Call it
    // once per element, because the description is moved out of the tree.
    void addData(const Element& e, osg::Node* node) const
    {
        osg::ref_ptr<AnnotationData> data = new AnnotationData();
        data->setName(e.childText("name"));
        data->setDescription(e.takeChildText("description"));
        if (const Element* look = e.child("LookAt")) {
            const double lon = as<double>(look->childText("longitude"), 0.0);
            const double lat = as<double>(look->childText("latitude"), 0.0);
            const double alt = as<double>(look->childText("altitude"), 0.0);
            const double heading = as<double>(look->childText("heading"), 0.0);
            const double tilt = as<double>(look->childText("tilt"), 0.0);
            const double range = as<double>(look->childText("range"), 10000.0);
            // KML tilt is measured from looking straight down, while Viewpoint pitch is measured
            // from the horizon. Tilt 0 becomes pitch -90 and tilt 60 becomes -30.
            data->setViewpoint(
                Viewpoint(GeoPoint(_srs.get(), lon, lat, alt, ALTMODE_ABSOLUTE), heading, tilt - 90.0, range));
        }
        node->setUserData(data.get());
        if (!e.childText("name").empty())
            node->setName(e.childText("name"));
    }

    void addFeature(const Element& e, osg::Group* parent)
    {
        if (isCanceled(_progress))
            return;
        if (e.name == "Document" || e.name == "Folder") {
            osg::ref_ptr<osg::Group> group = new osg::Group();
            addData(e, group.get());
            // The mask hides the group with everything below it, including the batches that
            // batchPlaces adds to the same group.
            if (e.childText("visibility") == "0")
                group->setNodeMask(0);
            for (const auto& c : e.children)
                addFeature(*c, group.get());
            batchPlaces(group.get());
            parent->addChild(group.get());
        } else if (e.name == "Placemark") {
            addPlacemark(e, parent);
        } else if (e.name == "GroundOverlay" || e.name == "ScreenOverlay" || e.name == "PhotoOverlay" ||
                   e.name == "NetworkLink" || e.name == "Tour") {
            // Only counted, so that noteSkipped can report them. Other unknown elements, such as
            // styles and names, pass through here without effect.
            ++_skipped[e.name];
        }
    }

    // One batch for the group's places of each icon image that do not
    // declutter (a batch draws its icons undecluttered), when asked for.
    void batchPlaces(osg::Group* group) const
    {
        if (!_options.batchPlaces().get())
            return;
        std::map<osg::Image*, osg::ref_ptr<PlaceBatch>> batches;
        // The count is taken before the loop, because new batches are appended to the same group
        // while it runs. Only direct children are visited, so the parts of a multi-geometry
        // placemark are not batched.
        const unsigned n = group->getNumChildren();
        for (unsigned i = 0; i < n; ++i) {
            auto* place = dynamic_cast<PlaceNode*>(group->getChild(i));
            if (!place || !place->getIconImage() || place->isOnTop() ||
                Annotation::detail::wantsDeclutter(place->getStyle()))
                continue;
            // Images are told apart by pointer, not by content, so places share a batch only when
            // they share the same loaded image object.
            osg::ref_ptr<PlaceBatch>& batch = batches[place->getIconImage()];
            if (!batch.valid()) {
                batch = new PlaceBatch(place->getIconImage());
                group->addChild(batch.get());
            }
            place->setBatch(batch.get());
        }
    }

    // The kinds of element the scene leaves out, with their counts, as the
    // root's user value KMLOptions::skippedElementsKey.
    void noteSkipped(osg::Node* root) const
    {
        if (_skipped.empty())
            return;
        std::string text;
        // The map is sorted by name, so the text has a stable order, for example "NetworkLink
        // 2\nTour 1\n".
        for (const auto& kind : _skipped)
            text += kind.first + " " + std::to_string(kind.second) + "\n";
        root->setUserValue(std::string(KMLOptions::skippedElementsKey), text);
    }

    void addPlacemark(const Element& e, osg::Group* parent)
    {
        const KmlStyle style = styleOf(e);
        std::vector<osg::ref_ptr<AnnotationNode>> nodes;
        // Every child is offered to addGeometry, which ignores names that are no geometry, so the
        // placemark's name or style elements add nothing.
        for (const auto& c : e.children)
            addGeometry(*c, e, style, nodes);
        if (nodes.empty())
            return;
        osg::Group* target = parent;
        osg::ref_ptr<osg::Group> multi;
        if (nodes.size() > 1) {
            // A multi-geometry placemark is one entry holding its parts.
            multi = new osg::Group();
            addData(e, multi.get());
            parent->addChild(multi.get());
            target = multi.get();
        }
        for (auto& node : nodes) {
            // With a single geometry the node itself carries the data; with several, the group
            // above has it already and the description must not be taken twice.
            if (!multi.valid())
                addData(e, node.get());
            if (e.childText("visibility") == "0")
                node->setVisible(false);
            target->addChild(node.get());
        }
    }

    // Any mode but "absolute", including a missing one, makes the altitude count from the terrain,
    // so a point without altitude sits on the ground.
    static AltitudeMode altitudeOf(const Element& geom)
    {
        const std::string mode = geom.childText("altitudeMode");
        return mode == "absolute" ? ALTMODE_ABSOLUTE : ALTMODE_RELATIVE;
    }

    void addGeometry(const Element& g, const Element& placemark, const KmlStyle& ks,
                     std::vector<osg::ref_ptr<AnnotationNode>>& out)
    {
        if (g.name == "MultiGeometry") {
            // Nested collections are flattened into the same list, so a placemark gets at most one
            // group level however deep its geometries are nested.
            for (const auto& c : g.children)
                addGeometry(*c, placemark, ks, out);
        } else if (g.name == "Point") {
            const std::vector<osg::Vec3d> pts = coordinates(g.child("coordinates"));
            if (pts.empty())
                return;
            // A Point uses its first valid coordinate; any further tuples are ignored.
            out.push_back(makePlace(pts[0], altitudeOf(g), placemark.childText("name"), ks));
        } else if (g.name == "LineString" || g.name == "LinearRing") {
            osg::ref_ptr<Geometry> line = new LineString();
            for (const auto& p : coordinates(g.child("coordinates")))
                line->push_back(p);
            if (line->size() < 2)
                return;
            out.push_back(makeFeature(line.get(), ks, false, g));
        } else if (g.name == "Polygon") {
            osg::ref_ptr<Symbology::Polygon> poly = new Symbology::Polygon();
            if (const Element* outer = g.child("outerBoundaryIs"))
                if (const Element* ring = outer->child("LinearRing"))
                    for (const auto& p : coordinates(ring->child("coordinates")))
                        poly->push_back(p);
            // KML rings repeat their first point at the end, and open() removes that repeat. It
            // must come before the size test: A,B,C,A leaves three points and passes, while A,B,A
            // leaves two and is dropped.
            poly->open();
            if (poly->size() < 3)
                return;
            for (const auto& c : g.children) {
                if (c->name != "innerBoundaryIs")
                    continue;
                if (const Element* ring = c->child("LinearRing")) {
                    osg::ref_ptr<Ring> hole = new Ring();
                    for (const auto& p : coordinates(ring->child("coordinates")))
                        hole->push_back(p);
                    hole->open();
                    // A degenerate hole is left out while the polygon itself stays.
                    if (hole->size() >= 3)
                        poly->getHoles().push_back(hole);
                }
            }
            out.push_back(makeFeature(poly.get(), ks, true, g));
        } else if (g.name == "Track" || g.name == "MultiTrack" || g.name == "Model") {
            // gx:Track and gx:MultiTrack carry the "gx" prefix in documents.
            ++_skipped[g.name == "Model" ? g.name : "gx:" + g.name];
        }
    }

    osg::ref_ptr<AnnotationNode> makePlace(const osg::Vec3d& p, AltitudeMode mode, const std::string& name,
                                           const KmlStyle& ks)
    {
        Style style;
        // The default symbols are copied, because the lines below write the label's values into
        // them; changing the originals would carry one placemark's style over to the next. The
        // copy has to be added first, so that getOrCreate finds it instead of creating a blank
        // symbol.
        if (_options.defaultTextSymbol().valid())
            style.addSymbol(new TextSymbol(*_options.defaultTextSymbol()));
        TextSymbol* text = style.getOrCreate<TextSymbol>();
        if (ks.labelColor.isSet())
            text->fill()->color() = ks.labelColor.get();
        // Scale 1 stands for a text size of 16, so a scale of 1.5 gives 24. Without a scale the
        // default symbol's size is kept.
        if (ks.labelScale.isSet())
            text->size() = NumericExpression(16.0 * ks.labelScale.get());
        if (_options.defaultIconSymbol().valid())
            style.addSymbol(new IconSymbol(*_options.defaultIconSymbol()));
        // The read's declutter setting decides unless a default symbol says otherwise.
        if (!text->declutter().isSet())
            text->declutter() = _options.declutter().get();
        if (IconSymbol* icon = style.get<IconSymbol>()) {
            if (!icon->declutter().isSet())
                icon->declutter() = _options.declutter().get();
        }

        // An icon that is missing, remote or unreadable falls back to the default image of the
        // options.
        osg::ref_ptr<osg::Image> image = loadIcon(ks.iconHref);
        if (!image.valid())
            image = _options.defaultIconImage();
        GeoPoint point(_srs.get(), p.x(), p.y(), p.z(), mode);
        osg::ref_ptr<PlaceNode> place = new PlaceNode(point, name, style, image.get());
        if (_options.placesOnMapNode().get())
            place->setMapNode(_mapNode);
        return place;
    }

    osg::ref_ptr<AnnotationNode> makeFeature(Geometry* geom, const KmlStyle& ks, bool polygon, const Element& g)
    {
        Style style;
        // KML's default altitude mode lays lines and areas on the ground:
        // they are draped over the terrain, which would otherwise hide a
        // fill under its surface and cut an outline into dashes.
        const std::string mode = g.childText("altitudeMode");
        if (mode.empty() || mode == "clampToGround" || mode == "clampToSeaFloor") {
            AltitudeSymbol* altitude = style.getOrCreate<AltitudeSymbol>();
            altitude->clamping() = AltitudeSymbol::CLAMP_TO_TERRAIN;
            altitude->technique() = AltitudeSymbol::TECHNIQUE_DRAPE;
        }
        // The line symbol is made for polygons too, as their outline, and is removed again below
        // when the style turns the outline off. Without any style a polygon gets a white fill and
        // a white outline of width 1.
        LineSymbol* line = style.getOrCreate<LineSymbol>();
        line->stroke() = Stroke(ks.lineColor.getOrUse(osg::Vec4(1, 1, 1, 1)));
        line->stroke()->width() = ks.lineWidth.getOrUse(1.0f);
        if (polygon) {
            if (ks.fill.getOrUse(true))
                style.getOrCreate<PolygonSymbol>()->fill() = Fill(ks.polyColor.getOrUse(osg::Vec4(1, 1, 1, 1)));
            if (!ks.outline.getOrUse(true))
                style.remove<LineSymbol>();
        }
        osg::ref_ptr<Features::Feature> feature = new Features::Feature(geom, _srs.get());
        return new FeatureNode(_mapNode, feature.get(), style);
    }

    osg::Image* loadIcon(const std::string& href) const
    {
        // Links with a scheme are not followed, so reading a document starts no network request
        // for icons.
        if (href.empty() || href.find("://") != std::string::npos)
            return nullptr;
        // The archive comes first; when it has no usable image, the path is tried on disk as well.
        if (_archiveImages) {
            if (osg::Image* image = _archiveImages(href))
                return image;
        }
        std::string path = href;
        // Relative links count from the folder of the referring document: "icons/p.png" in
        // "/data/a/doc.kml" becomes "/data/a/icons/p.png". With an empty referrer the path is used
        // as it stands.
        if (!osgDB::isAbsolutePath(path) && !_referrer.empty())
            path = osgDB::concatPaths(osgDB::getFilePath(_referrer), path);
        return Annotation::detail::readIconFile(path, _db);
    }

    MapNode* _mapNode;
    const KMLOptions& _options;
    std::string _referrer;
    const osgDB::Options* _db;
    KMLReader::ImageLookup _archiveImages;
    osg::ref_ptr<const SpatialReference> _srs;
    std::map<std::string, KmlStyle> _styles;
    std::map<std::string, std::string> _styleMaps;
    std::map<std::string, int> _skipped;
    ProgressCallback* _progress;
};

#ifdef KML_WITH_ZIP
// The bytes of one archive entry of at most kMaxKmlBytes.
bool readEntry(zip_t* archive, zip_int64_t index, std::string& out)
{
    zip_stat_t st;
    zip_stat_init(&st);
    // The declared size is checked before out is resized, so an oversized entry is refused without
    // allocating for it. The valid bit must be tested first, as st.size means nothing without it.
    if (index < 0 || zip_stat_index(archive, zip_uint64_t(index), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE) ||
        st.size > kMaxKmlBytes)
        return false;
    zip_file_t* file = zip_fopen_index(archive, zip_uint64_t(index), 0);
    if (!file)
        return false;
    out.resize(size_t(st.size));
    const zip_int64_t got = st.size ? zip_fread(file, &out[0], st.size) : 0;
    zip_fclose(file);
    // A short read counts as failure, so callers must ignore out when this returns false.
    return got >= 0 && zip_uint64_t(got) == st.size;
}
#endif

// The scene of a parsed document (null, with the reason in error, when
// the read was cancelled meanwhile).
osg::ref_ptr<osg::Node> buildScene(const Element& root, MapNode* mapNode, const KMLOptions& options,
                                   const std::string& referrer, const osgDB::Options* dbOptions,
                                   const KMLReader::ImageLookup& archiveImages, ProgressCallback* progress,
                                   std::string& error)
{
    Builder builder(mapNode, options, referrer, dbOptions, archiveImages, progress);
    osg::ref_ptr<osg::Node> node = builder.build(root);
    // Builder::build returns null only on cancelling, so the reason can be set without asking it.
    if (!node.valid())
        error = kCancelled;
    return node;
}

} // namespace

// The options are copied, so the caller's object need not outlive the reader; a null pointer keeps
// the default options.
KMLReader::KMLReader(MapNode* mapNode, const KMLOptions* options, ProgressCallback* progress)
    : _mapNode(mapNode), _progress(progress)
{
    if (options)
        _options = *options;
}

osg::ref_ptr<osg::Node> KMLReader::readText(const std::string& text, const std::string& referrer,
                                            const osgDB::Options* dbOptions)
{
    _error.clear();
    // parse passes the length to Qt as an int, and a larger size would be cut by that cast.
    if (text.size() > size_t(std::numeric_limits<int>::max())) {
        _error = "the KML text is too large";
        return nullptr;
    }
    std::unique_ptr<Element> root = parse(text, _error, _progress);
    if (!root)
        return nullptr;
    return buildScene(*root, _mapNode, _options, referrer, dbOptions, _archiveImages, _progress, _error);
}

// Unlike readFile, this gathers the whole stream in memory before parsing. An empty stream gives
// an empty text, which parse turns into an error.
osg::ref_ptr<osg::Node> KMLReader::read(std::istream& in, const std::string& referrer, const osgDB::Options* dbOptions)
{
    std::ostringstream buf;
    buf << in.rdbuf();
    return readText(buf.str(), referrer, dbOptions);
}

osg::ref_ptr<osg::Node> KMLReader::readFile(const std::string& path, const osgDB::Options* dbOptions)
{
    _error.clear();
    if (!osgDB::fileExists(path)) {
        _error = "no such file: " + path;
        return nullptr;
    }
    // Opening a named pipe waits for a writer, and a device may never end.
    if (!QFileInfo(QString::fromStdString(path)).isFile()) {
        _error = "not a regular file: " + path;
        return nullptr;
    }
    const std::string ext = osgDB::getLowerCaseFileExtension(path);
    if (ext == "kmz") {
#ifdef KML_WITH_ZIP
        int code = 0;
        zip_t* archive = zip_open(path.c_str(), ZIP_RDONLY, &code);
        if (!archive) {
            _error = "not a KMZ archive: " + path;
            return nullptr;
        }
        zip_int64_t index = zip_name_locate(archive, "doc.kml", ZIP_FL_NOCASE);
        // Without a top-level "doc.kml", the first entry with the extension "kml" in archive order
        // is taken, in whatever folder it lies.
        if (index < 0) {
            const zip_int64_t n = zip_get_num_entries(archive, 0);
            for (zip_int64_t i = 0; i < n && index < 0; ++i) {
                const char* name = zip_get_name(archive, zip_uint64_t(i), 0);
                if (name && osgDB::getLowerCaseFileExtension(name) == "kml")
                    index = i;
            }
        }
        zip_stat_t st;
        zip_stat_init(&st);
        zip_file_t* entryFile = nullptr;
        // The entry is opened as the last part of the condition, after its size has passed. An
        // empty _error below therefore means that entryFile is open; this relies on _error having
        // been cleared at the start.
        if (index < 0)
            _error = "the KMZ archive holds no doc.kml: " + path;
        else if (zip_stat_index(archive, zip_uint64_t(index), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE) ||
                 st.size > kMaxKmlBytes || !(entryFile = zip_fopen_index(archive, zip_uint64_t(index), 0)))
            _error = "the doc.kml of the KMZ archive cannot be read: " + path;
        if (!_error.empty()) {
            zip_close(archive);
            return nullptr;
        }
        // The document is parsed as it is decompressed; at most its declared
        // size is read.
        std::unique_ptr<Element> root;
        {
            // The inner scope closes the entry as soon as parsing ends, and in any case before
            // zip_close.
            ZipEntryDevice entryDevice(entryFile);
            root = parse(entryDevice, _error, _progress);
        }
        // Icons the document links by a relative path are taken from the
        // archive, next to the document entry.
        const char* docName = zip_get_name(archive, zip_uint64_t(index), 0);
        // Copied into a string because the name returned by libzip belongs to the archive. With
        // "sub/doc.kml" the folder is "sub", and an icon "p.png" is looked up as "sub/p.png".
        const std::string docFolder = docName ? osgDB::getFilePath(docName) : std::string();
        // Each entry is decompressed and decoded once, however many
        // placemarks use it; placemarks share the image.
        auto decoded = std::make_shared<std::map<zip_int64_t, osg::ref_ptr<osg::Image>>>();
        // Captures the raw archive handle, so the function may be called only until zip_close. The
        // returned pointer is owned by the map in decoded, so a caller that keeps the image must
        // take its own reference.
        _archiveImages = [archive, docFolder, dbOptions, decoded](const std::string& href) -> osg::Image* {
            std::string name = docFolder.empty() ? href : docFolder + "/" + href;
            while (name.rfind("./", 0) == 0)
                name = name.substr(2);
            const zip_int64_t entry = zip_name_locate(archive, name.c_str(), ZIP_FL_NOCASE);
            if (entry < 0)
                return nullptr;
            auto known = decoded->find(entry);
            if (known != decoded->end())
                return known->second.get();
            // Inserts a null image before trying to load, so a failed entry is remembered too and
            // is not decompressed again for the next placemark.
            osg::ref_ptr<osg::Image>& image = (*decoded)[entry];
            std::string bytes;
            osgDB::ReaderWriter* rw =
                osgDB::Registry::instance()->getReaderWriterForExtension(osgDB::getLowerCaseFileExtension(name));
            if (!rw || !readEntry(archive, entry, bytes))
                return nullptr;
            std::istringstream in(bytes);
            osgDB::ReaderWriter::ReadResult r = rw->readImage(in, dbOptions);
            image = r.takeImage();
            return image.get();
        };
        osg::ref_ptr<osg::Node> node;
        if (root) {
            node = buildScene(*root, _mapNode, _options, path, dbOptions, _archiveImages, _progress, _error);
        }
        // Must happen before the archive is closed, as the function holds its handle; otherwise a
        // later readText on this reader would look for icons in a closed archive. It also releases
        // the map of decoded images.
        _archiveImages = nullptr;
        zip_close(archive);
        // Null when parsing failed or the read was cancelled; parse or buildScene has then filled
        // _error.
        return node;
#else
        _error = "KMZ archives are not supported by this build";
        return nullptr;
#endif
    }
    // The file is parsed as it is read, never held whole.
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly)) {
        _error = "cannot open " + path;
        return nullptr;
    }
    std::unique_ptr<Element> root = parse(file, _error, _progress);
    if (!root)
        return nullptr;
    return buildScene(*root, _mapNode, _options, path, dbOptions, _archiveImages, _progress, _error);
}

} // namespace Drivers
} // namespace osgEarth
