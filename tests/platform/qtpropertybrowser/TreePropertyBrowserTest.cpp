// The tree browser: rows of properties, item signals, the press and drop
// rules, and rebuilds from inside a value change.
#include "BrowserTestSupport.h"
#include "QtFilePathEditWidget.h"
#include "QtPropertyEditorView.h"
#include "TestSupport.h"
#include "qttreepropertybrowser.h"
#include "qtvariantproperty.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QImage>
#include <QLayout>
#include <QLineEdit>
#include <QMimeData>
#include <QPointer>
#include <QSet>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>
#include <QTranslator>
#include <gtest/gtest.h>

namespace {

// Drives the tree browser from both ends: tests change properties and look at the rows, or send
// mouse, key and drop events to the view and look at the signals and properties. A fixture ties
// one variant manager and one editor factory to a browser and finds the view inside it. Derived
// fixtures add a branch with hyphenated and plain names, or a panel that rebuilds its tree
// whenever a value changes. Tests that need row positions show the window first, and a separate
// view subclass receives drop events directly.
const Qt::ItemFlags flags43 = Qt::ItemFlags(43);
// As Qt item flag bits, 43 is 1 + 2 + 8 + 32: selectable, editable, drop enabled and enabled. 39
// is 1 + 2 + 4 + 32, which has drag enabled in place of drop enabled.
const Qt::ItemFlags flags39 = Qt::ItemFlags(39);

class TreeBrowserTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { browser_test::registerTypes(); }

    void SetUp() override
    {
        // The pairing belongs to this browser alone; a second browser on the same manager has to
        // set the factory again.
        browser.setFactoryForManager(&manager, &factory);
        view = browser.findChild<QtPropertyEditorView*>();
        // A fatal failure in SetUp keeps the test body from running, so the tests can use the view
        // without checking it.
        ASSERT_NE(view, nullptr);
    }

    void show()
    {
        browser.resize(420, 360);
        browser.show();
        // Row rectangles and mouse positions are only meaningful once the window is exposed and
        // laid out.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&browser));
    }

    QtVariantProperty* group(const QString& name) { return manager.addProperty(groupType(), name); }
    QtVariantProperty* text(const QString& name, const QString& value = QString())
    {
        QtVariantProperty* p = manager.addProperty(QVariant::String, name);
        p->setValue(value);
        return p;
    }
    static int groupType() { return QtVariantPropertyManager::groupTypeId(); }

    QTreeWidgetItem* treeItem(QtProperty* p) const
    {
        const QList<QtBrowserItem*> items = browser.items(p);
        if (items.isEmpty()) {
            return nullptr;
        }
        // Rows show the property's name: find it in the tree.
        QList<QTreeWidgetItem*> found = view->findItems(p->propertyName(), Qt::MatchExactly | Qt::MatchRecursive);
        return found.isEmpty() ? nullptr : found.first();
    }

    // Gives the middle of a cell in viewport coordinates, the system the mouse events use. The
    // header supplies x, since the item's rectangle is not split by column; the row supplies y.
    QPoint centre(QTreeWidgetItem* item, int column = 0) const
    {
        QRect r = view->visualItemRect(item);
        const int x = view->header()->sectionViewportPosition(column) + view->header()->sectionSize(column) / 2;
        return QPoint(x, r.center().y());
    }

    // Members are destroyed in reverse order, so the browser goes before the factory and the
    // manager whose properties it shows.
    QtVariantPropertyManager manager;
    QtVariantEditorFactory factory;
    QtTreePropertyBrowser browser;
    QtPropertyEditorView* view = nullptr;
};

TEST_F(TreeBrowserTest, ViewSetUp)
{
    EXPECT_EQ(view->columnCount(), 2);
    EXPECT_EQ(view->headerItem()->text(0), "Property");
    EXPECT_EQ(view->headerItem()->text(1), "Value");
    EXPECT_EQ(view->iconSize(), QSize(18, 18));
    EXPECT_TRUE(view->alternatingRowColors());
    // With the edit key as the only trigger, Qt itself does not open an editor on a click; the
    // editing that starts on a press in the value column has to come from the view's own press
    // handling.
    EXPECT_EQ(view->editTriggers(), QAbstractItemView::EditKeyPressed);
    EXPECT_FALSE(view->header()->sectionsMovable());
    EXPECT_EQ(view->header()->sectionResizeMode(0), QHeaderView::Stretch);
    EXPECT_EQ(view->dragDropMode(), QAbstractItemView::InternalMove);
    EXPECT_TRUE(view->isAnimated());
    EXPECT_EQ(view->autoExpandDelay(), 2);
    EXPECT_EQ(view->sizeHint(), QSize(300, 200));
    EXPECT_EQ(browser.layout()->contentsMargins(), QMargins(0, 0, 0, 0));
}

TEST_F(TreeBrowserTest, ItemSignalsInOrderAndConnectableBySignature)
{
    const QMetaObject* mo = browser.metaObject();
    // indexOfSignal wants normalised signatures, hence no space after the comma in dropItem. The
    // SIGNAL and SLOT strings used for connecting may contain one, because Qt normalises those.
    const QList<int> order = {
        mo->indexOfSignal("rightButtonMenu(QTreeWidgetItem*)"),
        mo->indexOfSignal("mouseDoubleClickItem(QTreeWidgetItem*)"),
        mo->indexOfSignal("mousePressItem(QTreeWidgetItem*)"),
        mo->indexOfSignal("dropItem(QTreeWidgetItem*,QTreeWidgetItem*)"),
        mo->indexOfSignal("collapsed(QtBrowserItem*)"),
        mo->indexOfSignal("expanded(QtBrowserItem*)"),
    };
    for (int i = 0; i < order.size(); ++i) {
        // A missing signal has index -1. The rising indexes below also pin the order in which the
        // signals are declared.
        EXPECT_GE(order.at(i), 0);
        if (i > 0) {
            EXPECT_GT(order.at(i), order.at(i - 1));
        }
    }
    QSignalSpy spy(&browser, SIGNAL(rightButtonMenu(QTreeWidgetItem*)));
    EXPECT_TRUE(spy.isValid());
    QObject receiver;
    EXPECT_TRUE(QObject::connect(&browser, SIGNAL(dropItem(QTreeWidgetItem*, QTreeWidgetItem*)), &receiver,
                                 SLOT(deleteLater())));
}

// Answers in two stages, so a label ends as "Merkmal" only if the result of the first context is
// looked up again in the second. The non-ASCII letter in the intermediate text also shows that the
// second lookup receives it as UTF-8.
class TwoStageTranslator : public QTranslator
{
public:
    // A QTranslator with no file loaded reports itself empty; this one answers from code, so it
    // must say otherwise.
    bool isEmpty() const override { return false; }
    QString translate(const char* context, const char* source, const char*, int) const override
    {
        const QString c = QString::fromUtf8(context);
        const QString s = QString::fromUtf8(source);
        if (c == "QtTreePropertyBrowserPrivate" && s == "Property") {
            return QString::fromUtf8("Eigenschaft\xc3\xa4");
        }
        if (c == "QtTreePropertyBrowser" && s == QString::fromUtf8("Eigenschaft\xc3\xa4")) {
            return "Merkmal";
        }
        // A null string means no translation, which is why the "Value" label keeps its source
        // text.
        return QString();
    }
};

TEST(TreeBrowserHeaderTest, HeaderLabelsPassThroughBothContexts)
{
    TwoStageTranslator translator;
    QCoreApplication::installTranslator(&translator);
    QtTreePropertyBrowser browser;
    // The translator is installed only while the browser is constructed, so the labels checked
    // below must have been translated in the constructor.
    QCoreApplication::removeTranslator(&translator);
    auto* view = browser.findChild<QTreeWidget*>();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->headerItem()->text(0), "Merkmal");
    EXPECT_EQ(view->headerItem()->text(1), "Value");
}

TEST_F(TreeBrowserTest, RowsShowNameTagAndValue)
{
    QtVariantProperty* root = group("Image layer 0");
    root->setWhatsThis("imagelayers@0");
    QtVariantProperty* url = manager.addProperty(QtVariantPropertyManager::filePathTypeId(), "Url");
    url->setWhatsThis("url");
    url->setValue(QString("/data/a.tif"));
    QtVariantProperty* opacity = manager.addProperty(QVariant::Double, "Opacity");
    opacity->setWhatsThis("opacity");
    opacity->setValue(0.5);
    root->addSubProperty(url);
    root->addSubProperty(opacity);
    QtBrowserItem* top = browser.addProperty(root);
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->property(), root);
    ASSERT_EQ(top->children().size(), 2);
    EXPECT_EQ(top->children().at(0)->property(), url);
    EXPECT_EQ(top->children().at(0)->parent(), top);
    // A browser item knows its browser, its parent item and its property, so the structure can be
    // walked without touching the tree widget.
    EXPECT_EQ(top->children().at(0)->browser(), &browser);
    EXPECT_EQ(manager.propertyType(top->children().at(0)->property()), QtVariantPropertyManager::filePathTypeId());

    ASSERT_EQ(view->topLevelItemCount(), 1);
    QTreeWidgetItem* rootItem = view->topLevelItem(0);
    EXPECT_EQ(rootItem->text(0), "Image layer 0");
    EXPECT_EQ(rootItem->whatsThis(0), "imagelayers@0");
    ASSERT_EQ(rootItem->childCount(), 2);
    QTreeWidgetItem* urlItem = rootItem->child(0);
    EXPECT_EQ(urlItem->text(0), "Url");
    EXPECT_EQ(urlItem->whatsThis(0), "url");
    EXPECT_EQ(urlItem->text(1), "/data/a.tif");
    // Compared with the property's own display text, so the test does not fix how many decimals a
    // double shows.
    EXPECT_EQ(rootItem->child(1)->text(1), opacity->displayText());

    // The changes below are checked through the same urlItem pointer: a row is updated in place,
    // not replaced.
    url->setValue(QString("/data/b.tif"));
    EXPECT_EQ(urlItem->text(1), "/data/b.tif");
    url->setPropertyName("Address");
    EXPECT_EQ(urlItem->text(0), "Address");
    // A filter change refreshes the row without changing its text.
    url->setAttribute("filter", QString("*.tif"));
    EXPECT_EQ(urlItem->text(1), "/data/b.tif");
}

TEST_F(TreeBrowserTest, EnabledStateTogglesItemIsEnabled)
{
    QtVariantProperty* root = group("root");
    QtVariantProperty* child = text("child");
    root->addSubProperty(child);
    browser.addProperty(root);
    QTreeWidgetItem* rootItem = view->topLevelItem(0);
    QTreeWidgetItem* childItem = rootItem->child(0);
    EXPECT_TRUE(rootItem->flags() & Qt::ItemIsEnabled);
    EXPECT_TRUE(childItem->flags() & Qt::ItemIsEditable);

    // Disabling a property also disables the rows beneath it, although the child's own state is
    // untouched; enabling the root therefore brings the child back.
    root->setEnabled(false);
    EXPECT_FALSE(rootItem->flags() & Qt::ItemIsEnabled);
    EXPECT_FALSE(childItem->flags() & Qt::ItemIsEnabled);
    root->setEnabled(true);
    EXPECT_TRUE(rootItem->flags() & Qt::ItemIsEnabled);
    EXPECT_TRUE(childItem->flags() & Qt::ItemIsEnabled);

    // Now the child is disabled in its own right, so enabling the root again must not enable it.
    child->setEnabled(false);
    root->setEnabled(false);
    root->setEnabled(true);
    EXPECT_FALSE(childItem->flags() & Qt::ItemIsEnabled);
}

TEST_F(TreeBrowserTest, SubPropertiesAtFirstAndLastPositionAndRemoval)
{
    QtVariantProperty* root = group("root");
    browser.addProperty(root);
    QtVariantProperty* b = text("b");
    QtVariantProperty* a = text("a");
    QtVariantProperty* c = text("c");
    root->addSubProperty(b);
    // With no property to insert after, the new one goes to the front, ahead of b, while
    // addSubProperty appends. The result is a, b, c.
    root->insertSubProperty(a, nullptr);
    root->addSubProperty(c);
    QTreeWidgetItem* rootItem = view->topLevelItem(0);
    ASSERT_EQ(rootItem->childCount(), 3);
    EXPECT_EQ(rootItem->child(0)->text(0), "a");
    EXPECT_EQ(rootItem->child(1)->text(0), "b");
    EXPECT_EQ(rootItem->child(2)->text(0), "c");
    root->removeSubProperty(b);
    ASSERT_EQ(rootItem->childCount(), 2);
    EXPECT_EQ(rootItem->child(1)->text(0), "c");
    // Deleting a property takes its row out just as removeSubProperty does, with no separate call
    // to the browser.
    delete c;
    EXPECT_EQ(rootItem->childCount(), 1);
}

TEST_F(TreeBrowserTest, DeletingATopLevelPropertyRemovesItsRows)
{
    QtVariantProperty* first = group("first");
    first->addSubProperty(text("x"));
    QtVariantProperty* second = group("second");
    browser.addProperty(first);
    browser.addProperty(second);
    ASSERT_EQ(view->topLevelItemCount(), 2);
    delete first;
    EXPECT_EQ(view->topLevelItemCount(), 1);
    // The deleted property must leave the browser's list as well as the tree. Below, first is only
    // compared as an address and not followed.
    EXPECT_EQ(browser.properties(), QList<QtProperty*>{second});
    EXPECT_EQ(browser.topLevelItems().size(), 1);
    EXPECT_FALSE(manager.properties().contains(first));
}

TEST_F(TreeBrowserTest, ExpansionOfBrowserItems)
{
    QtVariantProperty* root = group("root");
    root->addSubProperty(text("child"));
    QtBrowserItem* item = browser.addProperty(root);
    // The spies start after the item has been added, so its initial expansion is not counted.
    QSignalSpy collapsed(&browser, SIGNAL(collapsed(QtBrowserItem*)));
    QSignalSpy expanded(&browser, SIGNAL(expanded(QtBrowserItem*)));
    EXPECT_TRUE(browser.isExpanded(item));
    browser.setExpanded(item, false);
    EXPECT_FALSE(browser.isExpanded(item));
    EXPECT_FALSE(view->topLevelItem(0)->isExpanded());
    browser.setExpanded(item, true);
    EXPECT_TRUE(browser.isExpanded(item));
    ASSERT_EQ(collapsed.count(), 1);
    // The signal carries the browser item, not the tree row, so a receiver can get at the property
    // directly.
    EXPECT_EQ(collapsed.at(0).at(0).value<QtBrowserItem*>(), item);
    EXPECT_EQ(expanded.count(), 1);

    // Items without a row here: false, and no effect.
    EXPECT_FALSE(browser.isExpanded(nullptr));
    browser.setExpanded(nullptr, true);
    QtTreePropertyBrowser other;
    // The foreign item shares this manager but lives in another browser, so the first browser has
    // no row for it. Asking about it gives false although it is expanded at home.
    other.setFactoryForManager(&manager, &factory);
    QtBrowserItem* foreign = other.addProperty(group("elsewhere"));
    EXPECT_FALSE(browser.isExpanded(foreign));
    browser.setExpanded(foreign, false);
    EXPECT_TRUE(other.isExpanded(foreign));
}

TEST_F(TreeBrowserTest, CurrentItemFollowsTheTreeBothWays)
{
    QtBrowserItem* a = browser.addProperty(text("a"));
    QtBrowserItem* b = browser.addProperty(text("b"));
    // Selecting in the browser moves the tree's current row, and selecting in the tree moves the
    // browser's current item; the two must not drift apart.
    browser.setCurrentItem(b);
    EXPECT_EQ(view->currentItem(), view->topLevelItem(1));
    view->setCurrentItem(view->topLevelItem(0));
    EXPECT_EQ(browser.currentItem(), a);
}

TEST_F(TreeBrowserTest, RightButtonMenuOverARowOnly)
{
    browser.addProperty(text("first"));
    browser.addProperty(text("second"));
    show();
    QSignalSpy spy(&browser, SIGNAL(rightButtonMenu(QTreeWidgetItem*)));
    QTreeWidgetItem* second = view->topLevelItem(1);
    const QPoint onRow = centre(second);
    QContextMenuEvent menu(QContextMenuEvent::Mouse, onRow, view->viewport()->mapToGlobal(onRow));
    // sendEvent delivers at once, so the spy can be read without running the event loop.
    QApplication::sendEvent(view->viewport(), &menu);
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).value<QTreeWidgetItem*>(), second);

    const QPoint below(20, view->viewport()->height() - 5);
    // Guards the check that follows: if a row reached down this far, the event would hit it and
    // the test would prove nothing about empty space.
    ASSERT_EQ(view->itemAt(below), nullptr);
    QContextMenuEvent empty(QContextMenuEvent::Mouse, below, view->viewport()->mapToGlobal(below));
    QApplication::sendEvent(view->viewport(), &empty);
    EXPECT_EQ(spy.count(), 1);
}

TEST_F(TreeBrowserTest, DoubleClickLetsTheViewReactFirst)
{
    QtVariantProperty* root = group("root");
    root->addSubProperty(text("child"));
    browser.addProperty(root);
    show();
    QTreeWidgetItem* rootItem = view->topLevelItem(0);
    ASSERT_TRUE(rootItem->isExpanded());
    // Starts as true and is overwritten when the signal arrives. The row is expanded beforehand,
    // so a false value shows that the tree had already collapsed it by the time the signal was
    // sent.
    bool expandedWhenSignalled = true;
    QObject::connect(&browser, &QtTreePropertyBrowser::mouseDoubleClickItem,
                     [&](QTreeWidgetItem* item) { expandedWhenSignalled = item->isExpanded(); });
    QSignalSpy spy(&browser, SIGNAL(mouseDoubleClickItem(QTreeWidgetItem*)));
    // A double click arrives after the press and release of its first click.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, centre(rootItem));
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, centre(rootItem));
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).value<QTreeWidgetItem*>(), rootItem);
    EXPECT_FALSE(expandedWhenSignalled);
}

// A branch: layers-0 { style-1 { a, b-c }, plain { d }, solo-leaf }.
class BranchTest : public TreeBrowserTest
{
protected:
    // The virtual SetUp runs before the test body, so the branch is in place but not yet shown;
    // tests that click call show() themselves.
    void SetUp() override
    {
        TreeBrowserTest::SetUp();
        build();
    }

    // Builds the same branch each time from new properties and does not clear anything, so a test
    // that rebuilds must empty the browser and the manager first. The hyphens in the names matter,
    // since the press and drop rules look at them.
    void build()
    {
        QtVariantProperty* top = group("layers-0");
        QtVariantProperty* style = group("style-1");
        style->addSubProperty(text("a"));
        style->addSubProperty(text("b-c"));
        QtVariantProperty* plain = group("plain");
        plain->addSubProperty(text("d"));
        top->addSubProperty(style);
        top->addSubProperty(plain);
        top->addSubProperty(text("solo-leaf"));
        browser.addProperty(top);
        browser.addProperty(group("other-top"));
    }

    // Looks the row up afresh by its exact name at any depth. Names are unique within the branch,
    // so the first match is the only one; an unknown name gives null.
    QTreeWidgetItem* item(const QString& name) const
    {
        const QList<QTreeWidgetItem*> found = view->findItems(name, Qt::MatchExactly | Qt::MatchRecursive);
        return found.isEmpty() ? nullptr : found.first();
    }

    // Presses in the name column, because a left press in the value column would open an editor.
    // The release completes the click, so the next press starts from a clean state.
    void press(QTreeWidgetItem* target, Qt::MouseButton button = Qt::LeftButton)
    {
        QTest::mousePress(view->viewport(), button, Qt::NoModifier, centre(target));
        QTest::mouseRelease(view->viewport(), button, Qt::NoModifier, centre(target));
    }
};

TEST_F(BranchTest, KitFlagsBeforeAnyPress)
{
    const Qt::ItemFlags flags = item("b-c")->flags();
    EXPECT_TRUE(flags & Qt::ItemIsDragEnabled);
    EXPECT_TRUE(flags & Qt::ItemIsDropEnabled);
    EXPECT_TRUE(flags & Qt::ItemIsEditable);
    EXPECT_TRUE(flags & Qt::ItemIsEnabled);
}

TEST_F(BranchTest, PressResetsTheFlagsOfItsBranch)
{
    show();
    QSignalSpy spy(&browser, SIGNAL(mousePressItem(QTreeWidgetItem*)));
    // "a" has no hyphen, so the press is not signalled, yet the flags of its whole branch are
    // still reset.
    press(item("a"));
    EXPECT_EQ(spy.count(), 0);

    struct Case
    {
        const char* name;
        Qt::ItemFlags flags;
    };
    // Only style-1 ends up draggable: it has a hyphen, a parent and children. By contrast layers-0
    // has no parent, plain has no hyphen, and solo-leaf and b-c have no children.
    const QList<Case> cases = {
        {"layers-0", flags43}, {"style-1", flags39}, {"a", flags43},         {"b-c", flags43},
        {"plain", flags43},    {"d", flags43},       {"solo-leaf", flags43},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(item(c.name)->flags(), c.flags);
    }
    // The other branch keeps the kit's flags.
    EXPECT_TRUE(item("other-top")->flags() & Qt::ItemIsDragEnabled);
}

TEST_F(BranchTest, PressOnAHyphenatedItemIsSignalled)
{
    show();
    QSignalSpy spy(&browser, SIGNAL(mousePressItem(QTreeWidgetItem*)));
    press(item("style-1"));
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).value<QTreeWidgetItem*>(), item("style-1"));
    // This press fails on two counts, the right button and the missing hyphen, and must add no
    // signal.
    press(item("plain"), Qt::RightButton);
    EXPECT_EQ(spy.count(), 1);
    // Pressing below the rows changes nothing.
    QTest::mousePress(view->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(10, view->viewport()->height() - 3));
    EXPECT_EQ(spy.count(), 1);
}

TEST_F(BranchTest, PressEnablesAnItemTheKitDisabled)
{
    show();
    QtBrowserItem* top = browser.topLevelItems().first();
    // Child 1 of the top item is plain, and its child 0 is d.
    QtProperty* d = top->children().at(1)->children().at(0)->property();
    d->setEnabled(false);
    EXPECT_FALSE(item("d")->flags() & Qt::ItemIsEnabled);
    // The press lands on the top item but rewrites every row below it, so d gets the full 43,
    // including the enabled bit that its property had taken away.
    press(item("layers-0"));
    EXPECT_EQ(item("d")->flags(), flags43);
    // Until the kit updates it again.
    d->setToolTip("changed");
    EXPECT_EQ(item("d")->flags(), flags43 & ~Qt::ItemIsEnabled);
}

TEST_F(BranchTest, LeftPressInTheValueColumnStartsEditing)
{
    QtProperty* solo = browser.topLevelItems().first()->children().at(2)->property();
    static_cast<QtVariantProperty*>(solo)->setValue(QString("v"));
    show();
    // There is no release here: the editor has to open on the press itself. Open editors are
    // children of the viewport, which is where the test looks for one.
    QTest::mousePress(view->viewport(), Qt::LeftButton, Qt::NoModifier, centre(item("solo-leaf"), 1));
    auto* edit = view->viewport()->findChild<QLineEdit*>();
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->text(), "v");
}

TEST_F(BranchTest, ValueLessRowsToggleNearTheLeftEdgeWhenMarked)
{
    browser.setRootIsDecorated(false);
    // Both settings matter here: without root decoration there is no branch arrow at the top
    // level, and marking makes rows without a value act as headings with a toggle area at the
    // left.
    browser.setPropertiesWithoutValueMarked(true);
    show();
    QTreeWidgetItem* top = item("layers-0");
    ASSERT_TRUE(top->isExpanded());
    // x = 5 lies inside the toggle area and x = 60 outside it, on the same row. The second press
    // leaves the row collapsed, which shows that it did not toggle back.
    const QPoint left(5, view->visualItemRect(top).center().y());
    QTest::mousePress(view->viewport(), Qt::LeftButton, Qt::NoModifier, left);
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, Qt::NoModifier, left);
    EXPECT_FALSE(top->isExpanded());
    // Further right nothing toggles.
    const QPoint middle(60, view->visualItemRect(top).center().y());
    QTest::mousePress(view->viewport(), Qt::LeftButton, Qt::NoModifier, middle);
    EXPECT_FALSE(top->isExpanded());
}

// Qt delivers drops only inside a drag that started in the view, which a
// headless test cannot run; the view's drop handler is called directly.
class DropProbeView : public QtPropertyEditorView
{
public:
    using QtPropertyEditorView::dropEvent;

    // layers-0 { style-1 { a, b-c }, plain { d }, solo-leaf }, other-top.
    DropProbeView()
    {
        // Builds the rows straight from tree items, without a browser or properties. Each item is
        // owned by the parent it is constructed with, and the view owns the top-level ones.
        setColumnCount(2);
        auto* top = new QTreeWidgetItem(this, QStringList{"layers-0"});
        auto* style = new QTreeWidgetItem(top, QStringList{"style-1"});
        new QTreeWidgetItem(style, QStringList{"a"});
        new QTreeWidgetItem(style, QStringList{"b-c"});
        auto* plain = new QTreeWidgetItem(top, QStringList{"plain"});
        new QTreeWidgetItem(plain, QStringList{"d"});
        new QTreeWidgetItem(top, QStringList{"solo-leaf"});
        new QTreeWidgetItem(this, QStringList{"other-top"});
        // A row inside a collapsed parent has no rectangle, so everything is expanded before any
        // test asks for a centre.
        expandAll();
        resize(300, 300);
        show();
    }

    QTreeWidgetItem* item(const QString& name) const
    {
        // value(0) gives a null pointer when the list is empty, where at(0) would assert.
        return findItems(name, Qt::MatchExactly | Qt::MatchRecursive).value(0);
    }

    QPoint centre(const QString& name) const { return visualItemRect(item(name)).center(); }

    // A press is what makes the view remember its dragged item; drop() relies on a press() before
    // it.
    void press(const QString& name)
    {
        QTest::mousePress(viewport(), Qt::LeftButton, Qt::NoModifier, centre(name));
        QTest::mouseRelease(viewport(), Qt::LeftButton, Qt::NoModifier, centre(name));
    }

    // Hands the view a drop with nothing but a position and a move action. The mime data is empty,
    // so the outcome depends on the row under the position and on the item pressed before.
    void drop(const QPoint& pos)
    {
        QMimeData mime;
        QDropEvent event(pos, Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
        dropEvent(&event);
    }
};

TEST(DropRuleTest, DropNeedsThePressedItemsParentAndAHyphen)
{
    browser_test::registerTypes();
    DropProbeView view;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    QSignalSpy spy(&view, SIGNAL(dropItem(QTreeWidgetItem*, QTreeWidgetItem*)));

    // Nothing pressed yet: no drop.
    view.drop(view.centre("solo-leaf"));
    EXPECT_EQ(spy.count(), 0);

    // One press serves all the cases below, so a drop, taken or refused, must leave the pressed
    // item remembered.
    view.press("style-1");
    ASSERT_EQ(view.pressedItem(), view.item("style-1"));
    struct Case
    {
        const char* target;
        bool accepted;
    };
    const QList<Case> cases = {
        {"solo-leaf", true},  // sibling with a hyphen
        {"style-1", true},    // the dragged item itself
        {"plain", false},     // sibling without a hyphen
        {"b-c", false},       // other parent
        {"other-top", false}, // top level, other parent
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        // Clearing first makes the count apply to this case alone.
        spy.clear();
        view.drop(view.centre(c.target));
        ASSERT_EQ(spy.count(), c.accepted ? 1 : 0);
        if (c.accepted) {
            // The target comes first and the dragged item second; a receiver that swaps them would
            // move the wrong row.
            EXPECT_EQ(spy.at(0).at(0).value<QTreeWidgetItem*>(), view.item(c.target));
            EXPECT_EQ(spy.at(0).at(1).value<QTreeWidgetItem*>(), view.item("style-1"));
        }
    }
    spy.clear();
    // Below the last row there is no target item, so there is nothing to signal.
    view.drop(QPoint(10, view.viewport()->height() - 3));
    EXPECT_EQ(spy.count(), 0);

    // Two top-level items share their (absent) parent.
    view.press("other-top");
    view.drop(view.centre("layers-0"));
    EXPECT_EQ(spy.count(), 1);

    // A refused drop leaves the tree as it was.
    view.press("style-1");
    // The view is in charge of its own rows, so a refused drop must not fall through to a move by
    // the tree widget. style-1 stays first of three.
    view.drop(view.centre("plain"));
    EXPECT_EQ(view.item("layers-0")->child(0)->text(0), "style-1");
    EXPECT_EQ(view.item("layers-0")->childCount(), 3);
}

TEST(DropRuleTest, ADeletedPressedItemIsForgotten)
{
    browser_test::registerTypes();
    DropProbeView view;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    QSignalSpy spy(&view, SIGNAL(dropItem(QTreeWidgetItem*, QTreeWidgetItem*)));
    view.press("style-1");
    // Deletes the row while the view still remembers it from the press; the view has to drop its
    // pointer at this moment.
    delete view.item("style-1");
    EXPECT_EQ(view.pressedItem(), nullptr);
    // solo-leaf would accept style-1 if it were still there, so the refusal comes from the
    // forgotten item alone.
    view.drop(view.centre("solo-leaf"));
    EXPECT_EQ(spy.count(), 0);
}

TEST_F(BranchTest, BrowserRelaysTheViewsItemSignalsUnchanged)
{
    QSignalSpy menu(&browser, SIGNAL(rightButtonMenu(QTreeWidgetItem*)));
    QSignalSpy dclick(&browser, SIGNAL(mouseDoubleClickItem(QTreeWidgetItem*)));
    QSignalSpy pressSpy(&browser, SIGNAL(mousePressItem(QTreeWidgetItem*)));
    QSignalSpy drop(&browser, SIGNAL(dropItem(QTreeWidgetItem*, QTreeWidgetItem*)));
    QTreeWidgetItem* a = item("style-1");
    QTreeWidgetItem* b = item("solo-leaf");
    // The signals are emitted by hand, so this tests the relay alone and not the mouse handling. a
    // and b are different rows, which lets the dropItem checks notice swapped arguments.
    emit view->rightButtonMenu(a);
    emit view->mouseDoubleClickItem(a);
    emit view->mousePressItem(b);
    emit view->dropItem(b, a);
    ASSERT_EQ(menu.count(), 1);
    EXPECT_EQ(menu.at(0).at(0).value<QTreeWidgetItem*>(), a);
    ASSERT_EQ(dclick.count(), 1);
    ASSERT_EQ(pressSpy.count(), 1);
    EXPECT_EQ(pressSpy.at(0).at(0).value<QTreeWidgetItem*>(), b);
    ASSERT_EQ(drop.count(), 1);
    EXPECT_EQ(drop.at(0).at(0).value<QTreeWidgetItem*>(), b);
    EXPECT_EQ(drop.at(0).at(1).value<QTreeWidgetItem*>(), a);
}

TEST_F(BranchTest, RebuildDoesNotLeaveThePressedItemDangling)
{
    show();
    press(item("style-1"));
    ASSERT_EQ(view->pressedItem(), item("style-1"));
    // The rows go first, then the properties, and a new branch with the same names takes their
    // place. The view must not mistake the new style-1 for the old pressed item.
    browser.clear();
    manager.clear();
    build();
    EXPECT_EQ(view->pressedItem(), nullptr);
}

// A panel that rebuilds its whole tree from its document whenever a value
// changes, deleting the property whose signal is being delivered.
class RebuildingPanelTest : public TreeBrowserTest
{
protected:
    void SetUp() override
    {
        TreeBrowserTest::SetUp();
        // Connected before the first build, so build()'s own setValue calls reach the handler too;
        // the building flag keeps them from starting another rebuild.
        QObject::connect(&manager, &QtVariantPropertyManager::valueChanged,
                         [this](QtProperty* p, const QVariant& v) { onValueChanged(p, v); });
        build();
    }

    // Makes new properties from the document and points number, path, color and rootItem at them.
    // Tests must therefore read these members again after a change and keep no copies from before
    // it.
    void build()
    {
        building = true;
        QtVariantProperty* root = group("layer");
        number = manager.addProperty(QVariant::Int, "number");
        number->setValue(document.value("number").toInt());
        path = manager.addProperty(QtVariantPropertyManager::filePathTypeId(), "url");
        path->setValue(document.value("url"));
        color = manager.addProperty(QVariant::Color, "color");
        color->setValue(QColor(document.value("color")));
        root->addSubProperty(number);
        root->addSubProperty(path);
        root->addSubProperty(color);
        rootItem = browser.addProperty(root);
        building = false;
    }

    // Runs inside the manager's valueChanged. The new value is written to the document first,
    // because clearing the manager deletes p, and build() then reads the value back from there.
    void onValueChanged(QtProperty* p, const QVariant& v)
    {
        if (building) {
            return;
        }
        // Only the pointer's identity is used: the panel's own records.
        if (p == number) {
            document["number"] = QString::number(v.toInt());
        } else if (p == path) {
            document["url"] = v.toString();
        } else if (p == color) {
            document["color"] = v.value<QColor>().name();
        } else {
            // The sub-properties of the colour also announce their values through this manager.
            // They are not panel records, so they cause no rebuild themselves.
            return;
        }
        ++rebuilds;
        // The browser lets go of its rows before the manager deletes the properties, and both are
        // empty when build() adds the new ones.
        browser.clear();
        manager.clear();
        build();
    }

    // The only state that survives a rebuild, held as text. A value that did not reach it is lost
    // when the properties are made again.
    QMap<QString, QString> document{{"number", "1"}, {"url", "/old.tif"}, {"color", "#000000"}};
    QtVariantProperty* number = nullptr;
    QtVariantProperty* path = nullptr;
    QtVariantProperty* color = nullptr;
    QtBrowserItem* rootItem = nullptr;
    bool building = false;
    // Counts changes from outside only, since the building flag returns early during a build.
    int rebuilds = 0;
};

TEST_F(RebuildingPanelTest, RebuildFromCode)
{
    // The property is deleted before this call returns. The next use of number is the new
    // property, which already holds 5 from the document.
    number->setValue(5);
    EXPECT_EQ(rebuilds, 1);
    EXPECT_EQ(number->value().toInt(), 5);
    // Lets work that was put off during the rebuild run, so a late access to a deleted row would
    // show up here.
    QCoreApplication::processEvents();
    ASSERT_EQ(view->topLevelItemCount(), 1);
    EXPECT_EQ(view->topLevelItem(0)->child(0)->text(1), "5");
}

TEST_F(RebuildingPanelTest, RebuildFromACompoundSubProperty)
{
    // Sub-property 1 is the green channel. Setting it to 255 turns #000000 into #00ff00, which
    // changes the colour and so deletes green in the middle of its own signal.
    auto* green = manager.variantProperty(color->subProperties().at(1));
    ASSERT_NE(green, nullptr);
    green->setValue(255);
    QCoreApplication::processEvents();
    // The exact number is left open; what matters is that the document and the new colour property
    // agree.
    EXPECT_GE(rebuilds, 1);
    EXPECT_EQ(document["color"], "#00ff00");
    EXPECT_EQ(color->value().value<QColor>(), QColor(0, 255, 0));
}

TEST_F(RebuildingPanelTest, RebuildFromAnOpenSpinBox)
{
    show();
    browser.editItem(rootItem->children().at(0));
    auto* spin = view->viewport()->findChild<QSpinBox*>();
    ASSERT_NE(spin, nullptr);
    // The spin box passes the value on at once, so the rebuild happens while its own setValue is
    // still running and its property disappears beneath it.
    spin->setValue(8);
    EXPECT_EQ(rebuilds, 1);
    // Gives the old editor time to go away before the new row and property are checked.
    quorvia_test::spin(50);
    EXPECT_EQ(number->value().toInt(), 8);
    EXPECT_EQ(view->topLevelItem(0)->child(0)->text(1), "8");
}

TEST_F(RebuildingPanelTest, RebuildFromAnOpenFilePathEditorWritesNothingStale)
{
    show();
    browser.editItem(rootItem->children().at(1));
    auto* editor = view->viewport()->findChild<QtFilePathEditWidget*>();
    ASSERT_NE(editor, nullptr);
    editor->lineEdit()->setFocus();
    // Typing replaces a selection, so the result is "/new.tif" and not the old path with the keys
    // added.
    editor->lineEdit()->selectAll();
    QTest::keyClicks(editor->lineEdit(), "/new.tif");
    QTest::keyClick(editor->lineEdit(), Qt::Key_Return);
    // Return commits once. Losing the row or the focus during the rebuild must not commit a second
    // time.
    EXPECT_EQ(rebuilds, 1);
    EXPECT_EQ(document["url"], "/new.tif");
    // The old editor goes away later; whatever it still sends must not
    // reach the rebuilt properties.
    path->setValue(QString("/after.tif"));
    EXPECT_EQ(rebuilds, 2);
    quorvia_test::spin(50);
    EXPECT_EQ(document["url"], "/after.tif");
    EXPECT_EQ(path->value().toString(), "/after.tif");
    // Still 2 after the event loop has run: a late write from the old editor would have added a
    // third rebuild and put "/new.tif" back.
    EXPECT_EQ(rebuilds, 2);
}

TEST_F(TreeBrowserTest, KeysOnTheFilePathButtonReachTheDelegate)
{
    QtVariantProperty* path = manager.addProperty(QtVariantPropertyManager::filePathTypeId(), "url");
    path->setValue(QString("/keep.tif"));
    QtBrowserItem* item = browser.addProperty(path);
    show();

    // Escape on the button closes the editor without touching the value.
    browser.editItem(item);
    // The QPointer turns null when the editor is destroyed, which is how the test sees that it has
    // closed.
    QPointer<QtFilePathEditWidget> editor = view->viewport()->findChild<QtFilePathEditWidget*>();
    ASSERT_FALSE(editor.isNull());
    QTest::keyClick(editor->button(), Qt::Key_Escape);
    EXPECT_TRUE(quorvia_test::waitUntil(
        [&] {
            // The editor is removed with deleteLater, and handling ordinary events may leave such
            // deletions waiting. They are sent by type so that the wait can end.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return editor.isNull();
        },
        1000));
    EXPECT_EQ(path->value().toString(), "/keep.tif");

    // Return in the line edit commits the text and closes the editor.
    browser.editItem(item);
    editor = view->viewport()->findChild<QtFilePathEditWidget*>();
    ASSERT_FALSE(editor.isNull());
    // setText replaces the text without key presses, so the commit below comes from Return alone.
    editor->lineEdit()->setText("/typed.tif");
    QTest::keyClick(editor->lineEdit(), Qt::Key_Return);
    EXPECT_TRUE(quorvia_test::waitUntil(
        [&] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return editor.isNull();
        },
        1000));
    EXPECT_EQ(path->value().toString(), "/typed.tif");
    EXPECT_EQ(view->topLevelItem(0)->text(1), "/typed.tif");
}

// One row of each editor type, drawn.
TEST_F(TreeBrowserTest, GrabShowsARowOfEachEditorType)
{
    QtVariantProperty* root = group("all types");
    const QList<int> types = {QVariant::Bool,
                              QVariant::Int,
                              QVariant::Double,
                              QVariant::String,
                              QVariant::Color,
                              QtVariantPropertyManager::enumTypeId(),
                              QtVariantPropertyManager::filePathTypeId(),
                              QVariant::Font,
                              QVariant::Cursor};
    for (int type : types) {
        QtVariantProperty* p = manager.addProperty(type, QMetaType::typeName(type));
        if (type == QtVariantPropertyManager::enumTypeId()) {
            // An enum property has no choices until it is given names; two are enough to fill its
            // combo box.
            p->setAttribute("enumNames", QStringList{"first", "second"});
        }
        if (type == QtVariantPropertyManager::filePathTypeId()) {
            p->setValue(QString("/data/world.tif"));
        }
        if (type == QVariant::Color) {
            p->setValue(QColor(Qt::red));
        }
        root->addSubProperty(p);
    }
    QtBrowserItem* top = browser.addProperty(root);
    // Colour and font bring sub-rows of their own. Collapsing them keeps the picture to one row
    // per type.
    for (QtBrowserItem* child : top->children()) {
        browser.setExpanded(child, false);
    }
    browser.resize(420, 420);
    show();
    QTreeWidgetItem* rootItem = view->topLevelItem(0);
    ASSERT_EQ(rootItem->childCount(), types.size());
    for (int i = 0; i < rootItem->childCount(); ++i) {
        // Persistent editors can all be open at once, whereas normal editing opens one at a time.
        view->openPersistentEditor(rootItem->child(i), 1);
    }
    quorvia_test::spin(50);
    for (int i = 0; i < rootItem->childCount(); ++i) {
        SCOPED_TRACE(rootItem->child(i)->text(0).toStdString());
        // Returns the editor opened for the cell above; the width check then catches one that was
        // created but squeezed to almost nothing.
        QWidget* editor = view->itemWidget(rootItem->child(i), 1);
        ASSERT_NE(editor, nullptr);
        EXPECT_TRUE(editor->isVisible());
        EXPECT_GT(editor->width(), 20);
    }

    const QImage image = browser.grab().toImage();
    ASSERT_FALSE(image.isNull());
    // The red colour swatch and a variety of other colours are on screen.
    QSet<QRgb> colours;
    int red = 0;
    // Samples every second pixel both ways, a quarter of the image, which is enough to find a
    // swatch.
    for (int y = 0; y < image.height(); y += 2) {
        for (int x = 0; x < image.width(); x += 2) {
            const QColor c = image.pixelColor(x, y);
            colours.insert(c.rgb());
            // The condition adds 1 or 0. Thresholds are used instead of pure red so that small
            // differences in drawing do not matter.
            red += c.red() > 200 && c.green() < 60 && c.blue() < 60;
        }
    }
    EXPECT_GT(colours.size(), 10);
    EXPECT_GT(red, 4);
}

} // namespace
