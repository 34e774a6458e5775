// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>
#include <cstdint>
#include <optional>
#include <vector>

#include "core/AddressRun.h"
#include "core/LineOutcome.h"
#include "meter/Reading.h"
#include "monitor/journal/WindowWrite.h"

class CMeterMonitorDlg;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QTableWidget;

// 依次设置地址: new meters connected one after another at the window's line, each given the
// next address, proved by a settings read there and journaled, then (然后写入) PT, CT and the
// wiring each written and proved the same way, until the count or 取消. The
// rules are core/AddressRun's, as meterctl assign's; this dialog runs the exchanges through
// the window, one step per turn of its event loop, so 取消 ends the run after the exchange in
// hand. The window's own address and polling are the caller's.
class CAssignAddressDlg : public QDialog {
    Q_OBJECT
public:
    explicit CAssignAddressDlg(CMeterMonitorDlg& window);

    // Where new meters answer: this address at the window's line (1, as delivered).
    static constexpr std::uint8_t kWaitAddress = 1;

    struct Given {
        int number = 0;
        std::uint8_t address = 0;
        meter::SettingsBlock after;
    };
    const std::vector<Given>& Done() const { return m_done; }
    bool Running() const { return m_running; }

    // Escape and the close box while the run goes on: 取消.
    void reject() override;

private:
    void Start();
    void Step();
    // A write of a meter's turn and the settings read at `readAt` after it, journaled with
    // `before` and what that read found.
    struct Proved {
        ExchangeReport write;
        ReplyVerdict read;  // of the settings read after it
        std::optional<meter::SettingsBlock> after;
        bool portFailed = false;
    };
    Proved WriteProved(const ExchangeRequest& request, const AskedWrite& asked,
                       const meter::SettingsBlock& before, std::uint8_t readAt);
    // The usual exchange of a command's write: flush, the fixed wait, the confirmation from
    // `address`.
    ExchangeRequest WriteRequest(const std::uint8_t* frame, std::int16_t length,
                                 std::uint8_t function, std::uint8_t address) const;
    // Gives the meter that answered alone its address, then the settings of 然后写入 that it
    // does not hold; false when the run stops there.
    bool Give(std::uint8_t address, const meter::SettingsBlock& before);
    ExchangeReport ReadSettings(std::uint8_t address);
    // The port error of the exchange just made, shown once: true when there was one.
    bool PortFailed();
    void Finish(const QString& why);
    void Say(const QString& text);

    CMeterMonitorDlg& m_window;
    std::optional<AddressRun> m_run;
    std::vector<Given> m_done;
    bool m_running = false;
    bool m_cancelAsked = false;
    QSpinBox* m_first = nullptr;
    QSpinBox* m_count = nullptr;
    QGroupBox* m_job = nullptr;
    QSpinBox* m_pt = nullptr;
    QSpinBox* m_ct = nullptr;
    QComboBox* m_wiring = nullptr;
    QLabel* m_status = nullptr;
    QLabel* m_report = nullptr;
    QTableWidget* m_table = nullptr;
    QPushButton* m_start = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_close = nullptr;
};
