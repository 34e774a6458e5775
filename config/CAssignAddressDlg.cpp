// SPDX-License-Identifier: GPL-3.0-or-later
#include "config/CAssignAddressDlg.h"

#include <QApplication>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <chrono>
#include <string>

#include "core/ExchangeWait.h"
#include "core/Journal.h"
#include "core/ReadingFields.h"
#include "link/CFormat.h"
#include "link/Exchange.h"
#include "link/ModbusFrames.h"
#include "link/PortNames.h"
#include "meter/MeterMap.h"
#include "monitor/CMeterMonitorDlg.h"
#include "monitor/MeterTexts.h"
#include "monitor/journal/WindowJournal.h"
#include "monitor/journal/WindowWrite.h"
#include "res/AssignTexts.h"
#include "res/Texts.h"
#include "ui/Language.h"

namespace {

// Between two reads at the waiting place: the window stays responsive, the place is looked
// at about as often as polling would.
constexpr int kPauseMs = 200;
constexpr std::int16_t kSettingsReply = ReadReplyLength(meter::kSystemRegisters);
// The ratios the meter takes, as 仪表设置 checks them.
constexpr unsigned kRatioMax = 64000;

QString Text(const std::string& text) {
    return QString::fromStdString(text);
}

}  // namespace

CAssignAddressDlg::CAssignAddressDlg(CMeterMonitorDlg& window)
    : QDialog(&window), m_window(window) {
    setObjectName(QStringLiteral("assignAddressDialog"));
    setWindowTitle(Tr(texts::kAssignTitle));
    auto* layout = new QVBoxLayout(this);
    auto* place =
        new QLabel(Text(CFormat(TrText(texts::kAssignWaitPlace).c_str(), int{kWaitAddress},
                                window.m_nBaudRate, TrText(ParityWord(window.m_nParity)).c_str())),
                   this);
    place->setObjectName(QStringLiteral("assignWaitPlace"));
    layout->addWidget(place);

    auto* form = new QFormLayout;
    m_first = new QSpinBox(this);
    m_first->setObjectName(QStringLiteral("assignFirstAddress"));
    m_first->setRange(1, 255);
    m_first->setValue(2);
    form->addRow(Tr(texts::kAssignFirst), m_first);
    m_count = new QSpinBox(this);
    m_count->setObjectName(QStringLiteral("assignCount"));
    m_count->setRange(0, 255);
    m_count->setSpecialValueText(Tr(texts::kAssignCountAny));
    form->addRow(Tr(texts::kAssignCount), m_count);
    layout->addLayout(form);

    m_job = new QGroupBox(Tr(texts::kAssignJob), this);
    m_job->setObjectName(QStringLiteral("assignJob"));
    m_job->setCheckable(true);
    m_job->setChecked(false);
    auto* job = new QFormLayout(m_job);
    m_pt = new QSpinBox(m_job);
    m_pt->setObjectName(QStringLiteral("assignPt"));
    m_ct = new QSpinBox(m_job);
    m_ct->setObjectName(QStringLiteral("assignCt"));
    for (QSpinBox* ratio : {m_pt, m_ct}) {
        ratio->setRange(1, static_cast<int>(kRatioMax));
    }
    m_wiring = new QComboBox(m_job);
    m_wiring->setObjectName(QStringLiteral("assignWiring"));
    for (std::size_t code = 0; code < std::size(texts::kWiringModeNames); ++code) {
        m_wiring->addItem(Tr(texts::kWiringModeNames[code]), static_cast<int>(code));
    }
    job->addRow(Tr(texts::kAssignPt), m_pt);
    job->addRow(Tr(texts::kAssignCt), m_ct);
    job->addRow(Tr(texts::kAssignWiring), m_wiring);
    layout->addWidget(m_job);

    m_table = new QTableWidget(0, 3, this);
    m_table->setObjectName(QStringLiteral("assignTable"));
    m_table->setHorizontalHeaderLabels({Tr(texts::kAssignColumnMeter),
                                        Tr(texts::kAssignColumnAddress),
                                        Tr(texts::kAssignColumnResult)});
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->verticalHeader()->setVisible(false);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setWordWrap(false);
    // Room for a few meters above the messages.
    m_table->setMinimumHeight(150);
    layout->addWidget(m_table);

    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("assignStatus"));
    m_status->setWordWrap(true);
    layout->addWidget(m_status);
    m_report = new QLabel(this);
    m_report->setObjectName(QStringLiteral("assignReport"));
    m_report->setWordWrap(true);
    m_report->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_report->hide();
    layout->addWidget(m_report);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    m_start = new QPushButton(Tr(texts::kAssignStart), this);
    m_start->setObjectName(QStringLiteral("assignStart"));
    m_cancel = new QPushButton(Tr(texts::kAssignCancel), this);
    m_cancel->setObjectName(QStringLiteral("assignCancel"));
    m_cancel->setEnabled(false);
    m_close = new QPushButton(Tr(texts::kAssignClose), this);
    m_close->setObjectName(QStringLiteral("assignClose"));
    for (QPushButton* button : {m_start, m_cancel, m_close}) {
        button->setAutoDefault(false);
        buttons->addWidget(button);
    }
    layout->addLayout(buttons);
    connect(m_start, &QPushButton::clicked, this, &CAssignAddressDlg::Start);
    connect(m_cancel, &QPushButton::clicked, this, [this] {
        m_cancelAsked = true;
        m_cancel->setEnabled(false);
    });
    connect(m_close, &QPushButton::clicked, this, &QDialog::accept);
    resize(560, 600);
}

void CAssignAddressDlg::reject() {
    if (m_running) {
        m_cancelAsked = true;
        m_cancel->setEnabled(false);
        return;
    }
    QDialog::reject();
}

void CAssignAddressDlg::Start() {
    m_run.emplace(static_cast<std::uint8_t>(m_first->value()),
                  m_count->value() == 0 ? std::nullopt : std::optional<int>(m_count->value()));
    m_running = true;
    m_cancelAsked = false;
    m_first->setEnabled(false);
    m_count->setEnabled(false);
    m_job->setEnabled(false);
    m_start->hide();
    m_close->setEnabled(false);
    m_cancel->setEnabled(true);
    QTimer::singleShot(0, this, &CAssignAddressDlg::Step);
}

void CAssignAddressDlg::Say(const QString& text) {
    m_status->setText(text);
}

ExchangeReport CAssignAddressDlg::ReadSettings(std::uint8_t address) {
    std::uint8_t frame[kTxFrameSize] = {};
    const std::int16_t length =
        BuildReadRequest(frame, address, meter::kSystemBlock, meter::kSystemRegisters);
    TransactionOptions options;
    options.flush = FlushAt::BeforeRequest;
    options.waitMs = ExchangeWaitMs(kReplyWaitMs, length, kSettingsReply, m_window.m_nBaudRate);
    options.function = kFnReadHolding;
    options.address = address;
    options.replyLength = kSettingsReply;
    return m_window.Exchange({std::vector<std::uint8_t>(frame, frame + length), options});
}

bool CAssignAddressDlg::PortFailed() {
    return m_window.ReportPortError(m_window.TakeLineError());
}

void CAssignAddressDlg::Step() {
    if (m_cancelAsked || m_run->Done()) {
        Finish(m_cancelAsked ? Tr(texts::kAssignCancelled) : QString());
        return;
    }
    const ExchangeReport probe = ReadSettings(kWaitAddress);
    if (PortFailed()) {
        Finish(QString());
        return;
    }
    const Heard heard = JudgeHeard(probe.result.count, probe.result.found, kSettingsReply);
    std::optional<meter::SettingsBlock> settings;
    if (heard == Heard::OneMeter) {
        settings = meter::ParseSettingsBlock(probe.reply.data() + 3);
    }
    const AddressRun::Step step = m_run->After(heard, settings ? settings->address : kWaitAddress);
    const int next = m_run->NextAddress().value_or(0);
    switch (step.kind) {
        case AddressRun::Step::Kind::Wait:
            if (heard == Heard::Nothing) {
                Say(Text(CFormat(TrText(texts::kAssignWaiting).c_str(), int{kWaitAddress}, next)));
            }
            break;
        case AddressRun::Step::Kind::TwoMeters:
            Say(Text(CFormat(TrText(texts::kAssignTwoMeters).c_str(), int{kWaitAddress})));
            QApplication::beep();
            break;
        case AddressRun::Step::Kind::AlreadyGiven:
            Say(Text(CFormat(TrText(texts::kAssignAlreadyGiven).c_str(), int{kWaitAddress},
                             int{step.address})));
            break;
        case AddressRun::Step::Kind::Write:
            // Cancel pressed while the read was in hand: nothing more is sent.
            if (m_cancelAsked) {
                break;
            }
            if (!Give(step.address, *settings)) {
                return;
            }
            break;
    }
    QTimer::singleShot(m_cancelAsked ? 0 : kPauseMs, this, &CAssignAddressDlg::Step);
}

ExchangeRequest CAssignAddressDlg::WriteRequest(const std::uint8_t* frame, std::int16_t length,
                                                std::uint8_t function, std::uint8_t address) const {
    TransactionOptions options;
    options.flush = FlushAt::BeforeRequest;
    options.waitMs = ExchangeWaitMs(kReplyWaitMs, length, kWriteReplyLength, m_window.m_nBaudRate);
    options.function = function;
    options.address = address;
    options.replyLength = kWriteReplyLength;
    return {std::vector<std::uint8_t>(frame, frame + length), options};
}

CAssignAddressDlg::Proved CAssignAddressDlg::WriteProved(const ExchangeRequest& request,
                                                         const AskedWrite& asked,
                                                         const meter::SettingsBlock& before,
                                                         std::uint8_t readAt) {
    Proved proved;
    const auto sentAt = std::chrono::system_clock::now();
    proved.write = m_window.Exchange(request);
    proved.portFailed = PortFailed();
    JournalWrite line = WindowWriteLine(asked, request, proved.write);
    line.time = sentAt;
    const PortChoice port = m_window.CurrentPort();
    line.port = port.path.empty() ? PortDeviceName(port.number) : port.path;
    line.line = port.Settings();
    line.before = before;
    // The write's proof, whatever the confirmation said: the settings where the meter should
    // now answer.
    if (!proved.portFailed) {
        const ExchangeReport read = ReadSettings(readAt);
        proved.portFailed = PortFailed();
        proved.read = read.result.verdict;
        if (read.result.Found()) {
            proved.after = meter::ParseSettingsBlock(read.reply.data() + 3);
        }
    }
    line.after = proved.after;
    m_window.Views().Journal().Recorded(line);
    return proved;
}

bool CAssignAddressDlg::Give(std::uint8_t address, const meter::SettingsBlock& before) {
    const int number = static_cast<int>(m_done.size()) + 1;
    // The window's address change: sent to the old address and confirmed from it.
    std::uint8_t frame[kTxFrameSize] = {};
    std::int16_t length = BuildWriteSingle(frame, kWaitAddress, reg::kAddress, address);
    const Proved moved = WriteProved(
        WriteRequest(frame, length, kFnWriteSingle, kWaitAddress),
        AskedWrite{journal_kind::kAddress, {std::to_string(address), true}}, before, address);
    if (moved.portFailed) {
        Finish(QString());
        return false;
    }
    if (!moved.write.result.Found()) {
        const bool refused = moved.write.result.verdict.reason == FailureReason::Exception;
        Finish(Text(
            CFormat(TrText(refused ? texts::kAssignRefused : texts::kAssignUnconfirmed).c_str(),
                    number, int{kWaitAddress}, int{address},
                    CommandFailureText(moved.write.result.verdict, TrText).c_str())));
        return false;
    }
    if (!moved.after) {
        Finish(Text(CFormat(TrText(texts::kAssignNotProved).c_str(), number, int{address},
                            CommandFailureText(moved.read, TrText).c_str())));
        return false;
    }
    meter::SettingsBlock held = *moved.after;
    if (m_job->isChecked()) {
        const auto pt = static_cast<std::uint16_t>(m_pt->value());
        const auto ct = static_cast<std::uint16_t>(m_ct->value());
        const auto wiring = static_cast<std::uint8_t>(m_wiring->currentData().toInt());
        const struct {
            const char* what;
            const char* kind;
            std::uint16_t reg;
            bool ratio;  // in a register pair, as 仪表设置 writes PT and CT
            unsigned value;
            unsigned (*held)(const meter::SettingsBlock&);
        } settings[] = {
            {texts::kAssignPtWord, journal_kind::kPt, reg::kPt, true, pt,
             [](const meter::SettingsBlock& b) { return unsigned{b.pt}; }},
            {texts::kAssignCtWord, journal_kind::kCt, reg::kCt, true, ct,
             [](const meter::SettingsBlock& b) { return unsigned{b.ct}; }},
            {texts::kAssignWiringWord, journal_kind::kWiring, reg::kWiring, false, wiring,
             [](const meter::SettingsBlock& b) { return unsigned{b.wiring}; }},
        };
        for (const auto& setting : settings) {
            if (setting.held(held) == setting.value) {
                continue;
            }
            // 取消 during the meter's turn: it keeps what it was given, the row says what.
            if (m_cancelAsked) {
                break;
            }
            const auto value = static_cast<std::uint16_t>(setting.value);
            length = setting.ratio ? BuildWriteTwo(frame, address, setting.reg, value, 0)
                                   : BuildWriteSingle(frame, address, setting.reg, value);
            const Proved written = WriteProved(
                WriteRequest(frame, length, setting.ratio ? kFnWriteMultiple : kFnWriteSingle,
                             address),
                AskedWrite{setting.kind, {std::to_string(setting.value), true}}, held, address);
            if (written.portFailed) {
                Finish(QString());
                return false;
            }
            std::string why;
            if (!written.write.result.Found()) {
                why = CommandFailureText(written.write.result.verdict, TrText);
            } else if (!written.after) {
                why = CommandFailureText(written.read, TrText);
            } else if (setting.held(*written.after) != setting.value) {
                why = TrText(texts::kAssignNotHeld);
            }
            if (!why.empty()) {
                Finish(Text(CFormat(TrText(texts::kAssignJobFailed).c_str(), number, int{address},
                                    TrText(setting.what).c_str(), why.c_str())));
                return false;
            }
            held = *written.after;
        }
    }
    m_run->Given(address);
    m_done.push_back({number, address, held});
    const int row = m_table->rowCount();
    m_table->insertRow(row);
    m_table->setItem(row, 0, new QTableWidgetItem(QString::number(number)));
    m_table->setItem(row, 1, new QTableWidgetItem(QString::number(address)));
    m_table->setItem(row, 2, new QTableWidgetItem(Text(MeterSettingsText(held, TrText))));
    m_table->scrollToBottom();
    Say(Text(CFormat(TrText(texts::kAssignNext).c_str(), number, int{address})));
    QApplication::beep();
    return true;
}

void CAssignAddressDlg::Finish(const QString& why) {
    m_running = false;
    m_cancel->hide();
    m_close->setEnabled(true);
    std::string addresses;
    for (const Given& given : m_done) {
        if (!addresses.empty()) {
            addresses += ',';
        }
        addresses += std::to_string(given.address);
    }
    const QString done = m_done.empty()
                             ? Tr(texts::kAssignNone)
                             : Text(CFormat(TrText(texts::kAssignDone).c_str(),
                                            static_cast<int>(m_done.size()), addresses.c_str()));
    Say(why.isEmpty() ? done : why + QLatin1Char('\n') + done);
    if (!m_done.empty()) {
        const PortChoice port = m_window.CurrentPort();
        const std::string device = port.path.empty() ? PortDeviceName(port.number) : port.path;
        const std::string command = "meterctl report --port " + device + " --address " + addresses +
                                    " --baud " + std::to_string(port.baud) + " --parity " +
                                    ParityName(port.parity) + " --out panel.pdf";
        m_report->setText(Text(CFormat(TrText(texts::kAssignReport).c_str(), command.c_str())));
        m_report->show();
    }
}
