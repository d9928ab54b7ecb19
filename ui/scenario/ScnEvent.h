#pragma once
// One event line of a scenario file: what happens to an entity at a time.
// The kinds of tracking events name the other entity in target.
#include <string>
#include <vector>

class ScnEvent
{
public:
    // From the fields f0..f7 of an event line; missing fields are empty.
    explicit ScnEvent(const std::vector<std::string>& fields);

    float time = 0.0f;
    std::string kind;   // f1
    std::string entity; // f2: the entity the event belongs to
    std::string target; // f3: the other entity of a tracking event
    std::string text4;
    std::string text5;
    std::string text6;
    std::string text7;
};
