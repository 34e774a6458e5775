// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>
#include <functional>

#include "core/ExchangeObserver.h"

class ExchangeObserverSeat;
class QLabel;
class QPushButton;
class SettingsStore;
class TrafficModel;
class TrafficTable;

// "通讯监视": every exchange of the window's link, newest last, as lines in columns (time,
// what, bytes, round trip, what the frame says, the frame); a line with a long frame expands
// to show it whole. It watches the link only while it is open and not paused, so a closed
// view costs the polling nothing.
class TrafficView : public QDialog, public ExchangeObserver {
    Q_OBJECT
public:
    TrafficView(ExchangeObserverSeat& link, SettingsStore& settings, QWidget* parent);
    ~TrafficView() override;

    void OnExchange(const ExchangeRecord& record) override;

    void SetPaused(bool paused);
    bool Paused() const { return m_paused; }
    void Clear();
    // The selected lines (a row of an open frame stands for its line), or all when none
    // is selected, to the clipboard, each line whole.
    void Copy();
    // Writes every line to the file; false (after a message) when that failed.
    bool SaveTo(const QString& path);
    const TrafficModel& Model() const { return *m_model; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void Watch(bool shown);
    void ShowCount();
    void OnSave();
    // Runs `what` once the events in hand are handled; once, however often asked meanwhile.
    void Later(bool& asked, std::function<void()> what);

    ExchangeObserverSeat& m_link;
    SettingsStore& m_settings;
    TrafficModel* m_model;
    TrafficTable* m_list;
    QLabel* m_count;
    QPushButton* m_pause;
    bool m_followAsked = false;  // keeps the newest line in sight
    bool m_countAsked = false;   // the count, once the exchanges in hand are in
    bool m_paused = false;
};
