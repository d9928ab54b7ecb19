/*
 * Carries an annotation's name, description and optional viewpoint between a Config and memory,
 * using the same three keys both ways and leaving out whatever is empty or unset when writing.
 */
#include <osgEarthAnnotation/AnnotationData>

namespace osgEarth {
namespace Annotation {

AnnotationData::AnnotationData(const Config& conf)
{
    _name = conf.value("name");
    _description = conf.value("description");
    if (const Config* vp = conf.child_ptr("viewpoint"))
        setViewpoint(Viewpoint(*vp));
}

Config AnnotationData::getConfig() const
{
    Config conf("annotation_data");
    if (!_name.empty())
        conf.add("name", _name);
    if (!_description.empty())
        conf.add("description", _description);
    if (_viewpoint)
        conf.add("viewpoint", _viewpoint->getConfig());
    return conf;
}

} // namespace Annotation
} // namespace osgEarth
