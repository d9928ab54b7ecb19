// The drawing dialog as a user meets it: opened from the Plotting page, a
// right click on a row of its style dock opens that row's menu, whose
// entries do what they say ("delete" takes the key out of the shape's
// style, "edit style" opens the style editor).
#include "JourneyHost.h"

#include "ShapeDialog.h"
#include "StylePropertyWidget.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <functional>
#include <gtest/gtest.h>

namespace {

QTreeWidgetItem* styleRow(QTreeWidget* tree, const QString& text)
{
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        if ((*it)->text(0) == text) {
            return *it;
        }
    }
    return nullptr;
}

// Right-clicks the row with the mouse; while its menu shows, hands it to
// `choose`. Returns the texts of the menu's entries (none when no menu
// opened).
QStringList rightClickRow(const JourneyHost& host, QTreeWidget* tree, const QString& text,
                          const std::function<void(QMenu*)>& choose)
{
    QTreeWidgetItem* row = styleRow(tree, text);
    EXPECT_NE(row, nullptr) << "no row " << text.toStdString();
    if (!row) {
        return {};
    }
    tree->scrollToItem(row);
    QStringList texts;
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu) {
            return;
        }
        poll.stop();
        for (QAction* a : menu->actions()) {
            texts << a->text();
        }
        host.writePng(menu, "menu-" + text);
        choose(menu);
        if (menu->isVisible()) {
            menu->close();
        }
    });
    poll.start();
    // The right button's press and release, then the context menu event the
    // window system makes of them (QTest's widget events make none).
    const QPoint at = tree->visualItemRect(row).center();
    host.click(tree->viewport(), at, Qt::RightButton);
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, tree->viewport()->mapToGlobal(at));
    QApplication::sendEvent(tree->viewport(), &event);
    // A menu that opened has been handled inside the click.
    poll.stop();
    return texts;
}

QAction* entry(QMenu* menu, const QString& text)
{
    for (QAction* a : menu->actions()) {
        if (a->text() == text) {
            return a;
        }
    }
    return nullptr;
}

} // namespace

TEST(ShapeJourney, TheStyleRowsOfTheDrawingDialogOpenTheirMenus)
{
    JourneyHost host;
    ASSERT_NO_FATAL_FAILURE(host.start());
    ASSERT_NO_FATAL_FAILURE(host.waitSettled());
    host.expectDialog([&] { host.clickRibbon("Plotting", "line"); },
                      [&](QWidget* window) {
                          auto* dialog = qobject_cast<ShapeDialog*>(window);
                          ASSERT_NE(dialog, nullptr) << window->metaObject()->className();
                          host.writePng(dialog, "line-dialog");
                          EXPECT_TRUE(JourneyHost::layoutProblems(dialog).isEmpty())
                              << JourneyHost::layoutProblems(dialog).join("\n").toStdString();
                          QTreeWidget* tree = dialog->getStyleDock()->findChild<QTreeWidget*>();
                          ASSERT_NE(tree, nullptr);
                          const int index = dialog->getShapeIndex();
                          ASSERT_TRUE(dialog->getStyleText(index).contains("stroke-width:"));

                          // "delete" on a key the style may lose.
                          const QStringList widthMenu = rightClickRow(host, tree, "stroke-width", [&](QMenu* menu) {
                              if (QAction* remove = entry(menu, "delete")) {
                                  remove->trigger();
                              }
                          });
                          EXPECT_EQ(widthMenu, QStringList({"delete"}));
                          EXPECT_FALSE(dialog->getStyleText(index).contains("stroke-width:"));
                          EXPECT_EQ(styleRow(tree, "stroke-width"), nullptr);

                          // "edit style" on the style block opens the style editor.
                          bool editorOpened = false;
                          const QStringList styleMenu = rightClickRow(host, tree, "style", [&](QMenu* menu) {
                              QAction* edit = entry(menu, "edit style");
                              ASSERT_NE(edit, nullptr);
                              editorOpened = host.tryDialog(
                                  [&] { edit->trigger(); },
                                  [&](QWidget* editor) {
                                      host.writePng(editor, "style-editor");
                                      EXPECT_TRUE(JourneyHost::layoutProblems(editor).isEmpty())
                                          << JourneyHost::layoutProblems(editor).join("\n").toStdString();
                                      // The buttons show without scrolling, whatever the rows need.
                                      for (const char* text : {"submit", "cancel"}) {
                                          QAbstractButton* button = JourneyHost::buttonByText(editor, text);
                                          ASSERT_NE(button, nullptr) << text;
                                          EXPECT_TRUE(button->isVisible()) << text;
                                          for (QWidget* p = button->parentWidget(); p && p != editor;
                                               p = p->parentWidget())
                                              EXPECT_FALSE(p->inherits("QAbstractScrollArea")) << text;
                                          const QRect r(button->mapTo(editor, QPoint(0, 0)), button->size());
                                          EXPECT_TRUE(editor->rect().contains(r))
                                              << text << " at " << r.y() << " in " << editor->height();
                                      }
                                  },
                                  20000);
                          });
                          EXPECT_EQ(styleMenu, QStringList({"edit style"}));
                          EXPECT_TRUE(editorOpened) << "no style editor opened";

                          // The style's type is required: no menu.
                          EXPECT_TRUE(rightClickRow(host, tree, "type", [](QMenu*) {}).isEmpty());
                      });
}
