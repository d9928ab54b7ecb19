/*
 * Keeps map tiles and name/value metadata in a SQLite file laid out as MBTiles. Calls on tiles and
 * metadata take the store's mutex, clear the last error through checkOpen() and go on to helpers
 * ending in Locked, which expect the mutex held and the database open. Writes gather in one
 * transaction: beginWrite() opens it, endWrite() commits once a batch is full, and flush() or the
 * destructor commits the rest together with the zoom range. Image files are read, decoded and
 * encoded outside the mutex. Calls that take a TileKey first convert it to the store's own row
 * order.
 */
#include <osgEarthUtil/MBTiles>

#include <osgEarth/ImageUtils>
#include <osgEarth/Notify>
#include <osgEarth/Profile>
#include <osgEarth/TileKey>

#include <osgDB/FileNameUtils>
#include <osgDB/ReadFile>
#include <osgDB/Registry>

#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>
#include <sstream>

using namespace osgEarth;
using namespace osgEarth::Util;

#define LC "[MBTiles] "

namespace {

// Every step of a statement gets a budget of SQLite virtual-machine
// instructions (counted a thousand at a time by the progress handler), so a
// store whose "tiles" or "metadata" is a view that never ends cannot hang
// the reader: the step fails as interrupted. Rows of a long listing each get
// a fresh budget. Statements run on the calling thread, so the count is
// kept per thread.
const long kStepBudget = 25000; // thousands of instructions (about half a second)
thread_local long t_stepTicks = 0;

// A nonzero return makes SQLite abandon the running statement with SQLITE_INTERRUPT. With one call
// per 1000 instructions, call 25001 is the first to stop a step, after some 25 million
// instructions.
int onProgress(void*)
{
    return ++t_stepTicks > kStepBudget ? 1 : 0;
}

// A prepared statement, finalized when it goes out of scope. Every value
// reaches SQL through bind(); no statement is built from outside text.
class Statement
{
public:
    // A null database or SQL that does not compile leaves the statement null, so callers test ok()
    // before they bind or step.
    Statement(sqlite3* db, const char* sql)
    {
        if (db && sqlite3_prepare_v2(db, sql, -1, &_stmt, nullptr) != SQLITE_OK) {
            _stmt = nullptr;
        }
    }
    // A statement kept by the store for reuse: reset, not finalized, at the end.
    explicit Statement(sqlite3_stmt* kept) : _stmt(kept), _kept(true) {}
    ~Statement()
    {
        if (!_stmt) {
            return; // it never was prepared
        }
        // A kept statement goes back to the store ready for its next use. Clearing the bindings
        // also drops the pointer that bindBlob() left in it, which would otherwise outlive the
        // caller's data.
        if (_kept) {
            sqlite3_reset(_stmt);
            sqlite3_clear_bindings(_stmt);
        } else {
            sqlite3_finalize(_stmt);
        }
    }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool ok() const { return _stmt != nullptr; }
    sqlite3_stmt* get() const { return _stmt; }

    bool bind(int i, int value) { return sqlite3_bind_int(_stmt, i, value) == SQLITE_OK; }
    bool bind(int i, const std::string& text)
    {
        // SQLITE_TRANSIENT makes SQLite take its own copy, so the text may be a temporary.
        return sqlite3_bind_text(_stmt, i, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT) == SQLITE_OK;
    }
    // The data must outlive the statement's step (it is not copied).
    bool bindBlob(int i, const std::string& data)
    {
        return sqlite3_bind_blob(_stmt, i, data.data(), static_cast<int>(data.size()), SQLITE_STATIC) == SQLITE_OK;
    }

    int step()
    {
        // The count restarts here, so what earlier steps on this thread used up does not shorten
        // this one.
        t_stepTicks = 0;
        return sqlite3_step(_stmt);
    }

    std::string columnBytes(int i) const
    {
        // The blob is asked for before its size because fetching it may convert the value, and the
        // size must describe the converted form. NULL and zero-length values both come back as an
        // empty string. The bytes are copied, so the result survives the statement's reset.
        const void* data = sqlite3_column_blob(_stmt, i);
        const int size = sqlite3_column_bytes(_stmt, i);
        return data && size > 0 ? std::string(static_cast<const char*>(data), static_cast<size_t>(size))
                                : std::string();
    }
    int columnInt(int i) const { return sqlite3_column_int(_stmt, i); }
    bool columnIsNull(int i) const { return sqlite3_column_type(_stmt, i) == SQLITE_NULL; }

private:
    sqlite3_stmt* _stmt = nullptr;
    bool _kept = false;
};

std::string lower(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// The file extension that names an image format: "png", "jpg", "tif"...
std::string normalizeFormat(const std::string& format)
{
    std::string f = lower(format);
    // A MIME type loses its prefix before the aliases are tried: "image/jpeg" becomes "jpeg" and
    // then "jpg". The names must match those of sniffFormat(), since putImage() compares the two.
    if (f.compare(0, 6, "image/") == 0) {
        f = f.substr(6);
    }
    if (f == "jpeg") {
        return "jpg";
    }
    if (f == "tiff" || f == "gtiff") {
        return "tif";
    }
    return f;
}

// The image format of encoded bytes, from their first bytes; empty when unknown.
std::string sniffFormat(const std::string& data)
{
    // The length is passed explicitly because the TIFF signatures contain a zero byte, at which a
    // plain C string would end. The offset serves WebP, whose mark stands at byte 8, behind the
    // RIFF header.
    auto starts = [&](const char* magic, size_t n, size_t at = 0) {
        return data.size() >= at + n && data.compare(at, n, magic, n) == 0;
    };
    if (starts("\x89PNG", 4)) {
        return "png";
    }
    if (starts("\xFF\xD8\xFF", 3)) {
        return "jpg";
    }
    if (starts("II*\0", 4) || starts("MM\0*", 4)) {
        return "tif";
    }
    if (starts("GIF8", 4)) {
        return "gif";
    }
    if (starts("RIFF", 4) && starts("WEBP", 4, 8)) {
        return "webp";
    }
    return std::string();
}

bool readFile(const std::string& path, std::string& out)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return false;
    }
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

osg::ref_ptr<osg::Image> decode(const std::string& data, const std::string& format)
{
    // The reader is looked up by extension, so the format must be a normalized name such as "png".
    // Null comes back both when no plugin handles it and when the bytes do not decode.
    osgDB::ReaderWriter* rw = osgDB::Registry::instance()->getReaderWriterForExtension(format);
    if (!rw) {
        return nullptr;
    }
    std::istringstream in(data);
    osgDB::ReaderWriter::ReadResult result = rw->readImage(in);
    return result.validImage() ? result.getImage() : nullptr;
}

bool encode(const osg::Image& image, const std::string& format, std::string& out)
{
    return ImageUtils::encodeImage(image, format, nullptr, out);
}

} // namespace

// Orders by level, then column, then row, the same order in which getKeys() lists the tiles.
bool MBTiles::Key::operator<(const Key& rhs) const
{
    if (level != rhs.level) {
        return level < rhs.level;
    }
    if (x != rhs.x) {
        return x < rhs.x;
    }
    return y < rhs.y;
}

MBTiles::MBTiles(const std::string& path, int batchSize) : MBTiles(path, MODE_READ_WRITE, batchSize) {}

MBTiles::MBTiles(const std::string& path, OpenMode mode, int batchSize)
    : _path(path), _mode(mode), _batchSize(std::max(1, batchSize)), _currentBatch(_batchSize)
{
    std::lock_guard<std::recursive_mutex> lock(_mutex);
    open(mode);
}

// Turns the four values into metadata entries for the constructor below. An empty argument is
// still written, as an empty value.
MBTiles::MBTiles(const std::string& path, const std::string& profile, const std::string& format,
                 const std::string& compression, const std::string& bounds, int batchSize)
    : MBTiles(path,
              MetaData{{"profile", profile}, {"format", format}, {"compression", compression}, {"bounds", bounds}},
              batchSize)
{
}

MBTiles::MBTiles(const std::string& path, const MetaData& metadata, int batchSize)
    : _path(path), _mode(MODE_CREATE), _batchSize(std::max(1, batchSize)), _currentBatch(_batchSize)
{
    std::lock_guard<std::recursive_mutex> lock(_mutex);
    open(MODE_CREATE);
    if (!_db) {
        return;
    }
    // The entries share one transaction and bypass endWrite(), so they do not count towards the
    // batch. After the first failure the remaining entries are skipped and this commit is not
    // made.
    bool ok = beginWrite();
    for (const auto& entry : metadata) {
        ok = ok && putMetaDataLocked(entry.first, entry.second);
    }
    // MBTiles requires a name; the file's own name serves when none is given.
    if (ok && metadata.find("name") == metadata.end() && metaDataLocked("name").empty()) {
        // The stripped name has neither directory nor extension: "/data/world.mbtiles" gives
        // "world". A name already in an existing file is kept.
        ok = putMetaDataLocked("name", osgDB::getStrippedName(path));
    }
    if (ok) {
        commit(true);
    }
}

MBTiles::~MBTiles()
{
    std::lock_guard<std::recursive_mutex> lock(_mutex);
    if (_db) {
        // Batch commits leave the zoom range unrecorded, so levels can be pending with no
        // transaction open. One is begun here to give commit(true) something to write them in.
        if (_levelsPending && !_inTransaction && exec("BEGIN")) {
            _inTransaction = true;
        }
        if (_inTransaction && !commit(true)) {
            OE_WARN << LC << _path << ": the last writes could not be saved: " << _lastError << std::endl;
        }
        // Prepared statements have to go before the close: sqlite3_close() refuses with
        // SQLITE_BUSY while one of them still exists.
        finalizeStatements();
        sqlite3_close(_db);
        _db = nullptr;
    }
}

// Prepares the statement of a slot on first use and returns the same one afterwards. Once the slot
// is filled the SQL argument is ignored, so a slot must be used with one text only. A failed
// preparation leaves the slot null and is tried again at the next call.
sqlite3_stmt* MBTiles::statement(int slot, const char* sql) const
{
    if (!_statements[slot] && sqlite3_prepare_v2(_db, sql, -1, &_statements[slot], nullptr) != SQLITE_OK) {
        _statements[slot] = nullptr;
    }
    return _statements[slot];
}

void MBTiles::finalizeStatements()
{
    for (sqlite3_stmt*& st : _statements) {
        sqlite3_finalize(st);
        st = nullptr;
    }
}

// Ends either with a usable _db or with _db null and the reason in _openError, which checkOpen()
// repeats to later callers.
void MBTiles::open(OpenMode mode)
{
    if (_path.empty()) {
        _openError = "no file name";
        fail(_openError);
        return;
    }
    int flags = SQLITE_OPEN_READONLY;
    if (mode == MODE_READ_WRITE) {
        // Without the CREATE flag a missing file is an error here, not a new empty database.
        flags = SQLITE_OPEN_READWRITE;
    } else if (mode == MODE_CREATE) {
        flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
    }
    if (sqlite3_open_v2(_path.c_str(), &_db, flags, nullptr) != SQLITE_OK) {
        failSql("cannot open the file");
    } else {
        // Another connection's lock is waited for up to 5000 milliseconds before a call gives up
        // as busy. The progress handler is installed before the first query, so the table checks
        // on an unknown file are already bounded.
        sqlite3_busy_timeout(_db, 5000);
        sqlite3_progress_handler(_db, 1000, onProgress, nullptr);
        if (mode == MODE_CREATE ? ensureTables() : checkTables()) {
            _format = normalizeFormat(metaDataLocked("format"));
            _uniqueTileKeys = hasUniqueTileIndex();
            // A missing format entry leaves the error empty and is accepted. Only a failed read of
            // the metadata sets it, and the open then counts as failed.
            if (_lastError.empty()) {
                return;
            }
        }
    }
    _openError = _lastError;
    // This clean-up also serves a failed sqlite3_open_v2(), which usually still hands out a handle
    // that must be closed. The error text was saved above, because it is read from that handle.
    finalizeStatements();
    sqlite3_close(_db);
    _db = nullptr;
}

bool MBTiles::exec(const char* sql)
{
    char* message = nullptr;
    // The budget is reset once for the whole string, so several statements in one call share it.
    t_stepTicks = 0;
    if (sqlite3_exec(_db, sql, nullptr, nullptr, &message) != SQLITE_OK) {
        const std::string text = message ? message : sqlite3_errmsg(_db);
        sqlite3_free(message);
        return fail(text);
    }
    return true;
}

// Each statement does nothing when its object exists, so creating over an existing store keeps its
// tiles. If that store holds two tiles under one key, the unique index cannot be built and the
// open fails.
bool MBTiles::ensureTables()
{
    return exec("CREATE TABLE IF NOT EXISTS metadata (name TEXT, value TEXT);"
                "CREATE UNIQUE INDEX IF NOT EXISTS name ON metadata (name);"
                "CREATE TABLE IF NOT EXISTS tiles (zoom_level INTEGER, tile_column INTEGER, tile_row INTEGER, "
                "tile_data BLOB);"
                "CREATE UNIQUE INDEX IF NOT EXISTS tile_index ON tiles (zoom_level, tile_column, tile_row);");
}

bool MBTiles::hasUniqueTileIndex()
{
    // A unique index over exactly the three key columns of "tiles".
    std::vector<std::string> unique;
    {
        Statement list(_db, "SELECT name FROM pragma_index_list('tiles') WHERE \"unique\" = 1");
        while (list.ok() && list.step() == SQLITE_ROW) {
            unique.push_back(list.columnBytes(0));
        }
    }
    for (const std::string& index : unique) {
        Statement info(_db, "SELECT name FROM pragma_index_info(?) ORDER BY name");
        if (!info.ok() || !info.bind(1, index)) {
            continue;
        }
        std::string columns;
        while (info.step() == SQLITE_ROW) {
            columns += info.columnBytes(0) + ",";
        }
        if (columns == "tile_column,tile_row,zoom_level,") {
            return true;
        }
    }
    return false;
}

bool MBTiles::checkTables()
{
    Statement st(_db, "SELECT COUNT(*) FROM sqlite_master WHERE type IN ('table', 'view') "
                      "AND name IN ('metadata', 'tiles')");
    if (!st.ok()) {
        return failSql("cannot read the file");
    }
    const int rc = st.step();
    if (rc != SQLITE_ROW) {
        return failSql("cannot read the file");
    }
    // Views count as well as tables, since some stores build "tiles" as a view over other tables.
    // Both names must be present, hence 2.
    if (st.columnInt(0) != 2) {
        return fail("not an MBTiles file (no metadata and tiles tables)");
    }
    return true;
}

// Records and logs the error, and returns false so that callers can write "return fail(...)". It
// changes _lastError, so the mutex must be held.
bool MBTiles::fail(const std::string& what) const
{
    _lastError = what;
    OE_INFO << LC << _path << ": " << what << std::endl;
    return false;
}

bool MBTiles::failSql(const std::string& what) const
{
    return fail(what + ": " + (_db ? sqlite3_errmsg(_db) : "no database"));
}

// Clears the previous error first, so after a call that starts here a nonempty _lastError belongs
// to that call. updateLevels() depends on this to tell an empty store from a failed read.
bool MBTiles::checkOpen() const
{
    _lastError.clear();
    if (!_db) {
        return fail("the store is not open: " + _openError);
    }
    return true;
}

bool MBTiles::isOpen() const
{
    std::lock_guard<std::recursive_mutex> lock(_mutex);
    return _db != nullptr;
}

// The error belongs to the store, not to the thread: another thread's call may clear or replace it
// before it is read here.
std::string MBTiles::getLastError() const
{
    std::lock_guard<std::recursive_mutex> lock(_mutex);
    return _lastError;
}

// Opens a transaction only if none is running; later writes join it until endWrite(), flush() or
// the destructor commits. Call it before changing the database, with the mutex held.
bool MBTiles::beginWrite()
{
    if (!checkOpen()) {
        return false;
    }
    if (_mode == MODE_READ) {
        return fail("the store is open for reading only");
    }
    if (!_inTransaction) {
        if (!exec("BEGIN")) {
            return false;
        }
        _inTransaction = true;
        _pendingWrites = 0;
    }
    return true;
}

// Counts one finished write and commits when the batch is full. With a batch size of 100 the first
// commit comes after 100 writes, the next after 200 more, then 400, as far as the growth limit
// allows. The zoom range is not recorded here, as that would cost extra queries in each batch.
bool MBTiles::endWrite()
{
    if (++_pendingWrites >= _currentBatch) {
        // Each commit costs the file system a sync: long runs of writes get
        // ever larger transactions, up to MAX_BATCH_GROWTH times the batch size.
        const bool ok = commit(false);
        _currentBatch = std::min(_currentBatch * 2, _batchSize * MAX_BATCH_GROWTH);
        return ok;
    }
    return true;
}

bool MBTiles::commit(bool recordLevels)
{
    if (!_inTransaction) {
        return true;
    }
    // The levels are written before COMMIT so that they land in the same transaction as the tiles
    // they describe.
    bool ok = !recordLevels || !_levelsPending || updateLevels();
    ok = ok && exec("COMMIT");
    if (!ok) {
        const std::string error = _lastError;
        // SQLite may keep the transaction open after a failed COMMIT, and the next BEGIN would
        // then fail. Rolling back discards what was written since the last commit, while
        // _levelsPending stays set for a later attempt.
        sqlite3_exec(_db, "ROLLBACK", nullptr, nullptr, nullptr);
        _lastError = error;
    }
    _inTransaction = false;
    _pendingWrites = 0;
    if (ok && recordLevels) {
        _levelsPending = false;
    }
    return ok;
}

bool MBTiles::updateLevels()
{
    int minLevel = 0, maxLevel = 0;
    if (!computeLevelsLocked(minLevel, maxLevel)) {
        // No result and no error text means there are no tiles: nothing is recorded and the commit
        // goes ahead. With an error text the commit is given up.
        return _lastError.empty();
    }
    return putMetaDataLocked("minzoom", std::to_string(minLevel)) &&
           putMetaDataLocked("maxzoom", std::to_string(maxLevel));
}

bool MBTiles::flush()
{
    std::lock_guard<std::recursive_mutex> lock(_mutex);
    if (!checkOpen()) {
        return false;
    }
    // Levels written since the last flush are recorded in a transaction of their own.
    if (_levelsPending && !_inTransaction && _mode != MODE_READ) {
        if (!exec("BEGIN")) {
            return false;
        }
        _inTransaction = true;
    }
    // A flush ends the long run of writes, so the batch size starts again from its configured
    // value.
    _currentBatch = _batchSize;
    return commit(true);
}

std::vector<MBTiles::Key> MBTiles::getKeys() const
{
    std::lock_guard<std::recursive_mutex> lock(_mutex);
    std::vector<Key> keys;
    if (!checkOpen()) {
        return keys;
    }
    Statement st(_db, "SELECT zoom_level, tile_column, tile_row FROM tiles "
                      "ORDER BY zoom_level, tile_column, tile_row");
    if (!st.ok()) {
        failSql("cannot list the tiles");
        return keys;
    }
    int rc;
    while ((rc = st.step()) == SQLITE_ROW) {
        keys.emplace_back(st.columnInt(1), st.columnInt(2), st.columnInt(0));
    }
    // A failure part way returns the keys read so far; the last error is what tells a short list
    // from a complete one.
    if (rc != SQLITE_DONE) {
        failSql("cannot list the tiles");
    }
    return keys;
}

// Returns an empty string for a name that is absent as well as for a failed read; only the failure
// sets _lastError. Needs the mutex, because the kept statement is shared.
std::string MBTiles::metaDataLocked(const std::string& key) const
{
    Statement st(statement(SELECT_META, "SELECT value FROM metadata WHERE name = ?"));
    if (!st.ok() || !st.bind(1, key)) {
        failSql("cannot read the metadata");
        return std::string();
    }
    const int rc = st.step();
    if (rc == SQLITE_ROW) {
        return st.columnBytes(0);
    }
    if (rc != SQLITE_DONE) {
        failSql("cannot read the metadata");
    }
    return std::string();
}

std::string MBTiles::getMetaData(const std::string& key) const
{
    std::lock_guard<std::recursive_mutex> lock(_mutex);
    return checkOpen() ? metaDataLocked(key) : std::string();
}

MBTiles::MetaData MBTiles::getAllMetaData() const
{
    std::lock_guard<std::recursive_mutex> lock(_mutex);
    MetaData out;
    if (!checkOpen()) {
        return out;
    }
    Statement st(_db, "SELECT name, value FROM metadata");
    if (!st.ok()) {
        failSql("cannot read the metadata");
        return out;
    }
    int rc;
    while ((rc = st.step()) == SQLITE_ROW) {
        // Where a store holds a name twice, the row read last wins.
        out[st.columnBytes(0)] = st.columnBytes(1);
    }
    if (rc != SQLITE_DONE) {
        failSql("cannot read the metadata");
    }
    return out;
}

bool MBTiles::putMetaDataLocked(const std::string& key, const std::string& value)
{
    // Deleting first replaces the value even in a store without a unique index on the name, and
    // removes duplicates. The caller must have a transaction open, so that the two steps are saved
    // together.
    Statement del(_db, "DELETE FROM metadata WHERE name = ?");
    if (!del.ok() || !del.bind(1, key) || del.step() != SQLITE_DONE) {
        return failSql("cannot write the metadata");
    }
    Statement ins(_db, "INSERT INTO metadata (name, value) VALUES (?, ?)");
    if (!ins.ok() || !ins.bind(1, key) || !ins.bind(2, value) || ins.step() != SQLITE_DONE) {
        return failSql("cannot write the metadata");
    }
    // _format is a cached copy of this entry, used by getImage() and putImage(), so it has to
    // follow the change.
    if (key == "format") {
        _format = normalizeFormat(value);
    }
    return true;
}

bool MBTiles::setMetaData(const std::string& key, const std::string& value)
{
    std::lock_guard<std::recursive_mutex> lock(_mutex);
    return beginWrite() && putMetaDataLocked(key, value) && endWrite();
}

std::string MBTiles::tileLocked(int x, int y, int level) const
{
    Statement st(statement(SELECT_TILE,
                           "SELECT tile_data FROM tiles WHERE zoom_level = ? AND tile_column = ? AND tile_row = ?"));
    if (!st.ok() || !st.bind(1, level) || !st.bind(2, x) || !st.bind(3, y)) {
        failSql("cannot read a tile");
        return std::string();
    }
    const int rc = st.step();
    if (rc == SQLITE_ROW) {
        return st.columnBytes(0);
    }
    if (rc != SQLITE_DONE) {
        failSql("cannot read a tile");
    }
    return std::string();
}

std::string MBTiles::getStrBuffer(int x, int y, int level) const
{
    std::lock_guard<std::recursive_mutex> lock(_mutex);
    return checkOpen() ? tileLocked(x, y, level) : std::string();
}

osg::ref_ptr<osg::Image> MBTiles::getImage(int x, int y, int level) const
{
    std::string data, format;
    {
        // Bytes and format are copied under the mutex and decoded after it is released, so a slow
        // decode does not hold up other threads.
        std::lock_guard<std::recursive_mutex> lock(_mutex);
        if (!checkOpen()) {
            return nullptr;
        }
        data = tileLocked(x, y, level);
        format = _format;
    }
    if (data.empty()) {
        return nullptr;
    }
    // The bytes outrank the metadata: in a store declared as "png", a tile that starts like a JPEG
    // is read as "jpg". The declared format is used only for bytes that are not recognized.
    const std::string sniffed = sniffFormat(data);
    osg::ref_ptr<osg::Image> image = decode(data, sniffed.empty() ? format : sniffed);
    if (!image.valid()) {
        std::lock_guard<std::recursive_mutex> lock(_mutex);
        fail("cannot decode tile " + std::to_string(level) + "/" + std::to_string(x) + "/" + std::to_string(y));
    }
    return image;
}

// Checks the key and data before beginWrite(), so refused input opens no transaction. Needs the
// mutex and an open store. The blob is bound without a copy, so the data must stay unchanged until
// the insert is done.
bool MBTiles::putTileLocked(int x, int y, int level, const std::string& data)
{
    if (x < 0 || y < 0 || level < 0) {
        return fail("negative tile key");
    }
    if (data.empty()) {
        return fail("empty tile data");
    }
    if (!beginWrite()) {
        return false;
    }
    // With a unique index on the key the insert replaces an earlier tile;
    // without one (a foreign store) the earlier tile is deleted first.
    if (!_uniqueTileKeys) {
        Statement del(
            statement(DELETE_TILE, "DELETE FROM tiles WHERE zoom_level = ? AND tile_column = ? AND tile_row = ?"));
        if (!del.ok() || !del.bind(1, level) || !del.bind(2, x) || !del.bind(3, y) || del.step() != SQLITE_DONE) {
            return failSql("cannot write a tile");
        }
    }
    Statement ins(statement(INSERT_TILE, "INSERT OR REPLACE INTO tiles (zoom_level, tile_column, tile_row, tile_data) "
                                         "VALUES (?, ?, ?, ?)"));
    if (!ins.ok() || !ins.bind(1, level) || !ins.bind(2, x) || !ins.bind(3, y) || !ins.bindBlob(4, data) ||
        ins.step() != SQLITE_DONE) {
        return failSql("cannot write a tile");
    }
    // Set before endWrite(), since the new tile may widen the zoom range; a commit that records
    // the levels clears it.
    _levelsPending = true;
    return endWrite();
}

bool MBTiles::putStrBuffer(int x, int y, int level, const std::string& text, bool isBuffer)
{
    std::string data;
    // With isBuffer false the text is a path, and the file is read before the mutex is taken. An
    // empty file passes here and is refused later as empty tile data.
    if (!isBuffer && !readFile(text, data)) {
        std::lock_guard<std::recursive_mutex> lock(_mutex);
        return fail("cannot read " + text);
    }
    std::lock_guard<std::recursive_mutex> lock(_mutex);
    return checkOpen() && putTileLocked(x, y, level, isBuffer ? text : data);
}

bool MBTiles::putImage(int x, int y, int level, const std::string& imagePath)
{
    std::string data, format;
    {
        std::lock_guard<std::recursive_mutex> lock(_mutex);
        if (!checkOpen()) {
            return false;
        }
        format = _format;
    }
    if (!readFile(imagePath, data) || data.empty()) {
        std::lock_guard<std::recursive_mutex> lock(_mutex);
        return fail("cannot read " + imagePath);
    }
    const std::string sniffed = sniffFormat(data);
    // A file already in the store's format is stored byte for byte, with no loss from encoding
    // again. In a "jpg" store a PNG file is converted, while a store without a format takes any
    // recognized file as it is.
    if (sniffed.empty() || (!format.empty() && sniffed != format)) {
        // Not in the store's format: decode and encode anew.
        osg::ref_ptr<osg::Image> image = osgDB::readImageFile(imagePath);
        if (!image.valid()) {
            std::lock_guard<std::recursive_mutex> lock(_mutex);
            return fail("not an image: " + imagePath);
        }
        return putImage(x, y, level, image.get());
    }
    std::lock_guard<std::recursive_mutex> lock(_mutex);
    return putTileLocked(x, y, level, data);
}

bool MBTiles::putImage(int x, int y, int level, const osg::Image* image)
{
    std::string format;
    {
        std::lock_guard<std::recursive_mutex> lock(_mutex);
        if (!checkOpen()) {
            return false;
        }
        // A store that names no format gets PNG. The format is copied so that encoding can run
        // without the mutex.
        format = _format.empty() ? std::string("png") : _format;
    }
    std::string data;
    if (!image || !encode(*image, format, data)) {
        std::lock_guard<std::recursive_mutex> lock(_mutex);
        return fail("cannot encode the image as " + format);
    }
    std::lock_guard<std::recursive_mutex> lock(_mutex);
    return putTileLocked(x, y, level, data);
}

bool MBTiles::computeLevelsLocked(int& minLevel, int& maxLevel) const
{
    // SQLite can answer a lone MIN or MAX from one end of an index on zoom_level, whereas asking
    // for both in one query would scan it all.
    Statement lo(_db, "SELECT MIN(zoom_level) FROM tiles");
    Statement hi(_db, "SELECT MAX(zoom_level) FROM tiles");
    if (!lo.ok() || !hi.ok() || lo.step() != SQLITE_ROW || hi.step() != SQLITE_ROW) {
        return failSql("cannot read the levels");
    }
    // An aggregate over no rows still yields one row, holding NULL. This returns false without an
    // error text, unlike a failed read.
    if (lo.columnIsNull(0) || hi.columnIsNull(0)) {
        return false; // no tiles
    }
    minLevel = lo.columnInt(0);
    maxLevel = hi.columnInt(0);
    return true;
}

bool MBTiles::computeLevels(int& minLevel, int& maxLevel) const
{
    std::lock_guard<std::recursive_mutex> lock(_mutex);
    return checkOpen() && computeLevelsLocked(minLevel, maxLevel);
}

bool MBTiles::toStoreKey(const TileKey& tileKey, Key& out)
{
    if (!tileKey.valid()) {
        return false;
    }
    unsigned wide = 0, high = 0;
    tileKey.getProfile()->getNumTiles(tileKey.getLOD(), wide, high);
    // Rows are unsigned: without this check a row past the end would wrap around in the
    // subtraction below.
    if (tileKey.getTileY() >= high) {
        return false;
    }
    // TileKey counts rows from the north and the store from the south, so the row is mirrored.
    // With 4 rows, row 0 becomes 4 - 1 - 0 = 3 and row 3 becomes 0.
    out = Key(static_cast<int>(tileKey.getTileX()), static_cast<int>(high - 1 - tileKey.getTileY()),
              static_cast<int>(tileKey.getLOD()));
    return true;
}

TileKey MBTiles::toTileKey(const Key& key, const Profile* profile)
{
    // Negative values are refused before the casts below, which would turn them into huge unsigned
    // numbers.
    if (!profile || key.x < 0 || key.y < 0 || key.level < 0) {
        return TileKey::INVALID;
    }
    unsigned wide = 0, high = 0;
    profile->getNumTiles(static_cast<unsigned>(key.level), wide, high);
    if (static_cast<unsigned>(key.y) >= high || static_cast<unsigned>(key.x) >= wide) {
        return TileKey::INVALID;
    }
    // The same mirroring as in toStoreKey(), so converting there and back gives the first key
    // again: with 4 rows, stored row 3 is row 0 here.
    return TileKey(static_cast<unsigned>(key.level), static_cast<unsigned>(key.x),
                   high - 1 - static_cast<unsigned>(key.y), profile);
}

std::string MBTiles::getStrBuffer(const TileKey& tileKey) const
{
    Key k;
    // A key that cannot be converted reads as no tile and records no error, whereas the put calls
    // below do record one.
    return toStoreKey(tileKey, k) ? getStrBuffer(k.x, k.y, k.level) : std::string();
}

osg::ref_ptr<osg::Image> MBTiles::getImage(const TileKey& tileKey) const
{
    Key k;
    return toStoreKey(tileKey, k) ? getImage(k.x, k.y, k.level) : nullptr;
}

bool MBTiles::putStrBuffer(const TileKey& tileKey, const std::string& text, bool isBuffer)
{
    Key k;
    if (!toStoreKey(tileKey, k)) {
        std::lock_guard<std::recursive_mutex> lock(_mutex);
        return fail("invalid tile key");
    }
    return putStrBuffer(k.x, k.y, k.level, text, isBuffer);
}

bool MBTiles::putImage(const TileKey& tileKey, const osg::Image* image)
{
    Key k;
    if (!toStoreKey(tileKey, k)) {
        std::lock_guard<std::recursive_mutex> lock(_mutex);
        return fail("invalid tile key");
    }
    return putImage(k.x, k.y, k.level, image);
}
