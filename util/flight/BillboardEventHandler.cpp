/*
 * Lets the user move panels with the mouse. A press looks up the panel under the pointer and keeps
 * it in dragBillboard with the press point; drag events then move that panel by the distance from
 * the press point, and the release clears the dragging flag. Steps that belong to a drag are
 * reported as handled. Other events pass through updateBillboardLinePos and are left to further
 * handlers. Event y is taken as growing upward while panel margins count from the top, so vertical
 * values are flipped on the way.
 */
#include "BillboardEventHandler.h"

namespace quorvia {

BillboardEventHandler::BillboardEventHandler(osgViewer::View* view, QList<osg::ref_ptr<Billboard>> billboards)
    : view(view), billboards(std::move(billboards))
{
}

float BillboardEventHandler::viewportHeight() const
{
    const osg::Viewport* vp = view.valid() && view->getCamera() ? view->getCamera()->getViewport() : nullptr;
    return vp ? static_cast<float>(vp->height()) : 0.0f;
}

float BillboardEventHandler::viewportWidth() const
{
    const osg::Viewport* vp = view.valid() && view->getCamera() ? view->getCamera()->getViewport() : nullptr;
    return vp ? static_cast<float>(vp->width()) : 0.0f;
}

Billboard* BillboardEventHandler::getClickBilloard(const osgGA::GUIEventAdapter& ea) const
{
    const int x = static_cast<int>(ea.getX());
    // Flipped to count from the top like margin().top(): in a viewport 600 high, event y 580
    // becomes 20.
    const int y = static_cast<int>(viewportHeight() - ea.getY());
    for (const auto& b : billboards) {
        const float left = b->margin().left();
        const float top = b->margin().top();
        // An unset size counts as 0, and with the strict comparisons below such a panel can't be
        // hit. Where panels overlap, the first one in the list wins.
        const float w = b->width().isSet() ? b->width().get() : 0.0f;
        const float h = b->height().isSet() ? b->height().get() : 0.0f;
        if (left < x && x < left + w && top < y && y < top + h) {
            return b.get();
        }
    }
    return nullptr;
}

void BillboardEventHandler::updateBillboardLinePos(const osgGA::GUIEventAdapter& ea)
{
    const int x = static_cast<int>(ea.getX());
    const int y = static_cast<int>(ea.getY());
    if (x == lastMoveX && y == lastMoveY) {
        return;
    }
    for (const auto& b : billboards) {
        b->resetLinePos();
    }
    lastMoveX = x;
    lastMoveY = y;
}

bool BillboardEventHandler::handle(const osgGA::GUIEventAdapter& ea, osgGA::GUIActionAdapter& /*aa*/)
{
    switch (ea.getEventType()) {
    case osgGA::GUIEventAdapter::PUSH:
        dragBillboard = getClickBilloard(ea);
        if (dragBillboard.valid()) {
            dragging = true;
            dragBillboard->setDargFlag(true);
            pressX = static_cast<int>(ea.getX());
            pressY = static_cast<int>(ea.getY());
            return true;
        }
        break;
    case osgGA::GUIEventAdapter::DRAG:
        if (dragging && dragBillboard.valid()) {
            const float left = ea.getX() - pressX + dragBillboard->margin().left();
            // Reversed against the x line because of the flip: pressed at y 300 and now at 280,
            // the panel goes 20 further down.
            const float top = pressY - ea.getY() + dragBillboard->margin().top();
            const float w = dragBillboard->width().isSet() ? dragBillboard->width().get() : 0.0f;
            const float h = dragBillboard->height().isSet() ? dragBillboard->height().get() : 0.0f;
            // A refused step leaves the press point alone, so the distance keeps adding up and the
            // panel catches up once the pointer returns. With a viewport 800 wide and a panel of
            // 200, a left of 601 is refused.
            if (left > viewportWidth() - w || top > viewportHeight() - h) {
                return true;
            }
            dragBillboard->setBillboardScreen(static_cast<int>(left), static_cast<int>(top));
            pressX = static_cast<int>(ea.getX());
            pressY = static_cast<int>(ea.getY());
            dragBillboard->updateLines(viewportHeight(), true);
            dragBillboard->updateSubBillboardPos();
            return true;
        }
        break;
    case osgGA::GUIEventAdapter::RELEASE:
        // The flag alone ends the drag; dragBillboard keeps its reference until the next press
        // overwrites it.
        if (dragging) {
            dragging = false;
            if (dragBillboard.valid()) {
                dragBillboard->setDargFlag(false);
            }
            return true;
        }
        break;
    default:
        break;
    }
    updateBillboardLinePos(ea);
    return false;
}

} // namespace quorvia
