// SPDX-License-Identifier: GPL-3.0-or-later
#include "config/FindMeterDlg.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>

#include "link/CFormat.h"
#include "monitor/MeterTexts.h"
#include "res/Texts.h"
#include "ui/Language.h"
#include "ui/SettingsStore.h"

namespace {

constexpr int kBauds[] = {1200, 2400, 4800, 9600, 19200};
constexpr int kParities[] = {0, 2, 1};  // none and even, the common ones, first
constexpr int kAllBauds = 0;
constexpr int kAllParities = -1;
constexpr int kShortestWaitMs = 10;
constexpr int kLongestWaitMs = 10000;
constexpr int kWaitStepMs = 10;
// Wide enough that the plan and the gateway's note wrap into two or three lines, not five.
constexpr int kTextWidth = 380;
// Up to two minutes the seconds read better; beyond, the minutes.
constexpr std::uint64_t kMinutesFromMs = 120000;

void Select(QComboBox* box, int value) {
    const int at = box->findData(value);
    box->setCurrentIndex(std::max(at, 0));
}

}  // namespace

SweepPlan FindPlan(const FindChoices& choices, bool network, const LineSetting& inForce) {
    return SweepPlan(FindLines(choices, network, inForce), choices.from, choices.to,
                     choices.waitMs);
}

std::string DurationText(std::uint64_t ms, TextLookup lookup) {
    if (ms >= kMinutesFromMs) {
        return CFormat(lookup(texts::kFindMeterMinutes).c_str(),
                       static_cast<int>((ms + 59999) / 60000));
    }
    return CFormat(lookup(texts::kFindMeterSeconds).c_str(), static_cast<int>((ms + 999) / 1000));
}

FindChoices ChoicesOf(const StoredFindChoices& stored, bool network) {
    FindChoices choices;
    if (std::find(std::begin(kBauds), std::end(kBauds), stored.baud) != std::end(kBauds)) {
        choices.baud = stored.baud;
    }
    if (stored.parity >= 0 && stored.parity <= 2) {
        choices.parity = stored.parity;
    }
    choices.from = std::clamp(stored.from, kFirstMeterAddress, kLastMeterAddress);
    choices.to = std::clamp(stored.to, choices.from, kLastMeterAddress);
    const int wait = network ? stored.gatewayWaitMs : stored.serialWaitMs;
    choices.waitMs = static_cast<std::uint32_t>(std::clamp(wait, kShortestWaitMs, kLongestWaitMs));
    return choices;
}

void Remember(StoredFindChoices& stored, const FindChoices& choices, bool network) {
    // A gateway's line says nothing of the meter's own settings: those stay as they were.
    if (!network) {
        stored.baud = choices.baud;
        stored.parity = choices.parity;
    }
    stored.from = choices.from;
    stored.to = choices.to;
    (network ? stored.gatewayWaitMs : stored.serialWaitMs) = static_cast<int>(choices.waitMs);
}

FindMeterDlg::FindMeterDlg(const FindChoices& preset, bool network, const LineSetting& inForce,
                           QWidget* parent)
    : QDialog(parent), m_network(network), m_inForce(inForce) {
    setObjectName(QStringLiteral("findMeterDialog"));
    setWindowTitle(Tr(texts::kFindMeterTitle));
    auto* layout = new QVBoxLayout(this);
    if (network) {
        auto* note = new QLabel(Tr(texts::kFindMeterGatewayNote), this);
        note->setObjectName(QStringLiteral("findGatewayNote"));
        note->setWordWrap(true);
        note->setMinimumWidth(kTextWidth);
        layout->addWidget(note);
    }
    auto* form = new QFormLayout;
    layout->addLayout(form);

    m_baud = new QComboBox(this);
    m_baud->setObjectName(QStringLiteral("findBaud"));
    m_parity = new QComboBox(this);
    m_parity->setObjectName(QStringLiteral("findParity"));
    if (network) {
        // The gateway's serial side, shown for what it is; nothing here changes it.
        m_baud->addItem(QString::number(inForce.baud), inForce.baud);
        m_parity->addItem(Tr(ParityWord(inForce.parity)), inForce.parity);
        m_baud->setEnabled(false);
        m_parity->setEnabled(false);
    } else {
        m_baud->addItem(Tr(texts::kFindMeterAll), kAllBauds);
        for (const int baud : kBauds) {
            m_baud->addItem(QString::number(baud), baud);
        }
        m_parity->addItem(Tr(texts::kFindMeterAll), kAllParities);
        for (const int parity : kParities) {
            m_parity->addItem(Tr(ParityWord(parity)), parity);
        }
        Select(m_baud, preset.baud);
        Select(m_parity, preset.parity);
        m_baud->setToolTip(Tr(texts::kFindMeterKnownTip));
        m_parity->setToolTip(Tr(texts::kFindMeterKnownTip));
    }
    form->addRow(Tr(texts::kFindMeterBaud), m_baud);
    form->addRow(Tr(texts::kFindMeterParity), m_parity);

    m_from = new QSpinBox(this);
    m_from->setObjectName(QStringLiteral("findFrom"));
    m_to = new QSpinBox(this);
    m_to->setObjectName(QStringLiteral("findTo"));
    for (QSpinBox* box : {m_from, m_to}) {
        box->setRange(kFirstMeterAddress, kLastMeterAddress);
    }
    m_from->setValue(preset.from);
    m_to->setValue(preset.to);
    auto* range = new QHBoxLayout;
    range->addWidget(m_from);
    range->addWidget(new QLabel(Tr(texts::kFindMeterAddressTo), this));
    range->addWidget(m_to);
    range->addStretch();
    form->addRow(Tr(texts::kFindMeterAddresses), range);

    m_wait = new QSpinBox(this);
    m_wait->setObjectName(QStringLiteral("findWait"));
    m_wait->setRange(kShortestWaitMs, kLongestWaitMs);
    m_wait->setSingleStep(kWaitStepMs);
    m_wait->setSuffix(Tr(texts::kFindMeterMs));
    m_wait->setValue(static_cast<int>(preset.waitMs));
    form->addRow(Tr(texts::kFindMeterWait), m_wait);

    m_plan = new QLabel(this);
    m_plan->setObjectName(QStringLiteral("findPlan"));
    m_plan->setWordWrap(true);
    m_plan->setMinimumWidth(kTextWidth);
    layout->addWidget(m_plan);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* start =
        buttons->addButton(Tr(texts::kFindMeterStart), QDialogButtonBox::AcceptRole);
    start->setObjectName(QStringLiteral("findStart"));
    start->setDefault(true);
    buttons->addButton(Tr(texts::kFindMeterCancel), QDialogButtonBox::RejectRole);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    // The range stays a range whichever end moves.
    connect(m_from, &QSpinBox::valueChanged, this, [this](int from) {
        if (m_to->value() < from) {
            m_to->setValue(from);
        }
        ShowPlan();
    });
    connect(m_to, &QSpinBox::valueChanged, this, [this](int to) {
        if (m_from->value() > to) {
            m_from->setValue(to);
        }
        ShowPlan();
    });
    connect(m_wait, &QSpinBox::valueChanged, this, [this] { ShowPlan(); });
    connect(m_baud, &QComboBox::currentIndexChanged, this, [this] { ShowPlan(); });
    connect(m_parity, &QComboBox::currentIndexChanged, this, [this] { ShowPlan(); });
    ShowPlan();
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

FindChoices FindMeterDlg::Choices() const {
    FindChoices choices;
    choices.baud = m_network ? m_inForce.baud : m_baud->currentData().toInt();
    choices.parity = m_network ? m_inForce.parity : m_parity->currentData().toInt();
    choices.from = m_from->value();
    choices.to = m_to->value();
    choices.waitMs = static_cast<std::uint32_t>(m_wait->value());
    return choices;
}

void FindMeterDlg::ShowPlan() {
    const FindChoices choices = Choices();
    const SweepPlan plan = FindPlan(choices, m_network, m_inForce);
    const std::string time = DurationText(plan.MsFrom(0), TrText);
    m_plan->setText(
        QString::fromStdString(m_network ? CFormat(TrText(texts::kFindMeterPlanGateway).c_str(),
                                                   plan.AddressesPerLine(), time.c_str())
                                         : CFormat(TrText(texts::kFindMeterPlan).c_str(),
                                                   static_cast<int>(plan.Lines().size()),
                                                   plan.AddressesPerLine(), time.c_str())));
    m_wait->setToolTip(QString::fromStdString(CFormat(
        TrText(texts::kFindMeterWaitTip).c_str(), BegunReplyWaitMs(choices.waitMs, m_network))));
}
