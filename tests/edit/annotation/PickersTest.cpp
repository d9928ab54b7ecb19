// The model and picture pickers on folders made by the tests, with their
// settings kept in a temporary store.
#include "AddModelDialog.h"
#include "AddPicDialog.h"
#include "TestSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QSettings>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

using quorvia_test::formChild;

// Gives each test a temporary folder that holds both the settings and the model files. A dialog
// must be created after SetUp() has redirected the settings, which is why the tests build their
// dialogs locally instead of keeping one as a member.
class Pickers : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QStandardPaths::setTestModeEnabled(true);
        ASSERT_TRUE(m_dir.isValid());
        // The new path applies to QSettings objects made after this call, so it has to come before
        // the two stores are opened below.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_dir.filePath("config"));
        // Both stores are emptied so that the dialogs start from their defaults, such as
        // "/models/" and "/imgs/".
        QSettings(QStringLiteral("Quorvia"), QStringLiteral("AddModelDialog")).clear();
        QSettings(QStringLiteral("Quorvia"), QStringLiteral("AddPicDialog")).clear();
        // The trailing "/" matters, since file names are appended to this text directly.
        m_models = m_dir.filePath("models/");
        QDir().mkpath(m_models);
        // The names are made out of order and with mixed case in the ending, to test sorting and
        // matching; notes.txt must be filtered out. The files stay empty, as listing needs no
        // content.
        for (const char* name : {"b.OSGB", "a.osgb", "trees1.osgb", "notes.txt"}) {
            QFile f(m_models + name);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }
    }
    void TearDown() override
    {
        // The settings path is global to the process and the temporary folder goes away with the
        // fixture, so later tests would otherwise be pointed at a deleted folder.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, QDir::homePath() + "/.config");
        QStandardPaths::setTestModeEnabled(false);
    }
    // The model picker listing the test's model folder.
    void list(AddModelDialog& d) { formChild<QLineEdit>(d, "modelPath")->setText(m_models); }
    // Selects an entry as a user would, by making it current and pressing the mouse on it. A
    // failed ASSERT here leaves only this helper; the calling test goes on.
    void pick(AddModelDialog& d, const QString& name)
    {
        QTreeWidget* tree = formChild<QTreeWidget>(d, "modelList");
        const QList<QTreeWidgetItem*> items = tree->findItems(name, Qt::MatchExactly);
        ASSERT_EQ(items.size(), 1);
        tree->setCurrentItem(items.first());
        // Item views receive their mouse events on the viewport, and visualItemRect() is in
        // viewport coordinates, so the press has to be sent there.
        QTest::mousePress(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(items.first()).center());
    }

    // Deletes the folder and what is in it when the fixture is destroyed.
    QTemporaryDir m_dir;
    QString m_models;
};

TEST_F(Pickers, TheModelFolderListsModelFilesByName)
{
    AddModelDialog d;
    EXPECT_EQ(formChild<QLineEdit>(d, "modelPath")->text(), "/models/");
    list(d);
    QTreeWidget* tree = formChild<QTreeWidget>(d, "modelList");
    // Four files were made and three are listed; notes.txt is left out.
    ASSERT_EQ(tree->topLevelItemCount(), 3);
    EXPECT_EQ(tree->topLevelItem(0)->text(0), "a.osgb");
    EXPECT_EQ(tree->topLevelItem(1)->text(0), "b.OSGB");
    // A text that names no folder lists the data folder beside the program.
    EXPECT_EQ(AddModelDialog::resolveFolder("nowhere/"), QCoreApplication::applicationDirPath() + "/../data/nowhere/");
    EXPECT_EQ(AddModelDialog::resolveFolder(m_models), m_models);
}

// The scale has two places to go. With auto scale on it is appended to the file name, 45 giving
// "trees1.osgb.45.scale", and the style says auto. With it off the name stays plain and the style
// says model-scale:45. A scale of 1 adds no suffix.
TEST_F(Pickers, ModelPathsAndStylesFollowScaleAndAutoScale)
{
    AddModelDialog d;
    list(d);
    pick(d, "trees1.osgb");
    formChild<QSpinBox>(d, "scaleSpinBox")->setValue(45);
    EXPECT_EQ(QString::fromStdString(d.getModelPath()), m_models + "trees1.osgb.45.scale");
    EXPECT_EQ(d.getModelStyle(), "model:\"" + m_models + "trees1.osgb.45.scale\";model-scale: auto;");
    formChild<QSpinBox>(d, "scaleSpinBox")->setValue(1);
    EXPECT_EQ(QString::fromStdString(d.getModelPath()), m_models + "trees1.osgb");
    // Back to 45 before auto scale is switched off, so the same number is seen moving from the
    // path to the style.
    formChild<QSpinBox>(d, "scaleSpinBox")->setValue(45);
    formChild<QCheckBox>(d, "autoScaleCheckBox")->setChecked(false);
    EXPECT_EQ(QString::fromStdString(d.getModelPath()), m_models + "trees1.osgb");
    EXPECT_EQ(d.getModelStyle(), "model:\"" + m_models + "trees1.osgb\";model-scale:45;");
    // The scale is remembered.
    EXPECT_EQ(QSettings("Quorvia", "AddModelDialog").value("modelScale").toInt(), 45);
}

TEST_F(Pickers, AModelPathNeedsAListedEntry)
{
    AddModelDialog d;
    EXPECT_EQ(d.getModelStyle(), "model:\"\";model-scale: auto;");
    // Nothing listed: an empty path (no entry to take at random).
    EXPECT_EQ(d.getModelPath(), "");
    // Listed but nothing picked with the mouse: the current entry, else the first.
    list(d);
    EXPECT_EQ(QString::fromStdString(d.getModelPath()), m_models + "a.osgb");
    QTreeWidget* tree = formChild<QTreeWidget>(d, "modelList");
    // Making an entry current is enough; no mouse press is needed for it to replace the first
    // entry as the default.
    tree->setCurrentItem(tree->topLevelItem(1));
    EXPECT_EQ(QString::fromStdString(d.getModelPath()), m_models + "b.OSGB");
}

TEST_F(Pickers, AModelStyleIsLoadedBackIntoTheForm)
{
    AddModelDialog d;
    // The reverse of getModelStyle(): the quoted path is split into the folder, the entry
    // "trees1.osgb" and the scale 45. Asking for the path afterwards must give the same text
    // again.
    d.setModelStyle("model:\"" + m_models + "trees1.osgb.45.scale\";model-scale: auto;");
    EXPECT_EQ(formChild<QSpinBox>(d, "scaleSpinBox")->value(), 45);
    EXPECT_TRUE(d.getAutoScale());
    EXPECT_EQ(formChild<QLineEdit>(d, "modelPath")->text(), m_models);
    EXPECT_EQ(formChild<QTreeWidget>(d, "modelList")->currentItem()->text(0), "trees1.osgb");
    EXPECT_EQ(QSettings("Quorvia", "AddModelDialog").value("modelPathDir").toString(), m_models);
    EXPECT_EQ(QString::fromStdString(d.getModelPath()), m_models + "trees1.osgb.45.scale");
    // From now on the scale is not remembered.
    formChild<QSpinBox>(d, "scaleSpinBox")->setValue(7);
    EXPECT_NE(QSettings("Quorvia", "AddModelDialog").value("modelScale").toInt(), 7);
    // The folder is cut at the last "/", even when the file name also
    // stands in a folder name.
    QDir().mkpath(m_dir.filePath("x.osgb/"));
    // Only the folder exists here, not the file, so the path field is filled from the text alone.
    // A number after model-scale switches auto scale off and becomes the scale.
    d.setModelStyle("model:\"" + m_dir.filePath("x.osgb/x.osgb") + "\";model-scale:3;");
    EXPECT_EQ(formChild<QLineEdit>(d, "modelPath")->text(), m_dir.filePath("x.osgb/"));
    EXPECT_FALSE(d.getAutoScale());
    EXPECT_EQ(d.getScale(), 3);
}

TEST_F(Pickers, RandomOptionsGiveWholeScalesAndAUnitRotation)
{
    AddModelDialog d;
    formChild<QCheckBox>(d, "randomScaleCheckBox")->setChecked(true);
    formChild<QCheckBox>(d, "autoRotateCheckBox")->setChecked(true);
    // The values are random, so the limits are checked over fifty draws; setModelParam() makes a
    // new draw each time.
    for (int i = 0; i < 50; ++i) {
        d.setModelParam();
        EXPECT_GE(d.getScale(), 1);
        EXPECT_LE(d.getScale(), 2);
        const osg::Quat q = d.getRotateQuat();
        EXPECT_NEAR(q.length(), 1.0, 1e-12);
        EXPECT_DOUBLE_EQ(d.getRotate().x(), 0.0);
        // The angle about z, whole degrees.
        const double degrees = osg::RadiansToDegrees(d.getRotate().z());
        EXPECT_NEAR(degrees, std::round(degrees), 1e-9);
    }
    // The quaternion turns by the angle itself (a quarter turn is 90
    // degrees, not two arc tangents of it).
    const double angle = d.getRotate().z();
    // Turning the x axis about z by an angle gives (cos, sin), which checks both the size and the
    // direction of the turn. The angle is the one left by the last draw.
    const osg::Vec3d turned = d.getRotateQuat() * osg::Vec3d(1, 0, 0);
    EXPECT_NEAR(turned.x(), std::cos(angle), 1e-12);
    EXPECT_NEAR(turned.y(), std::sin(angle), 1e-12);
}

TEST_F(Pickers, PicturesAreListedByTypeAndTheFirstShownIsChosen)
{
    const QString folder = m_dir.filePath("pics");
    QDir().mkpath(folder);
    QImage image(2, 2, QImage::Format_RGB32);
    image.fill(Qt::blue);
    ASSERT_TRUE(image.save(folder + "/a.png", "PNG"));
    // The same type with its ending in capitals, to show that endings are told apart by case.
    ASSERT_TRUE(image.save(folder + "/b.PNG", "PNG"));
    ASSERT_TRUE(image.save(folder + "/c.jpg", "JPG"));
    AddPicDialog d;
    EXPECT_EQ(formChild<QLineEdit>(d, "picPath")->text(), "/imgs/");
    formChild<QLineEdit>(d, "picPath")->setText(folder); // no trailing "/"
    QComboBox* types = formChild<QComboBox>(d, "comboBoxType");
    // The entry for everything comes first, followed by one entry for each ending found: png, PNG
    // and jpg.
    ASSERT_EQ(types->count(), 4);
    EXPECT_EQ(types->itemText(1), "png");
    EXPECT_EQ(types->itemText(2), "PNG");
    EXPECT_EQ(types->itemText(3), "jpg");
    EXPECT_EQ(formChild<QListWidget>(d, "listWidget")->count(), 3);
    // The folder was given without a trailing "/", so the picker has to put the separator in
    // itself.
    EXPECT_EQ(d.getPicQPath(), folder + "/a.png");
    // Index 2 is "PNG". Filtering shortens the list to b.PNG and also moves the choice to it, as
    // a.png is no longer shown.
    types->setCurrentIndex(2);
    EXPECT_EQ(formChild<QListWidget>(d, "listWidget")->count(), 1);
    EXPECT_EQ(d.getPicQPath(), folder + "/b.PNG");
    QListWidget* list = formChild<QListWidget>(d, "listWidget");
    types->setCurrentIndex(0);
    // The signal is sent directly in place of a mouse click. The type is back at the first entry
    // by then, so item 2 is c.jpg.
    emit list->itemClicked(list->item(2));
    EXPECT_EQ(d.getPicQPath(), folder + "/c.jpg");
    // A path set from outside is returned as it is, although it lies in no listed folder.
    d.setPicQPath("/elsewhere/x.png");
    EXPECT_EQ(d.getPicPath(), "/elsewhere/x.png");
    // An empty folder: nothing chosen, only "All".
    QDir().mkpath(m_dir.filePath("empty"));
    formChild<QLineEdit>(d, "picPath")->setText(m_dir.filePath("empty"));
    // Changing to an empty folder also clears the path that was set just before.
    EXPECT_TRUE(d.getPicQPath().isEmpty());
    EXPECT_EQ(types->count(), 1);
}
