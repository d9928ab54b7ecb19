#pragma once
// One position line of a scenario file: where an entity is at a time.
#include <string>
#include <vector>

class ScnPosition
{
public:
    // From the fields f0.. of a position line (at least 11).
    explicit ScnPosition(const std::vector<std::string>& fields);

    float time = 0.0f; // seconds from the scenario start
    std::string name;  // the entity's key
    bool red = false;  // side "RED" in any letter case
    float longitude = 0.0f;
    float latitude = 0.0f;
    float altitude = 0.0f;
    float heading = 0.0f; // radians
    float pitch = 0.0f;   // radians
    float roll = 0.0f;    // radians
    float number9 = 0.0f;
    std::string typeCode;

    // The entity type code of a type text (translated in the context
    // "ScenarioCtrDlg"); a text in no row of the table comes back unchanged.
    static std::string typeCodeOf(const std::string& typeText);
    // True for the codes of ships, which get a wake and sink.
    static bool isShipCode(const std::string& code);
};
