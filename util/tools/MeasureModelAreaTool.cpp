/*
 * Labels the polygon drawn by DrawPolygon with its area in space. A mouse move during drawing
 * recomputes the area and replaces the label; the double click ends the drawing and puts the label
 * over the middle of the corners. Both paths go through showAreaText, which reads _polygon through
 * calcuSpatialPolygonArea at that moment, so the polygon has to be up to date before the call.
 */
#include "MeasureModelAreaTool.h"

#include <cmath>

MeasureModelAreaTool::MeasureModelAreaTool(osg::Group* root, osgEarth::MapNode* mapNode) : DrawPolygon(root, mapNode)
{
    setNameKind("Area", "Measure");
}

MeasureModelAreaTool::~MeasureModelAreaTool() = default;

float MeasureModelAreaTool::calcuSpatialPolygonArea()
{
    if (!_polygon.valid()) {
        return 0.0f;
    }
    const auto* v = dynamic_cast<const osg::Vec3Array*>(_polygon->getVertexArray());
    if (!v) {
        return 0.0f;
    }
    float sum = 0.0f;
    for (unsigned p = 0; p < _polygon->getNumPrimitiveSets(); ++p) {
        const osg::PrimitiveSet* set = _polygon->getPrimitiveSet(p);
        const unsigned n = set->getNumIndices();
        if (n < 3) {
            continue;
        }
        // The set is read as a fan around its first index: n = 4 gives the triangles 0-1-2 and
        // 0-2-3.
        for (unsigned j = 1; j + 1 < n; ++j) {
            const osg::Vec3f& p0 = (*v)[set->index(0)];
            const osg::Vec3f& p1 = (*v)[set->index(j)];
            const osg::Vec3f& p2 = (*v)[set->index(j + 1)];
            const float a = (p1 - p0).length();
            const float b = (p2 - p1).length();
            const float c = (p0 - p2).length();
            const float s = (a + b + c) / 2.0f;
            // Heron's formula: sides 3, 4 and 5 give s = 6 and sqrt(6 * 3 * 2 * 1) = 6. Rounding
            // can push the product of a very thin triangle below zero; without the clamp, sqrt
            // would turn the whole sum into NaN.
            sum += std::sqrt(std::max(0.0f, s * (s - a) * (s - b) * (s - c)));
        }
    }
    return sum;
}

void MeasureModelAreaTool::showAreaText(const osg::Vec3f& position)
{
    const QString text = QString("%1m2").arg(static_cast<double>(calcuSpatialPolygonArea()), 0, 'f', 1, QChar(' '));
    // The previous label has to go first, or the values of successive mouse moves would pile up in
    // _node.
    if (_areaLabel.valid() && _node.valid()) {
        _node->removeDrawable(_areaLabel.get());
    }
    if (!_node.valid()) {
        return;
    }
    _areaLabel = createTextGeode(text.toStdString(), position + osg::Vec3f(0, 0, 30));
    _node->addDrawable(_areaLabel.get());
}

void MeasureModelAreaTool::onMouseMove()
{
    DrawPolygon::onMouseMove();
    if (_isDrawing && _polygon.valid() && _polygon->getNumPrimitiveSets() > 0) {
        showAreaText(_localPos);
    }
}

void MeasureModelAreaTool::onDoubleClick()
{
    if (!_isDrawing) {
        return;
    }
    endDrawing();
    if (!_vertices.valid() || _vertices->empty()) {
        return;
    }
    // Mean of the corners: (0,0,0), (6,0,0) and (0,6,3) give (2,2,1), so the label lands at z =
    // 31. The check above also keeps the division from meeting a zero count.
    osg::Vec3f sum;
    for (const osg::Vec3f& p : *_vertices) {
        sum += p;
    }
    showAreaText(sum / static_cast<float>(_vertices->size()));
}
