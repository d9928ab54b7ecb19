/*
 * Carries one key and value from configuration to features and back: the constructor reads them,
 * push sets them on the features, replacing an earlier value of that attribute, and getConfig
 * writes out whichever is set.
 */
#include "ChangeAttributeFilter.h"

using osgEarth::Config;
using namespace osgEarth::Features;

OSGEARTH_REGISTER_SIMPLE_FEATUREFILTER(change_attribute, ChangeAttributeFilter);

ChangeAttributeFilter::ChangeAttributeFilter(const Config& element)
{
    // An element of another name, the default empty Config included, leaves both values unset, and
    // push then passes the features on unchanged.
    if (element.key() != "change_attribute") {
        return;
    }
    if (!element.value("key").empty()) {
        attributeKey = element.value("key");
    }
    if (!element.value("value").empty()) {
        attributeValue = element.value("value");
    }
}

ChangeAttributeFilter::~ChangeAttributeFilter() = default;

FilterContext ChangeAttributeFilter::push(FeatureList& features, FilterContext& context)
{
    if (attributeKey.isSet() && attributeValue.isSet()) {
        for (auto& feature : features) {
            if (feature.valid()) {
                feature->set(attributeKey.get(), attributeValue.get());
            }
        }
    }
    return context;
}

Config ChangeAttributeFilter::getConfig() const
{
    Config element("change_attribute");
    element.remove("key");
    if (attributeKey.isSet()) {
        element.add("key", attributeKey.get());
    }
    element.remove("value");
    if (attributeValue.isSet()) {
        element.add("value", attributeValue.get());
    }
    return element;
}
