// Scripting terminology: the events a plug-in declares to the host's
// scripting, each with its reply, direct parameter and named parameters.
#pragma once

#include <cstdint>

extern "C" {

struct TerminologyParameter {
    const char* name;
    uint32_t key;
    uint32_t type;
    const char* description;
    uint16_t flags;
};

struct TerminologyEvent {
    const char* name;
    const char* description;
    uint32_t eventClass;
    uint32_t eventId;
    uint32_t replyType;
    const char* replyDescription;
    uint16_t replyFlags;
    uint32_t directType;
    const char* directDescription;
    uint16_t directFlags;
    uint32_t parameterCount;
    const TerminologyParameter* parameters;
};

// A suite with its events; this layer carries no classes, comparison
// operators or enumerations.
struct TerminologySuite {
    const char* name;
    const char* description;
    uint32_t id;
    int16_t level;
    int16_t version;
    uint32_t eventCount;
    const TerminologyEvent* events;
};

struct Terminology {
    int16_t majorVersion, minorVersion;
    int16_t language, script;
    uint32_t suiteCount;
    const TerminologySuite* suites;
};
}
