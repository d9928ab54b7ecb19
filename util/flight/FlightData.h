#pragma once
// The pose record of one aircraft at one moment: the payload of every flight
// datagram and the in-memory form of one flight log line. 88 bytes, natural
// alignment, little-endian, copied by value everywhere.
//
// Orientation: in the local east-north-up frame of the position the attitude
// is a rotation by pitch about east (X), then by roll about north (Y), then by
// -heading about up (Z), angles in degrees.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <osg/Math>
#include <osg/Quat>

struct FlightData
{
    int32_t index;  // aircraft type: position of the model in the settings list
    double lon;     // degrees
    double lat;     // degrees
    double alt;     // metres, absolute
    double heading; // degrees, positive turns the nose clockwise seen from above
    double pitch;   // degrees
    double roll;    // degrees
    char id[18];    // sender id, NUL-terminated, at most 17 characters
    char time[7];   // "ss.zzz" of the producer's wall clock, informative only

    // The attitude in the local east-north-up frame of the position.
    osg::Quat attitude() const
    {
        return osg::Quat(osg::DegreesToRadians(pitch), osg::X_AXIS, osg::DegreesToRadians(roll), osg::Y_AXIS,
                         osg::DegreesToRadians(-heading), osg::Z_AXIS);
    }

    // A record with every byte, padding included, set to zero.
    static FlightData zeroed()
    {
        FlightData data;
        std::memset(static_cast<void*>(&data), 0, sizeof(data));
        return data;
    }

    // The record a datagram carries: only a datagram of exactly a record's
    // size is one. False, and out left as it was, for any other.
    static bool fromDatagram(const char* bytes, std::size_t size, FlightData& out)
    {
        if (!bytes || size != sizeof(FlightData)) {
            return false;
        }
        std::memcpy(static_cast<void*>(&out), bytes, sizeof(FlightData));
        return true;
    }
};

static_assert(sizeof(FlightData) == 88, "the flight record is 88 bytes on the wire");
static_assert(offsetof(FlightData, index) == 0, "index at 0");
static_assert(offsetof(FlightData, lon) == 8, "lon at 8");
static_assert(offsetof(FlightData, lat) == 16, "lat at 16");
static_assert(offsetof(FlightData, alt) == 24, "alt at 24");
static_assert(offsetof(FlightData, heading) == 32, "heading at 32");
static_assert(offsetof(FlightData, pitch) == 40, "pitch at 40");
static_assert(offsetof(FlightData, roll) == 48, "roll at 48");
static_assert(offsetof(FlightData, id) == 56, "id at 56");
static_assert(offsetof(FlightData, time) == 74, "time at 74");
