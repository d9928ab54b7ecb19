// The main settings file, the translation chains, folder copy and style sheets.
#include "ZRStringUtil.h"
#include "SupportFixture.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocale>
#include <QProcess>
#include <QResource>
#include <QSettings>
#include <QTranslator>
#include <QWidget>

#include "FullFolder.h"
#include "TestSupport.h"

namespace {

// Creates missing parent folders first, so tests can name nested paths directly. An ASSERT inside
// a helper returns only from the helper, so after a failed open the calling test still runs on.
// The QFile closes when it goes out of scope, so the content is in the file by the time the caller
// continues.
void writeFile(const QString& path, const QByteArray& content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
}

// Gives an empty array for a file that cannot be opened as well as for an empty one. Comparing the
// result with non-empty text therefore also proves that the file exists.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

using SettingsFile = ProgramFolderFixture;

// TEST_F takes the alias as the suite name, so the settings tests and the FolderCopy tests run on
// the same fixture class but are reported as two suites.
TEST_F(SettingsFile, EditionChoosesTheFileAndTheDefaultStyle)
{
    struct Case
    {
        const char* appName;
        const char* file;
        const char* style;
    };
    const Case cases[] = {
        {"Quorvia", "config.ini", "quorvia1"},
        {"QuorviaPro", "config_pro.ini", "quorvia4"},
        // The test is case-sensitive on "Pro".
        {"quorviapro", "config.ini", "quorvia1"},
    };
    for (const Case& c : cases) {
        // The name changes inside one process, so the path and the style must follow the current
        // application name. A value kept from the first case would fail the second one.
        setApplicationName(c.appName);
        EXPECT_EQ(ZRStringUtil::settingsFilePath(), folder() + "/" + c.file) << c.appName;
        // Nothing in this test stores a style, so what comes back is the default that belongs to
        // the edition.
        EXPECT_EQ(ZRStringUtil::getStyleName(), c.style) << c.appName;
    }
}

TEST_F(SettingsFile, FreshFolderGivesEveryDefault)
{
    setApplicationName("Quorvia");
    EXPECT_EQ(ZRStringUtil::getCurID(), 0);
    EXPECT_EQ(ZRStringUtil::getSkinName(), ":/skin/1");
    // The expected name is built from the system locale, so the test holds on any machine. With
    // the locale en_US it expects ":/lang/en_US".
    EXPECT_EQ(ZRStringUtil::getLanguageName(), ":/lang/" + QLocale::system().name());
    // For an absent key the caller's own fallback comes back, checked once as text and once as a
    // number.
    EXPECT_EQ(ZRStringUtil::getSettingVal("dockwidgetOpacity", "false").toString(), "false");
    EXPECT_EQ(ZRStringUtil::getSettingVal("no/such/key", 42).toInt(), 42);
    // Reading never creates the file.
    EXPECT_FALSE(QFile::exists(filePath("config.ini")));
}

TEST_F(SettingsFile, WritesReachTheFileAtOnceUnderTheirKeys)
{
    // The name must be set before the first write because it selects the file. Under the plain
    // name these values would land in config.ini, and the last check of this test would fail.
    setApplicationName("QuorviaPro");
    ZRStringUtil::setCurID(9);
    ZRStringUtil::setLanguageName(":/lang/zh_CN");
    ZRStringUtil::setSkinName(":/skin/3");
    ZRStringUtil::setStyleName("quorvia2");
    ZRStringUtil::setSettingVal("dockwidgetOpacity", true);

    // Another reader (another library, the host) sees them in the file.
    QSettings file(filePath("config_pro.ini"), QSettings::IniFormat);
    // These checks read through a separate QSettings by literal key, so a renamed key fails here
    // even if the matching getter and setter still agree with each other.
    EXPECT_EQ(file.value("curID").toInt(), 9);
    EXPECT_EQ(file.value("lang/filename").toString(), ":/lang/zh_CN");
    EXPECT_EQ(file.value("skin_name").toString(), ":/skin/3");
    EXPECT_EQ(file.value("style_name").toString(), "quorvia2");
    // An INI file holds text, so the bool written above is read back as the string "true".
    EXPECT_EQ(file.value("dockwidgetOpacity").toString(), "true");
    // The slash in "lang/filename" makes QSettings put the key into a [lang] section of the INI
    // file.
    EXPECT_TRUE(readFile(filePath("config_pro.ini")).contains("[lang]"));

    EXPECT_EQ(ZRStringUtil::getCurID(), 9);
    EXPECT_EQ(ZRStringUtil::getSkinName(), ":/skin/3");
    EXPECT_EQ(ZRStringUtil::getStyleName(), "quorvia2");
    // The answer follows from the language name stored above, not from the locale of the machine.
    EXPECT_TRUE(ZRStringUtil::isChinese());
    // The other edition's file is untouched.
    EXPECT_FALSE(QFile::exists(filePath("config.ini")));
}

TEST_F(SettingsFile, ChangesMadeByOthersAreSeenByTheNextRead)
{
    setApplicationName("Quorvia");
    // This read comes before the foreign write on purpose. If its result were remembered, the
    // second read would still give 0 instead of 10.
    EXPECT_EQ(ZRStringUtil::getCurID(), 0);
    {
        // The inner scope matters: destroying the QSettings writes its pending change out, so the
        // value is in the file before the next read.
        QSettings other(filePath("config.ini"), QSettings::IniFormat);
        other.setValue("curID", 10);
    }
    EXPECT_EQ(ZRStringUtil::getCurID(), 10);
}

TEST_F(SettingsFile, IsChineseOnlyForZhCnInThatCase)
{
    setApplicationName("Quorvia");
    // The three rejected names differ from the accepted one in region, in letter case and in
    // language. Traditional Chinese, zh_TW, therefore counts as not Chinese.
    const std::pair<const char*, bool> cases[] = {
        {":/lang/zh_CN", true}, {":/lang/zh_TW", false}, {":/lang/ZH_CN", false}, {":/lang/en_US", false}};
    for (const auto& c : cases) {
        // Each pass overwrites the one stored name, so a case depends only on its own write.
        ZRStringUtil::setLanguageName(c.first);
        EXPECT_EQ(ZRStringUtil::isChinese(), c.second) << c.first;
    }
}

// --- translation chains ---

class Translation : public ::testing::Test
{
protected:
    // Builds a .qm from a .ts with these (source, translation) pairs in the
    // context "ZRStringUtil" and installs it.
    void install(const QList<QPair<QString, QString>>& pairs)
    {
        ASSERT_TRUE(m_dir.isValid());
        // The context name has to equal the one used for the lookup. With another name in the file
        // every lookup would miss and the texts would come back untranslated.
        QString ts = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!DOCTYPE TS>\n<TS version=\"2.1\" "
                     "language=\"zh_CN\">\n<context>\n<name>ZRStringUtil</name>\n";
        for (const auto& p : pairs) {
            // Escaping keeps the XML well formed for keys with special characters: "Help(&H)" is
            // written as "Help(&amp;H)" and is read back by lrelease as the original key.
            ts += "<message><source>" + p.first.toHtmlEscaped() + "</source><translation>" + p.second.toHtmlEscaped() +
                  "</translation></message>\n";
        }
        ts += "</context>\n</TS>\n";
        const QString tsPath = m_dir.filePath("test.ts");
        const QString qmPath = m_dir.filePath("test.qm");
        writeFile(tsPath, ts.toUtf8());
        // The tool is taken from the binaries folder of the Qt in use, so it need not be on the
        // PATH.
        const QString lrelease = QLibraryInfo::location(QLibraryInfo::BinariesPath) + "/lrelease";
        QProcess process;
        process.start(lrelease, {"-silent", tsPath, "-qm", qmPath});
        // The result is false if the tool never started as well as if it is still running after 30
        // seconds.
        ASSERT_TRUE(process.waitForFinished(30000));
        ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
        ASSERT_TRUE(m_translator.load(qmPath));
        ASSERT_TRUE(QCoreApplication::installTranslator(&m_translator));
        // Set last, because every ASSERT above leaves the function early. TearDown then removes
        // only a translator that was really installed.
        m_installed = true;
    }
    // Installed translators apply to the whole application. Without the removal, later tests in
    // the same process, such as those expecting untranslated input, would depend on the test
    // order.
    void TearDown() override
    {
        if (m_installed) {
            QCoreApplication::removeTranslator(&m_translator);
        }
    }

    // Declared before the translator and so destroyed after it, which keeps the loaded .qm file in
    // place for as long as the translator lives.
    QTemporaryDir m_dir;
    QTranslator m_translator;
    bool m_installed = false;
};

TEST_F(Translation, WithoutTranslatorEveryChainReturnsItsInput)
{
    // The list mixes keys of several tables with a text that is no key and with the empty string.
    // All of them have to come back unchanged, so a missing translation never turns into an empty
    // label.
    const QString texts[] = {"Project", "Full Screen", "Ocean", "Wind", "init complete...", "not a key", ""};
    for (const QString& t : texts) {
        EXPECT_EQ(ZRStringUtil::getBarTranslate0(t), t);
        EXPECT_EQ(ZRStringUtil::getBarTranslate(t), t);
        EXPECT_EQ(ZRStringUtil::getMainTranslate(t), t);
    }
}

TEST_F(Translation, EachTableOffersItsOwnKeysToTheTranslator)
{
    using Table = QString (*)(const QString&);
    struct Case
    {
        // The table functions share one signature, so a function pointer lets a single loop cover
        // them all.
        Table table;
        const char* key;
    };
    // First and last key of each table, and keys with line breaks.
    const Case cases[] = {
        {ZRStringUtil::getBarTranslate0, "Project"},
        {ZRStringUtil::getBarTranslate0, "Help(&H)"},
        {ZRStringUtil::getBarTranslate1, "New Project"},
        {ZRStringUtil::getBarTranslate1, "Export"},
        {ZRStringUtil::getBarTranslate2, "Point"},
        {ZRStringUtil::getBarTranslate2, "ThreeArrowLine"},
        {ZRStringUtil::getBarTranslate3, "Brightness Contrast"},
        {ZRStringUtil::getBarTranslate3, "About"},
        {ZRStringUtil::getBarTranslate4, "Data/Time"},
        {ZRStringUtil::getBarTranslate4, "Recent Project"},
        {ZRStringUtil::getBarTranslate5, "Show"},
        {ZRStringUtil::getBarTranslate5, "Start Height:"},
        {ZRStringUtil::getBarTranslate6, "Simulation"},
        {ZRStringUtil::getBarTranslate6, "Preparing Data"},
        {ZRStringUtil::getBarTranslate7, "Arcgis"},
        {ZRStringUtil::getBarTranslate7, "Chart"},
        {ZRStringUtil::getBarTranslate8, "BeiJing"},
        {ZRStringUtil::getBarTranslate8, "Shan'Xi"},
        {ZRStringUtil::getBarTranslate8, "Asia"},
        {ZRStringUtil::getBarTranslate9, "Wind"},
        {ZRStringUtil::getBarTranslate9, "Download quantity cannot exceed 1TB,\n please reconfigure."},
        {ZRStringUtil::getBarTranslate9, "Cancel model flattening successfully!"},
        {ZRStringUtil::getBarTranslate10, "Title"},
        {ZRStringUtil::getBarTranslate10, "m"},
        {ZRStringUtil::getMainTranslate, "/../data/demo_en.earth"},
        {ZRStringUtil::getMainTranslate, "Can not open file %1:\n%2."},
        {ZRStringUtil::getMainTranslate, "init complete..."},
    };
    QList<QPair<QString, QString>> pairs;
    for (const Case& c : cases) {
        // The added "T[...]" makes each translation differ from its key, so a table that just
        // returns its input fails. "Point", for example, must become "T[Point]".
        pairs.append({QString::fromUtf8(c.key), "T[" + QString::fromUtf8(c.key) + "]"});
    }
    // All keys go into one catalogue. In the negative checks after the loop, "Project" therefore
    // does have a translation, and getting it back unchanged from table 1 shows that this table
    // does not offer the key. A failed ASSERT in install does not end this test; it would show up
    // as mismatches below.
    install(pairs);
    for (const Case& c : cases) {
        const QString key = QString::fromUtf8(c.key);
        EXPECT_EQ(c.table(key), "T[" + key + "]") << c.key;
    }
    // A key of one table is not translated by another; case matters.
    EXPECT_EQ(ZRStringUtil::getBarTranslate1("Project"), "Project");
    // Only "Project" with a capital letter is a key, so the lower-case spelling passes through as
    // it is.
    EXPECT_EQ(ZRStringUtil::getBarTranslate0("project"), "project");
    EXPECT_EQ(ZRStringUtil::getBarTranslate11("Project"), "Project");
    EXPECT_EQ(ZRStringUtil::getBarTranslate15("Title"), "Title");
}

TEST_F(Translation, TheBarChainPassesEachResultToTheNextTable)
{
    // "Project" (table 0) becomes "Export", which table 1 translates again.
    install({{"Project", "Export"}, {"Export", QString::fromUtf8("导出")}, {"Full Screen", QString::fromUtf8("全屏")}});
    // The single table shows the intermediate value. The full chain then hands "Export" on to
    // table 1, where it is a key itself, and ends with the Chinese text.
    EXPECT_EQ(ZRStringUtil::getBarTranslate0("Project"), "Export");
    EXPECT_EQ(ZRStringUtil::getBarTranslate("Project"), QString::fromUtf8("导出"));
    // A key in tables 0 and 3 is translated once by the first.
    EXPECT_EQ(ZRStringUtil::getBarTranslate("Full Screen"), QString::fromUtf8("全屏"));
    // A text that no table knows travels through the whole chain and comes out unchanged.
    EXPECT_EQ(ZRStringUtil::getBarTranslate("Not in any table"), "Not in any table");
    // The main table is a chain of its own.
    EXPECT_EQ(ZRStringUtil::getMainTranslate("Project"), "Project");
}

// --- folder copy ---

using FolderCopy = ProgramFolderFixture;

TEST_F(FolderCopy, CopiesTreeIntoMissingFolderWithItsParents)
{
    const QString from = filePath("from");
    writeFile(from + "/a.txt", "alpha");
    // The length is passed explicitly because the data starts with a zero byte. Without it
    // QByteArray would stop there and the file would be empty.
    writeFile(from + "/sub/b.bin", QByteArray("\x00\x01\x02", 3));
    writeFile(from + "/sub/deeper/c.txt", "gamma");
    // This folder holds no file, so it reaches the target only if folders are copied for their own
    // sake and not just as parents of files.
    QDir().mkpath(from + "/empty");

    // No level of this path exists yet, so the copy has to create the whole chain of parents.
    const QString to = filePath("made/on/the/way");
    ASSERT_TRUE(ZRStringUtil::copyDirectoryFiles(from, to, false));
    EXPECT_EQ(readFile(to + "/a.txt"), "alpha");
    EXPECT_EQ(readFile(to + "/sub/b.bin"), QByteArray("\x00\x01\x02", 3));
    EXPECT_EQ(readFile(to + "/sub/deeper/c.txt"), "gamma");
    EXPECT_TRUE(QDir(to + "/empty").exists());
    // No partial files are left behind.
    EXPECT_EQ(QDir(to).entryList(QDir::Files), QStringList({"a.txt"}));
}

TEST_F(FolderCopy, OverwriteFlagDecidesAboutExistingFiles)
{
    const QString from = filePath("from");
    const QString to = filePath("to");
    writeFile(from + "/f.txt", "new");
    // The old text is longer than the new one on purpose. Writing over it without truncating would
    // leave "new content that is longer" in the file.
    writeFile(to + "/f.txt", "old content that is longer");

    // Leaving an existing file alone counts as success, so true does not mean that every file was
    // written.
    ASSERT_TRUE(ZRStringUtil::copyDirectoryFiles(from, to, false));
    EXPECT_EQ(readFile(to + "/f.txt"), "old content that is longer");

    ASSERT_TRUE(ZRStringUtil::copyDirectoryFiles(from, to, true));
    EXPECT_EQ(readFile(to + "/f.txt"), "new");
}

TEST_F(FolderCopy, ReplacedFilesKeepTheirModeAndNoPlantedNameIsFollowed)
{
    const QString from = filePath("from");
    const QString to = filePath("to");
    writeFile(from + "/f.txt", "new");
    writeFile(to + "/f.txt", "old");
    writeFile(filePath("victim.txt"), "mine");
    // Only the owner may read and write this file. The check further down shows that the
    // replacement takes over these rights rather than the defaults of a new file or those of the
    // source.
    ASSERT_TRUE(QFile::setPermissions(to + "/f.txt", QFile::ReadOwner | QFile::WriteOwner));
    // The link sits at the target's name plus ".part" and points to a file outside the target
    // folder. A copy that wrote through this name would change victim.txt.
    ASSERT_TRUE(QFile::link(filePath("victim.txt"), to + "/f.txt.part"));
    ASSERT_TRUE(ZRStringUtil::copyDirectoryFiles(from, to, true));
    EXPECT_EQ(readFile(to + "/f.txt"), "new");
    // On Unix, Qt reports the rights of the current user in addition to those of the owner. The
    // test owns the file, so the User flags join the Owner flags that were set.
    EXPECT_EQ(QFileInfo(to + "/f.txt").permissions(),
              QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
    EXPECT_EQ(readFile(filePath("victim.txt")), "mine");
}

TEST_F(FolderCopy, TargetThatCannotBeMadeFails)
{
    const QString from = filePath("from");
    writeFile(from + "/f.txt", "x");
    // A regular file stands where a parent folder is needed, so "blocker/inside" cannot be
    // created.
    writeFile(filePath("blocker"), "a file where a folder should go");
    EXPECT_FALSE(ZRStringUtil::copyDirectoryFiles(from, filePath("blocker/inside"), true));
    // A sub-folder that cannot be made stops the copy.
    writeFile(from + "/sub/g.txt", "y");
    writeFile(filePath("to/sub"), "file in the way");
    // The overwrite flag is on here, and the copy still fails: the flag covers files over files,
    // not a file standing where a folder has to go.
    EXPECT_FALSE(ZRStringUtil::copyDirectoryFiles(from, filePath("to"), true));
}

// --- style sheets and animation ---

TEST(ZRStringUtilStyle, StyleSheetResourceBecomesTheApplicationSheet)
{
    QTemporaryDir dir;
    // The non-ASCII comment makes the test fail if the sheet is decoded as anything but UTF-8.
    const QString sheet = QString::fromUtf8("QLabel { color: rgb(1, 2, 3); } /* 样式 */");
    writeFile(dir.filePath("sheet.qss"), sheet.toUtf8());
    // Prefix and alias together give the resource path :/qss/quorvia-test, without a file
    // extension. setStyle finds it from the bare name.
    writeFile(dir.filePath("test.qrc"),
              "<RCC><qresource prefix=\"/qss\"><file alias=\"quorvia-test\">sheet.qss</file></qresource></RCC>");
    const QString rcc = QLibraryInfo::location(QLibraryInfo::BinariesPath) + "/rcc";
    QProcess process;
    // The file names passed to rcc are relative, so it has to run inside the temporary folder.
    process.setWorkingDirectory(dir.path());
    process.start(rcc, {"-binary", "test.qrc", "-o", "test.rcc"});
    ASSERT_TRUE(process.waitForFinished(30000));
    ASSERT_EQ(process.exitCode(), 0);
    ASSERT_TRUE(QResource::registerResource(dir.filePath("test.rcc")));

    ZRStringUtil::setStyle("quorvia-test");
    EXPECT_EQ(qApp->styleSheet(), sheet);
    // The sheet belongs to the whole application, so it is cleared for later tests. The resource
    // is unregistered after that, while its file still exists, since the temporary folder goes
    // away at the end of the scope.
    qApp->setStyleSheet(QString());
    QResource::unregisterResource(dir.filePath("test.rcc"));
}

TEST(ZRStringUtilStyle, MissingStyleSheetWarnsOnceAndClearsTheSheet)
{
    // A non-empty sheet has to be there first, otherwise the final check for an empty one would
    // prove nothing.
    qApp->setStyleSheet("QWidget { color: red; }");
    {
        MessageCatcher catcher;
        ZRStringUtil::setStyle("no-such-style");
        EXPECT_EQ(catcher.messages().count("Unable to open qss"), 1);
    }
    EXPECT_TRUE(qApp->styleSheet().isEmpty());
}

TEST(ZRStringUtilAnimate, MovesThePropertyToTheEndValue)
{
    QWidget widget;
    // The start position differs from the target, so the wait cannot succeed before the widget has
    // moved.
    widget.move(0, 0);
    ZRStringUtil::animate(&widget, "pos", QPoint(0, 0), QPoint(40, 20), 60, 1);
    // The animation may still be running when animate returns, so the test waits for the end
    // position instead of reading it once.
    EXPECT_TRUE(quorvia_test::waitUntil([&] { return widget.pos() == QPoint(40, 20); }, 3000));
}

TEST_F(FolderCopy, ACopyOntoAFullDiskFailsAndKeepsTheOldFile)
{
    quorvia_test::FullFolder disk;
    if (!disk.mounted())
        GTEST_SKIP() << disk.why().toStdString();
    const QString from = filePath("from");
    writeFile(from + "/f.txt", "new settings");
    // The old file has to be written before the disk is filled, as there would be no room for it
    // afterwards.
    writeFile(disk.filePath("to/f.txt"), "old settings");
    ASSERT_TRUE(disk.fill());
    EXPECT_FALSE(ZRStringUtil::copyDirectoryFiles(from, disk.filePath("to"), true));
    EXPECT_EQ(readFile(disk.filePath("to/f.txt")), "old settings");
    // Hidden files are listed too, so a leftover partial file would be noticed even if its name
    // began with a dot.
    EXPECT_EQ(QDir(disk.filePath("to")).entryList(QDir::Files | QDir::Hidden), QStringList({"f.txt"}));
}
