// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/SiteLoad.h"

#include <charconv>
#include <cmath>

namespace {

using meter::WiringSystem;

// The phases each site has a current of its own on, and how to say so.
struct SitePhases {
    WiringSystem system;
    unsigned mask;  // bit p: phase p
    const char* site;
    const char* give;
};
constexpr SitePhases kSites[] = {
    {WiringSystem::ThreePhaseFourWire, 0b111, "a three-phase four-wire site", "A=, B= and C="},
    {WiringSystem::ThreePhaseThreeWire, 0b101, "a three-wire site (B carries what A and C leave)",
     "A= and C="},
    {WiringSystem::SinglePhaseTwoWire, 0b001, "a single-phase two-wire site", "A="},
    {WiringSystem::SinglePhaseThreeWire, 0b011, "a single-phase three-wire site", "A= and B="},
};

const SitePhases& SiteOf(WiringSystem system) {
    for (const SitePhases& site : kSites) {
        if (site.system == system) {
            return site;
        }
    }
    return kSites[0];
}

std::optional<double> Decimal(std::string_view text) {
    double value = 0.0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() ||
        !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

bool Fail(std::string* error, std::string message) {
    *error = "--load: " + std::move(message);
    return false;
}

// "AMPS" or "AMPS@PF".
bool ParsePhase(std::string_view text, PhaseLoad* load, std::string* error) {
    const std::size_t at = text.find('@');
    const std::string_view ampsText = text.substr(0, at);
    const std::optional<double> amps = Decimal(ampsText);
    if (!amps) {
        // Appended piece by piece: GCC 12 sees a false overlap in "literal + string" (-Wrestrict).
        return Fail(error,
                    std::string("'").append(ampsText).append("' is not a current in amperes"));
    }
    if (*amps < 0.0 || *amps > kMostLoadAmps) {
        return Fail(error, std::string("a current of ").append(ampsText) +
                               " A is outside 0 to 6.5 A (secondary amperes at the meter)");
    }
    load->amps = *amps;
    if (at == std::string_view::npos) {
        return true;
    }
    std::string_view factorText = text.substr(at + 1);
    const char last = factorText.empty() ? '\0' : factorText.back();
    const bool lagging = last == 'L' || last == 'l';
    load->leading = last == 'C' || last == 'c';
    if (lagging || load->leading) {
        factorText.remove_suffix(1);
    }
    const std::optional<double> factor = Decimal(factorText);
    const std::string written(text.substr(at + 1));
    if (!factor || *factor < 0.0 || *factor > 1.0) {
        return Fail(error, "the power factor '" + written +
                               "' is not 0 to 1 with L (lagging) or C (leading), e.g. 0.8L "
                               "(power flowing out is --fault export)");
    }
    if (*factor < 1.0 && !lagging && !load->leading) {
        return Fail(error, "the power factor " + written +
                               " needs L (lagging) or C (leading) after it, e.g. " + written + "L");
    }
    load->powerFactor = *factor;
    return true;
}

}  // namespace

std::optional<SiteLoad> ParseSiteLoad(std::string_view text, WiringSystem system,
                                      const WiringFaults& faults, std::string* error) {
    if (faults.lightLoad) {
        *error = "--load and --fault lightload both set the load: give one or the other";
        return std::nullopt;
    }
    SiteLoad load;
    if (text.find('=') == std::string_view::npos) {
        if (!ParsePhase(text, &load.phases[0], error)) {
            return std::nullopt;
        }
        load.phases[1] = load.phases[2] = load.phases[0];
        return load;
    }
    const SitePhases& site = SiteOf(system);
    unsigned given = 0;
    while (true) {
        const std::size_t comma = text.find(',');
        const std::string_view item = text.substr(0, comma);
        const char letter = item.empty() ? '\0' : item[0];
        const int phase = letter == 'A' || letter == 'a'   ? 0
                          : letter == 'B' || letter == 'b' ? 1
                          : letter == 'C' || letter == 'c' ? 2
                                                           : -1;
        if (phase < 0 || item.size() < 2 || item[1] != '=') {
            Fail(error, std::string("'").append(item).append("' is not A=AMPS@PF, B=... or C=..."));
            return std::nullopt;
        }
        const std::string name(1, static_cast<char>('A' + phase));
        if (!(site.mask >> phase & 1u)) {
            Fail(error, std::string(site.site) + " takes no " + name + "=: give " + site.give);
            return std::nullopt;
        }
        if (given >> phase & 1u) {
            Fail(error, "phase " + name + " is given twice");
            return std::nullopt;
        }
        given |= 1u << phase;
        if (!ParsePhase(item.substr(2), &load.phases[phase], error)) {
            return std::nullopt;
        }
        if (comma == std::string_view::npos) {
            break;
        }
        text.remove_prefix(comma + 1);
    }
    if (given != site.mask) {
        Fail(error, std::string(site.site) + " needs every one of " + site.give);
        return std::nullopt;
    }
    return load;
}
