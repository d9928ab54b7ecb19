/*
 * Lays an image over a four-cornered area of the map. The corners are held in map coordinates and
 * saved in the config as a polygon in geographic degrees. Setters change a field, mirror it into
 * _conf where it has a key, and call rebuild(), which makes a textured grid between the corners
 * from scratch. The grid is either put under a drapeable node or, undraped, given the terrain's
 * heights and added directly.
 */
#include <osgEarthAnnotation/ImageOverlay>

#include "AnnotationDrawing.h"

#include <osgEarth/MapNode>
#include <osgEarth/Notify>
#include <osgEarth/StringUtils>
#include <osgEarthFeatures/GeometryUtils>

#include <osg/BlendFunc>
#include <osg/PolygonOffset>
#include <osg/Texture2D>
#include <osgDB/FileNameUtils>
#include <osgDB/FileUtils>
#include <osgDB/ReadFile>

#include <algorithm>
#include <cmath>

namespace osgEarth {
namespace Annotation {

using namespace Symbology;

ImageOverlay::ImageOverlay()
{
    _conf.setKey("imageoverlay");
}

ImageOverlay::ImageOverlay(MapNode* mapNode, osg::Image* image) : _image(image)
{
    _conf.setKey("imageoverlay");
    AnnotationNode::setMapNode(mapNode);
    rebuild();
}

ImageOverlay::ImageOverlay(MapNode* mapNode, const Config& conf, const osgDB::Options* options)
    : AnnotationNode(conf, options)
{
    _conf.setKey("imageoverlay");
    AnnotationNode::setMapNode(mapNode);
    // An alpha outside 0 to 1 is clamped here as in setAlpha(), since it becomes the vertex
    // colour's alpha unchecked.
    _alpha = osg::clampBetween(conf.value("alpha", 1.0f), 0.0f, 1.0f);
    _draped = conf.value("draped", true);
    _resolution = conf.value("geometry_resolution", 5.0);
    // Each key is paired with the member it sets, so both filters are read in the same way.
    // parseFilter() writes only on success, so an unknown name leaves the member at its default.
    for (auto key : {std::make_pair("min_filter", &_minFilter), std::make_pair("mag_filter", &_magFilter)}) {
        const std::string text = conf.value(key.first);
        if (!text.empty() && !parseFilter(text, *key.second))
            OE_WARN << "Image overlay: unknown " << key.first << " \"" << text << "\"; the default is used"
                    << std::endl;
    }

    std::string path = conf.value("url");
    // A relative path is taken from the folder of the document that names it: "img/b.png" in a
    // document in /maps is looked up under /maps.
    if (!path.empty() && !osgDB::isAbsolutePath(path) && !conf.referrer().empty())
        path = osgDB::concatPaths(osgDB::getFilePath(conf.referrer()), path);
    // Only files on disk are read. For a URL with a scheme or a missing file the image stays null.
    if (!path.empty() && path.find("://") == std::string::npos && osgDB::fileExists(path))
        _image = osgDB::readImageFile(path, options);

    osg::ref_ptr<Geometry> geom = Features::GeometryUtils::geometryFromWKT(conf.value("geometry"));
    if (geom.valid() && !geom->empty()) {
        // Corners come in the degrees of the globe.
        std::vector<osg::Vec3d> points(geom->begin(), geom->end());
        const SpatialReference* map = detail::mapSRS(mapNode);
        // The transform works on the points in place, so the corners below are taken in map
        // coordinates.
        if (!map->isGeographic())
            map->getGeographicSRS()->transform(points, map);
        // Four points are taken in ring order from the lower left, so a rotated or skewed area
        // keeps its shape. Any other number is replaced by its bounding box: (0,0), (4,0), (2,3)
        // gives corners (0,0), (4,0), (4,3) and (0,3).
        if (points.size() == 4) {
            _ll.set(points[0].x(), points[0].y());
            _lr.set(points[1].x(), points[1].y());
            _ur.set(points[2].x(), points[2].y());
            _ul.set(points[3].x(), points[3].y());
        } else {
            osg::BoundingBoxd box;
            for (const auto& p : points)
                box.expandBy(p);
            _ll.set(box.xMin(), box.yMin());
            _lr.set(box.xMax(), box.yMin());
            _ur.set(box.xMax(), box.yMax());
            _ul.set(box.xMin(), box.yMax());
        }
    }
    rebuild();
}

void ImageOverlay::setImage(osg::Image* image)
{
    _image = image;
    rebuild();
}

void ImageOverlay::setAlpha(float value)
{
    _alpha = osg::clampBetween(value, 0.0f, 1.0f);
    // The clamped value is saved, so 1.5 is written as 1.
    _conf.set("alpha", _alpha);
    rebuild();
}

void ImageOverlay::setDraped(bool value)
{
    _draped = value;
    _conf.set("draped", value);
    rebuild();
}

void ImageOverlay::setMinFilter(osg::Texture::FilterMode value)
{
    _minFilter = value;
    _conf.set("min_filter", filterName(value));
    rebuild();
}

void ImageOverlay::setMagFilter(osg::Texture::FilterMode value)
{
    _magFilter = value;
    _conf.set("mag_filter", filterName(value));
    rebuild();
}

namespace {

// One table serves both directions, so each name that filterName() writes can be read back by
// parseFilter().
const std::pair<const char*, osg::Texture::FilterMode> s_filters[] = {
    {"LINEAR", osg::Texture::LINEAR},
    {"LINEAR_MIPMAP_LINEAR", osg::Texture::LINEAR_MIPMAP_LINEAR},
    {"LINEAR_MIPMAP_NEAREST", osg::Texture::LINEAR_MIPMAP_NEAREST},
    {"NEAREST", osg::Texture::NEAREST},
    {"NEAREST_MIPMAP_LINEAR", osg::Texture::NEAREST_MIPMAP_LINEAR},
    {"NEAREST_MIPMAP_NEAREST", osg::Texture::NEAREST_MIPMAP_NEAREST},
};

} // namespace

// Ignores case and surrounding blanks. On false, the output is left untouched so that the caller's
// default survives.
bool ImageOverlay::parseFilter(const std::string& text, osg::Texture::FilterMode& out)
{
    const std::string t = trim(text);
    for (const auto& f : s_filters) {
        if (ciEquals(t, f.first)) {
            out = f.second;
            return true;
        }
    }
    return false;
}

std::string ImageOverlay::filterName(osg::Texture::FilterMode mode)
{
    for (const auto& f : s_filters)
        if (f.second == mode)
            return f.first;
    // A mode outside the table is saved as LINEAR.
    return "LINEAR";
}

// Takes map coordinates. The upper left comes before the upper right here, unlike the ring order
// in the config, so arguments cannot be copied over from one to the other.
void ImageOverlay::setCorners(const osg::Vec2d& lowerLeft, const osg::Vec2d& lowerRight, const osg::Vec2d& upperLeft,
                              const osg::Vec2d& upperRight)
{
    _ll = lowerLeft;
    _lr = lowerRight;
    _ul = upperLeft;
    _ur = upperRight;
    writeCorners();
    rebuild();
}

void ImageOverlay::setBounds(const Bounds& bounds)
{
    setCorners(osg::Vec2d(bounds.xMin(), bounds.yMin()), osg::Vec2d(bounds.xMax(), bounds.yMin()),
               osg::Vec2d(bounds.xMin(), bounds.yMax()), osg::Vec2d(bounds.xMax(), bounds.yMax()));
}

// Gives the upright box around the corners. For a rotated image it is larger than the image, and
// passing it back to setBounds() would straighten the image.
Bounds ImageOverlay::getBounds() const
{
    Bounds b;
    for (const osg::Vec2d& c : {_ll, _lr, _ul, _ur})
        b.expandBy(osg::Vec3d(c.x(), c.y(), 0.0));
    return b;
}

void ImageOverlay::writeCorners()
{
    // Ring order, lower left, lower right, upper right, upper left: the order in which the config
    // constructor takes four points back.
    std::vector<osg::Vec3d> points{osg::Vec3d(_ll, 0), osg::Vec3d(_lr, 0), osg::Vec3d(_ur, 0), osg::Vec3d(_ul, 0)};
    const SpatialReference* map = detail::mapSRS(getMapNode());
    // Converts only a local copy to degrees. The corner fields stay in map coordinates.
    if (!map->isGeographic())
        map->transform(points, map->getGeographicSRS());
    osg::ref_ptr<Polygon> poly = new Polygon();
    for (const auto& p : points)
        poly->push_back(osg::Vec3d(p.x(), p.y(), 0.0));
    _conf.set("geometry", Features::GeometryUtils::geometryToWKT(poly.get()));
}

// Builds the whole grid anew from the current fields. Positions are computed in double precision,
// shifted to a local origin and only then stored as floats.
void ImageOverlay::rebuild()
{
    // Both diagonals have no length, so there is no area to cover. Any earlier picture is removed.
    if (_ll == _ur && _lr == _ul) {
        detail::replaceContent(this, _content, nullptr);
        return;
    }
    MapNode* mapNode = getMapNode();
    const SpatialReference* srs = detail::mapSRS(mapNode);
    // Cells of at most the geometry resolution, in degrees of the map's
    // geographic frame: on the globe they cover its curve; undraped, their
    // posts also follow the terrain.
    double spanDeg = std::max((_lr - _ll).length(), (_ul - _ll).length());
    // On a projected map the span is in map units and is scaled to degrees first, so that a width
    // of 1113194.9 counts as 10 degrees against the resolution.
    if (!srs->isGeographic())
        spanDeg /= 111319.49;
    // A zero or negative resolution would make the division below meaningless, so 5 degrees is
    // used.
    const double res = _resolution > 0.0 ? _resolution : 5.0;
    const bool curved = srs->isGeographic() || !_draped;
    // The wider of the lower and upper edges sets the count for both directions: 12 degrees at a
    // resolution of 5 gives 3 cells a side. The limit of 64 keeps the grid to 65 by 65 posts. A
    // draped image on a projected map is flat, so one cell is enough.
    const unsigned cells = curved ? std::clamp(unsigned(std::ceil(spanDeg / res)), 1u, 64u) : 1u;
    // Heights are read only when undraped; a null terrain here makes every post lie at height 0.
    Terrain* terrain = !_draped && mapNode ? mapNode->getTerrain() : nullptr;

    osg::ref_ptr<osg::Vec3Array> verts = new osg::Vec3Array();
    osg::ref_ptr<osg::Vec2Array> uvs = new osg::Vec2Array();
    std::vector<osg::Vec3d> world;
    for (unsigned j = 0; j <= cells; ++j) {
        const double v = double(j) / cells;
        for (unsigned i = 0; i <= cells; ++i) {
            const double u = double(i) / cells;
            // Blends along the lower and upper edges by u and then between them by v, so the grid
            // follows any four corners and meets them exactly at its own.
            const osg::Vec2d bottom = _ll * (1 - u) + _lr * u;
            const osg::Vec2d top = _ul * (1 - u) + _ur * u;
            const osg::Vec2d p = bottom * (1 - v) + top * v;
            double h = 0.0;
            // Where the terrain has no answer, or one below -1.0e7, the post goes to height 0 and
            // does not pull the mesh far down.
            if (terrain && (!terrain->getHeight(srs, p.x(), p.y(), &h, nullptr) || h < -1.0e7))
                h = 0.0;
            osg::Vec3d w;
            srs->transformToWorld(osg::Vec3d(p, h), w);
            world.push_back(w);
            uvs->push_back(osg::Vec2(float(u), float(v)));
        }
    }
    osg::BoundingBoxd box;
    for (const auto& w : world)
        box.expandBy(w);
    // World coordinates on the globe are too large for float vertices, so posts are stored
    // relative to the box centre and the transform at the end moves them back.
    const osg::Vec3d origin = box.center();
    for (const auto& w : world)
        verts->push_back(osg::Vec3(w - origin));

    osg::ref_ptr<osg::Geometry> geom = new osg::Geometry();
    geom->setUseVertexBufferObjects(true);
    geom->setVertexArray(verts.get());
    geom->setTexCoordArray(0, uvs.get());
    // One white colour for all vertices: it leaves the image's colours alone and contributes only
    // the alpha.
    osg::ref_ptr<osg::Vec4Array> colors = new osg::Vec4Array(1);
    (*colors)[0].set(1, 1, 1, _alpha);
    geom->setColorArray(colors.get(), osg::Array::BIND_OVERALL);
    osg::ref_ptr<osg::DrawElementsUInt> tris = new osg::DrawElementsUInt(GL_TRIANGLES);
    // Posts are stored row by row, so the one above lies a full row further on. With 2 cells a
    // side a row has 3 posts, and the lower right cell has a=1, b=2, c=4, d=5: triangles 1,2,5 and
    // 1,5,4, both counter-clockwise.
    const unsigned row = cells + 1;
    for (unsigned j = 0; j < cells; ++j) {
        for (unsigned i = 0; i < cells; ++i) {
            const unsigned a = j * row + i, b = a + 1, c = a + row, d = c + 1;
            for (unsigned index : {a, b, d, a, d, c})
                tris->push_back(index);
        }
    }
    geom->addPrimitiveSet(tris.get());
    osg::StateSet* ss = geom->getOrCreateStateSet();
    ss->setMode(GL_LIGHTING, osg::StateAttribute::OFF);
    // Without an image the area is still drawn, as plain white with the overlay's alpha.
    if (_image.valid()) {
        osg::ref_ptr<osg::Texture2D> tex = new osg::Texture2D(_image.get());
        // Keeps the image at its own size and does not rescale it to a power of two.
        tex->setResizeNonPowerOfTwoHint(false);
        // With repeating wrap, filtering at the border would mix in texels from the opposite edge.
        tex->setWrap(osg::Texture::WRAP_S, osg::Texture::CLAMP_TO_EDGE);
        tex->setWrap(osg::Texture::WRAP_T, osg::Texture::CLAMP_TO_EDGE);
        tex->setFilter(osg::Texture::MIN_FILTER, _minFilter);
        // Magnification knows no mipmaps: a mipmap mode magnifies as its base filter.
        const bool nearest = _magFilter == osg::Texture::NEAREST || _magFilter == osg::Texture::NEAREST_MIPMAP_LINEAR ||
                             _magFilter == osg::Texture::NEAREST_MIPMAP_NEAREST;
        tex->setFilter(osg::Texture::MAG_FILTER, nearest ? osg::Texture::NEAREST : osg::Texture::LINEAR);
        ss->setTextureAttributeAndModes(0, tex.get());
    }
    // Blending and sorting are turned on only when something can show through. A fully opaque
    // image stays among the ordinary objects.
    if (_alpha < 1.0f || (_image.valid() && _image->isImageTranslucent())) {
        ss->setMode(GL_BLEND, osg::StateAttribute::ON);
        ss->setAttributeAndModes(new osg::BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA));
        ss->setRenderingHint(osg::StateSet::TRANSPARENT_BIN);
    }
    // Undraped posts lie at the terrain's own height, so the image is pulled slightly towards the
    // viewer to keep the two surfaces from flickering through each other.
    if (!_draped)
        ss->setAttributeAndModes(new osg::PolygonOffset(-1.0f, -1.0f));

    osg::ref_ptr<osg::Geode> geode = new osg::Geode();
    geode->setName("image");
    geode->addDrawable(geom.get());
    osg::ref_ptr<osg::MatrixTransform> xform = new osg::MatrixTransform(osg::Matrixd::translate(origin));
    xform->addChild(geode.get());
    if (_draped) {
        // The same draped node takes the new grid, so that it stays draped.
        if (!_drape.valid()) {
            _drape = new DrapeableNode(mapNode);
            _drape->setName("draped");
        } else if (_drape->getMapNode() != mapNode) {
            _drape->setMapNode(mapNode);
        }
        // Clears the grid of the previous rebuild, which would otherwise be drawn along with the
        // new one.
        _drape->removeChildren(0, _drape->getNumChildren());
        _drape->addChild(xform.get());
        // When the draped node is already the content, swapping its child was enough. It is
        // attached only on first use or after a spell undraped.
        if (_content != _drape)
            detail::replaceContent(this, _content, _drape.get());
    } else {
        // Takes the draped node out of the scene if it was the content. _drape still holds it, so
        // that draping again can reuse it.
        detail::replaceContent(this, _content, xform.get());
    }
}

} // namespace Annotation
} // namespace osgEarth
