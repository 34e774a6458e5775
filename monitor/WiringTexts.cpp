// SPDX-License-Identifier: GPL-3.0-or-later
#include "monitor/WiringTexts.h"

#include <iterator>

#include "core/WiringWords.h"
#include "link/CFormat.h"
#include "res/Texts.h"

using meter::Advice;
using meter::Figure;
using meter::Subject;
using meter::Verdict;
using meter::WiringCheck;

std::string VerdictText(Verdict verdict, TextLookup lookup) {
    switch (verdict) {
        case Verdict::Ok:
            return lookup(texts::kNormal);
        case Verdict::Attention:
            return lookup(texts::kVerdictAttention);
        case Verdict::Fault:
            return lookup(texts::kVerdictFault);
        case Verdict::Unknown:
            break;
    }
    return lookup(texts::kVerdictUnknown);
}

std::string CheckText(WiringCheck check, TextLookup lookup) {
    switch (check) {
        case WiringCheck::MissingPhase:
            return lookup(texts::kCheckMissingPhase);
        case WiringCheck::PtRatio:
            return lookup(texts::kCheckPtRatio);
        case WiringCheck::CtRatio:
            return lookup(texts::kCheckCtRatio);
        case WiringCheck::LinePhaseRatio:
            return lookup(texts::kCheckLinePhaseRatio);
        case WiringCheck::VoltageUnbalance:
            return lookup(texts::kCheckVoltageUnbalance);
        case WiringCheck::CtPolarity:
            return lookup(texts::kCheckCtPolarity);
        case WiringCheck::WrongPhase:
            return lookup(texts::kCheckWrongPhase);
        case WiringCheck::ApparentPower:
            return lookup(texts::kCheckApparentPower);
        case WiringCheck::PowerTriangle:
            return lookup(texts::kCheckPowerTriangle);
        case WiringCheck::Totals:
            return lookup(texts::kCheckTotals);
        case WiringCheck::Frequency:
            return lookup(texts::kCheckFrequency);
    }
    return {};
}

std::string SubjectText(Subject subject, TextLookup lookup) {
    switch (subject) {
        case Subject::Meter:
            return lookup(texts::kSubjectMeter);
        case Subject::A:
            return lookup(texts::kSubjectA);
        case Subject::B:
            return lookup(texts::kSubjectB);
        case Subject::C:
            return lookup(texts::kSubjectC);
        case Subject::AB:
            return lookup(texts::kSubjectAB);
        case Subject::BC:
            return lookup(texts::kSubjectBC);
        case Subject::CA:
            return lookup(texts::kSubjectCA);
    }
    return {};
}

std::string FigureWordsText(Figure figure, TextLookup lookup) {
    switch (figure) {
        case Figure::VoltageShare:
            return lookup(texts::kFigureVoltageShare);
        case Figure::CurrentShare:
            return lookup(texts::kFigureCurrentShare);
        case Figure::PrimaryVolts:
            return lookup(texts::kFigurePrimaryVolts);
        case Figure::SecondaryAmps:
            return lookup(texts::kFigureSecondaryAmps);
        case Figure::LinePhaseRatio:
            return lookup(texts::kFigureLinePhaseRatio);
        case Figure::NegativeSequence:
            return lookup(texts::kFigureNegativeSequence);
        case Figure::NemaUnbalance:
            return lookup(texts::kFigureNemaUnbalance);
        case Figure::LoadWatts:
            return lookup(texts::kFigureLoad);
        case Figure::ActivePower:
            return lookup(texts::kFigureActivePower);
        case Figure::PowerFactor:
            return lookup(texts::kFigurePowerFactor);
        case Figure::Deviation:
            return lookup(texts::kFigureDeviation);
        case Figure::Hertz:
            return lookup(texts::kCheckFrequency);
    }
    return {};
}

namespace {

// The suspect for an advice's %s; null for the meter as a whole.
const char* SuspectSource(Subject suspect) {
    switch (suspect) {
        case Subject::A:
            return texts::kSuspectA;
        case Subject::B:
            return texts::kSuspectB;
        case Subject::C:
            return texts::kSuspectC;
        case Subject::AB:
            return texts::kSuspectAB;
        case Subject::BC:
            return texts::kSuspectBC;
        case Subject::CA:
            return texts::kSuspectCA;
        case Subject::Meter:
            break;
    }
    return nullptr;
}

struct AdviceForms {
    const char* at;     // with the suspect's %s; null: `whole` serves both
    const char* whole;  // for the meter as a whole
};

AdviceForms FormsOf(Advice advice) {
    switch (advice) {
        case Advice::None:
            return {nullptr, nullptr};
        case Advice::NeedMoreLoad:
            return {nullptr, texts::kAdviceNeedMoreLoad};
        case Advice::FixVoltageFirst:
            return {texts::kAdviceFixVoltageAt, texts::kAdviceFixVoltage};
        case Advice::FixCtSwapFirst:
            return {texts::kAdviceFixCtSwapAt, texts::kAdviceFixCtSwap};
        case Advice::CheckVoltageLead:
            return {texts::kAdviceNoVoltageAt, texts::kAdviceNoVoltage};
        case Advice::CheckCurrentCircuit:
            return {texts::kAdviceNoCurrentAt, texts::kAdviceNoCurrent};
        case Advice::CheckPtSetting:
            return {nullptr, texts::kAdvicePtSetting};
        case Advice::CheckCtSetting:
            return {texts::kAdviceCtSettingAt, texts::kAdviceCtSetting};
        case Advice::VoltageLeadReversed:
            return {texts::kAdviceLeadReversedAt, texts::kAdviceLeadReversed};
        case Advice::CheckVoltageLeads:
            return {texts::kAdviceLeadsAt, texts::kAdviceLeads};
        case Advice::SupplyUnbalanced:
            return {texts::kAdviceUnbalancedAt, texts::kAdviceUnbalanced};
        case Advice::CtReversed:
            return {texts::kAdviceCtReversedAt, texts::kAdviceCtReversed};
        case Advice::ExportOrAllCtsReversed:
            return {nullptr, texts::kAdviceExport};
        case Advice::CtsSwapped:
            return {texts::kAdviceCtsSwappedAt, texts::kAdviceCtsSwapped};
        case Advice::CurrentOnWrongPhase:
            return {texts::kAdviceWrongPhaseAt, texts::kAdviceWrongPhase};
        case Advice::MeterOrDecoding:
            return {nullptr, texts::kAdviceMeterTrouble};
    }
    return {nullptr, nullptr};
}

}  // namespace

std::string AdviceText(Advice advice, Subject suspect, TextLookup lookup) {
    const AdviceForms forms = FormsOf(advice);
    const char* at = SuspectSource(suspect);
    if (forms.at != nullptr && at != nullptr) {
        return CFormat(lookup(forms.at).c_str(), lookup(at).c_str());
    }
    return forms.whole != nullptr ? lookup(forms.whole) : std::string();
}

std::string WiringModeText(std::uint8_t code, TextLookup lookup) {
    if (code < std::size(texts::kWiringModeNames)) {
        return lookup(texts::kWiringModeNames[code]);
    }
    return std::to_string(code);
}

std::string WiringSummaryText(const meter::WiringReport& report, int readings, TextLookup lookup) {
    if (!report.mode) {
        return CFormat(lookup(texts::kWiringUnknownMode).c_str(),
                       static_cast<int>(report.wiringCode));
    }
    const std::string mode = WiringModeText(report.wiringCode, lookup);
    const std::string load = FigureText(Figure::LoadWatts, report.loadWatts);
    return readings == 1
               ? CFormat(lookup(texts::kWiringSummaryOne).c_str(), mode.c_str(), load.c_str())
               : CFormat(lookup(texts::kWiringSummary).c_str(), mode.c_str(), readings,
                         load.c_str());
}

std::array<std::string, 7> WiringColumnTexts(TextLookup lookup) {
    return {lookup(texts::kWiringColumnCheck),    lookup(texts::kWiringColumnSubject),
            lookup(texts::kWiringColumnVerdict),  lookup(texts::kWiringColumnFigure),
            lookup(texts::kWiringColumnMeasured), lookup(texts::kWiringColumnLimit),
            lookup(texts::kWiringColumnAdvice)};
}

std::array<std::string, 7> WiringRowTexts(const meter::WiringFinding& f, TextLookup lookup) {
    return {CheckText(f.check, lookup),
            SubjectText(f.subject, lookup),
            VerdictText(f.verdict, lookup),
            FigureWordsText(f.figure, lookup),
            FigureText(f.figure, f.measured),
            LimitText(f),
            AdviceText(f.advice, f.suspect, lookup)};
}
