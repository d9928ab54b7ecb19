#pragma once
// The view point chooser of the scenario playback: the entities of the loaded
// scenario by side and type, six viewing directions, and two buttons that put
// the globe manipulator or a plain trackball back on the 3D view. One exists
// per process.
#include "BaseDialog.h"
#include "NameMap.h"

#include <map>
#include <memory>
#include <osg/ref_ptr>
#include <osgViewer/View>
#include <string>

class QTreeWidget;
class ZRManip;

namespace Ui {
class ViewPointDialog;
}

class ViewPointDialog : public BaseDialog
{
    Q_OBJECT
public:
    // The chooser, made with the parent on the first call.
    static ViewPointDialog* instance(QWidget* parent);
    ~ViewPointDialog() override;

    QTreeWidget* getViewList();
    bool isShow() const { return shown; }
    void setShow(bool on) { shown = on; }
    ZRManip* globeManipulator() const;
    // The globe manipulator the view goes back to after following: the one
    // of the document open when the following began.
    void keepGlobeManipulator(ZRManip* manipulator);

signals:
    void setOrientation();

public slots:
    void on_earthButton_clicked();
    void on_trackBallButton_clicked();
    std::string getOrientName();
    void setViewPointList(NameMap list);
    void refreshTwoList(bool red);
    void refreshNameList();
    void showDialog();
    void setRedState(bool on);
    void setBlueState(bool on);
    void onRadioClickOrientation();

protected:
    explicit ViewPointDialog(QWidget* parent);
    // Gives the view back to the kept globe manipulator, unless the view has
    // a globe manipulator already (a document opened meanwhile brings its own).
    void restoreGlobe();
    void closeEvent(QCloseEvent* event) override;

private:
    static ViewPointDialog* _instence;

    NameMap entityList;
    std::map<std::string, std::string> typeSet;
    std::unique_ptr<Ui::ViewPointDialog> ui;
    bool shown = false;
    osgViewer::View* view3d = nullptr;
    osg::ref_ptr<ZRManip> earthManipulator;
};
