// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <span>

#include "res/resource.h"

// What the dialogs share: controls looked up by resource number through the dialog's table,
// the two window timers, and the message boxes.
class CDialogBase : public QDialog {
    Q_OBJECT
public:
    CDialogBase(std::span<const ControlName> controls, QWidget* parent);

    // exec(); OK gives IDOK, Cancel/Escape/close give IDCANCEL.
    int DoModal();

    QWidget* GetDlgItem(int id) const;
    void SetDlgItemText(int id, const QString& text);
    QString GetDlgItemText(int id) const;

    // Timers 1 and 2 of the window; setting a running timer restarts its period.
    void SetTimer(int id, int ms);
    void KillTimer(int id);
    bool IsTimerActive(int id) const;
    int TimerInterval(int id) const;

    virtual void OnTimer(unsigned id);
    // Called once by DoModal before the dialog is shown (tests may call it directly).
    virtual bool OnInitDialog() { return true; }

protected:
    // After a timer was started or stopped.
    virtual void OnTimersChanged() {}

private:
    // A timer fell due: input queued meanwhile goes first, then the tick, if the input left
    // the timer as it was.
    void TimerDue(unsigned id);

    std::span<const ControlName> m_controls;
    QTimer m_timer1;
    QTimer m_timer2;
    // Raised by every start and stop of the timer.
    unsigned m_timerStarts[2] = {};
};

class QPlainTextEdit;
// Lines too wide for the multi-line edit are shown elided in the middle, the ends kept
// ("串行口: /dev/ser…-port0"), also after a resize; its text, as read back, stays whole.
void ElideLongLines(QPlainTextEdit* edit);

// The application's standard message box: one OK button, captioned with the program name.
void AfxMessageBox(QWidget* parent, const QString& text);
// The same box with a second button beside OK; true when that one was pressed.
bool AfxMessageBoxOr(QWidget* parent, const QString& text, const QString& button);
// The same box; `shown` points at it while it is open, so that the program can close it once
// what it tells of is over.
void AfxMessageBox(QWidget* parent, const QString& text, QPointer<QDialog>& shown);
// A yes/no question; the default button is 否. Returns true for 是.
bool AfxConfirm(QWidget* parent, const QString& text);
// The same question with 是 for its default: the next step the user came for.
bool AfxConfirmYes(QWidget* parent, const QString& text);

// Whole-number field helpers for data exchange: on failure they show the standard prompt,
// put the focus on the field and return false.
bool ExchangeInt(QWidget* dialog, QWidget* field, const QString& text, int& value);
bool ExchangeUIntRange(QWidget* dialog, QWidget* field, const QString& text, unsigned low,
                       unsigned high, unsigned& value);
// Parses a whole number in decimal (optional sign, surrounding blanks allowed); no prompt.
bool ParseWholeNumber(const QString& text, long long& value);
