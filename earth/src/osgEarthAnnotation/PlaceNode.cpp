/*
 * Shows an icon and a text at a geographic point, always facing the screen. rebuild() assembles
 * both into one group below the position transform, so they are handled as a unit. A place can
 * also join a PlaceBatch, which then draws the icon: the place keeps only its text, or no content
 * at all if it has none. The batch is held weakly, and a place whose batch is gone draws its icon
 * itself again.
 */
#include <osgEarthAnnotation/PlaceBatch>
#include <osgEarthAnnotation/PlaceNode>

#include "AnnotationDrawing.h"

#include <osgEarth/StringUtils>

#include <osgDB/FileNameUtils>
#include <osgDB/FileUtils>
#include <osgDB/ReadFile>

namespace osgEarth {
namespace Annotation {

PlaceNode::PlaceNode()
{
    _conf.setKey("place");
    rebuild();
}

PlaceNode::PlaceNode(const GeoPoint& position, const std::string& text, const Symbology::Style& style,
                     osg::Image* image)
    : PlaceNode(position, text, style, image, false)
{
}

PlaceNode::PlaceNode(const GeoPoint& position, const std::string& text, const Symbology::Style& style,
                     osg::Image* image, bool onTop)
    : GeoPositionNode(nullptr, position), _text(text), _image(image), _onTop(onTop)
{
    _conf.setKey("place");
    _conf.set("text", text);
    AnnotationNode::setStyle(style);
}

PlaceNode::PlaceNode(MapNode* mapNode, const Config& conf, const osgDB::Options* options)
    : GeoPositionNode(mapNode, conf, options)
{
    _conf.setKey("place");
    _text = conf.value("text");
    if (conf.hasValue("icon")) {
        std::string path = conf.value("icon");
        if (!osgDB::isAbsolutePath(path) && !conf.referrer().empty())
            path = osgDB::concatPaths(osgDB::getFilePath(conf.referrer()), path);
        if (path.find("://") == std::string::npos)
            path = detail::findIconFile(path);
        if (!path.empty() && path.find("://") == std::string::npos)
            _image = detail::readIconFile(path, options);
    }
    rebuild();
}

void PlaceNode::setText(const std::string& text)
{
    _text = text;
    _conf.set("text", text);
    rebuild();
}

void PlaceNode::setIconImage(osg::Image* image)
{
    _image = image;
    rebuild();
}

void PlaceNode::setKeepInView(bool keep)
{
    if (keep == _keepInView)
        return;
    _keepInView = keep;
    rebuild();
}

void PlaceNode::setBatch(PlaceBatch* batch)
{
    // The strong reference keeps the old batch alive while the place leaves it. Passing the same
    // batch again neither removes nor adds, so the place can't become a double member; passing
    // null just leaves.
    osg::ref_ptr<PlaceBatch> old;
    if (_batch.lock(old) && old.get() != batch)
        old->remove(this);
    if (batch && old.get() != batch)
        batch->add(this);
    // This must be set before rebuild(), which reads it to decide whether the place draws its own
    // icon.
    _batch = batch;
    rebuild();
}

void PlaceNode::accept(osg::NodeVisitor& nv)
{
    // Only culling is skipped, as there is nothing to draw; other visitors still get through. The
    // check of _batch lets the place be culled normally once its batch is gone.
    if (_batchedAlone && nv.getVisitorType() == osg::NodeVisitor::CULL_VISITOR && _batch.valid())
        return;
    GeoPositionNode::accept(nv);
}

void PlaceNode::setMapNode(MapNode* mapNode)
{
    // While the flag is set, rebuild() returns at once, so content that already exists survives
    // the change of map. Without content the flag stays false and a rebuild can go ahead.
    _keepContent = _content.valid();
    GeoPositionNode::setMapNode(mapNode);
    _keepContent = false;
}

void PlaceNode::rebuild()
{
    if (_keepContent)
        return;
    osg::PositionAttitudeTransform* pat = getPositionAttitudeTransform();
    if (!pat)
        return;
    if (_content.valid())
        pat->removeChild(_content.get());
    _content = nullptr;

    // The reference is held to the end of the function, so the batch can't vanish between the
    // checks below.
    osg::ref_ptr<PlaceBatch> batch;
    _batch.lock(batch);
    // The batch's image comes first, then the place's own, and the style's icon only if both are
    // missing.
    osg::ref_ptr<osg::Image> image = batch.valid() ? batch->getImage() : _image.get();
    if (!image.valid())
        image = detail::loadIconImage(_style);
    // Set before the early return, because accept() relies on it. The old content has already been
    // removed by then.
    _batchedAlone = batch.valid() && _text.empty();
    if (_batchedAlone)
        return;

    osg::ref_ptr<osg::AutoTransform> screen = detail::makeScreenGroup();
    osg::ref_ptr<osg::Geode> geode = new osg::Geode();
    float textX = 0.0f;
    if (image.valid() && batch.valid()) {
        // The icon is centred on the point, so the text starts half its width plus 2 pixels to the
        // right: 18 for an icon 32 pixels wide. With a batch only this gap is kept, as the batch
        // draws the icon.
        textX = float(image->s()) / 2.0f + 2.0f;
    } else if (image.valid()) {
        if (osg::Drawable* quad = detail::makeIcon(image.get(), 1.0f)) {
            geode->addDrawable(quad);
            textX = float(image->s()) / 2.0f + 2.0f;
        }
    }
    if (!_text.empty())
        geode->addDrawable(detail::makeText(_text, _style, osg::Vec3(textX, 0, 0)));
    if (_keepInView) {
        osg::ref_ptr<osg::Transform> keep = detail::makeKeepInViewGroup(6.0f);
        keep->addChild(geode.get());
        screen->addChild(keep.get());
    } else {
        screen->addChild(geode.get());
    }
    // Icon and text declutter together, as one rectangle, and are drawn
    // whole, as every screen-facing marker is.
    osg::ref_ptr<osg::Group> content = new osg::Group();
    content->addChild(screen.get());
    detail::applyMarkerState(content.get(), _onTop, detail::wantsDeclutter(_style), detail::declutterPriority(_style));
    _content = content;
    pat->addChild(_content.get());
}

} // namespace Annotation
} // namespace osgEarth
