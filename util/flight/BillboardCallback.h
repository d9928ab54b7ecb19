#pragma once
// Gives one scene node an information billboard. As the node's update
// callback it builds the panel on the first update traversal in which the 3D
// view is known (plug-in data "osgViewer::View", else "osgViewer::Viewer"):
// rows from the property keys, colours, placement beside the node, leader
// line and a drag handler on the view. From then on it keeps the live values
// current and, when following, keeps the panel at its pixel offset from the
// node's screen point.
//
// Property keys: "text" is a row as written; "text[w1 w2 ...]" is a row
// "text" whose sub-panel has one row per word. The words "time",
// "distance", "lng", "lat" and "alt" are replaced by their live values.
//
// Owners move the anchor with setPostion, show or hide with setVisible and
// take the panel down with clearBillboard before they release the callback.
#include "Billboard.h"
#include "BillboardEventHandler.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <osg/NodeCallback>
#include <osg/Vec2f>
#include <osg/Vec3d>
#include <osg/Vec4f>
#include <osg/observer_ptr>
#include <osgGA/GUIEventHandler>

#include <string>

namespace quorvia {

class BillboardCallback : public osg::NodeCallback
{
public:
    BillboardCallback(QStringList propertyKeys, QMap<QString, osg::Vec4f> colors, osg::Vec3d anchor, bool follow,
                      osg::Vec2f offsetPixel, int width, int height, std::string url);
    // Public so that owners holding the callback by plain pointer can delete
    // it (after clearBillboard); it takes nothing off the canvas or the view.
    ~BillboardCallback() override;

    void operator()(osg::Node* node, osg::NodeVisitor* nv) override;

    void setPostion(const osg::Vec3d& lonLatAlt);
    virtual void setVisible(bool value);
    virtual void clearBillboard();

    // The view the callback works in, or null while none is published.
    static osgViewer::View* findView();
    // The colour used for a colour key: the given one, else the default.
    osg::Vec4f colorOf(const QString& key) const;

    Billboard* getBillboard() const { return billboard.get(); }
    BillboardEventHandler* getEventHandler() const { return eventHandler.get(); }
    osg::Node* getNode() const { return node.get(); }
    const osg::Vec2f& getOffsetPixel() const { return offsetPixel; }
    const osg::Vec3d& getAnchor() const { return anchor; }
    // The sub-panel and row showing a live key, or null.
    Billboard* keyBillboard(const QString& key, int* row = nullptr) const;

private:
    void build(osgViewer::View* view);
    // True when the view has its control canvas; otherwise asks for one in
    // the next event traversal (making it here would add a child to the
    // scene root while this traversal walks it).
    bool canvasReady(osgViewer::View* view);
    void creatSubBillboard(int row, const QString& words);
    void setBillboardByKey(const QString& key, const QString& word, int row, osg::ref_ptr<Billboard> panel);
    void updateData(const osg::Vec3d& lonLatAlt);
    // The window point of a globe position and the viewport, false without one.
    bool windowPoint(const osg::Vec3d& lonLatAlt, osg::Vec3d& out, double& vpWidth, double& vpHeight) const;

    QStringList propertyKeys;
    QMap<QString, osg::Vec4f> colors;
    osg::Vec3d anchor;
    osg::ref_ptr<osg::Node> node;
    osg::ref_ptr<Billboard> billboard;
    QMap<QString, int> keyRows;
    QMap<QString, osg::ref_ptr<Billboard>> keyBillboards;
    osg::ref_ptr<BillboardEventHandler> eventHandler;
    bool follow;
    osg::Vec2f offsetPixel;
    int width;
    int height;
    std::string url;
    osg::ref_ptr<osgGA::GUIEventHandler> canvasMaker;
    osg::observer_ptr<osgViewer::View> canvasMakerView;
};

} // namespace quorvia
