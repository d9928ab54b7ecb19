#pragma once
// The view's event handler for the panels of one billboard callback: a press
// on a panel starts a drag, dragging moves it inside the viewport, the
// release ends the drag; any other event with a moved mouse refreshes the
// leader lines (a mouse that stands still costs one comparison).
#include "Billboard.h"

#include <QList>
#include <osgGA/GUIEventHandler>
#include <osgViewer/View>

namespace quorvia {

class BillboardEventHandler : public osgGA::GUIEventHandler
{
public:
    BillboardEventHandler(osgViewer::View* view, QList<osg::ref_ptr<Billboard>> billboards);

    bool handle(const osgGA::GUIEventAdapter& ea, osgGA::GUIActionAdapter& aa) override;

    bool isDragging() const { return dragging; }

protected:
    ~BillboardEventHandler() override = default;

private:
    Billboard* getClickBilloard(const osgGA::GUIEventAdapter& ea) const;
    void updateBillboardLinePos(const osgGA::GUIEventAdapter& ea);
    float viewportHeight() const;
    float viewportWidth() const;

    osg::ref_ptr<osgViewer::View> view;
    QList<osg::ref_ptr<Billboard>> billboards;
    int pressX = 0, pressY = 0;
    int lastMoveX = 0, lastMoveY = 0;
    bool dragging = false;
    osg::ref_ptr<Billboard> dragBillboard;
};

} // namespace quorvia
