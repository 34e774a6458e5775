// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFrame>

#include "monitor/status/LinkStatus.h"

class QLabel;

// The strip along the bottom of the main window: the lamp, the counters, the time of the
// last decoded reply and why the last poll failed. Its actions (the reset of the counts)
// make its context menu.
class LinkStatusStrip : public QFrame {
    Q_OBJECT
public:
    explicit LinkStatusStrip(QWidget* parent = nullptr);

    void Show(Lamp lamp, const StripTexts& texts);
    // The log file being written, beside the reason; empty while not logging.
    void ShowLogFile(const QString& text);
    // Why the journal of writes cannot be written, and the whole of it for the tip; empty
    // once it can again.
    void ShowJournalProblem(const QString& text, const QString& tip = QString());
    // The meter's settings as last polled, greyed while the measurements are stale; empty
    // before the first settings block.
    void ShowMeterSettings(const QString& text, bool fresh);
    // What a command just did ("地址已改为 5"); empty to take it away.
    void ShowNote(const QString& text);

    Lamp CurrentLamp() const { return m_lamp; }

private:
    QLabel* m_lampLabel;
    QLabel* m_ticks;
    QLabel* m_failed;
    QLabel* m_share;
    QLabel* m_probes;
    QLabel* m_lastReply;
    QLabel* m_reason;
    QLabel* m_log;
    QLabel* m_journal;
    QLabel* m_note;
    QLabel* m_meterSettings;
    Lamp m_lamp = Lamp::Off;
};
