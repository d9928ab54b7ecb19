#pragma once
// The header line of a scenario file. Only the event clock step is read by
// the playback; the other fields are kept as they came.
#include <string>
#include <vector>

class ScnHeader
{
public:
    // From the fields f0.. of a header line (at least 10).
    explicit ScnHeader(const std::vector<std::string>& fields);

    std::string text1;
    float number2 = 0.0f;
    float number3 = 0.0f;
    float eventStep = 0.0f; // seconds between event evaluations
    float number5 = 0.0f;
    float number6 = 0.0f;
    float number7 = 0.0f;
    float number8 = 0.0f;
    std::string text9;

    // A field read with "%f"; 0 when it does not parse.
    static float toNumber(const std::string& field);
    // Field i, empty past the end.
    static std::string fieldAt(const std::vector<std::string>& fields, size_t i);
};
