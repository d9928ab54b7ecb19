/*
 * Measures the model surface inside a polygon clicked over it. The first click fixes a plane, and
 * the clicks collect world positions in _boundary. The double click draws the overlay, projects
 * the boundary into that plane and cuts it into triangles. An AreaVisitor then runs over the
 * overlay node for each of them, and the totals add up to the label and _lastArea. Boundary and
 * visitor share _worldToPlane, so it must not change between the first click and the sum.
 */
#include "MeasureModelSurfaceAreaTool.h"
#include "AreaVisitor.h"

#include <osg/CoordinateSystemNode>

MeasureModelSurfaceAreaTool::MeasureModelSurfaceAreaTool(osg::Group* root, osgEarth::MapNode* mapNode)
    : DrawSurfacePolygon(root, mapNode)
{
    setNameKind("Surface Area", "Measure");
    _style.textColor = osg::Vec4f(255, 253, 61, 255) / 255.0f;
    _style.textOffset = 10.0f;
}

void MeasureModelSurfaceAreaTool::clear()
{
    DrawSurfacePolygon::clear();
    if (_node.valid()) {
        _node->removeDrawables(0, _node->getNumDrawables());
    }
}

void MeasureModelSurfaceAreaTool::onLeftButton()
{
    // Runs before the base call, while _isDrawing still tells a first click from a later one.
    if (!_isDrawing) {
        clear();
        _boundary.clear();
        // The plane the polygon is tested and cut in: tangent to the globe at
        // the first click (the map's own x-y plane on a flat map).
        const bool geographic = _mapNode.valid() && _mapNode->getMapSRS() && _mapNode->getMapSRS()->isGeographic();
        // The frame has its origin at the first click, and its inverse maps that click to (0, 0,
        // 0). On a globe the axes also turn to east, north and up, so dropping z projects along
        // the local vertical.
        osg::Matrixd frame = osg::Matrixd::translate(_currentWorldPos);
        if (geographic) {
            osg::EllipsoidModel em;
            em.computeLocalToWorldTransformFromXYZ(_currentWorldPos.x(), _currentWorldPos.y(), _currentWorldPos.z(),
                                                   frame);
        }
        _worldToPlane = osg::Matrixd::inverse(frame);
    }
    _boundary.push_back(_currentWorldPos);
    DrawSurfacePolygon::onLeftButton();
}

void MeasureModelSurfaceAreaTool::onDoubleClick()
{
    if (!_isDrawing) {
        return;
    }
    endDrawing();
    drawOverlay();
    // Fails with fewer than three corners, without a triangulation or with an unexpected primitive
    // type; the drawing is then cancelled as by a right click.
    if (!calculateArea()) {
        onRightButton();
    }
}

bool MeasureModelSurfaceAreaTool::calculateArea()
{
    osg::ref_ptr<osg::Vec3Array> plane = new osg::Vec3Array;
    for (const osg::Vec3d& w : _boundary) {
        const osg::Vec3d p = w * _worldToPlane;
        // The cast to float comes after the move to the plane. World coordinates near 6,378,137 m
        // have a float step of 0.5 m, while distances from the first click are small enough to
        // keep fine detail.
        plane->push_back(osg::Vec3f(static_cast<float>(p.x()), static_cast<float>(p.y()), 0.0f));
    }
    if (plane->size() < 3) {
        return false;
    }
    osg::ref_ptr<osg::Geometry> cut = tesselatedPolygon(plane.get());
    const auto* v = cut.valid() ? dynamic_cast<const osg::Vec3Array*>(cut->getVertexArray()) : nullptr;
    if (!v || cut->getNumPrimitiveSets() == 0) {
        return false;
    }
    double sum = 0.0;
    for (unsigned s = 0; s < cut->getNumPrimitiveSets(); ++s) {
        const osg::PrimitiveSet* set = cut->getPrimitiveSet(s);
        const unsigned n = set->getNumIndices();
        std::vector<unsigned> tri;
        // The modes are turned into one plain triangle list. Five indices give 0-1-2, 1-2-3, 2-3-4
        // as a strip and 0-1-2, 0-2-3, 0-3-4 as a fan; six give two separate triangles.
        switch (set->getMode()) {
        case GL_TRIANGLES:
            for (unsigned k = 0; k + 2 < n; k += 3) {
                tri.insert(tri.end(), {set->index(k), set->index(k + 1), set->index(k + 2)});
            }
            break;
        case GL_TRIANGLE_STRIP:
            if (n != 2) {
                for (unsigned i = 0; i + 2 < n; ++i) {
                    tri.insert(tri.end(), {set->index(i), set->index(i + 1), set->index(i + 2)});
                }
            }
            break;
        case GL_TRIANGLE_FAN:
            for (unsigned k = 1; k + 1 < n; ++k) {
                tri.insert(tri.end(), {set->index(0), set->index(k), set->index(k + 1)});
            }
            break;
        default:
            // Leaves before _lastArea is written, so the previous result stays.
            return false;
        }
        for (size_t k = 0; k + 2 < tri.size(); k += 3) {
            osg::ref_ptr<osg::Vec3Array> triangle = new osg::Vec3Array;
            for (int c = 0; c < 3; ++c) {
                triangle->push_back((*v)[tri[k + c]]);
            }
            // Each cut triangle costs a full traversal of the overlay node, so the time grows with
            // the corners of the boundary as well as with the models.
            sum += areaInBoundary(_overlayNode.get(), triangle.get());
        }
    }
    _lastArea = sum;
    if (_node.valid()) {
        _node->setUserValue("area", static_cast<float>(sum));
    }
    showTxtAtCenter(QString("%1m2").arg(sum, 0, 'f', 1, QChar(' ')).toStdString());
    return true;
}

double MeasureModelSurfaceAreaTool::areaInBoundary(osg::Node* node, const osg::Vec3Array* triangle)
{
    if (!node) {
        return 0.0;
    }
    osg::ref_ptr<osg::Vec2dArray> boundary = new osg::Vec2dArray;
    for (const osg::Vec3f& p : *triangle) {
        boundary->push_back(osg::Vec2d(p.x(), p.y()));
    }
    // The corners are already in plane coordinates; the matrix lets the visitor bring model
    // vertices into the same plane for the comparison.
    AreaVisitor visitor(boundary.get(), _worldToPlane);
    node->accept(visitor);
    return visitor.total();
}

void MeasureModelSurfaceAreaTool::showTxtAtCenter(const std::string& text)
{
    if (_node.valid()) {
        // The label goes 30 units above _localPos.
        _node->addDrawable(createTextGeode(text, _localPos + osg::Vec3f(0, 0, 30)).get());
    }
}
