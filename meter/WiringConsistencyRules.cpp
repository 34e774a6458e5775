// SPDX-License-Identifier: GPL-3.0-or-later
// The consistency rules of the wiring check: what the meter shows must hang together. A
// disagreement is decoding, scaling or meter trouble, and never more than Attention:
// harmonics make these relations inexact.

#include <algorithm>
#include <cmath>

#include "meter/WiringRules.h"

namespace meter::wiring {

namespace {

// One comparison: `measured` against `expected`, allowed to differ by `allowed`; the
// difference is shown as a share of `scale` (none: of the larger of the two).
struct Comparison {
    Subject subject;
    double measured;
    double expected;
    double allowed;
    double scale = 0.0;
};

double Denominator(const Comparison& x) {
    return std::max({std::abs(x.expected), std::abs(x.measured), x.scale});
}

// The worst comparison (the largest difference for what it is allowed) as a finding; the
// figure is the difference over the larger value (or the scale), its limit what was allowed
// over the same.
void AddWorst(Context& c, WiringCheck check, const std::vector<Comparison>& comparisons) {
    if (comparisons.empty()) {
        return;
    }
    const Comparison* worst = nullptr;
    double worstScore = -1.0;
    for (const Comparison& x : comparisons) {
        const double difference = std::abs(x.measured - x.expected);
        const double score = x.allowed > 0.0 ? difference / x.allowed : difference;
        if (score > worstScore) {
            worstScore = score;
            worst = &x;
        }
    }
    const double difference = std::abs(worst->measured - worst->expected);
    const double denominator = Denominator(*worst);
    const double measured = denominator > 0.0 ? difference / denominator : 0.0;
    const double limit =
        denominator > 0.0 ? worst->allowed / denominator : c.settings.consistencyTolerance;
    const bool off = difference > worst->allowed;
    c.Add({check, worst->subject, off ? Verdict::Attention : Verdict::Ok, Figure::Deviation,
           measured, std::nullopt, limit, off ? Advice::MeterOrDecoding : Advice::None,
           off ? worst->subject : Subject::Meter});
}

// The phases with a voltage, a current and powers of their own.
std::uint8_t PowerPhases(const Shape& s) {
    return s.phasePowers ? static_cast<std::uint8_t>(s.phaseVolts & s.currents) : 0;
}

}  // namespace

void ApparentPower(Context& c) {
    if (c.lightLoad) {
        c.AddLightLoad(WiringCheck::ApparentPower);
        return;
    }
    const double tolerance = c.settings.consistencyTolerance;
    std::vector<Comparison> comparisons;
    for (int p = 0; p < 3; ++p) {
        if (!Has(PowerPhases(c.shape), p)) {
            continue;
        }
        const PhaseValues& x = c.view.phase[p];
        const double product = x.volts.v * x.amps.v;
        const double allowed =
            tolerance * product + x.voltAmps.res + x.volts.v * x.amps.res + x.amps.v * x.volts.res;
        comparisons.push_back({PhaseSubject(p), x.voltAmps.v, product, allowed});
    }
    AddWorst(c, WiringCheck::ApparentPower, comparisons);
}

void PowerTriangle(Context& c) {
    if (c.lightLoad) {
        c.AddLightLoad(WiringCheck::PowerTriangle);
        return;
    }
    const double tolerance = c.settings.consistencyTolerance;
    const auto compare = [&](Subject subject, const Value& p, const Value& q, const Value& s) {
        return Comparison{subject, std::hypot(p.v, q.v), s.v,
                          tolerance * s.v + p.res + q.res + s.res};
    };
    std::vector<Comparison> comparisons;
    if (c.shape.phasePowers) {
        for (int p = 0; p < 3; ++p) {
            if (Has(PowerPhases(c.shape), p)) {
                const PhaseValues& x = c.view.phase[p];
                comparisons.push_back(compare(PhaseSubject(p), x.watts, x.vars, x.voltAmps));
            }
        }
    } else {
        comparisons.push_back(
            compare(Subject::Meter, c.view.totalWatts, c.view.totalVars, c.view.totalVoltAmps));
    }
    AddWorst(c, WiringCheck::PowerTriangle, comparisons);
}

void Totals(Context& c) {
    if (c.lightLoad) {
        c.AddLightLoad(WiringCheck::Totals);
        return;
    }
    const double tolerance = c.settings.consistencyTolerance;
    const double factor = c.shape.totalsFactor;
    const auto compare = [&](const Value& total, Value PhaseValues::*member) {
        double sum = 0.0;
        double magnitude = 0.0;
        double resolution = 0.0;
        for (int p = 0; p < 3; ++p) {
            if (Has(PowerPhases(c.shape), p)) {
                const Value& x = c.view.phase[p].*member;
                sum += x.v;
                magnitude += std::abs(x.v);
                resolution += x.res;
            }
        }
        // Phase powers of opposite signs cancel in the sum: the share is of what flows.
        return Comparison{Subject::Meter, total.v, factor * sum,
                          tolerance * factor * magnitude + total.res + factor * resolution,
                          factor * magnitude};
    };
    AddWorst(c, WiringCheck::Totals,
             {compare(c.view.totalWatts, &PhaseValues::watts),
              compare(c.view.totalVars, &PhaseValues::vars),
              compare(c.view.totalVoltAmps, &PhaseValues::voltAmps)});
}

// Judged at any load: the frequency does not depend on the current.
void Frequency(Context& c) {
    const double hertz = c.view.hertz.v;
    const std::vector<Band>& bands = c.settings.frequencyBands;
    if (bands.empty()) {
        return;
    }
    const Band* nearest = &bands.front();
    const auto distance = [hertz](const Band& band) {
        return hertz < band.low ? band.low - hertz : hertz > band.high ? hertz - band.high : 0.0;
    };
    for (const Band& band : bands) {
        if (distance(band) < distance(*nearest)) {
            nearest = &band;
        }
    }
    const bool in = distance(*nearest) == 0.0;
    c.Add({WiringCheck::Frequency, Subject::Meter, in ? Verdict::Ok : Verdict::Attention,
           Figure::Hertz, hertz, nearest->low, nearest->high,
           in ? Advice::None : Advice::MeterOrDecoding, Subject::Meter});
}

}  // namespace meter::wiring
