// The host's annotations: a document's block listed under "markerlist" and
// built in both views, edits saved with the document, the export command, and
// an SVG marker icon read through osgDB.
#include "AnnotatedMap.h"
#include "AnnotationProperty.h"
#include "AttributeEditDlg.h"
#include "HostPaths.h"
#include "MainWindow.h"
#include "PropertyWidget.h"
#include "ResourceTreeView.h"
#include "SceneWidget.h"
#include "TestSupport.h"
#include "osgApp.h"
#include "qttreepropertybrowser.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidgetItem>
#include <gtest/gtest.h>
#include <osgEarth/MapNode>
#include <osgEarthAnnotation/AnnotationRegistry>
#include <osgEarthAnnotation/PlaceNode>

TEST(MainWindowAnnotations, ADocumentsAnnotationsAreListedBuiltAndSaved)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = quorvia_test::writeAnnotatedMap(dir.path());
    ASSERT_FALSE(path.isEmpty());
    MainWindow window;
    QString error;
    ASSERT_TRUE(window.openDocument(path, &error)) << error.toStdString();
    SceneWidget* dock = window.sceneWidget();
    ASSERT_NE(dock->getTypeItem(SceneAnnotation), nullptr);
    ASSERT_EQ(dock->getTypeItem(SceneAnnotation)->childCount(), 2);
    EXPECT_EQ(dock->getTypeItem(SceneAnnotation)->child(0)->toolTip(0), "area");
    EXPECT_EQ(dock->getTypeItem(SceneAnnotation)->child(1)->toolTip(0), "mark");
    AnnotationProperty* panel = dock->getAnnotationProperty();
    ASSERT_NE(panel->annotationGroup3d(), nullptr);
    // Each view has its own map node, so the annotations are built twice, and each group must hang
    // under the node of its own view.
    EXPECT_EQ(panel->annotationGroup3d()->getParent(0), window.sceneRecord()->_mapNode.get());
    EXPECT_EQ(panel->annotationGroup2d()->getParent(0), window.sceneRecord()->_mapNode2d.get());
    EXPECT_EQ(panel->annotationGroup3d()->getNumChildren(), 2u);

    // A click shows the element's properties in the property dock.
    ResourceTreeView* tree = dock->getResourceTree();
    QTreeWidgetItem* area = dock->getTypeItem(SceneAnnotation)->child(0);
    // Emitting the signals bypasses the tree's own mouse handling, so the current item is set by
    // hand first, as a real click would do.
    tree->setCurrentItem(area);
    emit tree->mousePressItem(area, Qt::LeftButton);
    emit tree->mouseReleaseItem(area);
    ASSERT_NE(panel->setAnnotationPropert(), nullptr);
    const QList<QtBrowserItem*> shown = window.propertyWidget()->getBrowser()->topLevelItems();
    ASSERT_EQ(shown.size(), 1);
    // The browser must show the very property object the panel holds, not just one that looks like
    // it.
    EXPECT_EQ(shown.first()->property(), panel->setAnnotationPropert());

    // Hiding the place is stored in the document, which the host saves.
    panel->setVisibleLayer(dock->getTypeItem(SceneAnnotation)->child(1), false);
    const QString saved = dir.filePath("saved.earth");
    ASSERT_TRUE(window.saveDocument(saved, &error)) << error.toStdString();
    QFile file(saved);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(text.contains("<annotations>"));
    // The written map is loaded with both elements, so this text checks that the change made
    // through the panel reached the configuration that is saved.
    EXPECT_TRUE(text.contains("<visible>false</visible>"));
}

TEST(MainWindowAnnotations, SavingWhileTheTreeIsStillFillingSavesEveryAnnotation)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = quorvia_test::writeAnnotatedMap(dir.path());
    ASSERT_FALSE(path.isEmpty());
    // 10,000 more places than the annotated map's two: more than one slice.
    QString text;
    {
        // The inner block closes the file before it is opened again below for writing.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        text = QString::fromUtf8(file.readAll());
    }
    QString places;
    for (int i = 0; i < 10000; ++i) {
        // Longitudes run from -180 to 179 and then start over: i = 359 gives 179, i = 360 gives
        // -180, and the last, i = 9999, gives 99.
        places += QString("<place><text>many %1</text><position><long>%2</long><lat>10</lat><alt>0</alt></position>"
                          "</place>\n")
                      .arg(i)
                      .arg(i % 360 - 180);
    }
    // The closing tag is put back after the new places, so they land at the end of the block,
    // behind the polygon and the first place.
    text.replace("</annotations>", places + "</annotations>");
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text.toUtf8());
    }
    MainWindow window;
    QString error;
    ASSERT_TRUE(window.openDocument(path, &error)) << error.toStdString();
    SceneWidget* dock = window.sceneWidget();
    // This guards the point of the test: had the tree already finished filling, the save below
    // would prove nothing about saving halfway.
    ASSERT_TRUE(dock->annotationsReading());
    const QString saved = dir.filePath("saved.earth");
    ASSERT_TRUE(window.saveDocument(saved, &error)) << error.toStdString();
    QFile file(saved);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString written = QString::fromUtf8(file.readAll());
    // The count is the 10,000 added places plus the map's own one. The space after the tag name
    // keeps longer names out, and the saved form holds text as an attribute, although the input
    // above wrote it as a child element.
    EXPECT_EQ(written.count("<place "), 10001);
    EXPECT_EQ(written.count("<place text=\"many "), 10000);
    // The last place added is the one most likely to be lost if a save took just the part read so
    // far.
    EXPECT_TRUE(written.contains("\"many 9999\""));
    EXPECT_TRUE(written.contains("\"area\""));
    // The tree then fills with every element.
    EXPECT_TRUE(quorvia_test::waitUntil([&] { return !dock->annotationsReading(); }, 60000));
    EXPECT_EQ(dock->getTypeItem(SceneAnnotation)->childCount(), 10002);
}

TEST(MainWindowAnnotations, TheExportCommandIsOnThePlottingPage)
{
    MainWindow window;
    // The command is looked up by object name, and it must be enabled even with no document open.
    QAction* action = window.findChild<QAction*>("command_export_shapefile");
    ASSERT_NE(action, nullptr);
    EXPECT_TRUE(action->isEnabled());
}

TEST(MainWindowAnnotations, AnSvgMarkerIconIsReadThroughOsgDB)
{
    // The plugin path has to be set before createOne, because osgDB looks for an SVG reader at the
    // moment the icon is read.
    HostPaths::installPluginPath(quorvia_test::binaryDir() + "/bin");
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString svg = dir.filePath("pin.svg");
    ASSERT_NO_FATAL_FAILURE(quorvia_test::writeFile(svg,
                                                    R"(<svg xmlns="http://www.w3.org/2000/svg" width="32" height="32">)"
                                                    R"(<circle cx="16" cy="16" r="12" fill="#ff0000"/></svg>)"));
    osgEarth::Config place("place");
    place.add("text", "pin");
    place.add("icon", svg.toStdString());
    // The place is built from its configuration alone, without a map node. The ref_ptr owns the
    // node, and marker below is a plain pointer that is valid as long as node lives.
    osg::ref_ptr<osgEarth::Annotation::AnnotationNode> node =
        osgEarth::Annotation::AnnotationRegistry::instance()->createOne(nullptr, place, nullptr);
    auto* marker = dynamic_cast<osgEarth::Annotation::PlaceNode*>(node.get());
    ASSERT_NE(marker, nullptr);
    ASSERT_NE(marker->getIconImage(), nullptr);
    // A width and height above zero show that the file was decoded into pixels, not merely named
    // as the icon.
    EXPECT_GT(marker->getIconImage()->s(), 0);
    EXPECT_GT(marker->getIconImage()->t(), 0);
}

TEST(MainWindowAnnotations, AnAnnotationsMenuOpensItsAttributeEditor)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Settings go to the temporary directory so that a run does not depend on the user's own. This
    // has to come before the window, since a QSettings object created earlier keeps its path.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir.filePath("settings"));
    MainWindow window;
    QString error;
    ASSERT_TRUE(window.openDocument(quorvia_test::writeAnnotatedMap(dir.path()), &error)) << error.toStdString();
    window.show();
    SceneWidget* dock = window.sceneWidget();
    ResourceTreeView* tree = dock->getResourceTree();
    QTreeWidgetItem* mark = dock->getTypeItem(SceneAnnotation)->child(1);
    // The item must be expanded and scrolled into view, or visualItemRect would give no usable
    // spot for the right click.
    tree->expandItem(dock->getTypeItem(SceneAnnotation));
    tree->scrollToItem(mark);

    // The place's right-click menu offers its attributes.
    QStringList entries;
    // The timer is set before the event is sent, because an open menu can hold up sendEvent until
    // it closes. The lambda then runs inside that wait, notes the entries, triggers the attribute
    // command and closes the menu so the test can go on.
    QTimer::singleShot(50, [&] {
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            for (QAction* a : menu->actions()) {
                entries << a->text();
                if (a->whatsThis() == "attribute edit")
                    a->trigger();
            }
            menu->close();
        }
    });
    // visualItemRect is in viewport coordinates, so the event goes to the viewport and not to the
    // tree itself.
    QContextMenuEvent event(QContextMenuEvent::Mouse, tree->visualItemRect(mark).center());
    QApplication::sendEvent(tree->viewport(), &event);
    EXPECT_TRUE(entries.contains("attribute edit")) << entries.join(", ").toStdString();
    auto* editor = dock->findChild<AttributeEditDlg*>();
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(editor->isVisible());

    // A pair added there lands in the element of the saved document and on
    // the place's node.
    editor->findChild<QLineEdit*>("nameLineEdit")->setText("strength");
    editor->findChild<QLineEdit*>("valueLineEdit")->setText("12");
    // The pair has to be added before OK is clicked, which then stores it and closes the editor.
    editor->findChild<QPushButton*>("addPushButton")->click();
    editor->findChild<QPushButton*>("OKPushButton")->click();
    EXPECT_FALSE(editor->isVisible());
    std::string onNode;
    // Child 1 is the place, as in the tree, and this check keeps getChild in range.
    ASSERT_GE(dock->getAnnotationProperty()->annotationGroup3d()->getNumChildren(), 2u);
    EXPECT_TRUE(dock->getAnnotationProperty()->annotationGroup3d()->getChild(1)->getUserValue("description", onNode));
    EXPECT_EQ(onNode, "strength:12");
    const QString saved = dir.filePath("saved.earth");
    ASSERT_TRUE(window.saveDocument(saved, &error)) << error.toStdString();
    osgEarth::Config annotations = window.sceneRecord()->_mapNode->getDocumentConfig().child("annotations");
    ASSERT_GE(annotations.children().size(), 2u);
    // The place is the last element of the document, so back() finds it. Name and value are joined
    // by a colon, "strength" and "12" giving "strength:12", the same text as on the node.
    EXPECT_EQ(annotations.children().back().value("description"), "strength:12");
    QFile file(saved);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(file.readAll()).contains("strength:12"));
}
