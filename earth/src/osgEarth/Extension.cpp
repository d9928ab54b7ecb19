/*
 * Keeps a process-wide table of extension factories and creates extensions from it by name. Names
 * are trimmed and lower-cased both on registration and on lookup, so " Foo" and "foo" are the same
 * entry, and the table is touched only while registryMutex is held.
 */
#include <osgEarth/Extension>

#include <osgEarth/StringUtils>

#include <map>
#include <mutex>

namespace osgEarth {

namespace {

std::mutex& registryMutex()
{
    // Built on first use, so a registration made by a static initialiser in another source file
    // finds it ready.
    static std::mutex m;
    return m;
}

std::map<std::string, Extension::Factory>& registry()
{
    static std::map<std::string, Extension::Factory> r;
    return r;
}

std::string normalized(const std::string& name)
{
    return toLower(trim(name));
}

} // namespace

Extension* Extension::create(const std::string& name, const ConfigOptions& options)
{
    Factory factory;
    {
        std::lock_guard<std::mutex> lock(registryMutex());
        auto i = registry().find(normalized(name));
        if (i == registry().end())
            return nullptr;
        // Copied out so that the factory runs after the lock is released; one that itself uses the
        // registry would otherwise lock the mutex twice.
        factory = i->second;
    }
    Extension* ext = factory ? factory(options) : nullptr;
    if (ext) {
        if (ext->getName().empty())
            ext->setName(normalized(name));
        ext->setConfigOptions(options);
    }
    return ext;
}

void Extension::registerExtension(const std::string& name, Factory factory)
{
    std::lock_guard<std::mutex> lock(registryMutex());
    if (factory)
        registry()[normalized(name)] = std::move(factory);
    else
        registry().erase(normalized(name));
}

void Extension::unregisterExtension(const std::string& name)
{
    std::lock_guard<std::mutex> lock(registryMutex());
    registry().erase(normalized(name));
}

bool Extension::isRegistered(const std::string& name)
{
    std::lock_guard<std::mutex> lock(registryMutex());
    return registry().count(normalized(name)) > 0;
}

} // namespace osgEarth
