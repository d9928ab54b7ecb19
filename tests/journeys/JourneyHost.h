// The assembled program as a user meets it: the real main window on the
// bundled map at 1600x1000 under Xvfb, rendering through its own frame
// scheduler (no frame is stepped by hand). Journeys find ribbon actions by
// page and text, send real Qt mouse and keyboard events, wait for what the
// user would wait for and look at what the user sees: view pixels, the
// scene tree, the saved document. Every dialog and view can be written as a
// PNG under <build>/journeys/<Suite.Test>/<name>.png.
//
// A failed step is a fatal failure of the calling test: call the void steps
// with ASSERT_NO_FATAL_FAILURE.
#pragma once

#include "MainWindow.h"

#include <QImage>
#include <QPoint>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <memory>
#include <osg/Vec2d>
#include <vector>

class QAbstractButton;
class QAction;
class QToolButton;
class QTreeWidgetItem;

namespace osgEarth {
namespace QtGui {
class ViewWidget;
}
} // namespace osgEarth

class JourneyHost
{
public:
    // The size the window is shown at.
    static constexpr int windowWidth = 1600;
    static constexpr int windowHeight = 1000;

    // One button of the ribbon with the action it shows.
    struct RibbonEntry
    {
        QString page;
        QString group;
        QString text; // the action's text, without mnemonics
        QAction* action = nullptr;
        QToolButton* button = nullptr;
    };

    JourneyHost();
    // Closes every window the journey left open, then points the user
    // settings home again.
    ~JourneyHost();

    // Points the user settings at a temporary folder, opens `document` (the
    // bundled map when empty) in a new main window, shows it at 1600x1000 and
    // waits until both views have drawn a frame through the scheduler.
    void start(const QString& document = QString());
    MainWindow* window() const { return m_window.get(); }

    // A temporary folder of this journey for files it makes.
    QString tempPath(const QString& name) const;

    // Waits up to ms while the program runs, true once pred() holds.
    static bool waitFor(const std::function<bool()>& pred, int ms = 30000);
    // Waits until the scheduler rendered `count` more frames.
    bool waitFrames(unsigned count = 1, int ms = 30000) const;
    // Waits until nothing asks for frames (pagers idle, no flight, no
    // reload) for a quarter second after at least one more frame came.
    void waitSettled(int ms = 90000) const;

    // Ribbon.
    QStringList pageTitles() const;
    // Every button of every page, in the ribbon's order.
    std::vector<RibbonEntry> ribbonEntries() const;
    // Shows the page of that title.
    void showPage(const QString& page) const;
    // The button of that text on that page (text compared without "&").
    QToolButton* ribbonButton(const QString& page, const QString& text) const;
    QAction* ribbonAction(const QString& page, const QString& text) const;
    // Scrolls every scroll area the widget lies in (a wide ribbon page) so
    // that the widget shows.
    static void scrollTo(QWidget* widget);
    // The size the main window chose for itself before start() resized it.
    QSize defaultWindowSize() const { return m_defaultSize; }
    // Shows the page and clicks the button with the mouse. A modal dialog
    // the click opens runs inside this call: handle it with expectDialog.
    void clickRibbon(const QString& page, const QString& text) const;

    // Dialogs. `open` is run (e.g. a ribbon click); the first new visible
    // top-level window that appears within ms is handed to `handle` while it
    // shows (inside the event loop of a modal dialog). When `handle` returns
    // and the window still shows, it is closed (rejected). Returns the
    // window's title; fails the test when none appeared.
    QString expectDialog(const std::function<void()>& open, const std::function<void(QWidget*)>& handle,
                         int ms = 20000) const;
    // As expectDialog, but a window that does not appear within ms is no
    // failure: returns whether one appeared (and was handed to `handle`).
    bool tryDialog(const std::function<void()>& open, const std::function<void(QWidget*)>& handle, int ms,
                   QString* title = nullptr) const;
    // The visible top-level windows other than the main window.
    QList<QWidget*> openWindows() const;
    // Closes every window of openWindows() (rejecting dialogs).
    void closeOpenWindows() const;
    // Picks `path` in a QFileDialog shown as `dialog` and accepts it.
    static void chooseFile(QWidget* dialog, const QString& path);
    // The dialog's button with that text (without "&"), or null.
    static QAbstractButton* buttonByText(QWidget* dialog, const QString& text);
    // What a user would call broken in the window's layout: visible controls
    // (buttons, labels, fields, lists) of no size, the window beyond a 1600x1000 screen, buttons outside it.
    static QStringList layoutProblems(QWidget* window);

    // Input as a user gives it (real Qt events through QTest).
    void click(QWidget* widget, QPoint at = QPoint(), Qt::MouseButton button = Qt::LeftButton,
               Qt::KeyboardModifiers modifiers = Qt::NoModifier) const;
    void doubleClick(QWidget* widget, QPoint at = QPoint(), Qt::KeyboardModifiers modifiers = Qt::NoModifier) const;
    // Presses at `from`, moves in steps to `to` and releases there.
    void drag(QWidget* widget, QPoint from, QPoint to, Qt::MouseButton button = Qt::LeftButton,
              Qt::KeyboardModifiers modifiers = Qt::NoModifier) const;
    void moveMouse(QWidget* widget, QPoint to) const;
    void key(QWidget* widget, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) const;
    void type(QWidget* widget, const QString& text) const;
    // A key sequence sent to the main window as its shortcut would be.
    void shortcut(const QKeySequence& keys) const;

    // Views: 0 is the 3D globe, 1 the 2D map.
    osgEarth::QtGui::ViewWidget* view(int index) const;
    // What the view shows now (its frame buffer).
    QImage viewImage(int index) const;
    // Points both views straight down at a place from `range` metres and
    // waits until they settled.
    void lookDown(double lon, double lat, double range) const;
    // Where a longitude and latitude (on the ground) stand in the view's
    // widget; (-1, -1) when the point has no place in its map.
    QPoint widgetPoint(int index, double lon, double lat) const;
    // The longitude and latitude of the terrain under a widget position of
    // the view; false when the terrain is not under it.
    bool lonLatUnder(int index, QPoint at, osg::Vec2d& out) const;
    // Waits until the view's frame buffer differs from `before` by more than
    // `threshold` in mean absolute channel difference.
    bool waitViewChanged(int index, const QImage& before, double threshold = 2.0, int ms = 30000) const;
    static double meanDifference(const QImage& a, const QImage& b);

    // Pictures: writes <build>/journeys/<Suite.Test>/<name>.png and returns
    // its path. Views are written from their frame buffers, other widgets
    // (dialogs, the main window) as they are drawn.
    QString writePng(QWidget* widget, const QString& name) const;
    QString writePng(const QImage& image, const QString& name) const;
    QString writeViewPngs(const QString& name) const;
    // The folder those pictures go to.
    static QString pictureFolder();

    // The scene tree: the item whose text in column 0 is `text` (searched
    // depth first), or null.
    QTreeWidgetItem* treeItem(const QString& text) const;
    QStringList treeTexts() const;

    // Documents: saves through Home > "Save As" and its file dialog, returns
    // the text of the file written (empty and a failure when none was).
    QString saveAs(const QString& path) const;
    // Opens through Home > "Open" and its file dialog.
    void openThroughRibbon(const QString& path) const;
    static QString readFile(const QString& path);

private:
    QTemporaryDir m_stores;
    QTemporaryDir m_files;
    std::unique_ptr<MainWindow> m_window;
    QSize m_defaultSize;
};
