#pragma once
// A process-wide table of driver makers keyed by driver name, shared by the
// source factories. Makers are copied out under the lock and called outside
// it, so a maker may itself register or look up drivers.

#include <map>
#include <mutex>
#include <string>

namespace osgEarth {

template <typename Maker>
class DriverRegistry
{
public:
    // The one registry for this kind of maker; never destroyed, so drivers
    // may unregister from static destructors.
    static DriverRegistry& instance()
    {
        static DriverRegistry* s = new DriverRegistry();
        return *s;
    }

    // The maker registered under driver, or an empty one.
    Maker find(const std::string& driver)
    {
        std::lock_guard<std::mutex> lock(_mutex);
        auto it = _makers.find(driver);
        return it == _makers.end() ? Maker() : it->second;
    }

    void add(const std::string& driver, const Maker& maker)
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _makers[driver] = maker;
    }

    void remove(const std::string& driver)
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _makers.erase(driver);
    }

    bool contains(const std::string& driver)
    {
        std::lock_guard<std::mutex> lock(_mutex);
        return _makers.count(driver) > 0;
    }

private:
    DriverRegistry() = default;

    std::mutex _mutex;
    std::map<std::string, Maker> _makers;
};

} // namespace osgEarth
