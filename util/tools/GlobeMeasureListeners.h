#pragma once
// The listeners of a globe measuring tool, told the measured value (a length,
// an area, an angle or a height) in the order they were added. Each tool
// names its listener type MeasureToolEventHandler.
#include <list>
#include <osg/Referenced>
#include <osg/ref_ptr>

template <class Tool>
struct GlobeMeasureListener : public osg::Referenced
{
    virtual void distanceChanged(Tool* tool, double distance)
    {
        (void)tool;
        (void)distance;
    }
};

template <class Tool>
class GlobeMeasureListeners
{
public:
    // Held by reference count.
    void add(GlobeMeasureListener<Tool>* listener) { _listeners.push_back(listener); }

    void tell(Tool* tool, double value) const
    {
        for (const auto& listener : _listeners) {
            listener->distanceChanged(tool, value);
        }
    }

private:
    std::list<osg::ref_ptr<GlobeMeasureListener<Tool>>> _listeners;
};
