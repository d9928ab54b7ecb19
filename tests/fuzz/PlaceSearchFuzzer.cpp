// Fuzz target: answers of the place-search service, parsed into places.
#include "FuzzSupport.h"

#include "ZRCommon.h"

// Decodes the input as UTF-8 once and gives the same text to both answer parsers, running the
// second with its flag off and then on, into a fresh list each time.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    quorvia_fuzz::setUp();
    const QString answer = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<int>(size));
    QStringList names, lngs, lats;
    ZRCommon::getLatLngsFromJson(answer, names, lngs, lats);
    for (bool whole : {false, true}) {
        QList<SearchRegionResult> results;
        ZRCommon::getRegionInfoFromAnswer(answer, results, whole);
    }
    return 0;
}
