// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>
#include <QPointer>
#include <QString>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>

#include "core/LineOutcome.h"
#include "core/LineWorker.h"
#include "core/MeterLink.h"
#include "core/PortChoice.h"
#include "core/WindowLine.h"
#include "link/Clock.h"
#include "link/MSComm.h"
#include "link/ModbusFrames.h"
#include "link/SerialBackend.h"
#include "meter/PollingRules.h"
#include "monitor/LineClient.h"
#include "monitor/MonitorViews.h"
#include "monitor/ObserverRelay.h"
#include "ui/DialogBase.h"

class QPushButton;
namespace Ui {
class CMeterMonitorDlg;
}

// Dialog 130 preset with a port and captioned `caption` (empty: its own caption): the port
// chosen, or nothing when cancelled.
using PortDialog = std::function<std::optional<PortChoice>(
    QWidget* parent, const PortChoice& preset, const QString& caption)>;

// The main window, dialog 102. It owns all run-time state; the command handlers of the
// configuration buttons and menus are defined in config/, which also connects them
// (WireCommands): a window built without that has dead configuration buttons. Its serial
// port's members are in WindowPort.cpp.
class CMeterMonitorDlg : public CDialogBase {
    Q_OBJECT
public:
    // Threaded, every exchange runs on a line thread of the window's own; inline (the tests
    // on the virtual clock), on the window's thread.
    CMeterMonitorDlg(SerialBackend& backend, Clock& clock,
                     LineWorker::Mode mode = LineWorker::Mode::Inline, QWidget* parent = nullptr);
    ~CMeterMonitorDlg() override;

    bool OnInitDialog() override;
    // Stops timer 1 and closes the port; the window then ends.
    bool DestroyWindow();

    // Address box 1061 <-> m_bySlaveAddr. Saving with prompt shows the range prompt on bad
    // text; without prompt (timer ticks) bad text is left alone silently. Returns false when
    // the text was not a whole number 0..255 (m_bySlaveAddr keeps its value).
    bool UpdateData(bool save, bool prompt = true);

    void OnTimer(unsigned id) override;
    void OnRunStop();
    void OnScanAddress();
    void ProbeAddress(int address);
    // Shows a decoded reading in the 34 boxes, then its alarm status.
    void DecodeMeasurements(const meter::Reading& reading);
    // The flags and texts of m_statusBytes, when the reply's collection reached them.
    void DecodeAlarmStatus();
    // Text colour of the status edits (1064, 1065, 1072..1077): red while flagged and an
    // enabled, editable edit; black otherwise.
    void OnCtlColor();

    // Configuration commands (config/).
    void OnCommSettings();
    // This computer's port alone: dialog 130, then the port reopened, nothing sent.
    void OnLocalPortSettings();
    void OnMeterSettings();
    void OnChangeSlaveAddr();
    void OnToggleAccuracy();
    void OnClearEnergy();
    void OnRefreshUrg();
    void OnFactoryInit();
    void OnReadSysParams();
    // 寻找仪表: every address at every line setting, commonest first, until a meter answers.
    void OnFindMeter();
    // 依次设置地址: new meters given addresses one after another (config/).
    void OnAssignAddresses();
    void OnHelp();

    // A probe of the search for a meter, through the window's line.
    ExchangeReport SweepProbe(std::uint8_t address, std::uint32_t waitMs,
                              std::uint32_t begunWaitMs = 0);
    // One exchange through the window's line; the request's trace goes to edit 1021 and a
    // collection's count to m_nLastCollect.
    ExchangeReport Exchange(const ExchangeRequest& request);
    // The same for a request of `length` bytes already built in m_txFrame.
    TransactionResult Exchange(std::int16_t length, const TransactionOptions& options);
    // Empties the receive buffer of the open port (a command's ending).
    std::optional<PortError> FlushInput();
    // New line settings on the open port.
    std::optional<PortError> ApplyLineSettings(int baud, int parity);
    // The port error the line's last step left, if any.
    std::optional<PortError> TakeLineError();

    // The host's side of the line as the window holds it, and taking a new one.
    PortChoice CurrentPort() const;
    void TakePort(const PortChoice& port);
    // Closes the port and opens it again with the window's port and line settings. False
    // when the control refused a step, with its error.
    bool ReopenPort(std::optional<PortError>& error);
    // ReopenPort for a command that took a new port: the summary rewritten and PortOpened
    // told, or the port error reported and false.
    bool ReopenTakenPort();

    // Where observers of every exchange of the window attach (the traffic view); they are
    // told on the window's thread.
    ExchangeObserverSeat& Link() { return *m_relay; }
    // A click, key or menu command: run now, or after the tick or command in hand, in order.
    void Input(std::function<void()> action);
    // A configuration command: an input during which ticks wait for its exchanges.
    void Command(std::function<void()> handler);
    // A tick or a command is in hand, or a piece of work on the line.
    bool Busy() const;
    bool TickInHand() const { return m_bInTick; }
    bool CommandInHand() const { return m_nCommandDepth > 0; }
    // Why the last exchange of the last timer-1 tick found nothing, None after a decoded reply.
    const ReplyVerdict& LastPollVerdict() const { return m_lastPollVerdict; }
    // Menu bar, status strip, traffic view, log and trend around the template.
    MonitorViews& Views() { return *m_views; }
    // The 维护 menu with the accuracy toggle and the factory initialisation (service work;
    // config/).
    void OfferMaintenance();

    // Edit 1057 in the start-up form (compact = the scan's form without blanks).
    void ShowPortSummary(bool compact = false);
    // Shows a port error once, if any, after letting go of the port (unless the line has
    // already). Returns true when one was shown.
    bool ReportPortError(std::optional<PortError> error, bool release = true);
    // True while a port lost in use is being tried again, silently, once per tick.
    bool PortLost() const { return m_bPortLost; }
    // Text of the port in messages and the summary: the path when one was chosen, else the number.
    QString PortLabel() const;

    // Run-time state, under the names the rest of the program uses.
    std::uint8_t m_bVoltAlarm[4] = {};
    std::uint8_t m_bCurrAlarm[4] = {};
    int m_nScanAddr = 1;
    int m_nPollInterval = 300;
    int m_bRunning = 0;
    QString m_strTrace;
    long long m_nTickCount = 0;  // 64 bits: a count that outlives the int never overflows
    long long m_nReplyCount = -1;
    int m_nParity = 0;
    int m_nBaudRate = 9600;
    int m_nCommPort = 1;
    QString m_strCommPath;  // device path when the user chose one instead of a number
    std::uint8_t m_byAccuracy = 0;
    QPushButton* m_btnRun = nullptr;
    CMSComm m_comm;
    std::uint8_t m_bySlaveAddr = 0;
    std::uint8_t m_byWiring = 0;
    int m_nDecimalScale = 1;
    int m_nPowerScale = 4;
    unsigned m_nCT = 1;
    unsigned m_nPT = 1;
    std::uint8_t m_rxBuf[kRxBufSize] = {};
    std::uint8_t m_txFrame[kTxFrameSize] = {};
    std::uint8_t m_sysParams[96] = {};
    std::int16_t m_nLastCollect = 0;  // count of the last collection
    // The alarm status bytes of the reply being decoded, as the line read them from m_rxBuf.
    std::optional<AlarmBytes> m_statusBytes;
    PortDialog m_portDialog;  // for the port commands, given by the command wiring

signals:
    // The port was opened with these settings (at start-up or by a settings command).
    void PortOpened(const PortChoice& port);

protected:
    void OnTimersChanged() override;
    void accept() override;  // Enter in the address box
    void reject() override;  // Exit, Escape, close box
    void keyPressEvent(QKeyEvent* event) override;

private:
    // What a tick gives the line, and how its outcome is shown.
    meter::SettingsBlock KnownSettings() const;
    std::optional<PortChoice> RetryChoice() const;
    void ApplyReopened(bool reopened);
    void ApplyPoll(PollOutcome& outcome);
    void ApplySystemParams(const std::array<std::uint8_t, 38>& data);
    void ApplyProbe(const ProbeOutcome& outcome, const ScanStep& step);
    void ShowExchange(const ExchangeReport& report);
    void ShowProbe(const ExchangeReport& report, int address);
    void ShowStatistics();
    WindowLineState LineState() const;
    // Work on the line whose value the caller waits for.
    template <class R>
    R OnLine(std::function<R()> work) {
        return m_client->Await<R>([this, work = std::move(work)] {
            R value = work();
            m_bPortOpenSeen = m_line.IsOpen();
            return value;
        });
    }
    // On the line, at the end of a tick's work.
    void LineDone(const std::optional<PortError>& error);
    void EndTick(std::optional<PortError> error);
    void RunInput(const std::function<void()>& action);
    // Runs the inputs and ticks that waited, once nothing is in hand.
    void Resume();
    void RunWaiting();
    void ConnectButtons();

    Ui::CMeterMonitorDlg* m_ui;
    Clock& m_clock;
    MeterLink m_link;
    WindowLine m_line;
    std::unique_ptr<ObserverRelay> m_relay;
    // Before the views, after the line: it ends the line's thread before the port goes.
    std::unique_ptr<LineClient> m_client;
    std::atomic<bool> m_bPortOpenSeen{false};
    std::deque<std::function<void()>> m_inputs;
    bool m_bTickWaiting[2] = {false, false};
    bool m_bResumeQueued = false;
    int m_nCommandDepth = 0;
    int m_nInputDepth = 0;
    int m_nRunClicksWaiting = 0;
    ReplyVerdict m_lastPollVerdict;
    // The port as last opened, with the line settings since applied: what a replug reopens.
    PortChoice m_portInForce;
    bool m_bSettingsBlockSeen = false;
    bool m_bInTick = false;
    bool m_bDestroyed = false;
    bool m_bPortInUse = false;    // the last opening succeeded and no error has closed it since
    bool m_bPortLost = false;     // it failed in use or at start-up: each tick tries it again
    bool m_bNeverOpened = false;  // the start-up could not open it, and nothing has since
    QPointer<QDialog> m_lostBox;  // the box telling of a port lost in use, while it is open
    // Last, so it goes first: its views watch m_link.
    std::unique_ptr<MonitorViews> m_views;
    bool m_bMaintenanceOffered = false;
};
