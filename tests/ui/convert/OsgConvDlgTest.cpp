/*
 * Tests a converter for models and images at three depths: the worker's file collection, the scene
 * transforms and visitors, and the whole dialog. Collection is called directly on a thread object
 * that is not started, so its input and output lists can be compared at once. The visitors work on
 * a small eight-point geometry built here. Dialog tests set the form, click convert and wait for
 * the opened folder or the reported outcome, both recorded by a subclass that also replaces the
 * file choosers.
 */
#include "OsgConvDlg.h"
#include "AddMissingColoursToGeometryVisitor.h"
#include "CompressTexturesVisitor.h"
#include "ConvTransform.h"
#include "ConvertFixture.h"
#include "DefaultNormalsGeometryVisitor.h"
#include "OsgConvThread.h"
#include "TestSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <osg/Geode>
#include <osg/Geometry>
#include <osg/ShapeDrawable>

namespace {

// Makes the parent folders too, so a test can lay out a tree with one call per file. The single
// byte is enough where only the name matters, and serves as broken content where a file is really
// read.
void touch(const QString& path)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write("x");
}

osg::ref_ptr<osg::Geode> box(const osg::Vec3& centre)
{
    osg::ref_ptr<osg::Geometry> g = new osg::Geometry;
    osg::ref_ptr<osg::Vec3Array> v = new osg::Vec3Array;
    for (float dx : {-1.f, 1.f}) {
        for (float dy : {-1.f, 1.f}) {
            // z runs fastest and x slowest, so the last vertex, index 7, is the centre plus (1, 1,
            // 1). The transform test reads that index.
            for (float dz : {-1.f, 1.f}) {
                v->push_back(centre + osg::Vec3(dx, dy, dz));
            }
        }
    }
    g->setVertexArray(v.get());
    g->addPrimitiveSet(new osg::DrawArrays(GL_POINTS, 0, 8));
    osg::ref_ptr<osg::Geode> geode = new osg::Geode;
    geode->addDrawable(g.get());
    return geode;
}

class TestOsgConvDlg : public OsgConvDlg
{
public:
    using OsgConvDlg::OsgConvDlg;
    // The answer to the output folder chooser. The file chooser answers with an empty string, so a
    // run can get a chosen path only through this one.
    QString folder;
    QStringList opened;

protected:
    QString chooseOutputFolder(const QString&) override { return folder; }
    QString chooseOutputFile(const QString&) override { return QString(); }
    void openFolder(const QString& f) override { opened << f; }

public:
    // Filled in step with `problems`: entry i of both describes the same outcome.
    QStringList told;
    QList<bool> problems;

protected:
    void tellOutcome(const QString& text, bool problem) override
    {
        told << text;
        problems << problem;
        // The base class still runs, so the real message box exists and can be looked up by its
        // name.
        OsgConvDlg::tellOutcome(text, problem);
    }
};

} // namespace

TEST(OsgConvThread, CollectFilesMirrorsTheTreeSubfoldersFirstAndSkipsTheOutputRoot)
{
    QTemporaryDir dir;
    const QString in = dir.path() + "/a";
    touch(in + "/x.3ds");
    touch(in + "/b/y.OBJ");
    touch(in + "/readme.txt");
    OsgConvThread thread(OsgConvDlg::formatList(0), nullptr);
    thread.setConvParams(in, dir.path() + "/out", "osgb", true, 0);
    thread.collectFiles(in, dir.path() + "/out", in, dir.path() + "/out");
    // The upper-case extension is matched and the text file is left out. The file in the subfolder
    // comes before the one beside it.
    EXPECT_EQ(thread.inputFiles(), (QStringList{in + "/b/y.OBJ", in + "/x.3ds"}));
    EXPECT_EQ(thread.outputFiles(), (QStringList{dir.path() + "/out/b/y.osgb", dir.path() + "/out/x.osgb"}));
    // Collecting alone creates the output subfolders; no conversion has run here.
    EXPECT_TRUE(QDir(dir.path() + "/out/b").exists());

    // An output folder inside the input is not walked.
    touch(in + "/conv/old.3ds");
    OsgConvThread inside(OsgConvDlg::formatList(0), nullptr);
    inside.setConvParams(in, in + "/conv", "osgb", true, 0);
    inside.collectFiles(in, in + "/conv", in, in + "/conv");
    // Still only x.3ds and b/y.OBJ. Were conv walked, a second run would take earlier output as
    // input.
    EXPECT_EQ(inside.inputFiles().size(), 2);
}

TEST(OsgConvThread, InputsOfOneNameGetOutputsOfTheirOwn)
{
    QTemporaryDir dir;
    const QString in = dir.path() + "/a";
    touch(in + "/a.3ds");
    touch(in + "/a.obj");
    // Differs from a.obj only in case, so the test needs a file system that tells the two apart.
    touch(in + "/A.OBJ");
    OsgConvThread thread(OsgConvDlg::formatList(0), nullptr);
    thread.setConvParams(in, dir.path() + "/out", "osgb", true, 0);
    thread.collectFiles(in, dir.path() + "/out", in, dir.path() + "/out");
    const QString out = dir.path() + "/out/";
    EXPECT_EQ(thread.inputFiles(), (QStringList{in + "/A.OBJ", in + "/a.3ds", in + "/a.obj"}));
    // a.3ds and a.obj would both become a.osgb, so both keep their old extension in the new name.
    // A.OBJ clashes with neither by exact name and becomes plain A.osgb.
    EXPECT_EQ(thread.outputFiles(), (QStringList{out + "A.osgb", out + "a.3ds.osgb", out + "a.obj.osgb"}));
}

TEST(OsgConvThread, LinkedFoldersAreWalkedOnce)
{
    QTemporaryDir dir;
    const QString in = dir.path() + "/a";
    touch(in + "/x.3ds");
    touch(in + "/b/y.OBJ");
    // A loop back to the top and a second way to b.
    ASSERT_TRUE(QFile::link(in, in + "/b/loop"));
    ASSERT_TRUE(QFile::link(in + "/b", in + "/c"));
    OsgConvThread thread(OsgConvDlg::formatList(0), nullptr);
    thread.setConvParams(in, dir.path() + "/out", "osgb", true, 0);
    thread.collectFiles(in, dir.path() + "/out", in, dir.path() + "/out");
    // Without the check for folders already walked, b/loop would lead back to the top without end,
    // and y.OBJ would be listed again through c.
    EXPECT_EQ(thread.inputFiles(), (QStringList{in + "/b/y.OBJ", in + "/x.3ds"}));
    EXPECT_FALSE(QFileInfo::exists(dir.path() + "/out/b/loop"));
    EXPECT_FALSE(QFileInfo::exists(dir.path() + "/out/c"));
}

TEST(ConvTransform, TransformCases)
{
    // Off the origin on purpose: about the origin, scaling by the centre and scaling in the world
    // frame would give the same result.
    const osg::Vec3 c(5, 5, 5);
    const struct
    {
        const char* name;
        // Without the world frame, scaling and rotation keep the centre: the corner offset (1, 1,
        // 1) doubles to (2, 2, 2), or turns to (1, -1, 1). A set translation is the new centre,
        // not a shift, so (5, 5, 5) goes to (10, 0, 0) and the corner to (12, 2, 2). In the world
        // frame the coordinates themselves are scaled, centre 5 to 10 and corner 6 to 12.
        bool world, translate;
        osg::Matrixd S, T, R;
        osg::Vec3d centre, corner; // of the corner c + (1, 1, 1)
    } cases[] = {
        {"scale about the centre", false, false, osg::Matrixd::scale(2, 2, 2), {}, {}, c, c + osg::Vec3(2, 2, 2)},
        {"absolute translation",
         false,
         true,
         osg::Matrixd::scale(2, 2, 2),
         osg::Matrixd::translate(10, 0, 0),
         {},
         osg::Vec3d(10, 0, 0),
         osg::Vec3d(12, 2, 2)},
        {"world frame", true, false, osg::Matrixd::scale(2, 2, 2), {}, {}, c * 2, (c + osg::Vec3(1, 1, 1)) * 2},
        {"quarter turn about x",
         false,
         false,
         {},
         {},
         osg::Matrixd::rotate(osg::PI_2, osg::Vec3d(1, 0, 0)),
         c,
         c + osg::Vec3(1, -1, 1)},
    };
    for (const auto& k : cases) {
        ConvTransform t;
        t.worldFrame = k.world;
        t.translationSet = k.translate;
        t.S = k.S;
        t.T = k.T;
        t.R = k.R;
        // The ref_ptr keeps the result alive; the box passed in is a temporary that is released
        // when this statement ends.
        osg::ref_ptr<osg::Node> out = t.transformNode(box(c).get());
        osg::Node* n = out.get();
        // The result may be wrapped in groups, so the first children are followed down to the
        // geode. The geode test comes first because in newer OpenSceneGraph a Geode is itself a
        // Group and would be walked past.
        while (n && !n->asGeode() && n->asGroup() && n->asGroup()->getNumChildren() > 0) {
            n = n->asGroup()->getChild(0);
        }
        ASSERT_TRUE(n && n->asGeode()) << k.name;
        const osg::Vec3Array* v =
            static_cast<const osg::Vec3Array*>(n->asGeode()->getDrawable(0)->asGeometry()->getVertexArray());
        EXPECT_NEAR((out->getBound().center() - k.centre).length(), 0, 1e-4) << k.name;
        // Reads the stored vertex, so the transform must have been applied to the vertices. A
        // matrix left in a node above would satisfy the bounding check but not this one.
        EXPECT_NEAR(((*v)[7] - k.corner).length(), 0, 1e-4) << k.name;
    }
}

TEST(ConvVisitors, ColoursNormalsAndTextureNames)
{
    osg::ref_ptr<osg::Geode> geode = box(osg::Vec3());
    AddMissingColoursToGeometryVisitor colours;
    geode->accept(colours);
    osg::Geometry* g = geode->getDrawable(0)->asGeometry();
    ASSERT_NE(g->getColorArray(), nullptr);
    // One white colour covers the whole geometry, so the array does not need an entry for each
    // vertex.
    EXPECT_EQ(g->getColorArray()->getBinding(), osg::Array::BIND_OVERALL);
    EXPECT_EQ((*static_cast<osg::Vec4Array*>(g->getColorArray()))[0], osg::Vec4(1, 1, 1, 1));
    DefaultNormalsGeometryVisitor normals;
    geode->accept(normals);
    ASSERT_NE(g->getNormalArray(), nullptr);
    EXPECT_EQ((*static_cast<osg::Vec3Array*>(g->getNormalArray()))[0], osg::Vec3(0, 0, 1));

    // Holds the names already given out and is shared by the calls. wall.png from a second folder
    // becomes wall_1.png, while wall.dds is a different name and needs no number. An image without
    // a file name is called image and numbered in the same way.
    std::set<std::string> used;
    EXPECT_EQ(CompressTexturesVisitor::textureName("/a/wall.png", false, used), "texture/wall.png");
    EXPECT_EQ(CompressTexturesVisitor::textureName("/b/wall.png", false, used), "texture/wall_1.png");
    EXPECT_EQ(CompressTexturesVisitor::textureName("/a/wall.png", true, used), "texture/wall.dds");
    EXPECT_EQ(CompressTexturesVisitor::textureName("", true, used), "texture/image.dds");
    EXPECT_EQ(CompressTexturesVisitor::textureName("", true, used), "texture/image_1.dds");
}

class OsgConvDlgTest : public ConvertFixture
{
};

TEST_F(OsgConvDlgTest, ImageModeHidesTheModelControlsAndAFolderRunConvertsTheTree)
{
    TestOsgConvDlg dialog(1);
    EXPECT_TRUE(dialog.findChild<QGroupBox*>("optionsGroupBox")->isHidden());
    EXPECT_TRUE(dialog.findChild<QCheckBox*>("outputTextureCheckBox")->isHidden());
    EXPECT_TRUE(dialog.findChild<QPushButton*>("optionsPushButton")->isHidden());
    auto* format = dialog.findChild<QComboBox*>("formatComboBox");
    EXPECT_EQ(format->count(), 11);

    QTemporaryDir dir;
    // Gives three colour bands, which the gdalinfo check on the converted file looks for.
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::red);
    QDir().mkpath(dir.path() + "/in/sub");
    ASSERT_TRUE(image.save(dir.path() + "/in/sub/p.bmp"));
    // The upper-case extension must be found and replaced too, giving q.tga.
    ASSERT_TRUE(image.save(dir.path() + "/in/q.BMP"));
    format->setCurrentText("tga");
    dialog.findChild<QCheckBox*>("dirCheckBox")->setChecked(true);
    dialog.findChild<QLineEdit*>("pathLineEdit")->setText(dir.path() + "/in");
    dialog.folder = dir.path() + "/out";
    dialog.findChild<QPushButton*>("convertPushButton")->click();
    EXPECT_TRUE(quorvia_test::waitUntil([&] { return !dialog.opened.isEmpty(); }, 10000));
    EXPECT_TRUE(QFile::exists(dir.path() + "/out/sub/p.tga"));
    EXPECT_TRUE(QFile::exists(dir.path() + "/out/q.tga"));
    const QString converted = tool("gdalinfo", {dir.path() + "/out/q.tga"});
    EXPECT_TRUE(converted.contains("Size is 8, 8") && converted.contains("Band 3")) << converted.toStdString();
    EXPECT_EQ(dialog.opened, QStringList{dir.path() + "/out"});
    EXPECT_EQ(dialog.findChild<QPushButton*>("convertPushButton")->text(), "Convert");

    // Built while the first dialog still exists, so the path must have been stored before that
    // dialog's destruction.
    TestOsgConvDlg reopened(1); // the input path is kept
    EXPECT_EQ(reopened.findChild<QLineEdit*>("pathLineEdit")->text(), dir.path() + "/in");
}

TEST_F(OsgConvDlgTest, ASingleModelIsWrittenBesideItsInputWithTheOptionsOfTheRun)
{
    QTemporaryDir dir;
    QFile obj(dir.path() + "/m.obj");
    ASSERT_TRUE(obj.open(QIODevice::WriteOnly));
    obj.write("v 0 0 0\nv 2 0 0\nv 0 2 0\nf 1 2 3\n");
    obj.close();
    TestOsgConvDlg dialog(0);
    dialog.findChild<QComboBox*>("formatComboBox")->setCurrentText("osgt");
    dialog.findChild<QLineEdit*>("pathLineEdit")->setText(obj.fileName());
    // Switches the scale option on with its values as the form has them; only the presence of the
    // output is checked, not its size.
    dialog.findChild<QGroupBox*>("scaleGroupBox")->setChecked(true);
    dialog.findChild<QPushButton*>("convertPushButton")->click();
    EXPECT_TRUE(quorvia_test::waitUntil([&] { return !dialog.opened.isEmpty(); }, 10000));
    EXPECT_TRUE(QFile::exists(dir.path() + "/m.osgt"));
    // No folder was chosen, so the output and the opened folder follow the input's own path.
    EXPECT_EQ(dialog.opened, QStringList{dir.path()});
}

// Every run says how it ended; an output that is the input is refused before
// anything is touched.
TEST_F(OsgConvDlgTest, TheUserIsToldHowARunEnded)
{
    QTemporaryDir dir;
    const QByteArray model = "v 0 0 0\nv 2 0 0\nv 0 2 0\nf 1 2 3\n";
    QFile obj(dir.path() + "/m.obj");
    ASSERT_TRUE(obj.open(QIODevice::WriteOnly));
    obj.write(model);
    obj.close();
    touch(dir.path() + "/broken.bmp"); // not an image
    const struct
    {
        const char* what;
        int mode;
        QString input;
        const char* format;
        // Only a part of the message, since some messages also name a file.
        const char* told;
        bool problem;
        // Separate from `problem`: an unreadable image is a problem found during a run, while an
        // output equal to the input is refused before one starts. An opened folder is the sign of
        // a run.
        bool runs;
    } cases[] = {
        {"a converted model", 0, obj.fileName(), "osgt", "Converted 1 file(s) to osgt.", false, true},
        {"the output is the input", 0, obj.fileName(), "obj", "is the input file", true, false},
        {"an image that does not read", 1, dir.path() + "/broken.bmp", "png", "could not be read or written", true,
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TestOsgConvDlg dialog(c.mode);
        dialog.findChild<QComboBox*>("formatComboBox")->setCurrentText(c.format);
        dialog.findChild<QLineEdit*>("pathLineEdit")->setText(c.input);
        dialog.findChild<QPushButton*>("convertPushButton")->click();
        // Waits for the message and not for the folder, because the refused case opens none.
        ASSERT_TRUE(quorvia_test::waitUntil([&] { return !dialog.told.isEmpty(); }, 10000));
        EXPECT_TRUE(dialog.told.front().contains(c.told)) << dialog.told.front().toStdString();
        EXPECT_EQ(dialog.problems.front(), c.problem);
        EXPECT_EQ(!dialog.opened.isEmpty(), c.runs);
        auto* box = dialog.findChild<QMessageBox*>("convOutcome");
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->text(), dialog.told.front());
        if (!c.runs) {
            quorvia_test::showAndPicture(*box, "OsgConvDlgSameFile");
        }
    }
    QFile kept(obj.fileName());
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    // Compared after all the cases, so neither the osgt conversion nor the refused obj one has
    // altered the input.
    EXPECT_EQ(kept.readAll(), model);
    EXPECT_FALSE(QFile::exists(dir.path() + "/broken.png"));
}
