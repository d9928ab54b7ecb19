// MBTiles write benchmark: 20,000 tiles of 2 KiB written through the store
// (created with the metadata constructor, closed by its destructor) against
// Python's sqlite3 executemany of the same rows in one transaction with the
// standard MBTiles tables. Both run three times, alternately; prints the best
// time of each and their ratio.
//
//   ./bin/bench_mbtiles_write [work folder]
#include <osgEarthUtil/MBTiles>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

namespace {

// The same rows written by Python's sqlite3 in one transaction; seconds.
double pythonSeconds(const QString& work, int count, int size)
{
    const QString peer = work + "/peer.db";
    // A file left by the previous round would make the script's CREATE TABLE fail, so each round
    // starts without one.
    QFile::remove(peer);
    // The script reads its clock after the imports and after generating the tile's bytes, so
    // neither interpreter startup nor data generation counts; creating the tables, the commit and
    // the close do.
    const QString script = QString("import sqlite3, os, time, random\n"
                                   "random.seed(7)\n"
                                   "data = bytes(random.getrandbits(8) for _ in range(%1))\n"
                                   "t = time.time()\n"
                                   "db = sqlite3.connect(r'%2')\n"
                                   "db.execute('CREATE TABLE metadata (name TEXT, value TEXT)')\n"
                                   "db.execute('CREATE UNIQUE INDEX name ON metadata (name)')\n"
                                   "db.execute('CREATE TABLE tiles (zoom_level INTEGER, tile_column INTEGER, "
                                   "tile_row INTEGER, tile_data BLOB)')\n"
                                   "db.execute('CREATE UNIQUE INDEX tile_index ON tiles (zoom_level, tile_column, "
                                   "tile_row)')\n"
                                   "db.execute(\"INSERT INTO metadata VALUES ('format', 'png')\")\n"
                                   "db.executemany('INSERT INTO tiles VALUES (?, ?, ?, ?)', "
                                   "((12, i % 200, i // 200, data) for i in range(%3)))\n"
                                   "db.commit()\n"
                                   "db.close()\n"
                                   "print('%.6f' % (time.time() - t))\n")
                               .arg(size)
                               .arg(peer)
                               .arg(count);
    QProcess python;
    python.start("python3", {"-c", script});
    // -1 waits without a time limit, however long the inserts take.
    python.waitForFinished(-1);
    // Only standard output is parsed, so error text cannot mix into the number. If python3 is not
    // found or the script stops early, the output is empty and the result is 0.
    return QString::fromUtf8(python.readAllStandardOutput()).trimmed().toDouble();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir temp;
    const QString work = argc > 1 ? QString(argv[1]) : temp.path();
    QDir().mkpath(work);
    const int count = 20000, size = 2048;
    // The fixed seed gives the same tile bytes on every run.
    std::mt19937 random(7);
    std::string tile(size, '\0');
    for (char& c : tile)
        c = static_cast<char>(random() & 0xff);

    // Start values far above a real time, so that the first round's result replaces them.
    double oursSeconds = 1e9, peerSeconds = 1e9;
    for (int round = 0; round < 3; ++round) {
        const QString ours = work + "/ours.db";
        QFile::remove(ours);
        QElapsedTimer timer;
        timer.start();
        {
            // The inner scope destroys the store before the timer is read, so the work of closing
            // it counts as the script's commit and close do. The constructor's last argument can
            // be set only when a work folder is given too.
            osgEarth::Util::MBTiles store(ours.toStdString(), osgEarth::Util::MBTiles::MetaData{{"format", "png"}},
                                          argc > 2 ? atoi(argv[2]) : 50);
            // Same keys as in the script: tile 4321 goes to column 121, row 21 of level 12. The
            // 20,000 tiles fill columns 0-199 and rows 0-99 without a duplicate.
            for (int i = 0; i < count; ++i)
                store.putStrBuffer(i % 200, i / 200, 12, tile, true);
        }
        oursSeconds = std::min(oursSeconds, timer.elapsed() / 1000.0);
        peerSeconds = std::min(peerSeconds, pythonSeconds(work, count, size));
    }
    std::printf("store: %.3f s for %d tiles of %d bytes (best of 3)\n", oursSeconds, count, size);
    std::printf("python sqlite3 executemany: %.3f s (best of 3)\n", peerSeconds);
    // A peer time of 0, from a round without output, prints a ratio of 0.00 instead of dividing by
    // zero.
    std::printf("ratio (store / python): %.2f\n", peerSeconds > 0 ? oursSeconds / peerSeconds : 0.0);
    return 0;
}
