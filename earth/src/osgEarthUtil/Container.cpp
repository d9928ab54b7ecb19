/*
 * Lays out child controls in columns, rows and grids, in two passes. contentSize measures the
 * visible children and adds them up; calcPos then places them from the sizes already found, so
 * measuring has to come first. VBox and HBox share the stacking code and differ only in the axis,
 * 1 or 0, while Grid keeps its own table of cells beside the scene children. Child 0 of the node
 * is reserved, and controls start at child 1. Edits that affect the layout call dirty().
 */
#include <osgEarthUtil/Controls>

#include <algorithm>

namespace osgEarth {
namespace Util {
namespace Controls {

namespace {

// A laid-out control's size with its margins.
osg::Vec2f outerSize(const Control* c)
{
    return osg::Vec2f(c->renderSize().x() + c->margin().x(), c->renderSize().y() + c->margin().y());
}

// The part of the extra room that goes before the children for an alignment.
float leadOf(Control::Alignment a, float extra)
{
    // With no room left, or too little, the children start at the leading edge and overflow at the
    // far end. With 20 spare, centring gives 10 and right or bottom gives 20.
    if (extra <= 0.0f)
        return 0.0f;
    if (a == Control::ALIGN_CENTER)
        return extra * 0.5f;
    if (a == Control::ALIGN_RIGHT || a == Control::ALIGN_BOTTOM)
        return extra;
    return 0.0f;
}

} // namespace

Container::Container() = default;

Container::Container(const Alignment& halign, const Alignment& valign, const Gutter& padding, float spacing)
    : Control(halign, valign, padding), _spacing(spacing)
{
}

void Container::setChildSpacing(float value)
{
    _spacing = value;
    dirty();
}

void Container::setChildHorizAlign(Alignment value)
{
    _childHAlign = value;
    dirty();
}

void Container::setChildVertAlign(Alignment value)
{
    _childVAlign = value;
    dirty();
}

Control* Container::addControl(Control* control, int index)
{
    if (!control)
        return nullptr;
    // A negative index or one past the end appends. Otherwise 1 is added to skip the reserved
    // child, so index 0 inserts at scene child 1.
    if (index < 0 || static_cast<unsigned>(index) >= getNumControls())
        addChild(control);
    else
        insertChild(static_cast<unsigned>(index) + 1, control);
    dirty();
    return control;
}

void Container::addControls(const ControlVector& controls)
{
    for (const auto& c : controls)
        addControl(c.get());
}

void Container::removeControl(Control* control)
{
    if (control && removeChild(control))
        dirty();
}

void Container::clearControls()
{
    // Keeps child 0. The test also stops the unsigned subtraction from wrapping when there are no
    // children.
    if (getNumChildren() > 1)
        removeChildren(1, getNumChildren() - 1);
    dirty();
}

void Container::getControls(ControlVector& out) const
{
    out.clear();
    for (unsigned i = 0; i < getNumChildren(); ++i) {
        // The cast filters out children that are not controls, so positions in the result can
        // differ from scene child indices.
        if (Control* c = dynamic_cast<Control*>(const_cast<osg::Node*>(getChild(i))))
            out.push_back(c);
    }
}

unsigned Container::getNumControls() const
{
    ControlVector all;
    getControls(all);
    return static_cast<unsigned>(all.size());
}

Control::Alignment Container::horizOf(const Control* child) const
{
    // A child's own alignment wins; the container's setting is only the fallback.
    return child->horizAlign().isSet() ? child->horizAlign().get() : _childHAlign;
}

Control::Alignment Container::vertOf(const Control* child) const
{
    return child->vertAlign().isSet() ? child->vertAlign().get() : _childVAlign;
}

void Container::placeChild(const ControlContext& cx, Control* child, const osg::Vec2f& cursor, const osg::Vec2f& slot)
{
    // The container's defaults are stored on the child before calcPos runs, so they are in place
    // while it positions itself in the slot.
    child->_slotHAlign = _childHAlign;
    child->_slotVAlign = _childVAlign;
    child->calcPos(cx, cursor, slot);
}

bool Container::handle(const osgGA::GUIEventAdapter& ea, osgGA::GUIActionAdapter& aa, ControlContext& cx)
{
    return Control::handle(ea, aa, cx);
}

void Container::draw(const ControlContext& cx)
{
    // The container comes before its children, so that they are drawn over it. Visibility is not
    // tested here, unlike in the layout passes.
    Control::draw(cx);
    ControlVector children;
    getControls(children);
    for (const auto& c : children)
        c->draw(cx);
}

// Adds sizes along the axis and takes the largest across it. Two children of 30 by 10 and 20 by 15
// on axis 0, with spacing 5, need 55 by 15.
osg::Vec2f Container::stackSize(const ControlContext& cx, int axis)
{
    ControlVector children;
    getControls(children);
    osg::Vec2f size;
    int n = 0;
    for (const auto& c : children) {
        if (!c->visible())
            continue;
        osg::Vec2f child;
        c->calcSize(cx, child);
        size[axis] += child[axis];
        size[1 - axis] = std::max(size[1 - axis], child[1 - axis]);
        ++n;
    }
    // Spacing goes only between visible children, so a hidden one leaves no gap.
    if (n > 1)
        size[axis] += spacing() * (n - 1);
    return size;
}

void Container::stackPos(const ControlContext& cx, int axis)
{
    ControlVector children;
    getControls(children);
    // The room inside the padding; _renderPos and _renderSize must already be set.
    const osg::Vec2f inner(_renderSize.x() - padding().x(), _renderSize.y() - padding().y());
    float used = 0.0f;
    Control* first = nullptr;
    for (const auto& c : children) {
        if (!c->visible())
            continue;
        used += (first ? spacing() : 0.0f) + outerSize(c.get())[axis];
        if (!first)
            first = c.get();
    }
    osg::Vec2f cursor(_renderPos.x() + padding().left(), _renderPos.y() + padding().top());
    // The group moves as one block along the axis, by the alignment of its first visible child.
    // With 100 inside and 60 used, centring starts 20 in.
    if (first)
        cursor[axis] += leadOf(axis == 0 ? horizOf(first) : vertOf(first), inner[axis] - used);
    for (const auto& c : children) {
        if (!c->visible())
            continue;
        // Along the axis the slot is just the child's outer size; across it the slot spans the
        // full inner room, which lets each child align on its own there.
        osg::Vec2f slot = inner;
        slot[axis] = outerSize(c.get())[axis];
        placeChild(cx, c.get(), cursor, slot);
        cursor[axis] += slot[axis] + spacing();
    }
}

// --- VBox --------------------------------------------------------------------

VBox::VBox() = default;

VBox::VBox(const Alignment& halign, const Alignment& valign, const Gutter& padding, float spacing)
    : Container(halign, valign, padding, spacing)
{
}

osg::Vec2f VBox::contentSize(const ControlContext& cx)
{
    return stackSize(cx, 1);
}

void VBox::calcPos(const ControlContext& cx, const osg::Vec2f& cursor, const osg::Vec2f& parentSize)
{
    // The base call comes first because stackPos starts from the position it settles.
    Control::calcPos(cx, cursor, parentSize);
    stackPos(cx, 1);
}

// --- HBox --------------------------------------------------------------------

HBox::HBox() = default;

HBox::HBox(const Alignment& halign, const Alignment& valign, const Gutter& padding, float spacing)
    : Container(halign, valign, padding, spacing)
{
}

osg::Vec2f HBox::contentSize(const ControlContext& cx)
{
    return stackSize(cx, 0);
}

void HBox::calcPos(const ControlContext& cx, const osg::Vec2f& cursor, const osg::Vec2f& parentSize)
{
    Control::calcPos(cx, cursor, parentSize);
    stackPos(cx, 0);
}

// --- Grid --------------------------------------------------------------------

Grid::Grid() = default;

Grid::Grid(const Alignment& halign, const Alignment& valign, const Gutter& padding, float spacing)
    : Container(halign, valign, padding, spacing)
{
}

Control* Grid::setControl(int col, int row, Control* control)
{
    if (col < 0 || row < 0)
        return nullptr;
    // Rows grow only as far as needed, so they can differ in length.
    if (_cells.size() <= static_cast<size_t>(row))
        _cells.resize(row + 1);
    auto& cells = _cells[row];
    if (cells.size() <= static_cast<size_t>(col))
        cells.resize(col + 1);
    // The former occupant leaves the scene children before the cell is overwritten, as the cell is
    // the record of it. A null control simply empties the cell.
    if (cells[col].valid())
        removeChild(cells[col].get());
    cells[col] = control;
    if (control)
        addChild(control);
    dirty();
    return control;
}

Control* Grid::getControl(int col, int row) const
{
    if (row < 0 || col < 0 || static_cast<size_t>(row) >= _cells.size() ||
        static_cast<size_t>(col) >= _cells[row].size())
        return nullptr;
    return _cells[row][col].get();
}

void Grid::addControls(const ControlVector& controls)
{
    // Fills a new row. Null entries still take up a column, so a, null, b land in columns 0 and 2.
    const int row = static_cast<int>(_cells.size());
    _cells.emplace_back();
    for (size_t i = 0; i < controls.size(); ++i)
        setControl(static_cast<int>(i), row, controls[i].get());
}

Control* Grid::addControl(Control* control, int)
{
    if (!control)
        return nullptr;
    // The index is ignored; each control added this way starts a new row at column 0.
    return setControl(0, static_cast<int>(_cells.size()), control);
}

void Grid::removeControl(Control* control)
{
    // Cells are emptied, not erased, so the remaining controls keep their row and column.
    for (auto& row : _cells) {
        for (auto& cell : row) {
            if (cell.get() == control)
                cell = nullptr;
        }
    }
    Container::removeControl(control);
}

void Grid::clearControls()
{
    _cells.clear();
    Container::clearControls();
}

unsigned Grid::getNumColumns() const
{
    size_t n = 0;
    for (const auto& row : _cells)
        n = std::max(n, row.size());
    return static_cast<unsigned>(n);
}

osg::Vec2f Grid::contentSize(const ControlContext& cx)
{
    // A column is as wide as its widest visible cell and a row as high as its tallest. Empty ones
    // have size 0 but still count for spacing. Both arrays are kept for calcPos.
    _colWidths.assign(getNumColumns(), 0.0f);
    _rowHeights.assign(_cells.size(), 0.0f);
    for (size_t r = 0; r < _cells.size(); ++r) {
        for (size_t c = 0; c < _cells[r].size(); ++c) {
            Control* cell = _cells[r][c].get();
            if (!cell || !cell->visible())
                continue;
            osg::Vec2f size;
            cell->calcSize(cx, size);
            _colWidths[c] = std::max(_colWidths[c], size.x());
            _rowHeights[r] = std::max(_rowHeights[r], size.y());
        }
    }
    float w = 0.0f, h = 0.0f;
    for (float cw : _colWidths)
        w += cw;
    for (float rh : _rowHeights)
        h += rh;
    if (_colWidths.size() > 1)
        w += spacing() * (_colWidths.size() - 1);
    if (_rowHeights.size() > 1)
        h += spacing() * (_rowHeights.size() - 1);
    return osg::Vec2f(w, h);
}

void Grid::calcPos(const ControlContext& cx, const osg::Vec2f& cursor, const osg::Vec2f& parentSize)
{
    Control::calcPos(cx, cursor, parentSize);
    float y = _renderPos.y() + padding().top();
    // The extra bounds cover cells added since the last measuring, which have no stored size yet.
    for (size_t r = 0; r < _cells.size() && r < _rowHeights.size(); ++r) {
        float x = _renderPos.x() + padding().left();
        for (size_t c = 0; c < _cells[r].size() && c < _colWidths.size(); ++c) {
            Control* cell = _cells[r][c].get();
            if (cell && cell->visible())
                placeChild(cx, cell, osg::Vec2f(x, y), osg::Vec2f(_colWidths[c], _rowHeights[r]));
            // Moves on past empty and hidden cells too, so the columns stay aligned.
            x += _colWidths[c] + spacing();
        }
        y += _rowHeights[r] + spacing();
    }
}

} // namespace Controls
} // namespace Util
} // namespace osgEarth
