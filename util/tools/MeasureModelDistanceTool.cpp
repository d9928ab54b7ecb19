/*
 * Adds length labels to the polyline drawn by DrawLine. A left click labels the segment just
 * finished and adds it to _totalLength, a mouse move updates one live label for the open segment,
 * and the double click writes the total and resets both for the next line. The last vertex is the
 * one that follows the mouse, so finished segments end at the vertex before it.
 */
#include "MeasureModelDistanceTool.h"

MeasureModelDistanceTool::MeasureModelDistanceTool(osg::Group* root, osgEarth::MapNode* mapNode)
    : DrawLine(root, mapNode)
{
    _style.lineColor = osg::Vec4f(155, 255, 92, 255) / 255.0f;
    _style.pointColor = osg::Vec4f(255, 255, 0, 255) / 255.0f;
    _style.textColor = osg::Vec4f(253, 74, 63, 255) / 255.0f;
}

MeasureModelDistanceTool::~MeasureModelDistanceTool() = default;

// One decimal and no padding: 12.34 becomes "12.3m" and 7 becomes "7.0m".
QString MeasureModelDistanceTool::metresText(double metres)
{
    return QString("%1m").arg(metres, 0, 'f', 1, QChar(' '));
}

void MeasureModelDistanceTool::onLeftButton()
{
    // The double click leaves the text colour yellow for the total, so a new line has to go back
    // to red for its segment labels. This is tested before the base call, which can change
    // _isDrawing.
    if (!_isDrawing) {
        _style.textColor = osg::Vec4f(253, 74, 63, 255) / 255.0f;
    }
    DrawLine::onLeftButton();
    if (!_isDrawing || !_vertices.valid() || _vertices->size() <= 2) {
        return;
    }
    const size_t n = _vertices->size();
    // Skips the trailing mouse vertex: with A, B and the mouse vertex n is 3, so a is A and b is
    // B.
    const osg::Vec3f a = (*_vertices)[n - 3];
    const osg::Vec3f b = (*_vertices)[n - 2];
    const float length = (b - a).length();
    _totalLength += length;
    _node->addDrawable(createTextGeode(metresText(length).toStdString(), (a + b) * 0.5f).get());
}

void MeasureModelDistanceTool::onMouseMove()
{
    DrawLine::onMouseMove();
    if (!_isDrawing || !_vertices.valid() || _vertices->size() <= 1 || !_node.valid()) {
        return;
    }
    const size_t n = _vertices->size();
    const float d = ((*_vertices)[n - 1] - (*_vertices)[n - 2]).length();
    const osg::Vec3f at(getTxtPostion(osg::Vec3d(_localPos)));
    // Made once per line and then changed in place; a null pointer means that the current line has
    // no live label yet.
    if (!_movingLabel.valid()) {
        _movingLabel = createTextGeode(metresText(d).toStdString(), at);
        _node->addDrawable(_movingLabel.get());
    }
    _movingLabel->setText(metresText(d).toStdString(), osgText::String::ENCODING_UTF8);
    _movingLabel->setPosition(at + osg::Vec3f(0, 0, _style.textOffset));
}

void MeasureModelDistanceTool::onDoubleClick()
{
    // The total is written before the base class handles the double click, while _isDrawing and
    // _node still describe the line being finished.
    if (_isDrawing) {
        _style.textColor = osg::Vec4f(255, 255, 0, 255) / 255.0f;
        if (_node.valid()) {
            _node->addDrawable(createTextGeode(metresText(_totalLength).toStdString(),
                                               osg::Vec3f(getTxtPostion(osg::Vec3d(_localPos))))
                                   .get());
            if (_movingLabel.valid()) {
                _node->removeDrawable(_movingLabel.get());
            }
        }
        // Without this reset the next line would start from the old sum and would go on moving a
        // label that belongs to the finished one.
        _totalLength = 0.0;
        _movingLabel = nullptr;
    }
    DrawLine::onDoubleClick();
}
