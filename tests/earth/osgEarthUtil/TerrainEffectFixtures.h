#pragma once
// The blocks the terrain effects are made from, as the panels write them.
#include <osgEarth/Config>

#include <string>
#include <utility>
#include <vector>

namespace effects_test {

inline osgEarth::ConfigOptions block(const std::string& key,
                                     const std::vector<std::pair<std::string, std::string>>& values)
{
    osgEarth::Config conf(key);
    for (const auto& kv : values)
        conf.add(kv.first, kv.second);
    return osgEarth::ConfigOptions(conf);
}

} // namespace effects_test
