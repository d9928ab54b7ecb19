#pragma once
// A screen-space information panel of one object on the 3D globe: a stack of
// bordered text rows (or one picture) on the control canvas of a view,
// joined to the object's position by a leader line that ends at the panel
// corner nearest to it. A row may own a sub-panel to the right of the panel
// that a click on the row opens and closes (at most one is open). The panel
// adds up the distance its anchor has travelled.
//
// Globe positions are (longitude degrees, latitude degrees, altitude m).
// Window points follow the camera's window matrix (y up from the bottom);
// the panel is placed in canvas terms (y down from the top) through its left
// and top margins.
#include <QMap>
#include <QString>
#include <osg/Geode>
#include <osg/Geometry>
#include <osg/Switch>
#include <osg/Vec2i>
#include <osg/Vec3d>
#include <osgEarthUtil/Controls>
#include <osgViewer/View>

#include <string>
#include <vector>

namespace quorvia {

class Billboard : public osgEarth::Util::Controls::VBox
{
public:
    using Control = osgEarth::Util::Controls::Control;
    using LabelControl = osgEarth::Util::Controls::LabelControl;
    using ControlCanvas = osgEarth::Util::Controls::ControlCanvas;

    // A text panel of count empty rows, each height / count pixels high.
    Billboard(osgViewer::View* view, int width, int height, int left, int top, int count);
    // A picture panel: url, else url + ".vlc" (a video), read through osgDB;
    // an unreadable address gives an empty transparent panel.
    Billboard(osgViewer::View* view, int width, int height, std::string url);

    void setLabelName(const QString& text, int index);
    // A row index in range colours that row; any other colours every row and
    // every sub-panel.
    void setLabelFontColor(const osg::Vec4f& color, int index);
    void setLabelActiveColor(const osg::Vec4f& color);
    void setLabelBorderColor(const osg::Vec4f& color);
    void setBackgroundColor(const osg::Vec4f& color);
    void setLineColor(const osg::Vec4f& color);

    void addSubBillboard(int parentIndex, int count);
    Billboard* getSubBillboard(int index) const;
    // Opens or closes the sub-panel of the row whose label was clicked.
    void clickEvent(Control* control);
    int getLabelIndex(Control* control) const;
    int getLabelNumber() const { return static_cast<int>(labels.size()); }
    LabelControl* getLabel(int index) const;

    // Moves the anchor, counts the distance, creates the leader line.
    void setPostion(const osg::Vec3d& lonLatAlt);
    const osg::Vec3d& getPosition() const { return position; }
    // Kilometres travelled.
    double getDistance() const { return distance / 1000.0; }

    void setBillboardScreen(int x, int y);
    void setBillboardScreen(const osg::Vec3d& lonLatAlt);
    void updateLines(float viewportHeight, bool flag);
    void resetLinePos();
    void updateSubBillboardPos();

    void setVisible(bool value) override;
    // Hides and locks, or unlocks (the next range test shows the panel).
    void setVisibleForce(bool value);
    bool getVisibleFlag() const { return visibleFlag; }
    int getOpenSubIndex() const { return openSubIndex; }

    bool getDragFlag() const { return dragFlag; }
    void setDargFlag(bool value) { dragFlag = value; }

    void clearBillboard();

    osg::Vec3d LonLatAltToWorld(const osg::Vec3d& lonLatAlt) const;
    osg::Vec3d WorldToLonLatAlt(const osg::Vec3d& world) const;
    osg::Vec3d WorldToScreen(const osg::Vec3d& world) const;
    osg::Vec3d ScreenToWorld(const osg::Vec3d& window) const;
    osg::Vec3d LonLatAltToScreen(const osg::Vec3d& lonLatAlt) const;
    osg::Vec3d ScreenToLonLatAlt(const osg::Vec3d& window) const;
    osg::Vec3d LonLatAltToBillboardPos(const osg::Vec3d& lonLatAlt) const;

    osgViewer::View* getView() const { return view.get(); }
    ControlCanvas* getCanvas() const { return canvas.get(); }
    int getPanelWidth() const { return panelWidth; }
    int getRowHeight() const { return rowHeight; }
    // The leader line: vertex 0 at the panel, vertex 1 at the anchor.
    const osg::Vec3Array* getLineVertices() const { return lineVertices.get(); }
    osg::Switch* getLineSwitch() const { return lineSwitch.get(); }
    osg::Geometry* getLineGeometry() const { return lineGeometry.get(); }

protected:
    ~Billboard() override = default;

private:
    void init(osgViewer::View* view, int width, int height, int left, int top, int count);
    void addLabel(const QString& text, int width, int height);
    static LabelControl* makeLabel(const QString& text);
    osg::Vec2i getSubBillboardPos(int index) const;
    bool posIsRange() const;
    static void setLabelFontColor(LabelControl* label, const osg::Vec4f& color);
    void setLinePosPix(const osg::Vec2i& pixel);
    void updateLinePos(const osg::Vec2i& pixel, int vertex);
    // The camera's view, projection and window matrices multiplied; false
    // without a viewport.
    bool windowTransform(osg::Matrixd& out) const;

    osg::ref_ptr<osgViewer::View> view;
    osg::ref_ptr<ControlCanvas> canvas;
    int openSubIndex = -1;
    std::vector<osg::ref_ptr<LabelControl>> labels;
    std::vector<osg::ref_ptr<osgEarth::Util::Controls::VBox>> labelBoxes;
    osg::ref_ptr<osg::Geometry> lineGeometry;
    osg::ref_ptr<osg::Geode> lineGeode;
    osg::ref_ptr<osg::Switch> lineSwitch;
    osg::ref_ptr<osg::Vec3Array> lineVertices;
    osg::Vec3d position{-360.0, -360.0, -1000.0};
    QMap<int, osg::ref_ptr<Billboard>> subBillboards;
    int panelWidth = 0;
    int rowHeight = 0;
    double distance = 0.0;
    bool visibleFlag = true;
    bool dragFlag = false;
};

} // namespace quorvia
