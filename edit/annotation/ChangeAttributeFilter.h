#pragma once
// The feature filter "change_attribute": gives every feature passing through
// it one string attribute with a fixed value. Registered under its name when
// the library loads, so a layer's "filters" block may name it.
#include <osgEarth/Config>
#include <osgEarth/optional>
#include <osgEarthFeatures/Filter>
#include <string>

class ChangeAttributeFilter : public osgEarth::Features::FeatureFilter
{
public:
    // Reads "key" and "value" of a "change_attribute" element; each is set
    // only when present and not empty.
    explicit ChangeAttributeFilter(const osgEarth::Config& element = osgEarth::Config());
    ~ChangeAttributeFilter() override;

    osgEarth::Features::FilterContext push(osgEarth::Features::FeatureList& features,
                                           osgEarth::Features::FilterContext& context) override;
    osgEarth::Config getConfig() const override;

    const osgEarth::optional<std::string>& key() const { return attributeKey; }
    const osgEarth::optional<std::string>& value() const { return attributeValue; }

private:
    osgEarth::optional<std::string> attributeKey;
    osgEarth::optional<std::string> attributeValue;
};
