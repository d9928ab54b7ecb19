#include "AnnoGraphControlFactory.h"

#include "AnnoControlBuilder.h"

osgEarth::Util::Controls::Control* AnnoGraphControlFactory::create(osg::Node* graph, osgViewer::View* view) const
{
    osg::ref_ptr<osgEarth::Util::Controls::Grid> grid;
    {
        AnnoControlBuilder builder(view);
        builder.setNodeMaskOverride(~0u);
        if (graph) {
            graph->accept(builder);
        }
        grid = builder.getGrid();
    }
    // The builder is gone; the caller takes over the grid's last reference.
    return grid.release();
}
