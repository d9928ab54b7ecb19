#include <osgEarthAnnotation/ModelNode>

#include "AnnotationDrawing.h"

#include <osgEarthSymbology/ModelSymbol>

#include <osgDB/FileNameUtils>
#include <osgDB/FileUtils>
#include <osgDB/ReadFile>

namespace osgEarth {
namespace Annotation {

using namespace Symbology;

ModelNode::ModelNode()
{
    _conf.setKey("model");
}

ModelNode::ModelNode(MapNode* mapNode, const Style& style, const osgDB::Options* options)
    : GeoPositionNode(mapNode, GeoPoint()), _options(options)
{
    _conf.setKey("model");
    AnnotationNode::setStyle(style);
}

ModelNode::ModelNode(MapNode* mapNode, const Config& conf, const osgDB::Options* options)
    : GeoPositionNode(mapNode, conf, options), _options(options)
{
    _conf.setKey("model");
    _url = conf.value("url");
    if (!_url.empty() && !osgDB::isAbsolutePath(_url) && !conf.referrer().empty())
        _url = osgDB::concatPaths(osgDB::getFilePath(conf.referrer()), _url);
    rebuild();
}

void ModelNode::rebuild()
{
    std::string path = _url;
    if (path.empty()) {
        if (const ModelSymbol* symbol = _style.get<ModelSymbol>()) {
            if (symbol->url().isSet()) {
                path = symbol->url()->eval();
                const std::string& referrer = symbol->url()->uriContext().referrer();
                if (!path.empty() && !osgDB::isAbsolutePath(path) && !referrer.empty())
                    path = osgDB::concatPaths(osgDB::getFilePath(referrer), path);
            }
        }
    }
    // Only local files: a model is never fetched from the network here.
    _model = nullptr;
    if (!path.empty() && path.find("://") == std::string::npos && osgDB::fileExists(path))
        _model = osgDB::readRefNodeFile(path, _options.get());
    detail::replaceContent(getPositionAttitudeTransform(), _content, _model.get());
}

} // namespace Annotation
} // namespace osgEarth
