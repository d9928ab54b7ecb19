/*
 * Places a 3D model file at a geographic point, sized by the model symbol of the style. rebuild()
 * picks the path, loads the file and hangs the result, wrapped by scaled(), below the position
 * transform. It reads the file again each time it loads, so it costs more than in a node that only
 * draws shapes.
 */
#include <osgEarthAnnotation/ModelNode>

#include "AnnotationDrawing.h"

#include <osgEarthSymbology/ModelSymbol>

#include <osg/AutoTransform>
#include <osg/MatrixTransform>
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
    // A relative path counts from the folder of the file that named it: with the referrer
    // "/maps/a.earth", "m/b.osg" becomes "/maps/m/b.osg".
    if (!_url.empty() && !osgDB::isAbsolutePath(_url) && !conf.referrer().empty())
        _url = osgDB::concatPaths(osgDB::getFilePath(conf.referrer()), _url);
    rebuild();
}

// Returns either the model itself or a new transform above it. A new transform has no reference
// yet, so the caller must take one; the bare model is kept alive by _model.
osg::Node* ModelNode::scaled(osg::Node* model) const
{
    const ModelSymbol* symbol = _style.get<ModelSymbol>();
    if (!model || !symbol)
        return model;
    if (symbol->autoScale().get()) {
        // One model unit is one pixel, whatever the camera's distance.
        auto* screen = new osg::AutoTransform();
        screen->setAutoScaleToScreen(true);
        if (symbol->minAutoScale().isSet())
            screen->setMinimumScale(symbol->minAutoScale().get());
        if (symbol->maxAutoScale().isSet())
            screen->setMaximumScale(symbol->maxAutoScale().get());
        // The transform's scale also stretches the normals, which would falsify the lighting; this
        // mode brings them back to unit length.
        screen->getOrCreateStateSet()->setMode(GL_RESCALE_NORMAL, osg::StateAttribute::ON);
        screen->addChild(model);
        return screen;
    }
    // An unset scale counts as 1. A scale of 1 needs no transform, and zero or a negative value is
    // ignored, so the model then keeps its own size.
    const double scale = symbol->scale().isSet() ? symbol->scale()->eval() : 1.0;
    if (scale > 0.0 && scale != 1.0) {
        auto* xform = new osg::MatrixTransform(osg::Matrixd::scale(scale, scale, scale));
        xform->getOrCreateStateSet()->setMode(GL_RESCALE_NORMAL, osg::StateAttribute::ON);
        xform->addChild(model);
        return xform;
    }
    return model;
}

void ModelNode::rebuild()
{
    // The URL from the config wins; the symbol's URL is evaluated only when that one is empty.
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
    // _model was cleared above, so a path that is empty, remote or absent leaves it null, and
    // scaled() then passes that null on.
    if (!path.empty() && path.find("://") == std::string::npos && osgDB::fileExists(path))
        _model = osgDB::readRefNodeFile(path, _options.get());
    detail::replaceContent(getPositionAttitudeTransform(), _content, scaled(_model.get()));
}

} // namespace Annotation
} // namespace osgEarth
