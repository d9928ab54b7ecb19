#pragma once

#include <osgEarth/Progress>

#include <OpenThreads/Mutex>

#include <string>

namespace PackageQt {

// Prints tile progress as one console line ("\r3/4 (75.0%)"), serialized
// across visitor threads; never asks to stop.
class ProgressReporter : public osgEarth::ProgressCallback
{
public:
    ProgressReporter();
    ~ProgressReporter() override;

    bool reportProgress(double current, double total, unsigned currentStage = 0, unsigned totalStages = 1,
                        const std::string& msg = std::string()) override;

private:
    OpenThreads::Mutex _mutex;
};

} // namespace PackageQt
