// The frameless dialog base: shadow, skin painting per edition and theme, drag,
// Escape and Enter, and its place on the screen.
#include "BaseDialog.h"
#include "DropShadowWidget.h"
#include "SupportFixture.h"
#include "TranslucencySupport.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QSettings>
#include <QVBoxLayout>

#include "TestSupport.h"

namespace {

// A dialog built the way every derived dialog is built.
class SampleDialog : public BaseDialog
{
public:
    // Checks the frameless dialog base and the shadow widget by building small dialogs, sending
    // them events and reading back pixels and geometry. SampleDialog, CodeBuiltDialog and
    // RowsDialog put their forms together in different ways and hand the layout to addTitleRow(),
    // which gives them the title bar and margins under test. DialogPainting writes a skin and
    // settings before a dialog is built, so that the painted colours can be predicted. Mouse and
    // key events are sent straight to the widget, so no real input is needed.
    SampleDialog()
    {
        auto* layout = new QVBoxLayout(this);
        addTitleRow("Sample", layout, 10, 5);
        m_layout = layout;
    }
    QLabel* title() const { return titleLabel; }
    QHBoxLayout* titleBar() const { return titleLayout; }
    QVBoxLayout* m_layout = nullptr;
    // Lets a test tell a real close from a window that was merely hidden.
    int closeEvents = 0;

protected:
    void closeEvent(QCloseEvent* event) override
    {
        ++closeEvents;
        BaseDialog::closeEvent(event);
    }
};

QImage grabbed(QWidget& widget)
{
    return widget.grab().toImage().convertToFormat(QImage::Format_ARGB32);
}

bool near(const QColor& a, const QColor& b, int tolerance = 3)
{
    // Compares channel by channel and leaves alpha out. The default slack of 3 absorbs small
    // rounding differences in painted colours.
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

std::string describe(const QColor& c)
{
    return QString("(%1, %2, %3)").arg(c.red()).arg(c.green()).arg(c.blue()).toStdString();
}

void sendMouse(QWidget* widget, QEvent::Type type, const QPoint& global, Qt::MouseButton button)
{
    // The local position is worked out from the global one when the event is sent, so a drag stays
    // right after the widget has moved under the pointer. On release no button is left down.
    QMouseEvent event(type, widget->mapFromGlobal(global), global, button,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button), Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

} // namespace

class DialogPainting : public ProgramFolderFixture
{
protected:
    void SetUp() override
    {
        ProgramFolderFixture::SetUp();
        // A solid red skin picture, so its tint shows in the title strip.
        QPixmap skin(64, 64);
        skin.fill(QColor(200, 0, 0));
        ASSERT_TRUE(skin.save(filePath("skin.png")));
    }
    void writeSettings(const QString& file, int theme)
    {
        // The file is written at the latest when this object goes out of scope, so the settings
        // are on disk before a dialog is built.
        QSettings settings(filePath(file), QSettings::IniFormat);
        settings.setValue("skin_name", filePath("skin.png"));
        if (theme >= 0) {
            settings.setValue("theme", theme);
        }
    }
};

TEST_F(DialogPainting, BodyAndTitleStripFollowEditionAndTheme)
{
    struct Case
    {
        const char* appName;
        int theme; // -1: no "theme" key
        QColor body;
        QColor title;
        bool darkLabels;
    };
    // Without "pro" in the name the theme makes no difference here: 13 looks the same as no key.
    // With it, a missing key looks like 14, themes 8 and 12 share a grey title, 3 shows the skin,
    // and 13 is the one theme in the table with dark labels.
    const Case cases[] = {
        {"Quorvia", -1, QColor(255, 255, 255), QColor(200, 0, 0), false},
        {"Quorvia", 13, QColor(255, 255, 255), QColor(200, 0, 0), false},
        {"QuorviaPro", -1, QColor(48, 48, 48), QColor(67, 67, 67), false},
        {"QuorviaPro", 14, QColor(48, 48, 48), QColor(67, 67, 67), false},
        {"QuorviaPro", 13, QColor(212, 212, 212), QColor(67, 67, 67), true},
        {"QuorviaPro", 8, QColor(255, 255, 255), QColor(220, 220, 220), false},
        {"QuorviaPro", 12, QColor(255, 255, 255), QColor(220, 220, 220), false},
        {"QuorviaPro", 3, QColor(255, 255, 255), QColor(200, 0, 0), false},
        // The dialog base finds "pro" in any letter case.
        {"quorviapro", 13, QColor(212, 212, 212), QColor(67, 67, 67), true},
    };
    for (const Case& c : cases) {
        setApplicationName(c.appName);
        // Both files go, so that a case without a theme key cannot read the one from the case
        // before.
        QFile::remove(filePath("config.ini"));
        QFile::remove(filePath("config_pro.ini"));
        // Has to pick the file the way the dialog does, ignoring case; otherwise quorviapro would
        // get its settings in the wrong file.
        const bool pro = QString(c.appName).contains("pro", Qt::CaseInsensitive);
        writeSettings(pro ? "config_pro.ini" : "config.ini", c.theme);

        SampleDialog dialog;
        dialog.resize(400, 300);
        const QImage image = grabbed(dialog);
        ASSERT_EQ(image.size(), QSize(400, 300));
        const std::string label = std::string(c.appName) + " theme " + std::to_string(c.theme);
        // Body: (5, 45, 390, 250); title strip: the top 40 pixels inside the shadow.
        const QColor body = quorvia_test::meanColor(image, 200, 200);
        // The samples stay inside their areas: y = 8 lies in the title strip, which runs from 5 to
        // 45, and the second body sample below, at y = 290, is still above the body's end at 295.
        const QColor title = quorvia_test::meanColor(image, 250, 8, 1);
        EXPECT_TRUE(near(body, c.body)) << label << " body " << describe(body);
        EXPECT_TRUE(near(title, c.title)) << label << " title " << describe(title);
        EXPECT_TRUE(near(quorvia_test::meanColor(image, 20, 290, 1), c.body)) << label;
        EXPECT_EQ(dialog.styleSheet().contains("color:rgb(0,0,0)"), c.darkLabels) << label;
    }
}

TEST_F(DialogPainting, MissingSkinDrawsNoPictureAndKeepsTheBody)
{
    setApplicationName("Quorvia");
    {
        // The block ends this object, and so writes the file, before the dialog is made.
        QSettings settings(filePath("config.ini"), QSettings::IniFormat);
        settings.setValue("skin_name", filePath("missing.png"));
    }
    SampleDialog dialog;
    dialog.resize(200, 160);
    const QImage image = grabbed(dialog);
    // The white body under the shadow shows where the skin would be.
    EXPECT_TRUE(near(quorvia_test::meanColor(image, 100, 20, 1), Qt::white));
    EXPECT_TRUE(near(quorvia_test::meanColor(image, 100, 100), Qt::white));
}

TEST(DropShadowWidget, ShadowFadesOutwardsAroundAWhiteBody)
{
    DropShadowWidget widget;
    EXPECT_EQ(int(widget.windowFlags()), int(Qt::Dialog | Qt::FramelessWindowHint));
    widget.resize(120, 100);
    const QImage image = grabbed(widget);
    // Row 50 is halfway down the 100 pixels of height, so only the side shadow is measured: x = 0
    // is the outermost ring and x = 9 lies next to the body, with x = 110 its mirror image on the
    // right.
    const auto gray = [&](int x) { return qGray(image.pixel(x, 50)); };
    EXPECT_TRUE(near(image.pixel(60, 50), Qt::white));
    // Rings darken toward the body: the outermost ring is fully transparent.
    EXPECT_LT(gray(9), gray(6));
    EXPECT_LT(gray(6), gray(3));
    EXPECT_LE(gray(3), gray(0));
    EXPECT_LT(gray(110), gray(113));
}

TEST(BaseDialog, TitleBarJoinsTheDialogThroughItsLayout)
{
    SampleDialog dialog;
    ASSERT_NE(dialog.title(), nullptr);
    EXPECT_EQ(dialog.title()->objectName(), "whiteLabel");
    EXPECT_EQ(dialog.title()->text(), "Sample");
    EXPECT_EQ(dialog.title()->height(), 30);
    EXPECT_EQ(dialog.title()->window(), &dialog);
    EXPECT_EQ(dialog.m_layout->itemAt(0)->layout(), dialog.titleBar());
    EXPECT_EQ(dialog.m_layout->spacing(), 10);
    // The last argument of addTitleRow(), 5, is the margin on each side; CodeBuiltDialog passes 10
    // and gets 10.
    EXPECT_EQ(dialog.m_layout->contentsMargins(), QMargins(5, 5, 5, 5));
    EXPECT_EQ(dialog.titleBar()->contentsMargins(), QMargins(10, 0, 5, 0));
    // Translucent where the window system composes windows, opaque elsewhere.
    EXPECT_EQ(dialog.testAttribute(Qt::WA_TranslucentBackground), TranslucencySupport::available());
    EXPECT_FALSE(dialog.windowFlags().testFlag(Qt::WindowContextHelpButtonHint));
}

// A dialog whose form is built in code hands over a layout no widget holds yet.
class CodeBuiltDialog : public BaseDialog
{
public:
    CodeBuiltDialog()
    {
        auto* layout = new QVBoxLayout;
        // Has no parent yet. It becomes part of the dialog only when the layout is installed;
        // until then it would count as a window of its own.
        field = new QLabel("a field of the form");
        layout->addWidget(field);
        addTitleRow("Code built", layout, 10, 10);
    }
    QLabel* title() const { return titleLabel; }
    QLabel* field = nullptr;
};

TEST(BaseDialog, AFormBuiltInCodeBecomesTheDialogsLayout)
{
    CodeBuiltDialog dialog;
    dialog.show();
    ASSERT_NE(dialog.layout(), nullptr);
    EXPECT_EQ(dialog.title()->window(), &dialog);
    EXPECT_EQ(dialog.field->window(), &dialog);
    EXPECT_TRUE(dialog.field->isVisible());
    EXPECT_GT(dialog.field->width(), 0);
    // Title bar and field fit: the dialog is not the bare 100x30 of a window without a layout.
    EXPECT_GE(dialog.height(), dialog.title()->height() + dialog.field->height());
    EXPECT_EQ(dialog.layout()->contentsMargins(), QMargins(10, 10, 10, 10));
}

TEST(BaseDialog, EscapeClosesTheDialogButNotAPlainShadowWidget)
{
    SampleDialog dialog;
    dialog.show();
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&dialog, &escape);
    // Counting the close event shows that Escape goes through closeEvent(), where a derived dialog
    // can react, and does so once.
    EXPECT_EQ(dialog.closeEvents, 1);
    EXPECT_FALSE(dialog.isVisible());

    DropShadowWidget plain;
    plain.show();
    QKeyEvent escape2(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&plain, &escape2);
    EXPECT_TRUE(plain.isVisible());
}

TEST(DropShadowWidget, LeftDragMovesTheWindowUnlessMaximised)
{
    DropShadowWidget widget;
    widget.resize(200, 150);
    widget.move(100, 100);
    widget.show();
    const QPoint start = widget.pos();
    const QPoint grip = start + QPoint(30, 20);

    sendMouse(&widget, QEvent::MouseButtonPress, grip, Qt::LeftButton);
    sendMouse(&widget, QEvent::MouseMove, grip + QPoint(25, 15), Qt::LeftButton);
    EXPECT_EQ(widget.pos(), start + QPoint(25, 15));
    sendMouse(&widget, QEvent::MouseButtonRelease, grip + QPoint(25, 15), Qt::LeftButton);
    const QPoint after = widget.pos();
    // After the release a move without a button must leave the window alone, which shows that the
    // drag has ended.
    sendMouse(&widget, QEvent::MouseMove, grip + QPoint(60, 60), Qt::NoButton);
    EXPECT_EQ(widget.pos(), after);

    // A right-button press does not start a drag.
    sendMouse(&widget, QEvent::MouseButtonPress, after + QPoint(10, 10), Qt::RightButton);
    sendMouse(&widget, QEvent::MouseMove, after + QPoint(50, 50), Qt::RightButton);
    EXPECT_EQ(widget.pos(), after);
    sendMouse(&widget, QEvent::MouseButtonRelease, after + QPoint(50, 50), Qt::RightButton);

    widget.showMaximized();
    // Lets the maximised state settle before the position is noted; a late move by the window
    // system would otherwise look like a drag.
    QApplication::processEvents();
    const QPoint maximised = widget.pos();
    sendMouse(&widget, QEvent::MouseButtonPress, maximised + QPoint(30, 20), Qt::LeftButton);
    sendMouse(&widget, QEvent::MouseMove, maximised + QPoint(90, 90), Qt::LeftButton);
    EXPECT_EQ(widget.pos(), maximised);
}

namespace {

// A dialog of rows the given number of pixels tall, a path field and an OK
// button that is the default button, built like every derived dialog.
class RowsDialog : public BaseDialog
{
public:
    // The body height decides whether the dialog fits the screen. With buttonRow the OK button
    // sits in a row of its own that setButtonRow() makes known to the base, which keeps it out of
    // the scrolled part.
    explicit RowsDialog(int bodyHeight, bool buttonRow = false)
    {
        auto* layout = new QVBoxLayout(this);
        path = new QLineEdit(this);
        path->setObjectName("modelPath");
        name = new QLineEdit(this);
        name->setObjectName("nameLineEdit");
        auto* body = new QLabel("body", this);
        body->setMinimumSize(300, bodyHeight);
        ok = new QPushButton("OK", this);
        ok->setDefault(true);
        // Pressing the default button, also by Enter, ends with Accepted; the Enter test relies on
        // it.
        connect(ok, &QPushButton::clicked, this, &QDialog::accept);
        layout->addWidget(path);
        layout->addWidget(name);
        layout->addWidget(body);
        if (buttonRow) {
            auto* row = new QHBoxLayout;
            row->addStretch();
            row->addWidget(ok);
            layout->addLayout(row);
            setButtonRow(row);
        } else {
            layout->addWidget(ok);
        }
        // Holds the dialog at the size its layout asks for, so a tall body really makes it taller
        // than the screen unless the base steps in.
        layout->setSizeConstraint(QLayout::SetFixedSize);
        addTitleRow("Rows", layout, 10, 5);
    }
    QLabel* title() const { return titleLabel; }
    QLineEdit* path;
    QLineEdit* name;
    QPushButton* ok;
};

} // namespace

TEST(BaseDialog, OpensInsideTheScreenAndScrollsABodyTallerThanIt)
{
    // Sizes and positions are taken from the screen in use, so the cases do not depend on its
    // resolution: a body of room.height() + 300 cannot fit, and 50 from the right edge leaves too
    // little room for a body 300 wide.
    const QRect room = QGuiApplication::primaryScreen()->availableGeometry();
    const struct
    {
        int bodyHeight;
        QPoint at;
        bool scrolls;
    } cases[] = {
        {100, room.topLeft() + QPoint(20, 20), false},                     // fits where it is
        {100, QPoint(room.right() - 50, room.bottom() - 30), false},       // moved back inside
        {room.height() + 300, room.topLeft() + QPoint(0, 89), true},       // taller than the screen
        {room.height() + 300, QPoint(room.left() - 500, room.top()), true} // and off to the left
    };
    for (const auto& c : cases) {
        RowsDialog dialog(c.bodyHeight);
        dialog.move(c.at);
        dialog.show();
        const QRect frame = dialog.frameGeometry();
        EXPECT_TRUE(room.contains(frame)) << c.bodyHeight << " frame " << frame.x() << "," << frame.y() << " "
                                          << frame.width() << "x" << frame.height();
        auto* scroll = dialog.findChild<QScrollArea*>();
        EXPECT_EQ(scroll != nullptr, c.scrolls) << c.bodyHeight;
        if (scroll) {
            // The title bar stays above the body; OK is reached by scrolling.
            EXPECT_FALSE(scroll->isAncestorOf(dialog.title()));
            EXPECT_TRUE(scroll->isAncestorOf(dialog.ok));
            EXPECT_TRUE(dialog.ok->isVisible());
            EXPECT_TRUE(dialog.path->isVisible());
            // isVisible() is true for a widget scrolled out of sight as well, so OK is scrolled to
            // and its position inside the dialog is checked.
            scroll->ensureWidgetVisible(dialog.ok);
            const QPoint okAt = dialog.ok->mapTo(&dialog, QPoint(0, 0));
            EXPECT_LT(okAt.y() + dialog.ok->height(), dialog.height()) << okAt.y();
        }
    }
}

TEST(BaseDialog, AButtonRowStaysInSightBelowAScrolledBody)
{
    const QRect room = QGuiApplication::primaryScreen()->availableGeometry();
    RowsDialog dialog(room.height() + 300, true);
    dialog.move(room.topLeft());
    dialog.show();
    EXPECT_TRUE(room.contains(dialog.frameGeometry()));
    auto* scroll = dialog.findChild<QScrollArea*>();
    ASSERT_NE(scroll, nullptr);
    EXPECT_TRUE(scroll->isAncestorOf(dialog.path));
    EXPECT_FALSE(scroll->isAncestorOf(dialog.ok));
    // Without scrolling, OK lies inside the dialog, below the scrolled body.
    EXPECT_TRUE(dialog.ok->isVisible());
    const QRect ok(dialog.ok->mapTo(&dialog, QPoint(0, 0)), dialog.ok->size());
    EXPECT_TRUE(dialog.rect().contains(ok)) << ok.y() << "+" << ok.height() << " in " << dialog.height();
    const QRect body(scroll->mapTo(&dialog, QPoint(0, 0)), scroll->size());
    EXPECT_GE(ok.top(), body.bottom()) << ok.top() << " under " << body.bottom();
}

TEST(BaseDialog, EnterInAPathFieldDoesNotAcceptTheDialog)
{
    const struct
    {
        bool pathField;
        QDialog::DialogCode result;
    } cases[] = {{true, QDialog::Rejected}, {false, QDialog::Accepted}};
    for (const auto& c : cases) {
        RowsDialog dialog(50);
        dialog.show();
        // Keyboard focus needs an active window; without one focusWidget() would not return the
        // field.
        QApplication::setActiveWindow(&dialog);
        // Both fields are line edits and differ in object name and place, so the outcome depends
        // on the field and not on its type.
        QLineEdit* field = c.pathField ? dialog.path : dialog.name;
        field->setFocus();
        ASSERT_EQ(QApplication::focusWidget(), field);
        field->setText("/data/models");
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(field, &enter);
        EXPECT_EQ(dialog.result(), c.result) << c.pathField;
        // A dialog that is still open also has result 0, which is Rejected, so the visible state
        // is what shows that Enter did not end it.
        EXPECT_EQ(dialog.isVisible(), c.pathField);
        EXPECT_EQ(field->text(), "/data/models");
    }
}
