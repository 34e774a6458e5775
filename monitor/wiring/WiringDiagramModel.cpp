// SPDX-License-Identifier: GPL-3.0-or-later
#include "monitor/wiring/WiringDiagramModel.h"

#include "meter/WiringMeasures.h"
#include "res/Texts.h"
#include "words/WiringWords.h"

using meter::Subject;
using meter::Verdict;

namespace {

constexpr Subject kPhases[3] = {Subject::A, Subject::B, Subject::C};
constexpr Subject kPairs[3] = {Subject::AB, Subject::BC, Subject::CA};
constexpr const char* kSuffix[3] = {"a", "b", "c"};
constexpr const char* kPairSuffix[3] = {"ab", "bc", "ca"};

std::string TextOf(const meter::Reading* reading, const std::string& key, bool measured,
                   TextLookup lookup) {
    if (!measured) {
        return lookup(texts::kTrendNoValue);
    }
    const Measurement* m = reading != nullptr ? reading->Find(key) : nullptr;
    return m != nullptr ? m->text : std::string();
}

bool Has(std::uint8_t bits, int n) {
    return (bits >> n & 1u) != 0;
}

// Whether an advice's suspect is this phase or a pair that holds it.
bool Names(Subject suspect, Subject phase) {
    switch (suspect) {
        case Subject::AB:
            return phase == Subject::A || phase == Subject::B;
        case Subject::BC:
            return phase == Subject::B || phase == Subject::C;
        case Subject::CA:
            return phase == Subject::C || phase == Subject::A;
        default:
            return suspect == phase;
    }
}

}  // namespace

std::vector<std::string> WiringDiagramModel::Texts() const {
    std::vector<std::string> all = {voltsHeading, ampsHeading, wattsHeading, linesHeading};
    for (const DiagramPhase& p : phases) {
        all.insert(all.end(), {p.label, p.volts, p.amps, p.watts, p.note});
    }
    for (const DiagramLine& l : lines) {
        all.insert(all.end(), {l.label, l.volts});
    }
    return all;
}

WiringDiagramModel DiagramOf(const meter::Reading* reading, const meter::WiringReport& report,
                             TextLookup lookup) {
    WiringDiagramModel model;
    model.voltsHeading = lookup(texts::kWiringDiagramVolts);
    model.ampsHeading = lookup(texts::kWiringDiagramAmps);
    model.wattsHeading = FigureText(meter::Figure::ActivePower, lookup);
    model.linesHeading = lookup(texts::kWiringDiagramLines);
    // Without a mode every phase is drawn as measured, blank and unjudged.
    meter::ModeMeasures measures{0b111, 0b111, 0b111, true};
    if (report.mode) {
        measures = meter::MeasuresOf(*report.mode);
    }
    const bool judged = reading != nullptr && report.mode && !report.findings.empty();
    for (int p = 0; p < 3; ++p) {
        DiagramPhase phase;
        phase.phase = kPhases[p];
        phase.label = SubjectText(kPhases[p], lookup);
        const bool volts = Has(measures.phaseVolts, p);
        const bool amps = Has(measures.currents, p);
        phase.measured = volts || amps;
        phase.volts = TextOf(reading, std::string("voltage_") + kSuffix[p], volts, lookup);
        phase.amps = TextOf(reading, std::string("current_") + kSuffix[p], amps, lookup);
        phase.watts = TextOf(reading, std::string("active_power_") + kSuffix[p],
                             amps && measures.phasePowers, lookup);
        if (phase.measured) {
            phase.verdict = judged && !report.lightLoad ? Verdict::Ok : Verdict::Unknown;
        }
        for (const meter::WiringFinding& f : report.findings) {
            if (!Names(f.suspect, kPhases[p])) {
                continue;
            }
            if (!phase.verdict || meter::Severity(f.verdict) > meter::Severity(*phase.verdict)) {
                phase.verdict = f.verdict;
            }
            phase.suspect =
                phase.suspect || f.verdict == Verdict::Attention || f.verdict == Verdict::Fault;
        }
        phase.note = phase.suspect    ? lookup(texts::kWiringSuspect)
                     : phase.measured ? std::string()
                                      : lookup(texts::kWiringNotMeasured);
        model.phases.push_back(std::move(phase));
    }
    for (int n = 0; n < 3; ++n) {
        if (Has(measures.lineVolts, n)) {
            model.lines.push_back(
                {kPairs[n], SubjectText(kPairs[n], lookup),
                 TextOf(reading, std::string("line_voltage_") + kPairSuffix[n], true, lookup)});
        }
    }
    return model;
}
