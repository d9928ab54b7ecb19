/*
 * Drives the real main window the way a user does, for the journey tests: it starts the window on
 * a document, sends mouse and key events, works dialogs and reads back the tree, the views' pixels
 * and saved files. start() must succeed before the members that use the window are called.
 * Rendering happens on request, so waiting goes through the frame scheduler: waitFrames asks for
 * frames and waitSettled waits until nobody does. Dialogs go through tryDialog, whose timer also
 * runs while a modal dialog blocks the caller. Void helpers report by ASSERT, so callers wrap them
 * in ASSERT_NO_FATAL_FAILURE.
 */
#include "JourneyHost.h"

#include "FrameScheduler.h"
#include "RibbonBar.h"
#include "RibbonControl.h"
#include "RibbonGroup.h"
#include "RibbonPage.h"
#include "TestSupport.h"
#include "ZRManip.h"
#include <osgEarth/MapNode>
#include <osgEarth/SpatialReference>
#include <osgEarth/Terrain>
#include <osgEarthQt/ViewWidget>
#include <osgViewer/View>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QDockWidget>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QSet>
#include <QSettings>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <cmath>
#include <gtest/gtest.h>

namespace {

// Drops the mnemonic marks, so "&Open" compares equal to "Open". The text is taken by value
// because remove() edits in place.
QString plain(QString text)
{
    return text.remove('&');
}

// Names of parameterised tests contain slashes, which would split the picture folder into levels.
// "EveryKind/AddLayerJourney" with "Shows/geotiff" becomes
// "EveryKind_AddLayerJourney.Shows_geotiff". No test is current during global set-up, hence the
// fallback.
QString currentTestName()
{
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    if (!info)
        return "outside";
    return QString("%1.%2").arg(info->test_suite_name(), info->name()).replace('/', '_');
}

// Letters and digits of any script stay; "a/b c" becomes "a_b_c". Names that differ only in
// replaced characters end up the same, and the later picture then overwrites the earlier.
QString fileSafe(QString name)
{
    for (QChar& c : name) {
        if (!c.isLetterOrNumber() && c != '-' && c != '_' && c != '.')
            c = '_';
    }
    return name;
}

// Searches depth first, the item before its children, for an exact match in the first column. On
// false *found is left as it was.
bool itemMatches(QTreeWidgetItem* item, const QString& text, QTreeWidgetItem** found)
{
    if (item->text(0) == text) {
        *found = item;
        return true;
    }
    for (int i = 0; i < item->childCount(); ++i) {
        if (itemMatches(item->child(i), text, found))
            return true;
    }
    return false;
}

// Indents by two spaces a level, so an item two levels down starts with four. The lists are meant
// for counting and for failure messages: a nested item's entry is not equal to its bare text.
void collectTexts(QTreeWidgetItem* item, int depth, QStringList* out)
{
    out->append(QString(depth * 2, ' ') + item->text(0));
    for (int i = 0; i < item->childCount(); ++i)
        collectTexts(item->child(i), depth + 1, out);
}

} // namespace

JourneyHost::JourneyHost() = default;

// The order matters. Stray windows are closed while the main window still exists to be told apart
// from them. The main window goes next, while the settings still point at the temporary store, so
// anything it saves on the way out stays there. Only then is the user's own settings path put
// back.
JourneyHost::~JourneyHost()
{
    closeOpenWindows();
    m_window.reset();
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, QDir::homePath() + "/.config");
}

// Returns nothing so that it can use ASSERT; a failure leaves the host half started and the test
// should stop. An empty document name means the bundled offline demo.
void JourneyHost::start(const QString& document)
{
    ASSERT_TRUE(m_stores.isValid());
    ASSERT_TRUE(m_files.isValid());
    // Must come before the window is made: setPath does not affect QSettings objects that already
    // exist, and the window would otherwise read and write the user's real settings.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_stores.path());
    m_window = std::make_unique<MainWindow>();
    // Kept before the resize below, which overwrites the size the window chose for itself.
    m_defaultSize = m_window->size();
    const QString path = document.isEmpty() ? quorvia_test::dataDir() + "/demo_en_offline.earth" : document;
    QString error;
    ASSERT_TRUE(m_window->openDocument(path, &error)) << error.toStdString();
    // A fixed size and place make pixel offsets, layout checks and pictures comparable between
    // runs.
    m_window->resize(windowWidth, windowHeight);
    m_window->move(0, 0);
    m_window->show();
    // The checks go from the outside in: the window is on screen, the scheduler runs, both views
    // are ready, and a frame has really been rendered. The first that fails names the stage where
    // starting stopped.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window.get(), 20000));
    ASSERT_TRUE(m_window->frameScheduler()->isRunning());
    ASSERT_TRUE(waitFor([&] { return m_window->viewsReady(); }, 20000));
    ASSERT_TRUE(waitFrames(1)) << "the frame scheduler rendered nothing";
}

QString JourneyHost::tempPath(const QString& name) const
{
    return m_files.filePath(name);
}

bool JourneyHost::waitFor(const std::function<bool()>& pred, int ms)
{
    return quorvia_test::waitUntil(pred, ms);
}

// Waits for this many frames beyond those already rendered: with 40 rendered and a count of 2 it
// returns once the counter reaches 42. It gives false when the time runs out first.
bool JourneyHost::waitFrames(unsigned count, int ms) const
{
    FrameScheduler* frames = m_window->frameScheduler();
    const unsigned target = frames->framesRendered() + count;
    // A frame comes only when something asks for one: ask for a while.
    return waitFor(
        [&] {
            // Asked again at each poll, because an earlier request may run out before the target
            // is reached.
            if (frames->framesRendered() < target)
                frames->requestFrames(100);
            return frames->framesRendered() >= target;
        },
        ms);
}

// First forces one frame, so that work the caller has just caused gets a chance to ask for more;
// without it the quiet spell could be counted before that work began. The time limit applies to
// both waits separately, so the call can take up to twice as long.
void JourneyHost::waitSettled(int ms) const
{
    ASSERT_TRUE(waitFrames(1, ms));
    FrameScheduler* frames = m_window->frameScheduler();
    QElapsedTimer quiet;
    quiet.start();
    const bool settled = waitFor(
        [&] {
            // A frame wanted at any poll starts the quiet spell again. One wanted 200 ms in means
            // that settling takes at least 450 ms.
            if (frames->needsFrame())
                quiet.restart();
            return quiet.elapsed() >= 250;
        },
        ms);
    ASSERT_TRUE(settled) << "the views kept asking for frames";
}

QStringList JourneyHost::pageTitles() const
{
    QStringList titles;
    Qtitan::RibbonBar* ribbon = m_window->ribbon();
    for (int i = 0; i < ribbon->getPageCount(); ++i)
        titles << ribbon->page(i)->title();
    return titles;
}

// Lists the controls page by page and group by group, including those on pages not shown. The
// pointers belong to the ribbon and hold only as long as it keeps its controls. Action and button
// can be null, and the text is then empty for a control without an action.
std::vector<JourneyHost::RibbonEntry> JourneyHost::ribbonEntries() const
{
    std::vector<RibbonEntry> entries;
    Qtitan::RibbonBar* ribbon = m_window->ribbon();
    for (int p = 0; p < ribbon->getPageCount(); ++p) {
        Qtitan::RibbonPage* page = ribbon->page(p);
        for (int g = 0; g < page->groupCount(); ++g) {
            Qtitan::RibbonGroup* group = page->getGroup(g);
            for (Qtitan::RibbonControl* control : group->findChildren<Qtitan::RibbonControl*>()) {
                RibbonEntry e;
                e.page = page->title();
                e.group = group->title();
                e.action = control->defaultAction();
                e.button = control->button();
                e.text = e.action ? plain(e.action->text()) : QString();
                entries.push_back(e);
            }
        }
    }
    return entries;
}

// Titles are compared exactly, and a missing one gives index -1, which the assertion catches
// before it reaches the ribbon. Waiting for the page to be visible is needed because clickRibbon
// requires a visible button.
void JourneyHost::showPage(const QString& page) const
{
    const int index = pageTitles().indexOf(page);
    ASSERT_GE(index, 0) << "no ribbon page " << page.toStdString();
    m_window->ribbon()->setCurrentPageIndex(index);
    ASSERT_TRUE(waitFor([&] { return m_window->ribbon()->page(index)->isVisible(); }, 5000));
}

// Mnemonic marks are ignored on both sides. The first match wins, so two controls with the same
// text on one page cannot be told apart here.
QToolButton* JourneyHost::ribbonButton(const QString& page, const QString& text) const
{
    for (const RibbonEntry& e : ribbonEntries()) {
        if (e.page == page && e.text == plain(text))
            return e.button;
    }
    return nullptr;
}

// Goes through the scroll areas from the inside out. Events are processed after each, so the inner
// area has taken its new position before the outer one works out where the widget is.
void JourneyHost::scrollTo(QWidget* widget)
{
    for (QWidget* p = widget->parentWidget(); p; p = p->parentWidget()) {
        if (auto* area = qobject_cast<QScrollArea*>(p)) {
            area->ensureWidgetVisible(widget, 0, 0);
            QCoreApplication::processEvents();
        }
    }
}

QAction* JourneyHost::ribbonAction(const QString& page, const QString& text) const
{
    QToolButton* button = ribbonButton(page, text);
    return button ? button->defaultAction() : nullptr;
}

// Clicks the way a user can: the page is shown, the button is scrolled into view, and it must be
// visible and enabled. The checks are needed because a mouse event sent to a disabled button does
// nothing, and the failure would show only later as a dialog that never opened.
void JourneyHost::clickRibbon(const QString& page, const QString& text) const
{
    ASSERT_NO_FATAL_FAILURE(showPage(page));
    QToolButton* button = ribbonButton(page, text);
    ASSERT_NE(button, nullptr) << "no button \"" << text.toStdString() << "\" on " << page.toStdString();
    scrollTo(button);
    ASSERT_TRUE(button->isVisible()) << text.toStdString();
    ASSERT_TRUE(button->isEnabled()) << text.toStdString() << " is disabled";
    // A button whose arrow pops a menu is clicked on its face.
    QPoint at = button->rect().center();
    // The arrow part can lie under the centre. A third of the way in is on the face: (20, 22) for
    // a button of 60 by 66.
    if (button->popupMode() == QToolButton::MenuButtonPopup)
        at = QPoint(button->width() / 3, button->height() / 3);
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, at);
}

// Leaves out the main window and the passing kinds such as tooltips and menus, so what remains is
// dialogs and message boxes.
QList<QWidget*> JourneyHost::openWindows() const
{
    QList<QWidget*> windows;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        const Qt::WindowType type = w->windowType();
        if (w != m_window.get() && w->isVisible() && w->isWindow() && type != Qt::ToolTip && type != Qt::Popup &&
            type != Qt::Desktop && type != Qt::SplashScreen)
            windows << w;
    }
    return windows;
}

// Closing a window can bring up another, such as a question about unsaved changes, so the list is
// made anew up to four times. The limit keeps a window that refuses to close from hanging the
// test.
void JourneyHost::closeOpenWindows() const
{
    for (int round = 0; round < 4; ++round) {
        const QList<QWidget*> windows = openWindows();
        if (windows.isEmpty())
            return;
        // Innermost (modal) first, so each nested event loop can return.
        QWidget* modal = QApplication::activeModalWidget();
        // Closing one window may delete others in the list. QPointer turns to null when that
        // happens, and the loop below skips those entries.
        QList<QPointer<QWidget>> order;
        if (modal)
            order << modal;
        for (QWidget* w : windows)
            if (w != modal)
                order << w;
        for (const QPointer<QWidget>& w : order) {
            if (!w)
                continue;
            // A dialog is rejected, which ends its exec() with the cancel result; other windows
            // have no such call and are closed.
            if (auto* d = qobject_cast<QDialog*>(w.data()))
                d->reject();
            else
                w->close();
        }
        QCoreApplication::processEvents();
    }
}

// Runs open, finds the window it brings up and hands it to handle. The timer is set going before
// open() is called because a modal dialog keeps open() from returning: the timer then fires in the
// dialog's own event loop. Returns whether a window was handled, without failing the test itself.
bool JourneyHost::tryDialog(const std::function<void()>& open, const std::function<void(QWidget*)>& handle, int ms,
                            QString* windowTitle) const
{
    // Windows open already are not candidates. This lets the call be nested: a handler that works
    // one dialog can use it again for a file dialog opened from there.
    QSet<QWidget*> before;
    for (QWidget* w : openWindows())
        before.insert(w);
    QString title;
    bool handled = false;
    QTimer poll;
    poll.setInterval(20);
    QElapsedTimer clock;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (handled)
            return;
        for (QWidget* w : openWindows()) {
            if (before.contains(w))
                continue;
            if (!QTest::qWaitForWindowExposed(w, 5000))
                continue;
            // Set before the handler runs, as the handler processes events itself and a further
            // timeout must not handle the same window again. The title is read now because the
            // window may be gone afterwards.
            handled = true;
            poll.stop();
            title = w->windowTitle();
            QPointer<QWidget> guard(w);
            handle(w);
            // A window the handler left open is dismissed, or a modal open() would never return. A
            // handler whose OK takes time must therefore wait for the window to close. The guard
            // covers a window deleted while it was being handled.
            if (guard && guard->isVisible()) {
                if (auto* d = qobject_cast<QDialog*>(guard.data()))
                    d->reject();
                else
                    guard->close();
            }
            return;
        }
        // Gives up looking once the time is over, which also ends the wait below.
        if (clock.elapsed() > ms)
            poll.stop();
    });
    clock.start();
    poll.start();
    open();
    // For a modal dialog the work is finished by now and this returns at once. For a window opened
    // with show(), open() has returned early and the timer still needs events to find it.
    waitFor([&] { return handled || !poll.isActive(); }, ms);
    if (windowTitle)
        *windowTitle = title;
    return handled;
}

// Uses EXPECT because it returns a value, which ASSERT does not allow; without a window the title
// is empty and the test goes on.
QString JourneyHost::expectDialog(const std::function<void()>& open, const std::function<void(QWidget*)>& handle,
                                  int ms) const
{
    QString title;
    EXPECT_TRUE(tryDialog(open, handle, ms, &title)) << "no window opened";
    return title;
}

// Works Qt's own file dialog through its name field. Where no field of that name is found, the
// path is selected and the dialog accepted directly.
void JourneyHost::chooseFile(QWidget* dialog, const QString& path)
{
    auto* files = qobject_cast<QFileDialog*>(dialog);
    ASSERT_NE(files, nullptr) << "not a file dialog: " << dialog->metaObject()->className();
    auto* name = files->findChild<QLineEdit*>("fileNameEdit");
    // The folder is set first because only the bare file name is typed, and the dialog resolves it
    // against its current folder.
    files->setDirectory(QFileInfo(path).absolutePath());
    if (name) {
        // The dialog copies the file selected in its list into the name field
        // whenever that field lacks focus, and typing selects the files that
        // start with what was typed: until the dialog's window is active, a
        // typed name can turn into a neighbour's. Wait for focus, and check
        // what the field holds before accepting.
        files->activateWindow();
        (void)QTest::qWaitForWindowActive(files, 5000); // typed anyway, and checked below
        name->setFocus();
        name->clear();
        QTest::keyClicks(name, QFileInfo(path).fileName());
        // Puts the name right if completion or a list selection changed it while it was typed, so
        // that Return accepts the file asked for.
        if (name->text() != QFileInfo(path).fileName())
            name->setText(QFileInfo(path).fileName());
        QTest::keyClick(name, Qt::Key_Return);
    } else {
        files->selectFile(path);
        // accept() is protected in QFileDialog, but as a slot it can be called by name.
        QMetaObject::invokeMethod(files, "accept");
    }
}

// Finds "&OK" when asked for "OK". Gives null when there is none, and the first match when there
// are several.
QAbstractButton* JourneyHost::buttonByText(QWidget* dialog, const QString& text)
{
    for (QAbstractButton* b : dialog->findChildren<QAbstractButton*>()) {
        if (plain(b->text()) == plain(text))
            return b;
    }
    return nullptr;
}

// Gives one line for each fault found and an empty list for a sound layout. The limits are those
// of the test window, which stands in for the screen.
QStringList JourneyHost::layoutProblems(QWidget* window)
{
    QStringList problems;
    const QRect screen(0, 0, windowWidth, windowHeight);
    const QRect frame = window->frameGeometry();
    if (frame.width() > screen.width() || frame.height() > screen.height())
        problems << QString("window is %1x%2, larger than %3x%4")
                        .arg(frame.width())
                        .arg(frame.height())
                        .arg(screen.width())
                        .arg(screen.height());
    if (window->width() < 40 || window->height() < 30)
        problems << QString("window is only %1x%2").arg(window->width()).arg(window->height());
    const QRect inside = window->rect();
    for (QWidget* child : window->findChildren<QWidget*>()) {
        // isVisibleTo asks whether the child would show if the window did, so hidden tabs and
        // fields are not reported. Child windows have their own frame and are not part of this
        // layout.
        if (!child->isVisibleTo(window) || child->isWindow())
            continue;
        const QString name =
            QString("%1 \"%2\"")
                .arg(child->metaObject()->className(), qobject_cast<QAbstractButton*>(child)
                                                           ? plain(static_cast<QAbstractButton*>(child)->text())
                                                           : child->objectName());
        // A control a user reads or works that shows at no size.
        const bool control = qobject_cast<QAbstractButton*>(child) || qobject_cast<QLabel*>(child) ||
                             child->inherits("QLineEdit") || child->inherits("QComboBox") ||
                             child->inherits("QAbstractSpinBox") || child->inherits("QAbstractItemView");
        if (control && (child->width() <= 0 || child->height() <= 0))
            problems << name + " has no size";
        if (auto* button = qobject_cast<QAbstractButton*>(child)) {
            // Buttons of scrolled content may lie beyond the window's edge.
            bool scrolled = false;
            // Stops at the window, so a scroll area the window itself sits in does not excuse its
            // buttons.
            for (QWidget* p = child->parentWidget(); p && p != window; p = p->parentWidget())
                if (p->inherits("QAbstractScrollArea"))
                    scrolled = true;
            // The button's rectangle in the window's coordinates must lie wholly inside. In a
            // window 300 wide, a button 40 wide at x = 280 is reported, as it would end at 320.
            const QRect r(button->mapTo(window, QPoint(0, 0)), button->size());
            if (!scrolled && !inside.contains(r))
                problems << name + " lies outside the window";
        }
    }
    return problems;
}

// A null point means the widget's centre. QPoint(0, 0) counts as null, so the top left pixel
// itself cannot be asked for.
void JourneyHost::click(QWidget* widget, QPoint at, Qt::MouseButton button, Qt::KeyboardModifiers modifiers) const
{
    QTest::mouseClick(widget, button, modifiers, at.isNull() ? widget->rect().center() : at);
}

void JourneyHost::doubleClick(QWidget* widget, QPoint at, Qt::KeyboardModifiers modifiers) const
{
    const QPoint p = at.isNull() ? widget->rect().center() : at;
    // QTest's double click alone skips the press and release before it.
    QTest::mouseClick(widget, Qt::LeftButton, modifiers, p);
    QTest::mouseDClick(widget, Qt::LeftButton, modifiers, p);
}

// Moves in ten equal steps, with a frame after each so that the viewer sees a motion and not a
// single leap. The moves go straight to the widget, and the release is sent to the same widget at
// the end point.
void JourneyHost::drag(QWidget* widget, QPoint from, QPoint to, Qt::MouseButton button,
                       Qt::KeyboardModifiers modifiers) const
{
    QTest::mousePress(widget, button, modifiers, from);
    const int steps = 10;
    for (int i = 1; i <= steps; ++i) {
        // Multiplies before dividing, so the last step lands exactly on the end point. From (0, 0)
        // to (100, 50) the third step is (30, 15).
        const QPoint p = from + (to - from) * i / steps;
        // QTest::mouseMove drops the buttons; send the move with them held.
        QMouseEvent move(QEvent::MouseMove, p, widget->mapToGlobal(p), Qt::NoButton, button, modifiers);
        QApplication::sendEvent(widget, &move);
        waitFrames(1, 5000);
    }
    QTest::mouseRelease(widget, button, modifiers, to);
}

// A hover: no button is held, and the real cursor stays where it is. Nothing waits for a frame
// here, so a caller that needs the viewer's reaction has to wait itself.
void JourneyHost::moveMouse(QWidget* widget, QPoint to) const
{
    QMouseEvent move(QEvent::MouseMove, to, widget->mapToGlobal(to), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &move);
}

void JourneyHost::key(QWidget* widget, Qt::Key k, Qt::KeyboardModifiers modifiers) const
{
    QTest::keyClick(widget, k, modifiers);
}

void JourneyHost::type(QWidget* widget, const QString& text) const
{
    QTest::keyClicks(widget, text);
}

// Shortcuts are matched against the active window, so the main window is activated before the keys
// are sent.
void JourneyHost::shortcut(const QKeySequence& keys) const
{
    m_window->activateWindow();
    (void)QTest::qWaitForWindowActive(m_window.get(), 5000);
    QTest::keySequence(m_window.get(), keys);
}

// Index 0 is the globe; any other value gives the flat map.
osgEarth::QtGui::ViewWidget* JourneyHost::view(int index) const
{
    return index == 0 ? m_window->viewWidget3d() : m_window->viewWidget2d();
}

// Reads what the view has drawn. The common format without alpha lets pictures of both views be
// compared pixel by pixel.
QImage JourneyHost::viewImage(int index) const
{
    return view(index)->grabFramebuffer().convertToFormat(QImage::Format_RGB32);
}

// Sets both cameras to the same place with a flight time of 0, so they jump there. The pitch of
// -89 looks almost straight down.
void JourneyHost::lookDown(double lon, double lat, double range) const
{
    for (osgViewer::View* v : {m_window->view3d(), m_window->view2d()}) {
        auto* manip = dynamic_cast<ZRManip*>(v->getCameraManipulator());
        ASSERT_NE(manip, nullptr);
        manip->setViewpoint(osgEarth::Viewpoint("", lon, lat, 0, 0, -89, range), 0);
    }
    ASSERT_NO_FATAL_FAILURE(waitSettled());
}

// Takes a place on the ground to a pixel of the widget, for clicking on it. Gives (-1, -1) when
// there is no map node or the place cannot be expressed in the map's reference system. It does not
// test whether the globe hides the place, so the caller should choose one facing the camera.
QPoint JourneyHost::widgetPoint(int index, double lon, double lat) const
{
    osgViewer::View* v = index == 0 ? m_window->view3d() : m_window->view2d();
    osgEarth::MapNode* mapNode =
        index == 0 ? m_window->sceneRecord()->_mapNode.get() : m_window->sceneRecord()->_mapNode2d.get();
    const osg::Camera* camera = v->getCamera();
    // OSG multiplies row vectors from the left, so the matrices stand in the order they apply:
    // world to eye, eye to clip space, clip space to window pixels.
    const osg::Matrixd toWindow =
        camera->getViewMatrix() * camera->getProjectionMatrix() * camera->getViewport()->computeWindowMatrix();
    osgEarth::GeoPoint point(osgEarth::SpatialReference::get("wgs84"), lon, lat, 0.0, osgEarth::ALTMODE_ABSOLUTE);
    osg::Vec3d world;
    if (!mapNode || !point.transform(mapNode->getMapSRS()).toWorld(world))
        return QPoint(-1, -1);
    const osg::Vec3d win = world * toWindow;
    const double scale = view(index)->width() / camera->getViewport()->width();
    // The viewport may have more pixels than the widget has units, and it counts y from the
    // bottom. With a widget 400 wide and a viewport of 800 by 600, window point (200, 450) becomes
    // (200 * 0.5, (600 - 450) * 0.5) = (100, 75).
    return QPoint(int(win.x() * scale), int((camera->getViewport()->height() - win.y()) * scale));
}

// The way back from widgetPoint, by intersecting the terrain under the pixel. False means the
// pixel misses the terrain or there is no map node, and out is then unchanged.
bool JourneyHost::lonLatUnder(int index, QPoint at, osg::Vec2d& out) const
{
    osgViewer::View* v = index == 0 ? m_window->view3d() : m_window->view2d();
    osgEarth::MapNode* mapNode =
        index == 0 ? m_window->sceneRecord()->_mapNode.get() : m_window->sceneRecord()->_mapNode2d.get();
    const osg::Viewport* vp = v->getCamera()->getViewport();
    // The inverse of the scale in widgetPoint: with the same sizes it is 2, and (100, 75) goes
    // back to (200, 450).
    const double scale = vp->width() / view(index)->width();
    osg::Vec3d world;
    if (!mapNode || !mapNode->getTerrain()->getWorldCoordsUnderMouse(v, float(at.x() * scale),
                                                                     float(vp->height() - at.y() * scale), world))
        return false;
    osgEarth::GeoPoint p;
    p.fromWorld(mapNode->getMapSRS(), world);
    // The flat map may use projected coordinates, so the hit is turned into degrees before it is
    // returned.
    const osgEarth::GeoPoint geo = p.transform(mapNode->getMapSRS()->getGeographicSRS());
    out.set(geo.x(), geo.y());
    return true;
}

// The mean difference of a colour channel, from 0 for equal pictures to 255. Pictures of different
// size, or a null one, count as wholly different. Plain (255, 255, 100) against white gives 155 /
// 3, about 52.
double JourneyHost::meanDifference(const QImage& a, const QImage& b)
{
    if (a.size() != b.size() || a.isNull())
        return 255.0;
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    double sum = 0;
    long n = 0;
    // Every fourth pixel each way is plenty to tell pictures apart.
    for (int j = 0; j < x.height(); j += 4) {
        const QRgb* p = reinterpret_cast<const QRgb*>(x.constScanLine(j));
        const QRgb* q = reinterpret_cast<const QRgb*>(y.constScanLine(j));
        for (int i = 0; i < x.width(); i += 4) {
            sum += std::abs(qRed(p[i]) - qRed(q[i])) + std::abs(qGreen(p[i]) - qGreen(q[i])) +
                   std::abs(qBlue(p[i]) - qBlue(q[i]));
            n += 3;
        }
    }
    return n ? sum / n : 0.0;
}

// Grabs the view anew at each poll, so it returns as soon as the difference passes the threshold
// and gives false if it never does in time.
bool JourneyHost::waitViewChanged(int index, const QImage& before, double threshold, int ms) const
{
    return waitFor([&] { return meanDifference(viewImage(index), before) > threshold; }, ms);
}

// One folder for each test, so equal picture names in different tests do not collide. A repeated
// run overwrites its own pictures.
QString JourneyHost::pictureFolder()
{
    return quorvia_test::binaryDir() + "/journeys/" + currentTestName();
}

// mkpath makes missing parent folders too and is content with a folder that exists. A failed write
// fails the test, but the path is still returned.
QString JourneyHost::writePng(const QImage& image, const QString& name) const
{
    const QString folder = pictureFolder();
    QDir().mkpath(folder);
    const QString path = folder + "/" + fileSafe(name) + ".png";
    EXPECT_TRUE(image.save(path, "PNG")) << path.toStdString();
    return path;
}

QString JourneyHost::writePng(QWidget* widget, const QString& name) const
{
    // A view draws with OpenGL, so its picture is read from the framebuffer. Other widgets are
    // painted into an image by grab(), which does not depend on what covers them on screen.
    if (auto* v = qobject_cast<osgEarth::QtGui::ViewWidget*>(widget))
        return writePng(v->grabFramebuffer(), name);
    return writePng(widget->grab().toImage(), name);
}

// Writes both views but returns only the flat map's path.
QString JourneyHost::writeViewPngs(const QString& name) const
{
    writePng(viewImage(0), name + "-3d");
    return writePng(viewImage(1), name + "-2d");
}

// Searches the dock's trees in turn and gives the first match or null. The item belongs to its
// tree, so the pointer should not be kept across a change of document.
QTreeWidgetItem* JourneyHost::treeItem(const QString& text) const
{
    QTreeWidgetItem* found = nullptr;
    for (QTreeWidget* tree : m_window->sceneDock()->findChildren<QTreeWidget*>()) {
        for (int i = 0; i < tree->topLevelItemCount(); ++i)
            if (itemMatches(tree->topLevelItem(i), text, &found))
                return found;
    }
    return nullptr;
}

QStringList JourneyHost::treeTexts() const
{
    QStringList texts;
    for (QTreeWidget* tree : m_window->sceneDock()->findChildren<QTreeWidget*>()) {
        for (int i = 0; i < tree->topLevelItemCount(); ++i)
            collectTexts(tree->topLevelItem(i), 0, &texts);
    }
    return texts;
}

// An old file at the path is removed first. Its presence afterwards then proves this save, and the
// dialog has no reason to ask about overwriting.
QString JourneyHost::saveAs(const QString& path) const
{
    QFile::remove(path);
    expectDialog([&] { clickRibbon("Home", "Save As"); }, [&](QWidget* d) { chooseFile(d, path); });
    EXPECT_TRUE(waitFor([&] { return QFileInfo::exists(path); }, 20000)) << "nothing saved at " << path.toStdString();
    return readFile(path);
}

// The document counts as open once the window reports its path. QFileInfo compares the files and
// not the spelling, so a relative and an absolute path to the same file match.
void JourneyHost::openThroughRibbon(const QString& path) const
{
    expectDialog([&] { clickRibbon("Home", "Open"); }, [&](QWidget* d) { chooseFile(d, path); });
    ASSERT_TRUE(waitFor([&] { return QFileInfo(m_window->documentPath()) == QFileInfo(path); }, 20000))
        << "the window shows " << m_window->documentPath().toStdString();
}

// Gives an empty string for a file that cannot be opened as well as for an empty one, so callers
// that care check that the file exists.
QString JourneyHost::readFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(f.readAll());
}
