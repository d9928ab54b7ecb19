/*
 * Keeps the last error reported during an operation; a mutex guards the text, and message()
 * returns a copy so that another thread's report cannot change it.
 */
#include <osgEarth/Progress>

using namespace osgEarth;

ProgressCallback::ProgressCallback() : _canceled(false) {}

ProgressCallback::~ProgressCallback() = default;

void ProgressCallback::reportError(const std::string& msg)
{
    std::lock_guard<std::mutex> lock(_messageMutex);
    _message = msg;
}

bool ProgressCallback::reportProgress(double, double, unsigned, unsigned, const std::string&)
{
    return false;
}

std::string ProgressCallback::message() const
{
    std::lock_guard<std::mutex> lock(_messageMutex);
    return _message;
}
