#pragma once
// One interactive drawing tool: its name and kind, its own group under the
// shared draw root, anchor transforms that keep its single-precision drawing
// near the points it draws, a default style, point and label builders, and
// the mapping of mouse and key events to hooks that concrete tools override.
#include "MousePicker.h"

#include <QString>
#include <map>
#include <osg/Geode>
#include <osg/Geometry>
#include <osg/LineWidth>
#include <osg/Point>
#include <osg/PositionAttitudeTransform>
#include <osgText/Font>
#include <osgText/Text>

class PluginInterface : public MousePicker
{
    Q_OBJECT
public:
    struct StyleConfig
    {
        osg::ref_ptr<osg::LineWidth> lineWidth;
        osg::ref_ptr<osg::Point> pointSize;
        osg::Vec4f lineColor;
        osg::Vec4f pointColor;
        osg::Vec4f fillColor;
        osg::ref_ptr<osgText::Font> font;
        float textSize = 28.0f;
        float textOffset = 5.0f;
        osg::Vec4f textColor;
    };

    PluginInterface(osg::Group* root, osgEarth::MapNode* mapNode);

    virtual void init();
    virtual void clear();
    virtual void beginDrawing();
    virtual void endDrawing();
    virtual void onLeftButton() {}
    virtual void onRightButton() {}
    virtual void onReleaseButton() {}
    virtual void onDoubleClick() {}
    virtual void onMouseMove() {}
    virtual void onArrowKeyUp() {}
    virtual void onArrowKeyDown() {}
    virtual osg::ref_ptr<osg::Geometry> createPointGeode(const osg::Vec3f& position, const osg::Vec3f& normal);
    virtual osg::ref_ptr<osgText::Text> createTextGeode(const std::string& text, const osg::Vec3f& position);

    static StyleConfig getDefaultStyle();
    osg::ref_ptr<osg::Vec3Array> anchorArray(osg::Vec3Array* world);
    osg::PositionAttitudeTransform* getNearestAnchorPoint(const osg::Vec3f& point);
    void updateAnchorPoint();

    bool handle(const osgGA::GUIEventAdapter& ea, osgGA::GUIActionAdapter& aa) override;

    bool isDrawing() const { return _isDrawing; }
    const QString& name() const { return _name; }
    const QString& kind() const { return _kind; }
    osg::Group* group() const { return _group.get(); }
    osg::Geode* drawing() const { return _node.get(); }
    StyleConfig& style() { return _style; }

protected:
    // Names the tool and hangs its group where its kind says ("Data": under
    // the data root; any other kind: under the draw root).
    void setNameKind(const QString& name, const QString& kind);
    // The shared right-button handling of the drawing tools: ends the
    // drawing, clears it and asks the model measuring toolbar to switch the
    // tool off.
    void cancelDrawing();

    bool _isDrawing = false;
    QString _name;
    QString _kind;
    osg::ref_ptr<osg::Group> _group;
    osg::ref_ptr<osg::Geode> _node;
    std::map<int, std::map<int, osg::ref_ptr<osg::PositionAttitudeTransform>>> _anchors;
    osg::ref_ptr<osg::PositionAttitudeTransform> _anchor;
    osg::Vec3f _anchorPos;
    osg::Vec3f _localPos;
    StyleConfig _style;
    osgViewer::View* _view = nullptr;
    const osgGA::GUIEventAdapter* _event = nullptr;
};
