/*
 * Gives the fuzz harnesses a quiet process cut off from the network, scratch files for readers
 * that want a path, and built-in seed inputs. setUp() and guiApplication() do their work once per
 * process, so a harness can call them on every input. The scratch folder is made on first use;
 * scratchFile() and the archive and database builders all write there, the builders reading their
 * file back as bytes and deleting it. generatedSeeds() combines the builders with repeated and
 * nested text into large, deep or malformed inputs for a target name.
 */
#include "FuzzSupport.h"

#include <osgEarth/HTTPClient>
#include <osgEarth/Notify>

#include <cpl_error.h>
#include <osg/Notify>

#include <cpl_conv.h>
#include <unistd.h>

#include <cstdlib>

#include <cpl_vsi.h>
#include <gdal.h>
#include <sqlite3.h>
#include <zip.h>

#include <QApplication>

#include "FlightData.h"

#include <cstddef>
#include <cstring>
#include <limits>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace quorvia_fuzz {

std::string scratchFolder()
{
    // Kept for the whole process (never destroyed), so that the clean-up at
    // its end can still name it.
    static const std::string* const folder = [] {
        std::error_code ec;
        // The shared memory folder is preferred, which keeps the constant rewriting of scratch
        // files off the disk. The process id in the name keeps parallel fuzz processes apart.
        const std::filesystem::path base =
            std::filesystem::is_directory("/dev/shm", ec) ? "/dev/shm" : std::filesystem::temp_directory_path(ec);
        const std::filesystem::path dir = base / ("quorvia-fuzz-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir, ec);
        auto* path = new std::string(dir.string());
        // The folder goes when the process ends normally.
        std::atexit([] {
            // By now the static pointer is set, so scratchFolder() only returns the name again. An
            // abort or a crash skips exit handlers and leaves the folder behind.
            std::error_code ignored;
            std::filesystem::remove_all(scratchFolder(), ignored);
        });
        return path;
    }();
    return *folder;
}

// Each call with the same name overwrites the previous content, so a path is good only until the
// next call. An empty return means that the file could not be opened or that the stream had failed
// after the write; callers test for it.
std::string scratchFile(const std::string& name, const uint8_t* data, size_t size)
{
    const std::string path = scratchFolder() + "/" + name;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out)
        return std::string();
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    return out ? path : std::string();
}

void setUp()
{
    // The static initialiser runs on the first call only; later calls cost just a check.
    static const bool done = [] {
        osg::setNotifyLevel(osg::FATAL);
        osgEarth::setNotifyLevel(osg::FATAL);
        CPLSetErrorHandler(CPLQuietErrorHandler);
        // Points the proxy variables at port 1 of the local machine, where normally nothing
        // listens, so a URL inside an input fails quickly instead of reaching a real host.
        // Existing values are overwritten, and the no_proxy variables are removed below because
        // they would let some hosts bypass the proxy.
        for (const char* name : {"http_proxy", "https_proxy", "HTTP_PROXY", "HTTPS_PROXY", "ALL_PROXY", "all_proxy"})
            ::setenv(name, "http://127.0.0.1:1", 1);
        ::unsetenv("no_proxy");
        ::unsetenv("NO_PROXY");
        // osgEarth and GDAL also get the dead proxy through their own settings, with short
        // timeouts (in seconds) as a second limit on how long one input can wait.
        osgEarth::ProxySettings proxy("127.0.0.1", 1);
        osgEarth::HTTPClient::setProxySettings(proxy);
        osgEarth::HTTPClient::setConnectTimeout(1);
        osgEarth::HTTPClient::setTimeout(2);
        CPLSetConfigOption("GDAL_HTTP_PROXY", "127.0.0.1:1");
        CPLSetConfigOption("GDAL_HTTP_TIMEOUT", "2");
        return true;
    }();
    (void)done;
}

void guiApplication()
{
    // An application that already exists is kept, since Qt allows only one per process.
    if (QCoreApplication::instance())
        return;
    // QApplication keeps references to argc and argv for its whole life, so they are static rather
    // than locals of this call.
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = {name, nullptr};
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // Created after the platform variable is set, because Qt reads it during construction. The
    // offscreen platform is only a default: a value already in the environment wins. The object is
    // never deleted.
    static QApplication* app = new QApplication(argc, argv);
    (void)app;
}

namespace {

std::string repeat(const std::string& s, size_t n)
{
    std::string out;
    out.reserve(s.size() * n);
    for (size_t i = 0; i < n; ++i)
        out += s;
    return out;
}

// Wraps inner in depth matching pairs: "<g>", "x", "</g>" and 2 give "<g><g>x</g></g>". The result
// is balanced, so a parser has to go all the way down and back.
std::string nested(const std::string& open, const std::string& inner, const std::string& close, size_t depth)
{
    return repeat(open, depth) + inner + repeat(close, depth);
}

std::string readAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A zip archive of the entries, as bytes.
std::string zipped(const std::vector<std::pair<std::string, std::string>>& entries)
{
    const std::string path = scratchFolder() + "/seed.zip";
    std::remove(path.c_str());
    int err = 0;
    zip_t* z = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    if (!z)
        return std::string();
    for (const auto& [name, bytes] : entries) {
        // The final 0 means libzip borrows the bytes instead of owning them. They are read only
        // when the archive is closed, so entries must outlive zip_close().
        zip_source_t* src = zip_source_buffer(z, bytes.data(), bytes.size(), 0);
        // A successful add hands the source to the archive; it is freed here only when the add
        // fails, as freeing it in both cases would be a double free.
        if (src && zip_file_add(z, name.c_str(), src, ZIP_FL_OVERWRITE) < 0)
            zip_source_free(src);
    }
    // This is the step that writes the archive to disk, so it has to come before the file is read
    // back.
    zip_close(z);
    const std::string out = readAll(path);
    std::remove(path.c_str());
    return out;
}

// An SQLite file made by the statements, as bytes.
std::string sqliteFile(const std::string& sql)
{
    // SQL errors are not reported: a failing statement stops the rest, and the bytes returned are
    // whatever the database holds by then.
    const std::string path = scratchFolder() + "/seed.db";
    std::remove(path.c_str());
    sqlite3* db = nullptr;
    if (sqlite3_open(path.c_str(), &db) == SQLITE_OK)
        sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
    // Closing is also required after a failed open, because SQLite may still have allocated a
    // handle.
    sqlite3_close(db);
    const std::string out = readAll(path);
    std::remove(path.c_str());
    return out;
}

// A small GeoTIFF in WGS84 over the whole world, as bytes: bands of the
// given colour interpretations, filled with a ramp.
std::string geoTiff(const std::vector<GDALColorInterp>& bands, GDALDataType type = GDT_Byte)
{
    GDALAllRegister();
    // The file lives in GDAL's in-memory file system, so nothing is written to the scratch folder.
    const char* path = "/vsimem/quorvia-seed.tif";
    GDALDriverH driver = GDALGetDriverByName("GTiff");
    GDALDatasetH ds = driver ? GDALCreate(driver, path, 8, 4, static_cast<int>(bands.size()), type, nullptr) : nullptr;
    if (!ds)
        return std::string();
    // Eight columns of 45 degrees cover 360 degrees of longitude and four rows cover 180 degrees
    // of latitude, starting at the north-west corner.
    double gt[6] = {-180, 45, 0, 90, 0, -45};
    GDALSetGeoTransform(ds, gt);
    GDALSetProjection(ds, "GEOGCS[\"WGS 84\",DATUM[\"WGS_1984\",SPHEROID[\"WGS 84\",6378137,298.257223563]],"
                          "PRIMEM[\"Greenwich\",0],UNIT[\"degree\",0.0174532925199433]]");
    // One value per pixel (8 x 4 = 32). The ramp runs 0, 8, 16 and so on up to 31 * 8 = 248, which
    // still fits a byte band; GDAL converts the doubles to the band's type.
    std::vector<double> values(32);
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = double(i * 8);
    for (size_t b = 0; b < bands.size(); ++b) {
        GDALRasterBandH band = GDALGetRasterBand(ds, static_cast<int>(b) + 1);
        GDALSetRasterColorInterpretation(band, bands[b]);
        if (GDALRasterIO(band, GF_Write, 0, 0, 8, 4, values.data(), 8, 4, GDT_Float64, 0, 0) != CE_None)
            break;
    }
    // Closing completes the TIFF in memory; the buffer taken before this could lack data.
    GDALClose(ds);
    vsi_l_offset length = 0;
    // TRUE passes ownership of the buffer to the caller and removes the in-memory file, so the
    // bytes are freed below and the next call can use the same path.
    GByte* bytes = VSIGetMemFileBuffer(path, &length, TRUE);
    const std::string out(reinterpret_cast<const char*>(bytes), static_cast<size_t>(length));
    CPLFree(bytes);
    return out;
}

// The unique index allows one value per metadata name. The seed that defines metadata as a view
// leaves this text out, as the two would clash.
const char* const kMBTilesSchema = "CREATE TABLE metadata (name TEXT, value TEXT);"
                                   "CREATE UNIQUE INDEX name ON metadata (name);";

} // namespace

// A target without a branch gets an empty list. The first part of each pair becomes part of a file
// name in the seed writer, which also skips names starting with "slow-", so a seed that runs into
// a reader's time budget needs that prefix.
std::vector<std::pair<std::string, std::string>> generatedSeeds(const std::string& target)
{
    std::vector<std::pair<std::string, std::string>> seeds;
    if (target == "xml_config" || target == "map_document") {
        seeds.emplace_back("deep-elements", nested("<a>", "x", "</a>", 50000));
        // Holds 1048576 bare ampersands in an attribute and as many in the element text, none of
        // which begins a valid entity.
        seeds.emplace_back("ampersands",
                           "<map name=\"" + repeat("&", 1 << 20) + "\">" + repeat("&", 1 << 20) + "</map>");
        // A short text that asks for 100000 * 100000 = 10^10 root tiles, more than a 32-bit count
        // can hold.
        seeds.emplace_back("huge-root-tiles", "<map><options><profile srs=\"wgs84\" num_tiles_wide_at_lod_0=\"100000\" "
                                              "num_tiles_high_at_lod_0=\"100000\"/></options></map>");
    } else if (target == "wkt") {
        seeds.emplace_back("deep-collections", nested("GEOMETRYCOLLECTION(", "POINT(1 2)", ")", 20000));
        seeds.emplace_back("deep-geojson", nested("{\"type\":\"GeometryCollection\",\"geometries\":[",
                                                  "{\"type\":\"Point\",\"coordinates\":[1,2]}", "]}", 600));
    } else if (target == "kml") {
        seeds.emplace_back("deep-folders", "<kml>" +
                                               nested("<Folder>",
                                                      "<Placemark><Point><coordinates>1,2</coordinates></Point>"
                                                      "</Placemark>",
                                                      "</Folder>", 50000) +
                                               "</kml>");
        seeds.emplace_back(
            "deep-multigeometry",
            "<kml><Placemark>" +
                nested("<MultiGeometry>", "<Point><coordinates>1,2</coordinates></Point>", "</MultiGeometry>", 50000) +
                "</Placemark></kml>");
    } else if (target == "css") {
        // Builds one expression, "[v0]+[v1]+" and so on up to "[v49999]"; the first term has no
        // plus sign.
        std::string many = "s { altitude-offset: ";
        for (int i = 0; i < 50000; ++i)
            many += (i ? "+[v" : "[v") + std::to_string(i) + "]";
        seeds.emplace_back("many-variables", many + "; }");
    } else if (target == "plotting") {
        // Little-endian doubles: a key selector, then x, y, z triples.
        std::string bytes(1, '\0');
        // Each point adds 24 bytes, so the seed is 1 + 30000 * 24 = 720001 bytes long. x creeps
        // from 100 to 102.9999, y cycles through seven values and z equals the index, so no two
        // points coincide.
        for (int i = 0; i < 30000; ++i) {
            const double p[3] = {100.0 + i * 1e-4, 30.0 + (i % 7) * 1e-3, double(i)};
            bytes.append(reinterpret_cast<const char*>(p), sizeof(p));
        }
        seeds.emplace_back("long-outline", bytes);
    } else if (target == "kmz") {
        // Only the eight-byte PNG signature: enough to be recognised as PNG, but with no image to
        // decode. All 50 placemarks reach it through the one shared style.
        const std::string icon = "\x89PNG\r\n\x1a\n";
        std::string doc = "<kml><Document><Style id=\"s\"><IconStyle><Icon><href>icon.png</href></Icon>"
                          "</IconStyle></Style>";
        for (int i = 0; i < 50; ++i)
            doc += "<Placemark><styleUrl>#s</styleUrl><Point><coordinates>" + std::to_string(i) +
                   ",1</coordinates></Point></Placemark>";
        doc += "</Document></kml>";
        seeds.emplace_back("shared-icon.kmz", zipped({{"doc.kml", doc}, {"icon.png", icon}}));
        // The archive has no doc.kml, just a KML file in a subfolder, and its coordinates include
        // 1e300 and inf.
        seeds.emplace_back("other-name.kmz",
                           zipped({{"files/a.kml", "<kml><Placemark><LineString><coordinates>1e300,0 0,0 inf,1"
                                                   "</coordinates></LineString></Placemark></kml>"}}));
    } else if (target == "mbtiles") {
        seeds.emplace_back("store.mbtiles",
                           sqliteFile(std::string(kMBTilesSchema) +
                                      "CREATE TABLE tiles (zoom_level INTEGER, tile_column INTEGER, "
                                      "tile_row INTEGER, tile_data BLOB);"
                                      "CREATE UNIQUE INDEX tile_index ON tiles (zoom_level, tile_column, tile_row);"
                                      "INSERT INTO metadata VALUES ('format', 'png'), ('bounds', '-180,-85,180,85'),"
                                      "('minzoom', '0'), ('maxzoom', '3'), ('name', 'seed');"
                                      "INSERT INTO tiles VALUES (0, 0, 0, x'89504e470d0a1a0a');"));
        // The recursive query has no end condition and length(i) < 0 is never true, so reading
        // tiles yields no row and does not finish by itself. A reader gets out only by
        // interrupting the query.
        seeds.emplace_back("slow-endless-tiles.mbtiles",
                           sqliteFile(std::string(kMBTilesSchema) +
                                      "INSERT INTO metadata VALUES ('format', 'png');"
                                      "CREATE VIEW tiles AS WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL "
                                      "SELECT i + 1 FROM n) SELECT 0 AS zoom_level, 0 AS tile_column, "
                                      "0 AS tile_row, x'00' AS tile_data FROM n WHERE length(i) < 0;"));
        // The same endless query, this time behind metadata, while tiles is an ordinary empty
        // table.
        seeds.emplace_back("slow-endless-metadata.mbtiles",
                           sqliteFile("CREATE TABLE tiles (zoom_level INTEGER, tile_column INTEGER, "
                                      "tile_row INTEGER, tile_data BLOB);"
                                      "CREATE VIEW metadata AS WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL "
                                      "SELECT i + 1 FROM n) SELECT 'k' || i AS name, 'v' AS value FROM n "
                                      "WHERE length(i) < 0;"));
    } else if (target == "gdal") {
        // The band layouts differ on purpose: three colours, one grey, alpha without any colour
        // (once and twice), and a Float32 band with no colour meaning.
        seeds.emplace_back("rgb.tif", geoTiff({GCI_RedBand, GCI_GreenBand, GCI_BlueBand}));
        seeds.emplace_back("grey.tif", geoTiff({GCI_GrayIndex}));
        seeds.emplace_back("lone-alpha.tif", geoTiff({GCI_AlphaBand}));
        seeds.emplace_back("two-alpha.tif", geoTiff({GCI_AlphaBand, GCI_AlphaBand}));
        seeds.emplace_back("heights.tif", geoTiff({GCI_Undefined}, GDT_Float32));
    } else if (target == "place_search") {
        // Every repeated entry ends in a comma, so the closing "{}" keeps the array valid JSON and
        // the reader gets to all 20000 locations, none of which is a finite number.
        seeds.emplace_back("long-answer",
                           "{\"tips\":[" + repeat("{\"name\":\"n\",\"location\":\"nan,inf\"},", 20000) + "{}]}");
    } else if (target == "mesh_model") {
        // One parent/child chain of 20000 meshes without faces.
        const auto put = [](std::string& out, int32_t v) { out.append(reinterpret_cast<const char*>(&v), 4); };
        std::string chain;
        const int n = 20000;
        put(chain, 0);
        put(chain, n);
        for (int i = 0; i < n; ++i) {
            // Each mesh takes 202 bytes, except the last, which has no child index and takes 198.
            // Fields are written without padding, so their order and sizes are the format itself.
            chain += std::string(32, '\0');     // name
            chain += std::string(18 * 4, '\0'); // local frame and bound
            for (int k = 0; k < 20; ++k)        // data map and effects
                put(chain, -1);
            // The first mesh gets parent -1 and is the root; mesh 5, for example, names 4 as its
            // parent and 6 as its child.
            put(chain, i - 1);             // parent
            put(chain, i + 1 < n ? 1 : 0); // one child
            if (i + 1 < n)
                put(chain, i + 1);
            chain.append(2, '\0'); // no vertices
            put(chain, 0);         // no face groups
        }
        seeds.emplace_back("deep-chain.m3d", chain);
    } else if (target == "svg") {
        // The declared size is 400 million pixels, or 1.6 GB at four bytes each, from a text of
        // under 200 bytes.
        const std::string huge = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"20000\" height=\"20000\">"
                                 "<rect width=\"20000\" height=\"20000\" fill=\"red\"/></svg>";
        seeds.emplace_back("huge-declared.svg", huge);
        seeds.emplace_back("deep-groups.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\" height=\"10\">" +
                                                  nested("<g>", "<rect width=\"5\" height=\"5\"/>", "</g>", 20000) +
                                                  "</svg>");
    } else if (target == "update_list") {
        std::string list = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><update><files>";
        // Parent steps, absolute paths, a drive letter, a network share and backslash forms,
        // followed by two ordinary relative paths for contrast.
        const char* paths[] = {"../x",     "/etc/passwd",  "a/../../x",  "C:/x",
                               "\\\\h\\x", "a\\..\\..\\x", "data/a.txt", "ok/b"};
        for (const char* p : paths)
            list += std::string("<file><name>x</name><md5>0</md5><path>") + p +
                    "</path><netPath>https://h/x</netPath></file>";
        // The reverse case: the path is ordinary and the name is the part that climbs out of the
        // folder.
        list += "<file><name>../x</name><md5>0</md5><path>ok/x</path><netPath>https://h/x</netPath></file>";
        seeds.emplace_back("hostile-paths.xml", list + "</files></update>");
        seeds.emplace_back("many-entries.xml", "<update><files>" +
                                                   repeat("<file><name>a</name><path>d/a</path></file>", 20000) +
                                                   "</files></update>");
    } else if (target == "animation") {
        // Only the last field varies. 2147483648 is one more than the largest 32-bit int, so it
        // catches a conversion that checks for infinities but not for range.
        seeds.emplace_back("huge-times.animation", "1,2,3,4,5,6,1e300\n1,2,3,4,5,6,inf\n1,2,3,4,5,6,nan\n"
                                                   "1,2,3,4,5,6,-1e300\n1,2,3,4,5,6,2147483648\n");
    } else if (target == "scenario") {
        const std::string head = "[SCEN]s||t||0||60||1||0||0||0||0||d\n";
        // 1e39 is finite as a double but exceeds the largest float, about 3.4e38, so it becomes a
        // problem only once narrowed.
        seeds.emplace_back("huge-times.scn", head + "[POSI]0||A||RED||122||25||0||0||0||0||0||SHIP\n"
                                                    "[POSI]1e39||A||RED||122||25||0||0||0||0||0||SHIP\n"
                                                    "[EVNT]inf||A||B||1||x\n");
        std::string many = head;
        // The 20000 positions are shared among 50 names, E0 to E49, giving each one 400 positions
        // at times 50 apart.
        for (int i = 0; i < 20000; ++i)
            many += "[POSI]" + std::to_string(i) + "||E" + std::to_string(i % 50) +
                    "||BLUE||122.5||25.5||100||90||0||0||0||Aircraft\n";
        seeds.emplace_back("many-positions.scn", many);
    } else if (target == "flight_record") {
        // Records a receiver must drop (no numbers, a heading that once
        // hung the flight display) beside plausible ones, and datagrams of
        // the wrong size.
        const auto record = [](double lon, double lat, double alt, double heading, double pitch, double roll) {
            FlightData d = FlightData::zeroed();
            d.index = 0;
            d.lon = lon;
            d.lat = lat;
            d.alt = alt;
            d.heading = heading;
            d.pitch = pitch;
            d.roll = roll;
            // Both copies leave out the terminating null; the bytes after the text are the zeros
            // from zeroed().
            std::memcpy(d.id, "00:11:22:33:44:55", 17);
            std::memcpy(d.time, "12.345", 6);
            return std::string(reinterpret_cast<const char*>(&d), sizeof(d));
        };
        const double inf = std::numeric_limits<double>::infinity();
        const double nan = std::numeric_limits<double>::quiet_NaN();
        seeds.emplace_back("plausible.rec",
                           record(116.4, 39.9, 1000, 359.9, -10, 45) + record(-180, -90, -20000, -3600, 3600, -3600));
        // Each record puts its bad values in different fields, so one check cannot hide the lack
        // of another. 2.2e9 lies beyond the 32-bit int range and 1e-310 is a subnormal double.
        seeds.emplace_back("hostile.rec", record(0, 0, 0, 2.2e9, 0, 0) + record(inf, 0, 0, 0, 0, 0) +
                                              record(0, nan, 0, 0, 0, 0) + record(0, 0, 1e300, 0, 0, 0) +
                                              record(0, 0, 0, -inf, nan, inf) + record(1e-310, 0, 0, 0, 0, 0));
        std::string unterminated = record(1, 2, 3, 4, 5, 6);
        // Overwrites 25 bytes from the start of id, running on past it, so a reader that looks for
        // a null instead of stopping at the field's size would leave the field.
        std::memset(&unterminated[offsetof(FlightData, id)], 'x', 18 + 7);
        seeds.emplace_back("unterminated-id.rec", unterminated);
        // One byte less and one byte more than a record, the two nearest wrong sizes.
        seeds.emplace_back("short.rec", record(1, 2, 3, 4, 5, 6).substr(0, sizeof(FlightData) - 1));
        seeds.emplace_back("long.rec", record(1, 2, 3, 4, 5, 6) + "x");
    } else if (target == "flight_replay") {
        // Time stamps far apart, going back, no numbers, beyond 64 bits.
        seeds.emplace_back("hostile-times.csv", "0,0,1,2,3,4,5,6,0\n"
                                                "0,0,1,2,3,4,5,6,9223372036854775807\n"
                                                "0,0,1,2,3,4,5,6,-9223372036854775808\n"
                                                "0,0,1,2,3,4,5,6,99999999999999999999\n"
                                                "0,0,1,2,3,4,5,6,x\n"
                                                "0,0,1,2,3,4,5,6,3000000000\n"
                                                "0,0,nan,inf,1e308,2e9,-2e9,0,3000000001\n"
                                                "1,2,3\n\n,,,,,,,,\n");
        // All 20000 lines carry the same time stamp, so the volume of records is tested without
        // any time passing between them.
        seeds.emplace_back("many-lines.csv", repeat("0,0,116.4,39.9,1000,90,0,0,1\n", 20000));
    } else if (target == "flight_log") {
        seeds.emplace_back("huge-values.csv",
                           "1,1,1e308,-1e308,inf,nan,2e9,-2e9,00:00:00.000\n" + repeat("0,1,2,3,4,5,6,7,8\n", 1000));
    }
    return seeds;
}

} // namespace quorvia_fuzz
