#include "AnnoGraphControlFactory.h"

#include "AnnoControlBuilder.h"

osgEarth::Util::Controls::Control* AnnoGraphControlFactory::create(osg::Node* graph, osgViewer::View* view) const
{
    AnnoControlBuilder builder(view);
    builder.setNodeMaskOverride(~0u);
    if (graph) {
        graph->accept(builder);
    }
    return builder.getGrid();
}
