// Fuzz target: flight log files replayed as the flight monitor and the
// flight viewer replay them: the file read into lines, the time base and
// the waits between records, and the record filter on each record. Aborts
// when a wait is negative or longer than the longest gap a replay takes,
// or when more records are applied than the log has lines.
#include "FuzzSupport.h"

#include "FlightRecordFilter.h"
#include "WorkThread.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    quorvia_fuzz::setUp();
    const std::string path = quorvia_fuzz::scratchFile("replay.csv", data, size);
    if (path.empty())
        return 0;
    const QStringList lines = WorkThread::readLog(QString::fromStdString(path));
    FlightRecordFilter filter(QStringLiteral("fuzz"));
    int applied = 0;
    int waits = 0;
    WorkThread::replayLog(
        lines,
        [&](const FlightData& record) {
            ++applied;
            filter.accept(record);
        },
        [&](int ms) {
            if (ms < 0 || ms > WorkThread::maxGapMilliseconds)
                std::abort();
            // Now and then the replay is ended early, as a stop does.
            return ++waits % 97 != 0;
        });
    if (applied > lines.size())
        std::abort();
    return 0;
}
