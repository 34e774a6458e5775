// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "meter/MeterMap.h"
#include "sim/WiringFaults.h"

// One phase of a load set by hand: the secondary current at the meter and its power factor.
// The meter's PF takes its sign from P, so lagging and leading are told apart here.
struct PhaseLoad {
    double amps = 0.0;
    std::optional<double> powerFactor;  // 0..1; none: the phase's factor of the usual site
    bool leading = false;
};

// A steady load on the site's phases, instead of the usual one that wanders. A three-wire
// site takes A and C; its B carries what they leave.
struct SiteLoad {
    PhaseLoad phases[3];
};

// The current register tops out at 6.5535 A.
constexpr double kMostLoadAmps = 6.5;

// Reads metersim's --load for a site wired as `system`: "AMPS[@PF]" on every phase, or
// "A=AMPS[@PF],B=AMPS[@PF],C=AMPS[@PF]" naming each phase the site has (three-wire: A and C;
// single-phase: A, or A and B). PF is 1, or 0..1 followed by L (lagging) or C (leading). A
// load set by hand and the light-load fault exclude each other. On a bad value returns
// nullopt and sets *error to what is wrong.
std::optional<SiteLoad> ParseSiteLoad(std::string_view text, meter::WiringSystem system,
                                      const WiringFaults& faults, std::string* error);
