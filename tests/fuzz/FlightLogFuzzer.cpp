// Fuzz target: flight log lines as the replay turns them into records.
#include "FuzzSupport.h"

#include "WorkThread.h"

#include <QString>
#include <QStringList>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    quorvia_fuzz::setUp();
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), int(size));
    for (const QString& line : text.split('\n')) {
        const FlightData record = WorkThread::createFlightData(line);
        (void)record;
    }
    return 0;
}
