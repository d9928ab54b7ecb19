// The picture tab on a temporary folder: the fallback to the data folder
// beside the program, the sub-folder tree, labels and the chosen path.
#include "DrawPictureWidget.h"
#include "SceneFixture.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QSettings>
#include <QSignalSpy>
#include <QTreeWidget>

// Puts a picture picker through its paces on real files in a temporary directory. The folders and
// files are made before a test constructs its widget, because the widget already shows a tree
// right after construction. Tests reach the inner tree, list and path field by object name and
// emit the click signals themselves, so the widget is never shown. A tree click fills the list, a
// list click sends out a path, and new text in the path field rebuilds the tree.
class PictureTab : public SceneFixture
{
protected:
    void SetUp() override
    {
        SceneFixture::SetUp();
        // mkpath also makes missing parents, so "signs/old" brings "signs" with it.
        for (const char* folder : {"data/svg_img/signs/old", "data/svg_img/places", "data/svg_img/empty"}) {
            QDir(m_dir.path()).mkpath(folder);
        }
        for (const char* file :
             {"data/svg_img/pin.svg", "data/svg_img/Flag.SVG", "data/svg_img/photo.png", "data/svg_img/notes.txt",
              "data/svg_img/signs/old/stop.jpg", "data/svg_img/a.svg.svg"}) {
            QFile f(path(file));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }
    }
    static QStringList labels(QListWidget* list)
    {
        QStringList out;
        for (int i = 0; i < list->count(); ++i) {
            out << list->item(i)->text();
        }
        return out;
    }
};

TEST_F(PictureTab, TheDefaultFolderFallsBackToTheDataFolderBesideTheProgram)
{
    DrawPictureWidget widget;
    auto* tree = widget.findChild<QTreeWidget*>("treeWidget");
    auto* list = widget.findChild<QListWidget*>("listWidget");
    ASSERT_NE(tree, nullptr);
    ASSERT_EQ(widget.findChild<QLineEdit*>("lineEditPath")->text(), "/svg_img/");
    EXPECT_EQ(widget.getRootPath(), QDir::cleanPath(path("data/svg_img")));
    ASSERT_EQ(tree->topLevelItemCount(), 1);
    QTreeWidgetItem* top = tree->topLevelItem(0);
    EXPECT_EQ(top->text(0), "svg_img");
    ASSERT_EQ(toolTips(top).size(), 3);
    QStringList folders;
    for (int i = 0; i < top->childCount(); ++i) {
        folders << top->child(i)->text(0);
    }
    // The sorted order matters below: child(2) is "signs" and child(0) is "empty".
    EXPECT_EQ(folders, (QStringList{"empty", "places", "signs"}));
    EXPECT_EQ(top->child(2)->child(0)->text(0), "old");

    // The top item lists the pictures of the folder itself, by name
    // regardless of case, ".svg"/".SVG" dropped from the labels.
    emit tree->itemClicked(top, 0);
    // Five files lie in this folder but four labels appear: notes.txt is no picture. a.svg.svg
    // loses both suffixes and becomes "a", while photo.png keeps its own.
    EXPECT_EQ(labels(list), (QStringList{"a", "Flag", "photo.png", "pin"}));
    QSignalSpy chosen(&widget, &DrawPictureWidget::sendChoosePath);
    emit list->itemClicked(list->item(3));
    ASSERT_EQ(chosen.count(), 1);
    // The row reads "pin", yet the signal carries the full path with ".svg".
    EXPECT_EQ(chosen.first().first().toString(), QDir::cleanPath(path("data/svg_img")) + "/pin.svg");

    // Two levels down.
    emit tree->itemClicked(top->child(2)->child(0), 0);
    EXPECT_EQ(labels(list), QStringList{"stop.jpg"});
    EXPECT_EQ(list->item(0)->statusTip(), QDir::cleanPath(path("data/svg_img")) + "/signs/old/stop.jpg");
    // A folder without pictures empties the list.
    emit tree->itemClicked(top->child(0), 0);
    // The list held stop.jpg until this click, so a count of zero proves it was cleared.
    EXPECT_EQ(list->count(), 0);
}

TEST_F(PictureTab, ATypedFolderIsUsedAsTypedAndRemembered)
{
    const QString typed = path("data/svg_img/signs") + "/";
    {
        DrawPictureWidget widget;
        widget.findChild<QLineEdit*>("lineEditPath")->setText(typed);
        // The trailing slash survives here, unlike the cleaned path of the default folder.
        EXPECT_EQ(widget.getRootPath(), typed);
        QTreeWidgetItem* top = widget.findChild<QTreeWidget*>("treeWidget")->topLevelItem(0);
        EXPECT_EQ(top->text(0), "signs");
        EXPECT_EQ(top->childCount(), 1);
    }
    // The first widget is gone by now, so the text can only come from what it stored.
    DrawPictureWidget again;
    EXPECT_EQ(again.findChild<QLineEdit*>("lineEditPath")->text(), typed);
}

TEST_F(PictureTab, LinksBackUpTheTreeShowEachFolderOnce)
{
    // A link back to the top and one to a sibling: both lead to folders the
    // tree shows already.
    ASSERT_TRUE(QFile::link(path("data/svg_img"), path("data/svg_img/signs/old/up")));
    ASSERT_TRUE(QFile::link(path("data/svg_img/places"), path("data/svg_img/signs/there")));
    const QString typed = path("data/svg_img") + "/";
    DrawPictureWidget widget;
    widget.findChild<QLineEdit*>("lineEditPath")->setText(typed);
    QTreeWidgetItem* top = widget.findChild<QTreeWidget*>("treeWidget")->topLevelItem(0);
    ASSERT_EQ(top->childCount(), 3);
    QTreeWidgetItem* signs = top->child(2);
    EXPECT_EQ(signs->childCount(), 1);
    // Following "up" would lead from svg_img through signs and old to svg_img again, without end.
    EXPECT_EQ(signs->child(0)->childCount(), 0);
}
