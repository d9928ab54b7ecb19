// Fuzz target: ".animation" camera path files, line by line, and the times
// the dialog derives from their keys.
#include "FuzzSupport.h"

#include "AnimationKeys.h"

#include <QList>
#include <QString>
#include <QStringList>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    quorvia_fuzz::setUp();
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), int(size));
    QList<double> durations;
    for (const QString& line : text.split('\n')) {
        AnimationKey key;
        if (AnimationKeys::parseKeyLine(line, key)) {
            durations.append(key.duration);
            AnimationKeys::holdSeconds(key.duration, key.duration);
            AnimationKeys::timeOf(key.duration);
        }
    }
    // The first accepted duration also serves as the stop value, so fuzzed numbers reach total()
    // and cumulative() through both arguments. When no line parses, total() still runs, on 0.0 and
    // an empty list, and the loop over k does nothing.
    const double stop = durations.isEmpty() ? 0.0 : durations.first();
    AnimationKeys::timeOf(AnimationKeys::total(stop, durations));
    for (int k = 0; k < durations.size(); ++k)
        AnimationKeys::timeOf(AnimationKeys::cumulative(stop, durations, k));
    return 0;
}
