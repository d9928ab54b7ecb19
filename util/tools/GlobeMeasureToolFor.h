#pragma once
// What a globe measuring tool of one kind adds to GlobeMeasureTool: its
// listeners (MeasureToolEventHandler, told the tool and the outline's stored
// length), a clear that empties the path, and the length told at every change.
// A tool with more to clear or to tell overrides those.
#include "GlobeMeasureListeners.h"
#include "GlobeMeasureTool.h"

template <class Tool>
class GlobeMeasureToolFor : public GlobeMeasureTool
{
public:
    using MeasureToolEventHandler = GlobeMeasureListener<Tool>;

    using GlobeMeasureTool::GlobeMeasureTool;

    void clear() override { clearPath(); }
    void addEventHandler(MeasureToolEventHandler* handler) { _eventHandlers.add(handler); }

protected:
    void reportLength() override { fireDistanceChanged(); }
    // Tells every listener the outline's stored length; nothing without an
    // outline or a map node.
    void fireDistanceChanged()
    {
        const double length = storedLength();
        if (length >= 0.0) {
            _eventHandlers.tell(static_cast<Tool*>(this), length);
        }
    }

    GlobeMeasureListeners<Tool> _eventHandlers;
};
