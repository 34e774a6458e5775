// SPDX-License-Identifier: GPL-3.0-or-later
#include "words/WiringWords.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "format/Number.h"
#include "link/CFormat.h"
#include "meter/Units.h"
#include "res/Texts.h"
#include "words/English.h"
#include "words/Table.h"

using meter::Advice;
using meter::Figure;
using meter::Subject;
using meter::Verdict;
using meter::WiringCheck;

namespace {

// A check and a figure.
constexpr const char* kFrequency = QT_TRANSLATE_NOOP("Texts", "频率");

struct VerdictRow {
    Verdict verdict;
    const char* key;
    const char* text;
};
constexpr VerdictRow kVerdicts[] = {
    {Verdict::Ok, "ok", texts::kNormal},  // the alarm texts' 正常
    {Verdict::Attention, "attention", QT_TRANSLATE_NOOP("Texts", "注意")},
    {Verdict::Fault, "fault", QT_TRANSLATE_NOOP("Texts", "异常")},
    {Verdict::Unknown, "unknown", QT_TRANSLATE_NOOP("Texts", "无法判断")},
};
static_assert(std::size(kVerdicts) == meter::kVerdictCount &&
              InEnumOrder(kVerdicts, &VerdictRow::verdict));

struct CheckRow {
    WiringCheck check;
    const char* key;
    const char* text;
};
constexpr CheckRow kChecks[] = {
    {WiringCheck::MissingPhase, "missing_phase", QT_TRANSLATE_NOOP("Texts", "缺相")},
    {WiringCheck::PtRatio, "pt_ratio", QT_TRANSLATE_NOOP("Texts", "PT变比")},
    {WiringCheck::CtRatio, "ct_ratio", QT_TRANSLATE_NOOP("Texts", "CT变比")},
    {WiringCheck::LinePhaseRatio, "line_phase_ratio", QT_TRANSLATE_NOOP("Texts", "线/相电压比")},
    {WiringCheck::VoltageUnbalance, "voltage_unbalance", QT_TRANSLATE_NOOP("Texts", "电压不平衡")},
    {WiringCheck::CtPolarity, "ct_polarity", QT_TRANSLATE_NOOP("Texts", "CT极性")},
    {WiringCheck::WrongPhase, "wrong_phase", QT_TRANSLATE_NOOP("Texts", "电流错相")},
    {WiringCheck::ApparentPower, "apparent_power", QT_TRANSLATE_NOOP("Texts", "视在功率 S = V×I")},
    {WiringCheck::PowerTriangle, "power_triangle", QT_TRANSLATE_NOOP("Texts", "功率三角 P²+Q²=S²")},
    {WiringCheck::Totals, "totals", QT_TRANSLATE_NOOP("Texts", "合相 = 分相之和")},
    {WiringCheck::Frequency, "frequency", kFrequency},
};
static_assert(std::size(kChecks) == meter::kWiringCheckCount &&
              InEnumOrder(kChecks, &CheckRow::check));

struct SubjectRow {
    Subject subject;
    const char* key;
    const char* text;
    const char* suspect;  // as an advice names it; null for the meter as a whole
};
constexpr SubjectRow kSubjects[] = {
    {Subject::Meter, "meter", QT_TRANSLATE_NOOP("Texts", "仪表"), nullptr},
    {Subject::A, "a", QT_TRANSLATE_NOOP("Texts", "A"), QT_TRANSLATE_NOOP("Texts", "A相")},
    {Subject::B, "b", QT_TRANSLATE_NOOP("Texts", "B"), QT_TRANSLATE_NOOP("Texts", "B相")},
    {Subject::C, "c", QT_TRANSLATE_NOOP("Texts", "C"), QT_TRANSLATE_NOOP("Texts", "C相")},
    {Subject::AB, "ab", QT_TRANSLATE_NOOP("Texts", "AB"), QT_TRANSLATE_NOOP("Texts", "A、B相")},
    {Subject::BC, "bc", QT_TRANSLATE_NOOP("Texts", "BC"), QT_TRANSLATE_NOOP("Texts", "B、C相")},
    {Subject::CA, "ca", QT_TRANSLATE_NOOP("Texts", "CA"), QT_TRANSLATE_NOOP("Texts", "C、A相")},
};
static_assert(std::size(kSubjects) == meter::kSubjectCount &&
              InEnumOrder(kSubjects, &SubjectRow::subject));

// The unit a figure is shown in: the figure times `scale`, with `decimals`; volts turn to kV
// from 1000 V on.
enum class Shown { Percent, Volts, Amperes, Watts, Hertz, Bare };
struct FigureRow {
    Figure figure;
    const char* key;
    const char* text;
    Shown shown;
    int decimals;
};
constexpr FigureRow kFigures[] = {
    {Figure::VoltageShare, "voltage_share", QT_TRANSLATE_NOOP("Texts", "电压比例"), Shown::Percent,
     1},
    {Figure::CurrentShare, "current_share", QT_TRANSLATE_NOOP("Texts", "电流比例"), Shown::Percent,
     1},
    {Figure::PrimaryVolts, "primary_volts", QT_TRANSLATE_NOOP("Texts", "一次电压"), Shown::Volts,
     1},
    {Figure::SecondaryAmps, "secondary_amps", QT_TRANSLATE_NOOP("Texts", "二次电流"),
     Shown::Amperes, 3},
    {Figure::LinePhaseRatio, "line_phase_ratio", QT_TRANSLATE_NOOP("Texts", "线电压/相电压"),
     Shown::Bare, 3},
    {Figure::NegativeSequence, "negative_sequence", QT_TRANSLATE_NOOP("Texts", "负序不平衡度"),
     Shown::Percent, 2},
    {Figure::NemaUnbalance, "nema_unbalance", QT_TRANSLATE_NOOP("Texts", "最大偏差"),
     Shown::Percent, 2},
    {Figure::LoadWatts, "load_watts", QT_TRANSLATE_NOOP("Texts", "负荷"), Shown::Watts, 0},
    {Figure::ActivePower, "active_power", QT_TRANSLATE_NOOP("Texts", "有功功率"), Shown::Watts, 1},
    {Figure::PowerFactor, "power_factor", QT_TRANSLATE_NOOP("Texts", "|功率因数|"), Shown::Bare, 3},
    {Figure::Deviation, "deviation", QT_TRANSLATE_NOOP("Texts", "偏差"), Shown::Percent, 2},
    {Figure::Hertz, "hertz", kFrequency, Shown::Hertz, 2},
    {Figure::ApparentShare, "apparent_share", QT_TRANSLATE_NOOP("Texts", "视在功率/√3UI"),
     Shown::Percent, 1},
    {Figure::CurrentBRatio, "current_b_ratio", QT_TRANSLATE_NOOP("Texts", "B相电流/应有值"),
     Shown::Bare, 3},
};
static_assert(std::size(kFigures) == meter::kFigureCount &&
              InEnumOrder(kFigures, &FigureRow::figure));

struct AdviceRow {
    Advice advice;
    const char* key;
    const char* at;     // naming the suspect (%s); null: `whole` serves both
    const char* whole;  // for the meter as a whole; null for None
};
constexpr AdviceRow kAdvice[] = {
    {Advice::None, "none", nullptr, nullptr},
    {Advice::NeedMoreLoad, "need_more_load", nullptr,
     QT_TRANSLATE_NOOP("Texts", "电流太小，无法判断：请在负荷更大时再检查")},
    {Advice::FixVoltageFirst, "fix_voltage_first",
     QT_TRANSLATE_NOOP("Texts", "请先排除%s的电压故障，再重新检查"),
     QT_TRANSLATE_NOOP("Texts", "请先排除电压故障，再重新检查")},
    {Advice::FixCtSwapFirst, "fix_ct_swap_first",
     QT_TRANSLATE_NOOP("Texts", "由%sCT对调引起：请先纠正CT接线"),
     QT_TRANSLATE_NOOP("Texts", "由CT对调引起：请先纠正CT接线")},
    {Advice::CheckVoltageLead, "check_voltage_lead",
     QT_TRANSLATE_NOOP("Texts", "%s无电压：请检查该相的电压引线、保险和端子"),
     QT_TRANSLATE_NOOP("Texts", "无电压：请检查各电压引线、保险和端子")},
    {Advice::CheckCurrentCircuit, "check_current_circuit",
     QT_TRANSLATE_NOOP("Texts", "%s无电流：请检查该相的CT回路（开路，或短接片未拆）"),
     QT_TRANSLATE_NOOP("Texts", "无电流：请检查各CT回路（开路，或短接片未拆）")},
    {Advice::CheckPtSetting, "check_pt_setting", nullptr,
     QT_TRANSLATE_NOOP("Texts", "PT变比设错？请对照PT铭牌检查仪表的PT设置")},
    {Advice::CheckCtSetting, "check_ct_setting",
     QT_TRANSLATE_NOOP("Texts",
                       "%s电流超出CT额定：请检查仪表的CT设置（变比过小，或1 A / 5 A混用）"),
     QT_TRANSLATE_NOOP("Texts", "请检查仪表的CT设置（变比过小，或1 A / 5 A混用）")},
    {Advice::VoltageLeadReversed, "voltage_lead_reversed",
     QT_TRANSLATE_NOOP("Texts", "%s电压引线接反或接错端子：请检查电压端子"),
     QT_TRANSLATE_NOOP("Texts", "有电压引线接反或接错端子：请检查电压端子")},
    {Advice::CheckVoltageLeads, "check_voltage_leads",
     QT_TRANSLATE_NOOP("Texts", "请检查%s的电压引线"),
     QT_TRANSLATE_NOOP("Texts", "请检查电压引线")},
    {Advice::SupplyUnbalanced, "supply_unbalanced",
     QT_TRANSLATE_NOOP("Texts", "供电电压不平衡，%s偏差最大：请检查供电及其引线和保险"),
     QT_TRANSLATE_NOOP("Texts", "供电电压不平衡：请检查供电及其引线和保险")},
    {Advice::CtReversed, "ct_reversed", QT_TRANSLATE_NOOP("Texts", "%sCT接反（S1/S2对调）"),
     QT_TRANSLATE_NOOP("Texts", "两相CT接反（S1/S2对调）")},
    {Advice::ExportOrAllCtsReversed, "export_or_all_cts_reversed", nullptr,
     QT_TRANSLATE_NOOP("Texts", "功率向外送出，或全部CT接反或依次接错相：请检查CT方向")},
    {Advice::CtsSwapped, "cts_swapped", QT_TRANSLATE_NOOP("Texts", "%sCT对调（或接错相）"),
     QT_TRANSLATE_NOOP("Texts", "三相CT都接错相：请核对每个CT与电压的对应")},
    {Advice::CurrentOnWrongPhase, "current_on_wrong_phase",
     QT_TRANSLATE_NOOP("Texts", "%sCT接在其他相上，或负荷功率因数很低"),
     QT_TRANSLATE_NOOP("Texts", "有CT接在其他相上，或负荷功率因数很低")},
    {Advice::MeterOrDecoding, "meter_or_decoding", nullptr,
     QT_TRANSLATE_NOOP("Texts", "各值互相矛盾：解码、倍率或仪表有问题")},
    {Advice::LowPowerFactorLoad, "low_power_factor_load", nullptr,
     QT_TRANSLATE_NOOP("Texts", "各相功率因数一样低且滞后：是负荷的功率因数低，不是接线问题")},
    {Advice::CapacitiveOrCtsRotated, "capacitive_or_cts_rotated", nullptr,
     QT_TRANSLATE_NOOP("Texts", "容性负荷，或三相CT依次接错相：请在阻性负荷下再检查")},
    {Advice::LowCurrent, "low_current",
     QT_TRANSLATE_NOOP("Texts", "%s电流偏小：请检查负荷或CT变比"),
     QT_TRANSLATE_NOOP("Texts", "电流偏小：请检查负荷或CT变比")},
};

// The PT advice with the factor that would fit: "PT × 10 得 10 kV".
constexpr const char* kPtFits =
    QT_TRANSLATE_NOOP("Texts", "PT变比设错？PT × %s 得 %s：请对照PT铭牌检查仪表的PT设置");
// What the PT ratio was judged against, and the CT's rated secondary.
constexpr const char* kBasisStandard =
    QT_TRANSLATE_NOOP("Texts", "PT对照标准电压（GB/T 156、IEC 60038），CT额定二次 %s");
constexpr const char* kBasisNominal =
    QT_TRANSLATE_NOOP("Texts", "PT对照标称电压 %s，CT额定二次 %s");
static_assert(std::size(kAdvice) == meter::kAdviceCount &&
              InEnumOrder(kAdvice, &AdviceRow::advice));

template <typename Row, std::size_t N, typename Kind>
const Row& RowOf(const Row (&rows)[N], Kind kind) {
    return rows[static_cast<std::size_t>(kind)];
}

}  // namespace

const char* KeyOf(Verdict verdict) {
    return RowOf(kVerdicts, verdict).key;
}

const char* KeyOf(WiringCheck check) {
    return RowOf(kChecks, check).key;
}

const char* KeyOf(Subject subject) {
    return RowOf(kSubjects, subject).key;
}

const char* KeyOf(Figure figure) {
    return RowOf(kFigures, figure).key;
}

const char* KeyOf(Advice advice) {
    return RowOf(kAdvice, advice).key;
}

std::string VerdictText(Verdict verdict, TextLookup lookup) {
    return lookup(RowOf(kVerdicts, verdict).text);
}

std::string CheckText(WiringCheck check, TextLookup lookup) {
    return lookup(RowOf(kChecks, check).text);
}

std::string SubjectText(Subject subject, TextLookup lookup) {
    return lookup(RowOf(kSubjects, subject).text);
}

std::string FigureText(Figure figure, TextLookup lookup) {
    return lookup(RowOf(kFigures, figure).text);
}

std::string AdviceText(Advice advice, Subject suspect, TextLookup lookup) {
    const AdviceRow& row = RowOf(kAdvice, advice);
    const char* at = RowOf(kSubjects, suspect).suspect;
    if (row.at != nullptr && at != nullptr) {
        return CFormat(lookup(row.at).c_str(), lookup(at).c_str());
    }
    return row.whole != nullptr ? lookup(row.whole) : std::string();
}

std::string AdviceText(const meter::WiringFinding& finding, TextLookup lookup) {
    if (finding.advice == Advice::CheckPtSetting && finding.fit) {
        return CFormat(lookup(kPtFits).c_str(), FactorText(finding.fit->factor).c_str(),
                       KilovoltText(finding.fit->volts).c_str());
    }
    return AdviceText(finding.advice, finding.suspect, lookup);
}

std::string VerdictWords(Verdict verdict) {
    return InLine(VerdictText(verdict, EnglishText));
}

std::string CheckWords(WiringCheck check) {
    return InLine(CheckText(check, EnglishText));
}

std::string SubjectWords(Subject subject) {
    return InLine(SubjectText(subject, EnglishText));
}

std::string FigureWords(Figure figure) {
    return InLine(FigureText(figure, EnglishText));
}

std::string AdviceWords(Advice advice, Subject suspect) {
    return InLine(AdviceText(advice, suspect, EnglishText));
}

std::string AdviceWords(const meter::WiringFinding& finding) {
    return InLine(AdviceText(finding, EnglishText));
}

namespace {

struct Unit {
    double scale;  // the figure times this
    int decimals;
    std::string suffix;  // with its space; empty for a bare number
};

// The unit a figure is shown in, judged by `magnitude` for the volts and the watts (a
// negative power by its size, as a positive one).
Unit UnitOf(Figure figure, double magnitude) {
    const FigureRow& row = RowOf(kFigures, figure);
    const auto si = [](meter::Unit unit, meter::Prefix prefix = meter::Prefix::None) {
        return std::string(" ") + meter::SiUnit(unit, prefix);
    };
    switch (row.shown) {
        case Shown::Percent:
            return {100.0, row.decimals, " %"};
        case Shown::Volts:
            return magnitude >= 1000.0 ? Unit{0.001, 2, si(meter::Unit::Volt, meter::Prefix::Kilo)}
                                       : Unit{1.0, row.decimals, si(meter::Unit::Volt)};
        case Shown::Amperes:
            return {1.0, row.decimals, si(meter::Unit::Ampere)};
        case Shown::Watts:
            if (magnitude >= 1000000.0) {
                return {0.000001, 3, si(meter::Unit::Watt, meter::Prefix::Mega)};
            }
            return magnitude >= 1000.0 ? Unit{0.001, 3, si(meter::Unit::Watt, meter::Prefix::Kilo)}
                                       : Unit{1.0, row.decimals, si(meter::Unit::Watt)};
        case Shown::Hertz:
            return {1.0, row.decimals, si(meter::Unit::Hertz)};
        case Shown::Bare:
            break;
    }
    return {1.0, row.decimals, ""};
}

std::string Number(const Unit& unit, double value) {
    return format::Fixed(value * unit.scale, unit.decimals);
}

}  // namespace

std::string FactorText(double factor) {
    // 10, 0.1, 1.732: three decimals at most, without trailing zeros.
    std::string text = format::Fixed(factor, 3);
    while (text.back() == '0') {
        text.pop_back();
    }
    if (text.back() == '.') {
        text.pop_back();
    }
    return text;
}

std::string KilovoltText(double volts) {
    return FactorText(volts / 1000.0) + " " + meter::SiUnit(meter::Unit::Volt, meter::Prefix::Kilo);
}

std::string MeasuredText(Figure figure, double value) {
    const Unit unit = UnitOf(figure, std::abs(value));
    return Number(unit, value) + unit.suffix;
}

std::string LimitText(const meter::WiringFinding& f) {
    const double magnitude =
        std::max(f.low ? std::abs(*f.low) : 0.0, f.high ? std::abs(*f.high) : 0.0);
    const Unit unit = UnitOf(f.figure, magnitude);
    if (f.low && f.high) {
        return Number(unit, *f.low) + " .. " + Number(unit, *f.high) + unit.suffix;
    }
    if (f.low) {
        return ">= " + Number(unit, *f.low) + unit.suffix;
    }
    if (f.high) {
        return "<= " + Number(unit, *f.high) + unit.suffix;
    }
    return {};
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
    const std::string load = MeasuredText(Figure::LoadWatts, report.loadWatts);
    const std::string basis = WiringBasisText(report, lookup);
    return readings == 1 ? CFormat(lookup(texts::kWiringSummaryOne).c_str(), mode.c_str(),
                                   load.c_str(), basis.c_str())
                         : CFormat(lookup(texts::kWiringSummary).c_str(), mode.c_str(), readings,
                                   load.c_str(), basis.c_str());
}

std::string WiringBasisText(const meter::WiringReport& report, TextLookup lookup) {
    const std::string rated =
        format::Fixed(report.ctRatedSecondaryAmps, 0) + " " + meter::SiUnit(meter::Unit::Ampere);
    if (report.nominalVolts > 0.0) {
        return CFormat(lookup(kBasisNominal).c_str(), KilovoltText(report.nominalVolts).c_str(),
                       rated.c_str());
    }
    return CFormat(lookup(kBasisStandard).c_str(), rated.c_str());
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
            FigureText(f.figure, lookup),
            MeasuredText(f.figure, f.measured),
            LimitText(f),
            AdviceText(f, lookup)};
}
