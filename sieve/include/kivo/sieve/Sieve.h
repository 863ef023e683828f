// The sieve core: area simplification of the colour planes of an 8-bit image
// by merging regional extrema (flat zones that are minima or maxima) with
// their nearest-valued neighbours, smallest areas first. What each kind and
// mode computes, and how kinds 'o' and 'c' relate to the area opening and
// closing, is told in sieve/README.md.
//
// simplifyImage is the driver of Simplifier One, Two and Radial Simplifier.
// runSieve is the same driver with its variations as parameters (which planes,
// whether the other planes are copied, what the band mode writes), so that the
// tone core's toneSieve is the same code. The building blocks below serve the
// drivers of Simplifier Three and Simplifier HSV.
#pragma once

#include <cstdint>
#include <functional>

#include "kivo/framework/Workers.h"
#include "kivo/pluginapi/PluginApi.h"
#include "kivo/sieve/SieveSettings.h"
#include "kivo/sieve/Zones.h"

namespace kivo::sieve {

// ---- Building blocks, each on one plane of columns × rows ----

// Single-pixel pre-pass, in place in index order: a pixel above every existing
// 4-neighbour takes the largest of them (unless kind is 'c'); otherwise a pixel
// below every existing 4-neighbour takes the smallest (unless kind is 'o').
// A pixel without neighbours (a one-pixel plane) is left as it is.
void removeSinglePixelExtrema(uint8_t* plane, uint8_t kind, int32_t columns, int32_t rows);

// Splits plane into flat zones: the roots in index order, each zone's member
// list in the order a breadth-first flood from the root finds its pixels
// (looking left, right, up, down), edge bits towards every other value. Each
// root's link is minus its area; every other pixel's link names its root.
void buildZones(ZonePlane& zones, const uint8_t* plane);

// Builds each zone's boundary list and fills the extremum lists in root order:
// a zone with only higher neighbours is a minimum, only lower a maximum.
// skipSinglePixelZones leaves every zone of one pixel unlisted, alone in its
// boundary list: the shortcut after a pre-pass of kind 'm', which has removed
// the single-pixel extrema. Answers 0 or a list's allocation error.
int16_t classifyZones(ZonePlane& zones, ExtremumList& minima, ExtremumList& maxima, bool skipSinglePixelZones);

// Merges the zone rooted at zone with all its neighbours of the nearest value
// on the side it is an extremum of (at most 256 of them); answers the area of
// the union, or 0 when the zone has strictly lower and strictly higher
// neighbours. The zone moves the way its actual neighbours say, whichever list
// named it.
int32_t mergeZone(ZonePlane& zones, int32_t zone, NeighbourSet& neighbours);

// One step of the area loop at area a with kind k: walks the taking-part lists
// alternately, merging every listed zone of area at most a.
void sieveStep(ZonePlane& zones, ExtremumList& minima, ExtremumList& maxima, NeighbourSet& neighbours,
               int32_t area, uint8_t kind);

// Every pixel gets the value of its zone's root (the lookups halve the
// paths they follow).
void renderZones(ZonePlane& zones, uint8_t* plane);
void renderZones(ZonePlane& zones, const PixelMap& destination, int16_t plane);

// The area loop of one pass: repeats sieveStep at the smallest area that still
// has an extremum (for 'o' the maxima's, for 'c' the minima's, otherwise the
// smaller of the non-zero ones) until that area is above limit or the lists are
// exhausted. Reports progress (a, limit) and polls the abort test after every
// step, then reports (1, 1). Answers 0, or −128 when cancelled.
int16_t runAreaLoop(ZonePlane& zones, ExtremumList& minima, ExtremumList& maxima, NeighbourSet& neighbours,
                    int32_t limit, uint8_t kind, const RunHost& host);

// ---- Drivers ----

// The writers of modes 's' and 'b', from the working plane W and the
// renderings A (pass 1) and B (pass 0), packed row by row:
// plane `plane` of destination = |W − B + A|, sums above 255 stored as 255
// (a bright detail put back onto a bright area stays bright, not wrapped);
void combineAbsolute(const PixelMap& destination, const uint8_t* w, const uint8_t* a, const uint8_t* b,
                     int16_t plane);
// plane `plane` of destination = 128 + (B − A) / 2 (truncated), 0 below 1.
void combineBand(const PixelMap& destination, const uint8_t* a, const uint8_t* b, int16_t plane);

// Writes plane `plane` of destination from the pass-1 and pass-0 renderings
// in mode 'b'.
using BandWriter =
    std::function<void(const PixelMap& destination, const uint8_t* pass1, const uint8_t* pass0, int16_t plane)>;

// The variations of the driver.
struct SieveRun {
    SieveSettings settings;
    RunHost host;
    int32_t firstPlane = 0;          // the planes sieved: firstPlane … firstPlane + planeCount − 1
    int32_t planeCount = 0;
    bool copyOtherPlanes = true;     // planes from planeCount on are copied from source to destination
    BandWriter bandWriter;           // empty: 128 + (P0 − P1) / 2
};

// The sieve of plane `plane` alone, with the run's settings and band writer,
// in buffers allocated for the plane's size; reports and polls through host.
// Answers 0, −108 or −128.
int16_t sievePlane(SieveBuffers& buffers, const PixelMap& source, const PixelMap& destination, const SieveRun& run,
                   const RunHost& host, int16_t plane);

// The sieve of the planes a run names, source to destination (they may be the
// same buffer), the planes on as many workers as workerCount allows, each
// with its own SieveBuffers. Answers 0, −108, −128 or the host's allocate
// error; every work buffer is released before it returns.
int16_t runSieve(const PixelMap& source, const PixelMap& destination, const SieveRun& run);

// The simplifiers' entry point: every colour plane of the image mode (−30101 when it
// has none), the other planes copied through.
int16_t simplifyImage(const PixelMap& source, const PixelMap& destination, const SieveSettings& settings,
                      const RunHost& host);

}  // namespace kivo::sieve
