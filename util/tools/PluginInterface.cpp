/*
 * Forms the base of the drawing tools: it turns mouse and key events into calls such as
 * onLeftButton and onDoubleClick, and supplies anchors, points, labels and a default style.
 * Geometry hangs under anchor transforms and is stored relative to them, because float coordinates
 * are too coarse for positions on a globe. handle picks first, refreshes the anchor-relative
 * position while drawing, and then calls the handler for the event. beginDrawing fixes the anchor
 * that the whole drawing uses.
 */
#include "PluginInterface.h"
#include "MeasureModelToolbar.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <osgDB/ReadFile>

PluginInterface::PluginInterface(osg::Group* root, osgEarth::MapNode* mapNode)
{
    // These are shared by all tools, so constructing a tool rebinds the scene for the others too.
    _root = root;
    _mapNode = mapNode;
    init();
}

void PluginInterface::init()
{
    // Has to come first, as it creates the draw root the group is added to; updateAnchorPoint in
    // turn needs the group to hang its anchor on.
    registerData(_mapNode.valid() && _mapNode->getMap() ? _mapNode->getMap()->getSRS() : nullptr);
    _group = new osg::Group;
    _drawRoot->addChild(_group.get());
    _style = getDefaultStyle();
    _currentWorldPos = osg::Vec3d();
    updateAnchorPoint();
    _doubleClickInterval = 0.5;
}

void PluginInterface::setNameKind(const QString& name, const QString& kind)
{
    _name = name;
    _kind = kind;
    _group->setName(name.toStdString());
    // Drawings of kind "Data" leave the draw root, whose mask keeps picks out, for the data root.
    // The move is one way, and without a data root the group stays where it is.
    if (kind == "Data" && _dataRoot.valid()) {
        _drawRoot->removeChild(_group.get());
        _dataRoot->addChild(_group.get());
    }
}

void PluginInterface::clear()
{
    // Looks under the current anchor only, so call it before updateAnchorPoint moves on to another
    // one.
    if (_anchor.valid() && _node.valid()) {
        _anchor->removeChild(_node.get());
        _node = nullptr;
    }
}

void PluginInterface::beginDrawing()
{
    // Chosen once per drawing: handle then measures each new position from this same anchor, so
    // the points fit together.
    updateAnchorPoint();
    _isDrawing = true;
}

void PluginInterface::endDrawing()
{
    _isDrawing = false;
}

void PluginInterface::cancelDrawing()
{
    endDrawing();
    clear();
    // The toolbar is not called from here; the flag asks it to switch the tool off.
    MeasureModelToolbar::isMeasureModelCancel = true;
}

osg::ref_ptr<osg::Geometry> PluginInterface::createPointGeode(const osg::Vec3f& position, const osg::Vec3f& normal)
{
    osg::ref_ptr<osg::Geometry> g = new osg::Geometry;
    g->setName("point");
    osg::ref_ptr<osg::Vec3Array> v = new osg::Vec3Array;
    v->push_back(position);
    g->setVertexArray(v.get());
    osg::ref_ptr<osg::Vec4Array> c = new osg::Vec4Array;
    c->push_back(_style.pointColor);
    g->setColorArray(c.get(), osg::Array::BIND_OVERALL);
    osg::ref_ptr<osg::Vec3Array> n = new osg::Vec3Array;
    n->push_back(normal);
    g->setNormalArray(n.get(), osg::Array::BIND_OVERALL);
    // The point size object is shared with the style, so changing it affects points already made.
    g->getOrCreateStateSet()->setAttribute(_style.pointSize.get());
    g->getOrCreateStateSet()->setMode(GL_POINT_SMOOTH, osg::StateAttribute::ON);
    g->addPrimitiveSet(new osg::DrawArrays(GL_POINTS, 0, 1));
    return g;
}

osg::ref_ptr<osgText::Text> PluginInterface::createTextGeode(const std::string& text, const osg::Vec3f& position)
{
    osg::ref_ptr<osgText::Text> t = new osgText::Text;
    if (_style.font.valid()) {
        t->setFont(_style.font.get());
    }
    t->setFontResolution(128, 128);
    t->setCharacterSize(_style.textSize);
    // The character size counts in screen pixels and stays the same at any zoom, while the offset
    // added to the position below is in scene units.
    t->setCharacterSizeMode(osgText::Text::SCREEN_COORDS);
    t->setColor(_style.textColor);
    t->setLineSpacing(0.25f);
    t->setAxisAlignment(osgText::Text::SCREEN);
    t->setAlignment(osgText::Text::CENTER_BASE_LINE);
    t->setPosition(position + osg::Vec3f(0, 0, _style.textOffset));
    // Label texts are UTF-8 throughout the system.
    t->setText(text, osgText::String::ENCODING_UTF8);
    return t;
}

PluginInterface::StyleConfig PluginInterface::getDefaultStyle()
{
    StyleConfig s;
    s.lineWidth = new osg::LineWidth(4.0f);
    s.pointSize = new osg::Point(6.0f);
    s.lineColor = osg::Vec4f(1, 1, 0, 1);
    s.pointColor = osg::Vec4f(0, 1, 0, 1);
    // Scales bytes to the range 0 to 1: 174 / 255 is about 0.68, and the alpha of 255 becomes 1.
    s.fillColor = osg::Vec4f(174, 234, 224, 255) / 255.0f;
    // The program's font, else osgText's default.
    static osg::ref_ptr<osgText::Font> font = [] {
        const QString file = QDir::cleanPath(QCoreApplication::applicationDirPath() + "/../data/fonts/arial.ttf");
        osg::ref_ptr<osgText::Font> f =
            QFileInfo::exists(file) ? osgText::readRefFontFile(file.toStdString()) : nullptr;
        if (f.valid()) {
            f->setMinFilterHint(osg::Texture::LINEAR);
            f->setMagFilterHint(osg::Texture::LINEAR);
        }
        return f;
    }();
    s.font = font;
    s.textSize = 28.0f;
    s.textOffset = 5.0f;
    s.textColor = osg::Vec4f(1, 0, 0, 1);
    return s;
}

osg::ref_ptr<osg::Vec3Array> PluginInterface::anchorArray(osg::Vec3Array* world)
{
    // A null input gives an empty array, never null.
    osg::ref_ptr<osg::Vec3Array> local = new osg::Vec3Array;
    if (world) {
        local->reserve(world->size());
        for (const osg::Vec3f& p : *world) {
            local->push_back(p - _anchorPos);
        }
    }
    return local;
}

osg::PositionAttitudeTransform* PluginInterface::getNearestAnchorPoint(const osg::Vec3f& point)
{
    // No distances are compared: points whose x and y have the same whole part share an anchor,
    // whatever their z. (10.2, 5.9) and (10.8, 5.1) both use cell 10, 5, and the first to arrive
    // sets the anchor's position.
    const int kx = static_cast<int>(point.x());
    const int ky = static_cast<int>(point.y());
    auto ix = _anchors.find(kx);
    if (ix != _anchors.end()) {
        auto iy = ix->second.find(ky);
        if (iy != ix->second.end()) {
            return iy->second.get();
        }
    }
    osg::ref_ptr<osg::PositionAttitudeTransform> anchor = new osg::PositionAttitudeTransform;
    anchor->setPosition(osg::Vec3d(point));
    _group->addChild(anchor.get());
    _anchors[kx][ky] = anchor;
    return anchor.get();
}

void PluginInterface::updateAnchorPoint()
{
    _anchor = getNearestAnchorPoint(osg::Vec3f(_currentWorldPos));
    _anchorPos = osg::Vec3f(_anchor->getPosition());
    // Subtracted in double and only then narrowed. An x of 6378137.3 becomes 6378137.5 as a float,
    // which is the anchor, and the local -0.2 keeps the fraction that the float lost.
    _localPos = osg::Vec3f(_currentWorldPos - osg::Vec3d(_anchorPos));
}

bool PluginInterface::handle(const osgGA::GUIEventAdapter& ea, osgGA::GUIActionAdapter& aa)
{
    // Picks before anything else, so the handlers below work with the position of this event.
    MousePicker::handle(ea, aa);
    auto* view = dynamic_cast<osgViewer::View*>(&aa);
    if (!view) {
        return false;
    }
    _view = view;
    _event = &ea;
    if (_isDrawing) {
        _localPos = osg::Vec3f(_currentWorldPos - osg::Vec3d(_anchorPos));
    }
    switch (ea.getEventType()) {
    case osgGA::GUIEventAdapter::PUSH:
        if (ea.getButton() == osgGA::GUIEventAdapter::LEFT_MOUSE_BUTTON) {
            onLeftButton();
        } else if (ea.getButton() == osgGA::GUIEventAdapter::RIGHT_MOUSE_BUTTON) {
            onRightButton();
        }
        break;
    case osgGA::GUIEventAdapter::RELEASE:
        if (ea.getButton() == osgGA::GUIEventAdapter::LEFT_MOUSE_BUTTON) {
            onReleaseButton();
        }
        // A double click takes effect on the release that follows it. Recorded at 12.00, a release
        // at 12.15 is within 0.5 s and counts, while one at 12.60 does not. A further release
        // within that time calls the handler again, so overrides must tolerate a repeat.
        if (_doubleClickInterval > ea.getTime() - _lastDoubleClickTime) {
            onDoubleClick();
        }
        break;
    case osgGA::GUIEventAdapter::DOUBLECLICK:
        _lastDoubleClickTime = ea.getTime();
        // Reported as handled, unlike the other events, and without a call to onLeftButton, so the
        // second press adds no point.
        return true;
    case osgGA::GUIEventAdapter::MOVE:
        onMouseMove();
        break;
    case osgGA::GUIEventAdapter::KEYDOWN:
        if (ea.getKey() == osgGA::GUIEventAdapter::KEY_Up) {
            onArrowKeyUp();
        } else if (ea.getKey() == osgGA::GUIEventAdapter::KEY_Down) {
            onArrowKeyDown();
        }
        break;
    default:
        break;
    }
    // Asking for a redraw on frame events would make each frame request the next and keep an
    // on-demand viewer drawing without end.
    if (ea.getEventType() != osgGA::GUIEventAdapter::FRAME) {
        aa.requestRedraw();
    }
    return false;
}
