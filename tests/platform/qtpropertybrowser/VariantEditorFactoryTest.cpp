// Editors of the variant factory, the file-path editor and factory joins.
#include "BrowserTestSupport.h"
#include "QtBoolEdit.h"
#include "QtColorEditWidget.h"
#include "QtFilePathEditWidget.h"
#include "QtFilePathEditorFactory.h"
#include "QtFontEditWidget.h"
#include "qteditorfactory.h"
#include "qttreepropertybrowser.h"
#include "qtvariantproperty.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <memory>

namespace {

class VariantFactoryTest : public ::testing::Test
{
protected:
    // Runs before the first fixture object is built, so it comes ahead of the construction of
    // valueSpy. A signal spy can store only arguments whose types are known to Qt's meta-type
    // system.
    static void SetUpTestSuite() { browser_test::registerTypes(); }
    void SetUp() override { factory.addPropertyManager(&manager); }
    // The chooser is a static setting that outlives a single test. FilePathEditorTest installs a
    // lambda that captures its own fixture, so the setting has to be emptied before that fixture
    // is destroyed.
    void TearDown() override { QtFilePathEditWidget::setFileChooser({}); }

    // An editor for p through the factory's untyped side, as a browser asks.
    QWidget* editorFor(QtProperty* p)
    {
        QtAbstractEditorFactoryBase* base = &factory;
        return base->createEditor(p, &parent);
    }

    // Members are destroyed in reverse order: the spy, the factory, the manager and this widget
    // last. The parent of the editors therefore still exists while the factory and the manager go
    // away.
    QWidget parent;
    QtVariantPropertyManager manager;
    QtVariantEditorFactory factory;
    // In each entry, index 0 is the property and index 1 its new value. The signal is matched by
    // its text at run time, so a changed signature would not be caught by the compiler.
    QSignalSpy valueSpy{&manager, SIGNAL(valueChanged(QtProperty*, const QVariant&))};
};

TEST_F(VariantFactoryTest, SubFactoriesInOrderWithFilePathBetweenFontAndEnum)
{
    QStringList order;
    // Children of a QObject are listed in the order they were added, so positions in this list
    // show the order in which the sub-factories were created.
    for (QObject* child : factory.children()) {
        order << child->metaObject()->className();
    }
    const int font = order.indexOf("QtFontEditorFactory");
    // indexOf gives -1 for a missing name. Without this stop, font + 1 would be 0 and the next
    // checks would compare with the wrong places.
    ASSERT_GE(font, 0);
    EXPECT_EQ(order.indexOf("QtFilePathEditorFactory"), font + 1);
    EXPECT_EQ(order.indexOf("QtEnumEditorFactory"), font + 2);
    EXPECT_EQ(order.first(), "QtSpinBoxFactory");
}

TEST_F(VariantFactoryTest, JoiningAManagerJoinsItsSubManagersToTheSubFactories)
{
    auto* filePathFactory = factory.findChild<QtFilePathEditorFactory*>();
    auto* spinBoxFactory = factory.findChild<QtSpinBoxFactory*>();
    ASSERT_NE(filePathFactory, nullptr);
    EXPECT_EQ(filePathFactory->propertyManagers().size(), 1);
    // The plain int manager and the int managers inside colour and font.
    EXPECT_EQ(spinBoxFactory->propertyManagers().size(), 3);
    // Leaving must undo the whole join, including the int managers nested in the colour and font
    // managers, so the spin box factory has to go from three managers to none.
    factory.removePropertyManager(&manager);
    EXPECT_TRUE(filePathFactory->propertyManagers().isEmpty());
    EXPECT_TRUE(spinBoxFactory->propertyManagers().isEmpty());
}

TEST_F(VariantFactoryTest, EachTypeGetsItsEditor)
{
    struct Case
    {
        int type;
        const char* editorClass;
    };
    const QList<Case> cases = {
        {QVariant::Bool, "QtBoolEdit"},
        {QVariant::Int, "QSpinBox"},
        {QVariant::Double, "QDoubleSpinBox"},
        {QVariant::String, "QLineEdit"},
        {QVariant::Color, "QtColorEditWidget"},
        {QtVariantPropertyManager::enumTypeId(), "QComboBox"},
        {QtVariantPropertyManager::filePathTypeId(), "QtFilePathEditWidget"},
        {QVariant::Font, "QtFontEditWidget"},
        {QVariant::Cursor, "QComboBox"},
    };
    for (const Case& c : cases) {
        // The same checks run for every row, so the trace adds the expected class to a failure
        // message to show which row it came from.
        SCOPED_TRACE(c.editorClass);
        QtVariantProperty* p = manager.addProperty(c.type, "p");
        QWidget* editor = editorFor(p);
        ASSERT_NE(editor, nullptr);
        // className() names the actual class of the object, so an editor of a derived class with
        // its own meta-object would fail here even though qobject_cast would accept it.
        EXPECT_STREQ(editor->metaObject()->className(), c.editorClass);
        EXPECT_EQ(editor->parentWidget(), &parent);
    }
    // Groups and flags have no editor of their own. The factory answers with null, so a caller has
    // to be ready for a property without a widget.
    EXPECT_EQ(editorFor(manager.addProperty(QtVariantPropertyManager::groupTypeId(), "g")), nullptr);
    EXPECT_EQ(editorFor(manager.addProperty(QtVariantPropertyManager::flagTypeId(), "f")), nullptr);
}

TEST_F(VariantFactoryTest, EditorsFollowAttributesAndCommitThroughTheManager)
{
    QtVariantProperty* i = manager.addProperty(QVariant::Int, "n");
    // Limits and value are set before the editor is opened, so the checks below show that a new
    // editor starts from the current state. The later change of the maximum covers an editor that
    // is already open.
    i->setAttribute("minimum", 1);
    i->setAttribute("maximum", 5);
    i->setValue(3);
    auto* spin = qobject_cast<QSpinBox*>(editorFor(i));
    ASSERT_NE(spin, nullptr);
    EXPECT_EQ(spin->minimum(), 1);
    EXPECT_EQ(spin->maximum(), 5);
    EXPECT_EQ(spin->value(), 3);
    // Drops the announcements made while the property was set up, so that the count below covers
    // the spin box's change alone.
    valueSpy.clear();
    spin->setValue(4);
    EXPECT_EQ(i->value().toInt(), 4);
    // The change goes from the editor to the manager, which in turn updates its editors. A count
    // of one shows that this round trip settles without a second announcement.
    EXPECT_EQ(valueSpy.count(), 1);
    i->setValue(2);
    EXPECT_EQ(spin->value(), 2);
    i->setAttribute("maximum", 10);
    EXPECT_EQ(spin->maximum(), 10);

    QtVariantProperty* d = manager.addProperty(QVariant::Double, "x");
    d->setAttribute("decimals", 4);
    auto* dspin = qobject_cast<QDoubleSpinBox*>(editorFor(d));
    ASSERT_NE(dspin, nullptr);
    EXPECT_EQ(dspin->decimals(), 4);

    QtVariantProperty* e = manager.addProperty(QtVariantPropertyManager::enumTypeId(), "e");
    e->setAttribute("enumNames", QStringList{"a", "b", "c"});
    auto* combo = qobject_cast<QComboBox*>(editorFor(e));
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->count(), 3);
    // The value of an enum property is the index of the chosen name, so picking the third entry,
    // "c", stores 2.
    combo->setCurrentIndex(2);
    EXPECT_EQ(e->value().toInt(), 2);

    QtVariantProperty* b = manager.addProperty(QVariant::Bool, "b");
    auto* check = qobject_cast<QtBoolEdit*>(editorFor(b));
    ASSERT_NE(check, nullptr);
    check->checkBox()->click();
    EXPECT_TRUE(b->value().toBool());
}

// The colour and font editors: a sample, its text and a "..." button holding
// the focus; they show the property's value, follow its changes and commit
// their own.
TEST_F(VariantFactoryTest, ColourAndFontEditorsShowFollowAndCommitTheirValue)
{
    // valueChanged of p itself; its sub-properties announce theirs too.
    const auto changesOf = [this](QtProperty* p) {
        // Counts the recorded signals whose first argument is p, which leaves out those sent for
        // its channels or font parts.
        int n = 0;
        for (const QList<QVariant>& args : valueSpy) {
            n += args.at(0).value<QtProperty*>() == p ? 1 : 0;
        }
        return n;
    };
    const auto rowOf = [](QWidget* editor) {
        // The search stays at direct children, so labels or buttons nested deeper in the editor do
        // not disturb the count of two.
        const QList<QLabel*> labels = editor->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly);
        auto* button = editor->findChild<QToolButton*>(QString(), Qt::FindDirectChildrenOnly);
        // ASSERT macros leave the enclosing function by a plain return, here the lambda and not
        // the test. That is also why the lambda must return void.
        ASSERT_EQ(labels.size(), 2);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->text(), "...");
        EXPECT_EQ(editor->focusProxy(), button);
    };

    QtVariantProperty* c = manager.addProperty(QVariant::Color, "c");
    c->setValue(QColor(10, 20, 30, 40));
    auto* colour = qobject_cast<QtColorEditWidget*>(editorFor(c));
    ASSERT_NE(colour, nullptr);
    rowOf(colour);
    EXPECT_EQ(colour->value(), QColor(10, 20, 30, 40));
    // Label 0 is the sample and label 1 the text. The alpha value stands apart in round brackets,
    // so (10, 20, 30, 40) reads "[10, 20, 30] (40)".
    EXPECT_EQ(colour->findChildren<QLabel*>().at(1)->text(), "[10, 20, 30] (40)");
    c->setValue(QColor(1, 2, 3));
    EXPECT_EQ(colour->value(), QColor(1, 2, 3));
    valueSpy.clear();
    // Sending the widget's own signal takes the place of a choice in the colour dialog, so the
    // commit path is tested without opening a dialog.
    emit colour->valueChanged(QColor(4, 5, 6));
    EXPECT_EQ(c->value().value<QColor>(), QColor(4, 5, 6));
    // Red, green and blue all differ between (1, 2, 3) and (4, 5, 6), yet the colour property
    // itself must announce the new colour once and not once per channel.
    EXPECT_EQ(changesOf(c), 1);

    QFont chosen("Sans", 17);
    QtVariantProperty* f = manager.addProperty(QVariant::Font, "f");
    auto* font = qobject_cast<QtFontEditWidget*>(editorFor(f));
    ASSERT_NE(font, nullptr);
    rowOf(font);
    // No value was set on this property, so the comparison shows that the editor starts with the
    // manager's default font.
    EXPECT_EQ(font->value(), f->value().value<QFont>());
    f->setValue(chosen);
    EXPECT_EQ(font->value(), chosen);
    // The family is taken from the font object, so the expected text follows what QFont reports
    // and not a literal repeated here.
    EXPECT_EQ(font->findChildren<QLabel*>().at(1)->text(), QString("[%1, 17]").arg(chosen.family()));
    chosen.setPointSize(19);
    valueSpy.clear();
    emit font->valueChanged(chosen);
    EXPECT_EQ(f->value().value<QFont>().pointSize(), 19);
    EXPECT_EQ(changesOf(f), 1);
}

TEST_F(VariantFactoryTest, LineEditsCommitWhenEditingFinishesUnlessReadOnly)
{
    QtVariantProperty* s = manager.addProperty(QVariant::String, "name");
    auto* edit = qobject_cast<QLineEdit*>(editorFor(s));
    ASSERT_NE(edit, nullptr);
    edit->setText("roads");
    // setText does not emit editingFinished, so the text is still pending and the property keeps
    // its empty default until the signal is sent.
    EXPECT_EQ(s->value().toString(), "");
    emit edit->editingFinished();
    EXPECT_EQ(s->value().toString(), "roads");

    QtVariantProperty* driver = manager.addProperty(QVariant::String, "driver");
    driver->setValue(QString("gdal"));
    driver->setAttribute("readOnly", true);
    auto* ro = qobject_cast<QLineEdit*>(editorFor(driver));
    ASSERT_NE(ro, nullptr);
    EXPECT_TRUE(ro->isReadOnly());
    // Read-only stops the user's typing, but code can still call setText and send the signal. The
    // check below therefore proves that the write to the property is refused as well, not just the
    // keyboard input.
    ro->setText("tms");
    emit ro->editingFinished();
    EXPECT_EQ(driver->value().toString(), "gdal");
    // Switching read-only off reaches the open editor.
    driver->setAttribute("readOnly", false);
    EXPECT_FALSE(ro->isReadOnly());
}

TEST_F(VariantFactoryTest, EditorOfADeletedPropertyWritesNowhere)
{
    QtVariantProperty* gone = manager.addProperty(QVariant::Int, "gone");
    auto* spin = qobject_cast<QSpinBox*>(editorFor(gone));
    QtVariantProperty* path = manager.addProperty(QtVariantPropertyManager::filePathTypeId(), "url");
    auto* pathEditor = qobject_cast<QtFilePathEditWidget*>(editorFor(path));
    ASSERT_NE(spin, nullptr);
    ASSERT_NE(pathEditor, nullptr);
    delete gone;
    delete path;
    // New properties of the same types are created after the deletion, so a leftover link from an
    // old editor to a newer property would show up as a changed value or a signal.
    QtVariantProperty* fresh = manager.addProperty(QVariant::Int, "fresh");
    QtVariantProperty* freshPath = manager.addProperty(QtVariantPropertyManager::filePathTypeId(), "url");
    valueSpy.clear();
    // The editors are still on screen and still send.
    spin->setValue(5);
    pathEditor->lineEdit()->setText("/stale.tif");
    emit pathEditor->lineEdit()->editingFinished();
    EXPECT_EQ(valueSpy.count(), 0);
    // The stale editors sent 5 and "/stale.tif". Both new properties must still hold their
    // defaults, 0 and the empty text.
    EXPECT_EQ(fresh->value().toInt(), 0);
    EXPECT_EQ(freshPath->value().toString(), "");
}

TEST_F(VariantFactoryTest, FactoryDeletesTheEditorsStillAlive)
{
    QtVariantProperty* s = manager.addProperty(QtVariantPropertyManager::filePathTypeId(), "url");
    auto factory2 = std::make_unique<QtVariantEditorFactory>();
    factory2->addPropertyManager(&manager);
    QtAbstractEditorFactoryBase* base = factory2.get();
    QPointer<QWidget> editor = base->createEditor(s, &parent);
    ASSERT_FALSE(editor.isNull());
    // The parent widget and the property are both still alive here, so the end of the editor can
    // come only from its factory. QPointer turns null when its object is destroyed, which makes
    // that visible.
    factory2.reset();
    EXPECT_TRUE(editor.isNull());
}

// The file-path editor ------------------------------------------------------

struct ChooserCall
{
    QString caption;
    QString start;
    QString filter;
};

// Adds a file-path property and a replacement for the file dialog. A click on the "..." button
// ends in the lambda below, which notes the arguments in calls and returns answer at once, so no
// test waits for a real dialog.
class FilePathEditorTest : public VariantFactoryTest
{
protected:
    void SetUp() override
    {
        // An override replaces the base SetUp, so it has to be called explicitly. Without it the
        // manager would not be joined to the factory and open() would have no editor to return.
        VariantFactoryTest::SetUp();
        property = manager.addProperty(QtVariantPropertyManager::filePathTypeId(), "url");
        QtFilePathEditWidget::setFileChooser(
            [this](QWidget*, const QString& caption, const QString& start, const QString& filter) {
                calls.append({caption, start, filter});
                // The lambda reads answer through the captured fixture at the time of the click,
                // so a test may set it after the editor is open.
                return answer;
            });
    }

    QtFilePathEditWidget* open()
    {
        auto* editor = qobject_cast<QtFilePathEditWidget*>(editorFor(property));
        // ASSERT macros need a function returning void, so this records the failure and goes on. A
        // test that cannot continue with null has to check the result again.
        EXPECT_NE(editor, nullptr);
        return editor;
    }

    QtVariantProperty* property = nullptr;
    QList<ChooserCall> calls;
    // Starts as a null string, which the editor takes as a cancelled dialog.
    QString answer;
};

TEST_F(FilePathEditorTest, WidgetLayout)
{
    QtFilePathEditWidget* editor = open();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->button()->text(), "...");
    EXPECT_EQ(editor->button()->width(), 20);
    // The focus proxy sends focus given to the whole editor on to the line edit, so a user can
    // type without clicking into the field first.
    EXPECT_EQ(editor->focusProxy(), editor->lineEdit());
    EXPECT_EQ(editor->focusPolicy(), Qt::StrongFocus);
    EXPECT_EQ(editor->lineEdit()->text(), "");
    EXPECT_EQ(editor->filter(), "");
}

TEST_F(FilePathEditorTest, TypingAPathCommitsIt)
{
    QtFilePathEditWidget* editor = open();
    // A hidden widget cannot take the keyboard focus, so parent and editor are shown before
    // setFocus.
    parent.show();
    editor->show();
    editor->lineEdit()->setFocus();
    QTest::keyClicks(editor->lineEdit(), "/maps/a.tif");
    EXPECT_EQ(property->value().toString(), "");
    // Return makes the line edit emit editingFinished, and that commits the text. The eleven typed
    // characters before it leave the property alone, so one announcement is expected in total.
    QTest::keyClick(editor->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(property->value().toString(), "/maps/a.tif");
    ASSERT_EQ(valueSpy.count(), 1);
    EXPECT_EQ(valueSpy.at(0).at(1).value<QVariant>().toString(), "/maps/a.tif");
}

TEST_F(FilePathEditorTest, FinishingUnchangedTextSendsNoManagerSignal)
{
    property->setValue(QString("a.tif"));
    QtFilePathEditWidget* editor = open();
    QSignalSpy editorSpy(editor, SIGNAL(valueChanged(const QString&)));
    valueSpy.clear();
    emit editor->lineEdit()->editingFinished();
    // The editor reports each finished edit, even with the same text. It is the manager that
    // compares with the stored path and stays silent, which is why the two counts differ.
    EXPECT_EQ(editorSpy.count(), 1);
    EXPECT_EQ(valueSpy.count(), 0);
}

TEST_F(FilePathEditorTest, ChooserStartsAtThePathWithTheFilterAndCommitsAtOnce)
{
    property->setValue(QString("/maps/old.tif"));
    property->setAttribute("filter", QString("*.tif;;*.img"));
    QtFilePathEditWidget* editor = open();
    EXPECT_EQ(editor->filter(), "*.tif;;*.img");
    answer = "/maps/new.img";
    // click() runs the whole chain before it returns: the chooser is asked, the line edit filled
    // and the property set. No editingFinished is needed for a chosen path.
    editor->button()->click();
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls.at(0).caption, "Choose a file");
    EXPECT_EQ(calls.at(0).start, "/maps/old.tif");
    EXPECT_EQ(calls.at(0).filter, "*.tif;;*.img");
    EXPECT_EQ(editor->lineEdit()->text(), "/maps/new.img");
    EXPECT_EQ(property->value().toString(), "/maps/new.img");
}

TEST_F(FilePathEditorTest, CancelledChooserKeepsEverything)
{
    property->setValue(QString("keep.shp"));
    QtFilePathEditWidget* editor = open();
    QSignalSpy editorSpy(editor, SIGNAL(valueChanged(const QString&)));
    valueSpy.clear();
    answer = QString();
    editor->button()->click();
    // Shows that the button did reach the chooser, so the unchanged text and the missing signals
    // below result from the null answer.
    EXPECT_EQ(calls.size(), 1);
    EXPECT_EQ(editor->lineEdit()->text(), "keep.shp");
    EXPECT_EQ(property->value().toString(), "keep.shp");
    EXPECT_EQ(editorSpy.count(), 0);
    EXPECT_EQ(valueSpy.count(), 0);
}

TEST_F(FilePathEditorTest, FilterChangedWhileOpenReachesTheNextClick)
{
    QtFilePathEditWidget* editor = open();
    // This text is not committed, so the property is still empty. If the filter change refilled
    // the whole editor from the property, "typed" would be lost.
    editor->lineEdit()->setText("typed");
    property->setAttribute("filter", QString("*.*"));
    EXPECT_EQ(editor->lineEdit()->text(), "typed");
    answer = QString();
    editor->button()->click();
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls.at(0).filter, "*.*");
}

TEST_F(FilePathEditorTest, TwoEditorsStayInStep)
{
    QtFilePathEditWidget* first = open();
    QtFilePathEditWidget* second = open();
    first->lineEdit()->setText("/a/b.png");
    // The commit travels from the first editor to the property and from there to the second
    // editor, which has no direct link to the first.
    emit first->lineEdit()->editingFinished();
    EXPECT_EQ(second->lineEdit()->text(), "/a/b.png");
    property->setValue(QString("/c.png"));
    EXPECT_EQ(first->lineEdit()->text(), "/c.png");
    EXPECT_EQ(second->lineEdit()->text(), "/c.png");
    // A destroyed editor is forgotten.
    delete first;
    // The property still has an open editor, so the update runs again. A pointer kept to the
    // deleted first editor would be used after its end here.
    property->setValue(QString("/d.png"));
    EXPECT_EQ(second->lineEdit()->text(), "/d.png");
}

class KeyRecorder : public QObject
{
public:
    QList<int> keys;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress) {
            keys << static_cast<QKeyEvent*>(event)->key();
        }
        // Returning false lets the event continue to its target, so recording keys does not change
        // how they are handled.
        return false;
    }
};

TEST_F(FilePathEditorTest, EscapeEnterAndReturnOnTheButtonGoOnToTheEditor)
{
    QtFilePathEditWidget* editor = open();
    KeyRecorder onEditor;
    KeyRecorder onButton;
    editor->installEventFilter(&onEditor);
    // Installed after the editor's filter, so it runs first.
    editor->button()->installEventFilter(&onButton);
    for (int key : {Qt::Key_Escape, Qt::Key_Enter, Qt::Key_Return}) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        // sendEvent delivers the event before it returns, so an event on the stack is enough.
        QApplication::sendEvent(editor->button(), &press);
        // A key event left unaccepted is open to the parent widgets, so a surrounding view can
        // still react to Escape or Enter pressed on the button.
        EXPECT_FALSE(press.isAccepted());
    }
    EXPECT_EQ(onEditor.keys, (QList<int>{Qt::Key_Escape, Qt::Key_Enter, Qt::Key_Return}));
    // Three keys give three entries on the button and three on the editor, so passing a key on
    // does not send it back to the button.
    EXPECT_EQ(onButton.keys.size(), 3);
}

// Several managers on one factory --------------------------------------------

TEST(FactoryJoinTest, SeveralManagersOnOneFactory)
{
    // This test has no fixture, so nothing else in it registers the types before the managers are
    // used.
    browser_test::registerTypes();
    QtVariantPropertyManager first;
    QtVariantPropertyManager second;
    QtVariantEditorFactory factory;
    QtTreePropertyBrowser browserA;
    QtTreePropertyBrowser browserB;
    browserA.setFactoryForManager(&first, &factory);
    browserA.setFactoryForManager(&first, &factory);
    browserB.setFactoryForManager(&second, &factory);
    browserA.setFactoryForManager(&second, &factory);
    // Four calls name two different managers. Neither repeating a join in one browser nor making
    // the same join from another browser adds a second entry.
    EXPECT_EQ(factory.propertyManagers().size(), 2);

    QtVariantProperty* a = first.addProperty(QVariant::Int, "a");
    QtVariantProperty* b = second.addProperty(QVariant::Int, "b");
    QWidget parent;
    QtAbstractEditorFactoryBase* base = &factory;
    auto* editA = qobject_cast<QSpinBox*>(base->createEditor(a, &parent));
    auto* editB = qobject_cast<QSpinBox*>(base->createEditor(b, &parent));
    ASSERT_NE(editA, nullptr);
    ASSERT_NE(editB, nullptr);
    // Each manager gets a different number, so an editor wired to the wrong manager would show in
    // the checks below.
    editA->setValue(7);
    editB->setValue(9);
    EXPECT_EQ(a->value().toInt(), 7);
    EXPECT_EQ(b->value().toInt(), 9);

    // Browser B still uses the second manager with the factory.
    browserA.unsetFactoryForManager(&second);
    EXPECT_EQ(factory.propertyManagers().size(), 2);
    // The factory gives up a manager when the last browser that uses them together lets go.
    // Browser A's release left two managers, and B's release now leaves one.
    browserB.unsetFactoryForManager(&second);
    EXPECT_EQ(factory.propertyManagers().size(), 1);

    // A destroyed manager leaves the factory.
    {
        // This manager dies at the end of the block while browser B still has it joined, so the
        // factory must drop it without any unset call.
        QtVariantPropertyManager third;
        browserB.setFactoryForManager(&third, &factory);
        EXPECT_EQ(factory.propertyManagers().size(), 2);
    }
    EXPECT_EQ(factory.propertyManagers().size(), 1);
}

} // namespace
