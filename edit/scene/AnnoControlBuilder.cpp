/*
 * Walks a scene graph and builds a two-column list from the nodes whose user data is
 * AnnotationData. Each such node gets a check box tied to its node mask and a label, which is
 * clickable when the data has a viewpoint. The node path's length gives the indent, so plain
 * groups between two annotations count as levels too.
 */
#include "AnnoControlBuilder.h"

#include "ClickViewpointHandler.h"
#include "ToggleNodeHandler.h"
#include "ZRManip.h"

#include <osgEarth/Color>
#include <osgEarth/StringUtils>
#include <osgEarthAnnotation/AnnotationData>

using namespace osgEarth::Util::Controls;

AnnoControlBuilder::AnnoControlBuilder(osgViewer::View* view)
    : osg::NodeVisitor(osg::NodeVisitor::TRAVERSE_ALL_CHILDREN), grid(new Grid),
      manip(view ? dynamic_cast<ZRManip*>(view->getCameraManipulator()) : nullptr)
{
    grid->setHorizFill(true);
    grid->setAbsorbEvents(true);
    grid->setPadding(5);
    grid->setBackColor(0, 0, 0, 0.5);
}

void AnnoControlBuilder::apply(osg::Node& node)
{
    auto* data = dynamic_cast<osgEarth::Annotation::AnnotationData*>(node.getUserData());
    if (data) {
        const int depth = static_cast<int>(getNodePath().size());
        if (baseDepth < 0) {
            baseDepth = depth;
        }
        osg::ref_ptr<CheckBoxControl> box = new CheckBoxControl(node.getNodeMask() != 0);
        box->setSize(12, 12);
        box->addEventHandler(new ToggleNodeHandler(&node));

        std::string name = osgEarth::trim(data->getName());
        if (name.empty()) {
            name = "<unnamed>";
        }
        osg::ref_ptr<LabelControl> label = new LabelControl(name, 14.0f);
        label->setForeColor(1, 1, 1, 1);
        // The last gutter value is the left margin. If the first annotation is met at depth 3, one
        // at depth 5 is indented by 40 pixels.
        label->setMargin(Gutter(0, 0, 0, 20.0f * float(depth - baseDepth)));
        if (data->getViewpoint()) {
            label->addEventHandler(new ClickViewpointHandler(*data->getViewpoint(), manip));
            label->setActiveColor(osgEarth::Color::Blue);
        }
        grid->addControls({box.get(), label.get()});
    }
    traverse(node);
}
