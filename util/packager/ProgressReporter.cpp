/*
 * Turns each progress report into a rewritten console line and ends that line once the share
 * reaches 100 percent.
 */
#include "ProgressReporter.h"

#include <OpenThreads/ScopedLock>

#include <iomanip>
#include <iostream>

namespace PackageQt {

ProgressReporter::ProgressReporter() = default;

ProgressReporter::~ProgressReporter() = default;

bool ProgressReporter::reportProgress(double current, double total, unsigned, unsigned, const std::string&)
{
    OpenThreads::ScopedLock<OpenThreads::Mutex> lock(_mutex);
    // A zero total prints 0.0% instead of dividing by zero.
    const float percent = total != 0 ? static_cast<float>(current / total * 100.0) : 0.0f;
    // The 24 blanks cover the tail that a longer previous line leaves behind.
    std::cout << std::fixed << std::setprecision(1) << "\r" << static_cast<long long>(current) << "/"
              << static_cast<long long>(total) << " (" << percent << "%)" << std::string(24, ' ') << std::flush;
    if (percent >= 100.0f)
        std::cout << std::endl;
    return false;
}

} // namespace PackageQt
