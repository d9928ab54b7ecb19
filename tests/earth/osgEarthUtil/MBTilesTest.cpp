// The MBTiles store, checked against the file layout with the sqlite3
// program and with GDAL's own MBTiles driver.
#include <osgEarthUtil/MBTiles>

#include <osgEarth/Profile>
#include <osgEarth/TileKey>

#include <gdal_priv.h>
#include <gdal_utils.h>
#include <ogr_spatialref.h>

#include <QBuffer>
#include <QColor>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

using osgEarth::Util::MBTiles;

namespace {

// The picture is one solid colour, so a test can sample whichever pixel it likes after decoding.
// RGB32 carries no transparency, and the bytes are built in memory without touching the disk.
std::string encoded(const QColor& color, const char* format, int size = 256)
{
    QImage image(size, size, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes.toStdString();
}

// True when the file opens and every byte goes in; a failed open short-circuits past the write.
// Truncate drops older content, so no tail of a longer file remains.
bool writeFile(const QString& path, const std::string& data)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(data.data(), static_cast<qint64>(data.size())) == static_cast<qint64>(data.size());
}

// A file that cannot be opened gives the same empty array as an empty file. Comparisons against
// known non-empty content therefore fail when the file is missing.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Runs the sqlite3 program on file with the statements; returns its output.
QString runSqlite3(const QString& file, const QString& sql)
{
    // The arguments go to the program as a list, without a shell, so quotes, semicolons and bars
    // in the SQL need no escaping. The program creates the file if it is not there, which several
    // tests use to build stores of their own.
    QProcess p;
    p.start("sqlite3", {"-batch", file, sql});
    // The wait also fails when the program cannot be started or runs longer than 20 seconds. The
    // failure comes back as text, so a caller comparing the output sees the reason in the test
    // report.
    if (!p.waitForFinished(20000) || p.exitCode() != 0) {
        return "sqlite3 failed: " + QString::fromLocal8Bit(p.readAllStandardError());
    }
    // Trimming drops the newline after the last row but keeps those between rows. Statements that
    // print nothing, such as CREATE TABLE, give "", which callers take as success.
    return QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
}

// West, south, east, north in degrees. The latitude is where the square spherical-Mercator map
// ends.
const char* const WORLD_BOUNDS = "-180,-85.0511287798,180,85.0511287798";

} // namespace

// Each test has its own temporary directory, removed with its files when the fixture goes. Tests
// can therefore reuse a file name, and stores local to a test body are closed before the directory
// is deleted.
class MBTilesTest : public ::testing::Test
{
protected:
    // A fatal failure in SetUp makes gtest skip the test body, so no test runs without a
    // directory.
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    std::string path(const char* name) const { return dir.filePath(name).toStdString(); }

    QTemporaryDir dir;
};

TEST_F(MBTilesTest, TilesWrittenInABatchReadBackWithMetadataAndLevels)
{
    const std::string file = path("store.db");
    const std::string a = encoded(Qt::red, "PNG");
    const std::string b = encoded(Qt::green, "PNG");
    {
        // Six tiles stay below the batch size of 50, so no full batch triggers a commit. The tiles
        // found after reopening must have been committed when this store went out of scope.
        MBTiles store(file, "{\"name\":\"spherical-mercator\"}", "png", "", WORLD_BOUNDS, 50);
        ASSERT_TRUE(store.isOpen()) << store.getLastError();
        EXPECT_TRUE(store.putStrBuffer(0, 0, 1, a, true));
        EXPECT_TRUE(store.putStrBuffer(1, 0, 1, b, true));
        EXPECT_TRUE(store.putStrBuffer(0, 1, 1, a, true));
        EXPECT_TRUE(store.putStrBuffer(1, 1, 1, b, true));
        EXPECT_TRUE(store.putStrBuffer(5, 2, 3, a, true));
        EXPECT_TRUE(store.putStrBuffer(0, 0, 0, b, true));
        // The store's own reads see the writes before they are committed.
        EXPECT_EQ(store.getStrBuffer(5, 2, 3), a);
    }

    MBTiles store(file, 50);
    ASSERT_TRUE(store.isOpen()) << store.getLastError();
    // A key is x, y, level. The expected order is by level, then x, then y, and not the order of
    // writing: {0, 0, 0} was put last and comes first.
    const std::vector<MBTiles::Key> expected = {
        {0, 0, 0}, {0, 0, 1}, {0, 1, 1}, {1, 0, 1}, {1, 1, 1}, {5, 2, 3},
    };
    EXPECT_EQ(store.getKeys(), expected);
    EXPECT_EQ(store.getStrBuffer(1, 0, 1), b);
    EXPECT_EQ(store.getStrBuffer(0, 0, 0), b);
    EXPECT_EQ(store.getStrBuffer(5, 2, 3), a);
    EXPECT_EQ(store.getStrBuffer(2, 5, 3), "") << "x and y are not interchangeable";
    EXPECT_EQ(store.getStrBuffer(0, 0, 9), "");

    EXPECT_EQ(store.getMetaData("profile"), "{\"name\":\"spherical-mercator\"}");
    EXPECT_EQ(store.getMetaData("format"), "png");
    // An entry stored empty and one that does not exist ("nothing", below) both read as "".
    // Telling them apart takes getAllMetaData.
    EXPECT_EQ(store.getMetaData("compression"), "");
    EXPECT_EQ(store.getMetaData("bounds"), WORLD_BOUNDS);
    EXPECT_EQ(store.getMetaData("nothing"), "");
    // No name was passed in; it comes from the file name without its extension, store.db giving
    // "store".
    EXPECT_EQ(store.getMetaData("name"), "store");
    EXPECT_EQ(store.getMetaData("minzoom"), "0");
    EXPECT_EQ(store.getMetaData("maxzoom"), "3");
    // The start values are no valid levels, so the checks below show that the call filled in both.
    // Tiles exist at levels 0, 1 and 3, and the gap at 2 does not matter.
    int lo = -1, hi = -1;
    ASSERT_TRUE(store.computeLevels(lo, hi));
    EXPECT_EQ(lo, 0);
    EXPECT_EQ(hi, 3);
}

// With a batch size of 3 the first commit comes after 3 tiles and the next after 6 more. Seven
// puts leave 3 stored and 4 pending, and two more fill the second batch, making 9. The flush
// resets the size to 3, so tiles 9 to 11 are committed together and tile 12 waits for the last
// flush.
TEST_F(MBTilesTest, BatchesGrowFromTheBatchSizeAndLevelsAreRecordedOnFlush)
{
    const std::string file = path("batch.db");
    MBTiles writer(file, MBTiles::MetaData{{"format", "json"}}, 3);
    ASSERT_TRUE(writer.isOpen()) << writer.getLastError();
    auto put = [&](int from, int to) {
        for (int i = from; i < to; ++i) {
            // A fatal assertion returns from the lambda, not from the test, and needs a function
            // returning void. The lambda below returns a value and so has to use EXPECT.
            ASSERT_TRUE(writer.putStrBuffer(i, 0, 2, "{\"tile\":" + std::to_string(i) + "}", true));
        }
    };
    // Opens the file a second time while the writer is still open. This separate reader sees what
    // has been committed and not the writer's pending tiles, so the key count shows where the
    // batches end.
    auto stored = [&] {
        MBTiles reader(file, MBTiles::MODE_READ);
        EXPECT_TRUE(reader.isOpen()) << reader.getLastError();
        return std::make_pair(reader.getKeys().size(), reader.getMetaData("maxzoom"));
    };
    put(0, 7);
    EXPECT_EQ(stored(), std::make_pair(size_t(3), std::string())) << "the first batch of three, no levels yet";
    put(7, 9);
    EXPECT_EQ(stored().first, 9u) << "the second batch is twice as large";
    EXPECT_TRUE(writer.flush());
    // The 9 tiles were there already; what the flush adds is the level entry. All tiles are at
    // level 2, hence "2".
    EXPECT_EQ(stored(), std::make_pair(size_t(9), std::string("2")));
    // After a flush the batches start at the batch size again.
    put(9, 12);
    EXPECT_EQ(stored().first, 12u);
    put(12, 13);
    EXPECT_TRUE(writer.flush());
    MBTiles reader(file, MBTiles::MODE_READ);
    EXPECT_EQ(reader.getKeys().size(), 13u);
    EXPECT_EQ(reader.getStrBuffer(12, 0, 2), "{\"tile\":12}");
}

TEST_F(MBTilesTest, ForeignStoresWithoutAUniqueKeyStillReplaceTiles)
{
    const std::string file = path("foreign.db");
    // These tables have no unique index on level, column and row, so SQLite has no conflict by
    // which an insert could replace an older row. The store has to get rid of the old tile in some
    // other way.
    ASSERT_EQ(
        runSqlite3(QString::fromStdString(file),
                   "CREATE TABLE metadata (name TEXT, value TEXT);"
                   "CREATE TABLE tiles (zoom_level INTEGER, tile_column INTEGER, tile_row INTEGER, tile_data BLOB);"),
        "");
    {
        MBTiles store(file, 50);
        ASSERT_TRUE(store.isOpen()) << store.getLastError();
        ASSERT_TRUE(store.putStrBuffer(1, 2, 3, "old", true));
        ASSERT_TRUE(store.putStrBuffer(1, 2, 3, "new", true));
    }
    // A second row left behind would show up as another line of output, so this checks the number
    // of rows as well as the content.
    EXPECT_EQ(runSqlite3(QString::fromStdString(file), "SELECT tile_data FROM tiles;"), "new");
}

TEST_F(MBTilesTest, FileFollowsTheMBTilesLayout)
{
    const std::string file = path("layout.db");
    {
        MBTiles store(file, "", "png", "", WORLD_BOUNDS, 50);
        ASSERT_TRUE(store.putStrBuffer(3, 1, 2, encoded(Qt::blue, "PNG"), true));
        ASSERT_TRUE(store.putStrBuffer(0, 3, 2, encoded(Qt::blue, "PNG"), true));
        ASSERT_TRUE(store.putStrBuffer(3, 1, 2, encoded(Qt::red, "PNG"), true)); // replaces
    }
    const QString f = QString::fromStdString(file);
    EXPECT_EQ(runSqlite3(f, "PRAGMA integrity_check;"), "ok");
    // The first tile was put as x 3, y 1, level 2 and appears as 2/3/1: y goes into tile_row
    // unchanged, with no flip. Two lines for three puts show the replacement.
    EXPECT_EQ(runSqlite3(f, "SELECT zoom_level || '/' || tile_column || '/' || tile_row FROM tiles ORDER BY 1;"),
              "2/0/3\n2/3/1");
    EXPECT_EQ(runSqlite3(f, "SELECT name FROM pragma_table_info('tiles') ORDER BY cid;"),
              "zoom_level\ntile_column\ntile_row\ntile_data");
    EXPECT_EQ(runSqlite3(f, "SELECT name FROM pragma_table_info('metadata') ORDER BY cid;"), "name\nvalue");
    // Sorted by name the rows are format, maxzoom, minzoom. Both levels are 2 because both tiles
    // are at level 2.
    EXPECT_EQ(runSqlite3(f, "SELECT value FROM metadata WHERE name IN ('format', 'minzoom', 'maxzoom') ORDER BY name;"),
              "png\n2\n2");
    // The query lists names that occur more than once, so empty output means each name has a
    // single row, even though the table may lack a unique key.
    EXPECT_EQ(runSqlite3(f, "SELECT COUNT(*) FROM metadata GROUP BY name HAVING COUNT(*) > 1;"), "");
    // These are the first four bytes of the PNG signature, so the blob holds the encoded image
    // itself and not text or a wrapper. Column 3 picks out one of the two tiles.
    EXPECT_EQ(runSqlite3(f, "SELECT hex(substr(tile_data, 1, 4)) FROM tiles WHERE tile_column = 3;"), "89504E47");
}

TEST_F(MBTilesTest, GdalReadsTheStoreWithRowsCountedFromTheSouth)
{
    // The extension matters here: GDAL's driver recognises the format by .mbtiles, while the other
    // stores can use .db.
    const std::string file = path("world.mbtiles");
    {
        MBTiles store(file, "", "png", "", WORLD_BOUNDS, 50);
        ASSERT_TRUE(store.isOpen()) << store.getLastError();
        // Level 1 of the spherical-Mercator grid: row 1 is the northern row.
        ASSERT_TRUE(store.putStrBuffer(0, 1, 1, encoded(Qt::red, "PNG"), true));
        ASSERT_TRUE(store.putStrBuffer(1, 1, 1, encoded(Qt::green, "PNG"), true));
        ASSERT_TRUE(store.putStrBuffer(0, 0, 1, encoded(Qt::blue, "PNG"), true));
        ASSERT_TRUE(store.putStrBuffer(1, 0, 1, encoded(Qt::white, "PNG"), true));
    }
    GDALAllRegister();
    // Deleting the dataset closes it, so the unique_ptr needs no deleter of its own. The writing
    // store is already closed here, so its tiles are committed before GDAL looks.
    std::unique_ptr<GDALDataset> ds(static_cast<GDALDataset*>(GDALOpen(file.c_str(), GA_ReadOnly)));
    ASSERT_TRUE(ds) << CPLGetLastErrorMsg();
    EXPECT_STREQ(ds->GetDriver()->GetDescription(), "MBTiles");
    // Level 1 is two tiles of 256 pixels each way.
    EXPECT_EQ(ds->GetRasterXSize(), 512);
    EXPECT_EQ(ds->GetRasterYSize(), 512);
    // At least three, since the driver may add an alpha band.
    ASSERT_GE(ds->GetRasterCount(), 3);

    struct Case
    {
        int col, row; // pixel in the GDAL image, whose first row is the north
        int r, g, b;
    };
    // One pixel well inside each quarter. Pixel (10, 10) is in the north-west, stored as column 0,
    // row 1, which is red; (10, 500) is south of it in row 0, blue. If the rows were counted from
    // the north, the two would change places.
    const Case cases[] = {{10, 10, 255, 0, 0}, {500, 10, 0, 255, 0}, {10, 500, 0, 0, 255}, {500, 500, 255, 255, 255}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.col) + "," + std::to_string(c.row));
        const int want[3] = {c.r, c.g, c.b};
        // GDAL numbers bands from 1, the array from 0.
        for (int band = 1; band <= 3; ++band) {
            unsigned char value = 0;
            ASSERT_EQ(ds->GetRasterBand(band)->RasterIO(GF_Read, c.col, c.row, 1, 1, &value, 1, 1, GDT_Byte, 0, 0),
                      CE_None);
            EXPECT_EQ(value, want[band - 1]) << "band " << band;
        }
    }
}

TEST_F(MBTilesTest, MetadataMapStoreAndReplacedEntries)
{
    const std::string file = path("features.db");
    const MBTiles::MetaData meta = {
        {"format", "json"}, {"MaxLevel", "12"}, {"FirstLevel", "4"}, {"BoundingBox", "1,2,3,4"}, {"SRS", ""}};
    {
        MBTiles store(file, meta, 50);
        ASSERT_TRUE(store.isOpen());
        // Overwrites the value given to the constructor. The count at the end of the test makes
        // sure that the old row is gone and not just hidden.
        EXPECT_TRUE(store.setMetaData("MaxLevel", "13"));
        // Keys and values are data, never SQL.
        EXPECT_TRUE(store.setMetaData("it's; DROP TABLE tiles; --", "v'1"));
        EXPECT_TRUE(store.putStrBuffer(1, 1, 4, "{}", true));
    }
    MBTiles store(file, 50);
    ASSERT_TRUE(store.isOpen());
    MBTiles::MetaData all = store.getAllMetaData();
    EXPECT_EQ(all["format"], "json");
    EXPECT_EQ(all["MaxLevel"], "13");
    EXPECT_EQ(all["FirstLevel"], "4");
    EXPECT_EQ(all["BoundingBox"], "1,2,3,4");
    // Tested with count because operator[] would insert a missing entry and return the same "". An
    // entry with an empty value must survive.
    EXPECT_EQ(all.count("SRS"), 1u);
    EXPECT_EQ(all["it's; DROP TABLE tiles; --"], "v'1");
    EXPECT_EQ(all["name"], "features");
    // The tile is still listed, so the DROP TABLE text in the key above was not executed.
    EXPECT_EQ(store.getKeys().size(), 1u);
    EXPECT_EQ(runSqlite3(QString::fromStdString(file), "SELECT COUNT(*) FROM metadata WHERE name = 'MaxLevel';"), "1");
}

TEST_F(MBTilesTest, CreatingOverAnExistingStoreKeepsItsTiles)
{
    const std::string file = path("again.db");
    {
        MBTiles first(file, "", "png", "", "", 50);
        ASSERT_TRUE(first.putStrBuffer(0, 0, 0, "tile", true));
    }
    // The same creating constructor on a file that exists: the new metadata replaces the old
    // values, while the tile written by the first store stays.
    MBTiles second(file, "p", "jpg", "", "", 50);
    ASSERT_TRUE(second.isOpen());
    EXPECT_EQ(second.getStrBuffer(0, 0, 0), "tile");
    EXPECT_EQ(second.getMetaData("format"), "jpg");
    EXPECT_EQ(second.getMetaData("profile"), "p");
}

TEST_F(MBTilesTest, TileFilesAndImagesAreStoredInTheStoreFormat)
{
    const QString pngFile = dir.filePath("a.png");
    const QString jpgFile = dir.filePath("b.jpg");
    const std::string png = encoded(QColor(200, 40, 40), "PNG", 64);
    ASSERT_TRUE(writeFile(pngFile, png));
    ASSERT_TRUE(writeFile(jpgFile, encoded(QColor(40, 40, 200), "JPG", 64)));

    MBTiles store(path("images.db"), "", "png", "", "", 50);
    ASSERT_TRUE(store.isOpen());

    // A file already in the store's format keeps its bytes.
    ASSERT_TRUE(store.putImage(0, 0, 1, pngFile.toStdString())) << store.getLastError();
    EXPECT_EQ(store.getStrBuffer(0, 0, 1), png);
    // A file in another format is encoded anew.
    ASSERT_TRUE(store.putImage(1, 0, 1, jpgFile.toStdString())) << store.getLastError();
    // The escape ends at the P, which is no hex digit, so this is four characters: the byte 0x89
    // and "PNG".
    EXPECT_EQ(store.getStrBuffer(1, 0, 1).substr(0, 4), "\x89PNG");
    // A file path given to putStrBuffer is copied byte for byte.
    ASSERT_TRUE(store.putStrBuffer(1, 1, 1, jpgFile.toStdString(), false));
    // The store's format is png, yet these jpeg bytes go in unconverted: putStrBuffer does not
    // look at the content, unlike putImage.
    EXPECT_EQ(store.getStrBuffer(1, 1, 1), readFile(jpgFile).toStdString());

    osg::ref_ptr<osg::Image> image = store.getImage(1, 0, 1);
    ASSERT_TRUE(image.valid()) << store.getLastError();
    EXPECT_EQ(image->s(), 64);
    EXPECT_EQ(image->t(), 64);
    const osg::Vec4 c = image->getColor(32, 32);
    // This tile began as the jpeg of colour (40, 40, 200). The tolerance of 0.05, about 13 steps
    // of 255, leaves room for jpeg loss.
    EXPECT_NEAR(c.b(), 200 / 255.0, 0.05);
    EXPECT_NEAR(c.r(), 40 / 255.0, 0.05);
    // The jpeg bytes stored as they were still decode.
    ASSERT_TRUE(store.getImage(1, 1, 1).valid());

    // An osg::Image is encoded in the store's format.
    ASSERT_TRUE(store.putImage(0, 1, 1, image.get()));
    EXPECT_EQ(store.getStrBuffer(0, 1, 1).substr(0, 4), "\x89PNG");
    osg::ref_ptr<osg::Image> back = store.getImage(0, 1, 1);
    ASSERT_TRUE(back.valid());
    // PNG is lossless, so a second round trip through the store gets a much tighter tolerance.
    EXPECT_NEAR(back->getColor(32, 32).b(), c.b(), 0.01);

    EXPECT_FALSE(store.getImage(5, 5, 5).valid());
    // Putting bytes that are no image succeeds; the fault surfaces when getImage tries to decode
    // them.
    ASSERT_TRUE(store.putStrBuffer(2, 2, 2, "not an image", true));
    EXPECT_FALSE(store.getImage(2, 2, 2).valid());
    EXPECT_FALSE(store.getLastError().empty());
}

TEST_F(MBTilesTest, BadWritesAreRefused)
{
    MBTiles store(path("bad.db"), "", "png", "", "", 50);
    ASSERT_TRUE(store.isOpen());
    EXPECT_FALSE(store.putStrBuffer(-1, 0, 0, "x", true));
    EXPECT_FALSE(store.putStrBuffer(0, -1, 0, "x", true));
    EXPECT_FALSE(store.putStrBuffer(0, 0, -1, "x", true));
    EXPECT_FALSE(store.putStrBuffer(0, 0, 0, "", true));
    // With false as the last argument the string is a path, so a file that cannot be read has to
    // refuse the write.
    EXPECT_FALSE(store.putStrBuffer(0, 0, 0, dir.filePath("missing.json").toStdString(), false));
    EXPECT_FALSE(store.getLastError().empty());
    EXPECT_FALSE(store.putImage(0, 0, 0, dir.filePath("missing.png").toStdString()));
    EXPECT_FALSE(store.putImage(0, 0, 0, static_cast<const osg::Image*>(nullptr)));
    // This does two jobs: it shows that no refused write left a tile, and it is the successful
    // call after which the next line expects an empty error. The order of the two lines matters.
    EXPECT_TRUE(store.getKeys().empty());
    EXPECT_TRUE(store.getLastError().empty()) << "a successful call clears the error";
}

TEST_F(MBTilesTest, ReadOnlyStoreRefusesWrites)
{
    const std::string file = path("ro.db");
    {
        MBTiles store(file, "", "png", "", "", 50);
        ASSERT_TRUE(store.putStrBuffer(0, 0, 0, "keep", true));
    }
    // Taken after the writing store has closed, since closing commits its pending tile. The
    // comparison at the end covers the whole file, so even a changed header byte would fail it.
    const QByteArray before = readFile(QString::fromStdString(file));
    {
        MBTiles store(file, MBTiles::MODE_READ);
        ASSERT_TRUE(store.isOpen());
        EXPECT_TRUE(store.isReadOnly());
        EXPECT_EQ(store.getStrBuffer(0, 0, 0), "keep");
        EXPECT_FALSE(store.putStrBuffer(0, 0, 0, "lost", true));
        EXPECT_FALSE(store.setMetaData("format", "jpg"));
        EXPECT_FALSE(store.getLastError().empty());
    }
    EXPECT_EQ(readFile(QString::fromStdString(file)), before);
}

TEST_F(MBTilesTest, MissingDamagedOrForeignFilesGiveAnErrorNotACrash)
{
    const QString garbage = dir.filePath("garbage.db");
    // Plain x characters lack the header of an SQLite file. The foreign file below is a proper
    // database, but has neither a tiles nor a metadata table.
    ASSERT_TRUE(writeFile(garbage, std::string(4096, 'x')));
    const QString foreign = dir.filePath("foreign.db");
    EXPECT_EQ(runSqlite3(foreign, "CREATE TABLE regions (id INTEGER);"), "");
    const QString missing = dir.filePath("missing.db");

    struct Case
    {
        QString file;
        MBTiles::OpenMode mode;
    };
    const Case cases[] = {
        {missing, MBTiles::MODE_READ},       {missing, MBTiles::MODE_READ_WRITE}, {garbage, MBTiles::MODE_READ},
        {garbage, MBTiles::MODE_READ_WRITE}, {garbage, MBTiles::MODE_CREATE},     {foreign, MBTiles::MODE_READ},
        {foreign, MBTiles::MODE_READ_WRITE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.toStdString() + " mode " + std::to_string(c.mode));
        MBTiles store(c.file.toStdString(), c.mode);
        // A store that failed to open stays usable as an object: each call below must return its
        // empty or false result, not touch a database that is not there.
        EXPECT_FALSE(store.isOpen());
        EXPECT_FALSE(store.getLastError().empty());
        EXPECT_TRUE(store.getKeys().empty());
        EXPECT_EQ(store.getMetaData("format"), "");
        EXPECT_EQ(store.getStrBuffer(0, 0, 0), "");
        EXPECT_FALSE(store.getImage(0, 0, 0).valid());
        EXPECT_FALSE(store.putStrBuffer(0, 0, 0, "x", true));
        EXPECT_FALSE(store.setMetaData("a", "b"));
        int lo, hi;
        EXPECT_FALSE(store.computeLevels(lo, hi));
        EXPECT_FALSE(store.flush());
    }
    EXPECT_FALSE(QFile::exists(missing)) << "opening an existing store never makes a file";
    EXPECT_EQ(readFile(garbage), QByteArray(4096, 'x')) << "a file that is no database is left as it was";

    // The creating constructors fail the same way on a file that is no database.
    MBTiles created(garbage.toStdString(), "", "png", "", "", 50);
    EXPECT_FALSE(created.isOpen());
    EXPECT_EQ(readFile(garbage), QByteArray(4096, 'x'));
}

TEST_F(MBTilesTest, StoresWithoutTheTileColumnsGiveNoTileNotACrash)
{
    // The tables are there, but a statement the store keeps cannot be
    // prepared: each read fails, every time.
    const struct
    {
        const char* what;
        const char* tiles;
    } cases[] = {
        {"misnamed data column", "CREATE TABLE tiles (zoom_level INTEGER, tile_column INTEGER, tile_row INTEGER, "
                                 "tile_eata BLOB);"},
        {"no row column", "CREATE TABLE tiles (zoom_level INTEGER, tile_column INTEGER, tile_data BLOB);"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The position in the array names the file, 0.mbtiles and 1.mbtiles. It works because c is
        // a reference into cases; with a copy the pointer subtraction would be meaningless.
        const QString file = dir.filePath(QString("%1.mbtiles").arg(&c - cases));
        EXPECT_EQ(runSqlite3(file, QString("CREATE TABLE metadata (name TEXT, value TEXT); %1").arg(c.tiles)), "");
        MBTiles store(file.toStdString(), MBTiles::MODE_READ);
        // The second round checks that a statement which failed once also fails cleanly when it is
        // asked for again.
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(store.getStrBuffer(0, 0, 0), "");
            EXPECT_FALSE(store.getImage(0, 0, 0).valid());
        }
    }
}

TEST_F(MBTilesTest, TruncatedStoreFailsCleanly)
{
    const std::string file = path("cut.db");
    {
        MBTiles store(file, "", "png", "", "", 50);
        for (int i = 0; i < 200; ++i) {
            // The content follows from the key: tile 27 is 3000 times 'b', as 27 % 26 is 1. A
            // surviving tile can thus be checked without keeping the originals.
            ASSERT_TRUE(store.putStrBuffer(i, i, 8, std::string(3000, static_cast<char>('a' + i % 26)), true));
        }
    }
    QFile f(QString::fromStdString(file));
    // The 200 tiles hold 600,000 bytes, so the cut removes whole database pages while the header
    // at the start remains. The file may still look like a database when opened, which is why both
    // outcomes are accepted below.
    ASSERT_TRUE(f.resize(f.size() / 3));

    MBTiles store(file, 50);
    if (store.isOpen()) {
        // Whatever survives reads back intact or not at all.
        for (const MBTiles::Key& k : store.getKeys()) {
            const std::string data = store.getStrBuffer(k.x, k.y, k.level);
            EXPECT_TRUE(data.empty() || data == std::string(3000, static_cast<char>('a' + k.x % 26)));
        }
        // The results are ignored on purpose: reading, writing and flushing may fail on the
        // damaged file but have to return.
        store.getStrBuffer(199, 199, 8);
        store.putStrBuffer(500, 500, 8, "x", true);
        store.flush();
    } else {
        EXPECT_FALSE(store.getLastError().empty());
    }
}

TEST_F(MBTilesTest, SeveralThreadsShareOneStore)
{
    const std::string file = path("threads.db");
    {
        // A batch size of 10 makes commits fall among the 100 writes, while other threads are
        // reading and writing.
        MBTiles store(file, "", "png", "", "", 10);
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t) {
            // The thread number is captured by value because the loop goes on changing it. Each
            // thread writes its own row, so no tile replaces another and 4 times 25 gives the 100
            // keys counted below.
            threads.emplace_back([&store, t] {
                for (int i = 0; i < 25; ++i) {
                    store.putStrBuffer(i, t, 5, std::to_string(t * 100 + i), true);
                    store.getStrBuffer(i, t, 5);
                }
            });
        }
        for (auto& th : threads) {
            // All threads must end before the store they share by reference goes out of scope;
            // destroying a thread that was not joined would also terminate the program.
            th.join();
        }
    }
    MBTiles store(file, MBTiles::MODE_READ);
    EXPECT_EQ(store.getKeys().size(), 100u);
    // Column 24 of thread 3 holds 3 * 100 + 24.
    EXPECT_EQ(store.getStrBuffer(24, 3, 5), "324");
}

TEST_F(MBTilesTest, TileKeysCountRowsFromTheNorthAndAreFlipped)
{
    const osgEarth::Profile* mercator = osgEarth::Profile::createNamed(osgEarth::Profile::SPHERICAL_MERCATOR);
    const osgEarth::Profile* geodetic = osgEarth::Profile::createNamed(osgEarth::Profile::GLOBAL_GEODETIC);
    ASSERT_TRUE(mercator && geodetic);

    struct Case
    {
        const osgEarth::Profile* profile;
        unsigned lod, x, y; // engine key, rows from the north
        int storeY;         // store row, from the south
    };
    // The store row is the number of rows - 1 - y. Mercator level 3 has 8 rows, so y 2 becomes 5.
    // The geodetic profile has two tiles side by side at level 0 and so twice as many columns as
    // rows: level 2 has 4 rows, making y 0 row 3, and x 6 is valid.
    const Case cases[] = {
        {mercator, 0, 0, 0, 0}, {mercator, 1, 0, 0, 1}, {mercator, 1, 1, 1, 0},
        {mercator, 3, 5, 2, 5}, {geodetic, 0, 1, 0, 0}, {geodetic, 2, 6, 0, 3},
    };
    MBTiles store(path("keys.db"), "", "png", "", "", 50);
    ASSERT_TRUE(store.isOpen());
    for (const Case& c : cases) {
        const osgEarth::TileKey key(c.lod, c.x, c.y, c.profile);
        SCOPED_TRACE(key.str());
        MBTiles::Key k;
        ASSERT_TRUE(MBTiles::toStoreKey(key, k));
        EXPECT_EQ(k, MBTiles::Key(static_cast<int>(c.x), c.storeY, static_cast<int>(c.lod)));
        EXPECT_TRUE(MBTiles::toTileKey(k, c.profile) == key);

        // The key's own text serves as the tile, so a tile stored under the wrong row is noticed.
        // The six cases map to different store keys and can share one store. Reading by plain
        // numbers checks the flip on writing, reading by key the flip on the way back.
        ASSERT_TRUE(store.putStrBuffer(key, key.str(), true));
        EXPECT_EQ(store.getStrBuffer(static_cast<int>(c.x), c.storeY, static_cast<int>(c.lod)), key.str());
        EXPECT_EQ(store.getStrBuffer(key), key.str());
    }

    MBTiles::Key k;
    EXPECT_FALSE(MBTiles::toStoreKey(osgEarth::TileKey(), k));
    EXPECT_FALSE(store.putStrBuffer(osgEarth::TileKey(), "x", true));
    EXPECT_EQ(store.getStrBuffer(osgEarth::TileKey()), "");
    // Level 1 has rows 0 and 1, so row 2 has no tile key.
    EXPECT_FALSE(MBTiles::toTileKey(MBTiles::Key(0, 2, 1), mercator).valid()) << "row outside the level";
    EXPECT_FALSE(MBTiles::toTileKey(MBTiles::Key(0, 0, 0), nullptr).valid());
}

TEST_F(MBTilesTest, StoreWrittenByGdalReadsBack)
{
    GDALAllRegister();
    // A 512 x 512 raster over the whole spherical-Mercator square: red north
    // of the equator, blue south of it. GDAL tiles it at level 1.
    GDALDriver* mem = GetGDALDriverManager()->GetDriverByName("MEM");
    ASSERT_TRUE(mem);
    std::unique_ptr<GDALDataset> src(mem->Create("", 512, 512, 3, GDT_Byte, nullptr));
    ASSERT_TRUE(src);
    const double half = 20037508.342789244;
    // The origin is the north-west corner, with x growing east by one pixel width per column. The
    // height is negative because rows run south.
    double gt[6] = {-half, 2 * half / 512, 0, half, 0, -2 * half / 512};
    src->SetGeoTransform(gt);
    OGRSpatialReference srs;
    srs.importFromEPSG(3857);
    src->SetSpatialRef(&srs);
    // Half the raster in full intensity. Written to band 1 for the upper 256 rows and band 3 for
    // the lower ones; what is not written stays 0 in a MEM dataset, giving pure red and pure blue.
    std::vector<unsigned char> full(512 * 256, 255);
    ASSERT_EQ(src->GetRasterBand(1)->RasterIO(GF_Write, 0, 0, 512, 256, full.data(), 512, 256, GDT_Byte, 0, 0),
              CE_None);
    ASSERT_EQ(src->GetRasterBand(3)->RasterIO(GF_Write, 0, 256, 512, 256, full.data(), 512, 256, GDT_Byte, 0, 0),
              CE_None);

    const std::string file = path("gdal.mbtiles");
    const char* args[] = {"-of", "MBTiles", "-co", "TILE_FORMAT=PNG", nullptr};
    GDALTranslateOptions* options = GDALTranslateOptionsNew(const_cast<char**>(args), nullptr);
    int usageError = 0;
    GDALDatasetH out = GDALTranslate(file.c_str(), src.get(), options, &usageError);
    GDALTranslateOptionsFree(options);
    ASSERT_TRUE(out) << CPLGetLastErrorMsg();
    // Closing completes the file on disk, so it has to come before the store opens it. The options
    // were freed ahead of the assertion, which may leave the test.
    GDALClose(out);

    MBTiles store(file, MBTiles::MODE_READ);
    ASSERT_TRUE(store.isOpen()) << store.getLastError();
    EXPECT_EQ(store.getMetaData("format"), "png");
    const std::vector<MBTiles::Key> keys = store.getKeys();
    const std::vector<MBTiles::Key> expected = {{0, 0, 1}, {0, 1, 1}, {1, 0, 1}, {1, 1, 1}};
    EXPECT_EQ(keys, expected);
    struct Case
    {
        int x, y;
        float r, b;
    };
    // Row 1 is the northern one in the store and so red, row 0 blue. The pixel sampled is the
    // middle of the tile, away from the edge between the colours.
    const Case cases[] = {{0, 1, 1.0f, 0.0f}, {1, 1, 1.0f, 0.0f}, {0, 0, 0.0f, 1.0f}, {1, 0, 0.0f, 1.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        osg::ref_ptr<osg::Image> image = store.getImage(c.x, c.y, 1);
        ASSERT_TRUE(image.valid()) << store.getLastError();
        EXPECT_EQ(image->s(), 256);
        EXPECT_NEAR(image->getColor(128, 128).r(), c.r, 0.01);
        EXPECT_NEAR(image->getColor(128, 128).b(), c.b, 0.01);
    }
}

TEST_F(MBTilesTest, EndlessViewsFailInsteadOfHanging)
{
    // "tiles" or "metadata" as a view over a recursion that never ends.
    const QString endless = "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n) ";
    const QString endlessTiles = dir.filePath("tiles.mbtiles");
    // The length is never negative, so the view yields no row while its recursion runs on. A limit
    // on rows would not stop it; the read itself must be cut off. Creating the view does not run
    // the query, so sqlite3 returns at once.
    EXPECT_EQ(runSqlite3(endlessTiles, "CREATE TABLE metadata (name TEXT, value TEXT);"
                                       "INSERT INTO metadata VALUES ('format', 'png');"
                                       "CREATE VIEW tiles AS " +
                                           endless +
                                           "SELECT 1 AS zoom_level, 0 AS tile_column, 0 AS tile_row, "
                                           "x'00' AS tile_data FROM n WHERE length(i) < 0;"),
              "");
    const QString endlessMeta = dir.filePath("meta.mbtiles");
    EXPECT_EQ(runSqlite3(endlessMeta, "CREATE TABLE tiles (zoom_level INTEGER, tile_column INTEGER, "
                                      "tile_row INTEGER, tile_data BLOB);"
                                      "CREATE VIEW metadata AS " +
                                          endless +
                                          "SELECT 'k' || i AS name, 'v' AS value FROM n WHERE length(i) < 0;"),
              "");

    const auto t0 = std::chrono::steady_clock::now();
    MBTiles tiles(endlessTiles.toStdString(), MBTiles::MODE_READ);
    // Opening succeeds although tiles never ends, so it must not depend on scanning that table.
    // The read below is the call that has to give up with an error.
    ASSERT_TRUE(tiles.isOpen()) << tiles.getLastError();
    EXPECT_EQ(tiles.getStrBuffer(0, 0, 1), "");
    EXPECT_FALSE(tiles.getLastError().empty());
    MBTiles meta(endlessMeta.toStdString(), MBTiles::MODE_READ);
    // Here the endless table is the metadata, and opening itself has to fail.
    EXPECT_FALSE(meta.isOpen());
    EXPECT_FALSE(meta.getLastError().empty());
    // The limit covers both stores together, opening included. The steady clock is not affected by
    // changes to the system time.
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count(), 20.0);
}
