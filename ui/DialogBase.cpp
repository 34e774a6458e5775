// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/DialogBase.h"

#include <QAbstractButton>
#include <QAbstractEventDispatcher>
#include <QComboBox>
#include <QEvent>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>

#include "res/Texts.h"
#include "ui/Language.h"

namespace {

// Multi-line edits keep the program's text (with "\r\n" breaks and the trace's "\r ")
// so it reads back exactly; they display it with plain line breaks.
constexpr const char* kRawTextProperty = "mmRawText";

constexpr const char* kElideProperty = "mmElideLines";

// Rounds of event processing that deliver the input queued during a tick: the window
// system's events are read in one round and delivered in the next.
constexpr int kInputRounds = 4;

// Everything the event loop holds except timers: input, repaints, posted calls. A tick that
// fell due during a long tick would otherwise run before the input that queued up behind it,
// and a click would wait for two ticks.
void DeliverQueuedInput() {
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    for (int round = 0; dispatcher != nullptr && round < kInputRounds &&
                        dispatcher->processEvents(QEventLoop::X11ExcludeTimers);
         ++round) {
    }
}

QString ForDisplay(QString text) {
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.remove(QLatin1Char('\r'));
    return text;
}

void ShowText(QPlainTextEdit* edit) {
    const QVariant raw = edit->property(kRawTextProperty);
    QString shown = ForDisplay(raw.isValid() ? raw.toString() : QString());
    if (edit->property(kElideProperty).toBool()) {
        // The width a line of the document may take inside the viewport's margins.
        const int room = edit->viewport()->width() -
                         2 * static_cast<int>(edit->document()->documentMargin()) - 1;
        const QFontMetrics metrics = edit->fontMetrics();
        QStringList lines = shown.split(QLatin1Char('\n'));
        for (QString& line : lines) {
            line = metrics.elidedText(line, Qt::ElideMiddle, room);
        }
        shown = lines.join(QLatin1Char('\n'));
    }
    if (shown != edit->toPlainText()) {
        edit->setPlainText(shown);
    }
}

// Elides again when the edit's viewport gets its size (it has none before it is laid out).
class ElideOnResize : public QObject {
public:
    explicit ElideOnResize(QPlainTextEdit* edit) : QObject(edit), m_edit(edit) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Resize) {
            ShowText(m_edit);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QPlainTextEdit* m_edit;
};

}  // namespace

CDialogBase::CDialogBase(std::span<const ControlName> controls, QWidget* parent)
    : QDialog(parent), m_controls(controls) {
    m_timer1.setTimerType(Qt::PreciseTimer);
    m_timer2.setTimerType(Qt::PreciseTimer);
    connect(&m_timer1, &QTimer::timeout, this, [this] { TimerDue(1); });
    connect(&m_timer2, &QTimer::timeout, this, [this] { TimerDue(2); });
}

void CDialogBase::TimerDue(unsigned id) {
    const unsigned starts = m_timerStarts[id - 1];
    const QPointer<CDialogBase> alive(this);
    DeliverQueuedInput();
    // A click that stopped or restarted the timer has taken the tick's place.
    if (alive.isNull() || m_timerStarts[id - 1] != starts || !IsTimerActive(static_cast<int>(id))) {
        return;
    }
    OnTimer(id);
}

int CDialogBase::DoModal() {
    OnInitDialog();
    return exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}

QWidget* CDialogBase::GetDlgItem(int id) const {
    for (const ControlName& control : m_controls) {
        if (control.id == id) {
            if (auto* widget = findChild<QWidget*>(QString::fromLatin1(control.name))) {
                return widget;
            }
        }
    }
    return nullptr;
}

void CDialogBase::SetDlgItemText(int id, const QString& text) {
    QWidget* widget = GetDlgItem(id);
    if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
        edit->setText(text);
    } else if (auto* multi = qobject_cast<QPlainTextEdit*>(widget)) {
        multi->setProperty(kRawTextProperty, text);
        ShowText(multi);
    } else if (auto* label = qobject_cast<QLabel*>(widget)) {
        label->setText(text);
    } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        button->setText(text);
    } else if (auto* combo = qobject_cast<QComboBox*>(widget)) {
        combo->setEditText(text);
    } else if (auto* group = qobject_cast<QGroupBox*>(widget)) {
        group->setTitle(text);
    }
}

QString CDialogBase::GetDlgItemText(int id) const {
    QWidget* widget = GetDlgItem(id);
    if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
        return edit->text();
    }
    if (auto* multi = qobject_cast<QPlainTextEdit*>(widget)) {
        const QVariant raw = multi->property(kRawTextProperty);
        return raw.isValid() ? raw.toString() : multi->toPlainText();
    }
    if (auto* label = qobject_cast<QLabel*>(widget)) {
        return label->text();
    }
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        return button->text();
    }
    if (auto* combo = qobject_cast<QComboBox*>(widget)) {
        return combo->currentText();
    }
    if (auto* group = qobject_cast<QGroupBox*>(widget)) {
        return group->title();
    }
    return {};
}

void CDialogBase::SetTimer(int id, int ms) {
    QTimer& timer = id == 1 ? m_timer1 : m_timer2;
    timer.start(ms);
    ++m_timerStarts[id == 1 ? 0 : 1];
    OnTimersChanged();
}

void CDialogBase::KillTimer(int id) {
    QTimer& timer = id == 1 ? m_timer1 : m_timer2;
    const bool wasActive = timer.isActive();
    timer.stop();
    ++m_timerStarts[id == 1 ? 0 : 1];
    if (wasActive) {
        OnTimersChanged();
    }
}

bool CDialogBase::IsTimerActive(int id) const {
    return (id == 1 ? m_timer1 : m_timer2).isActive();
}

int CDialogBase::TimerInterval(int id) const {
    return (id == 1 ? m_timer1 : m_timer2).interval();
}

void CDialogBase::OnTimer(unsigned /*id*/) {}

void ElideLongLines(QPlainTextEdit* edit) {
    edit->setProperty(kElideProperty, true);
    edit->viewport()->installEventFilter(new ElideOnResize(edit));
    ShowText(edit);
}

namespace {

// A box is centred over its parent; a window that is not shown yet (the main window while it
// opens the port) has no place of its own, and the box would land in the screen's corner. Such
// a box stands alone, centred on the screen once its text has given it its size.
class ProgramBox : public QMessageBox {
public:
    ProgramBox(Icon icon, const QString& text, StandardButtons buttons, QWidget* parent)
        : QMessageBox(icon, QString::fromUtf8(texts::kProgramName), text, buttons,
                      parent != nullptr && parent->window()->isVisible() ? parent : nullptr) {}

protected:
    void showEvent(QShowEvent* event) override {
        QMessageBox::showEvent(event);
        if (parentWidget() == nullptr) {
            QRect frame = frameGeometry();
            frame.moveCenter(screen()->availableGeometry().center());
            move(frame.topLeft());
        }
    }
};

}  // namespace

void AfxMessageBox(QWidget* parent, const QString& text) {
    ProgramBox box(QMessageBox::NoIcon, text, QMessageBox::Ok, parent);
    box.exec();
}

bool AfxMessageBoxOr(QWidget* parent, const QString& text, const QString& button) {
    ProgramBox box(QMessageBox::NoIcon, text, QMessageBox::Ok, parent);
    QPushButton* other = box.addButton(button, QMessageBox::ActionRole);
    box.setDefaultButton(QMessageBox::Ok);
    box.exec();
    return box.clickedButton() == other;
}

void AfxMessageBox(QWidget* parent, const QString& text, QPointer<QDialog>& shown) {
    ProgramBox box(QMessageBox::NoIcon, text, QMessageBox::Ok, parent);
    shown = &box;
    box.exec();
}

bool AfxConfirm(QWidget* parent, const QString& text) {
    ProgramBox box(QMessageBox::Question, text, QMessageBox::Yes | QMessageBox::No, parent);
    box.setDefaultButton(QMessageBox::No);
    box.setEscapeButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

bool AfxConfirmYes(QWidget* parent, const QString& text) {
    ProgramBox box(QMessageBox::Question, text, QMessageBox::Yes | QMessageBox::No, parent);
    box.setDefaultButton(QMessageBox::Yes);
    box.setEscapeButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

bool ParseWholeNumber(const QString& text, long long& value) {
    const QString trimmed = text.trimmed();
    int i = 0;
    bool negative = false;
    if (i < trimmed.size() && (trimmed[i] == QLatin1Char('+') || trimmed[i] == QLatin1Char('-'))) {
        negative = trimmed[i] == QLatin1Char('-');
        ++i;
    }
    if (i == trimmed.size() || trimmed.size() - i > 18) {
        return false;
    }
    long long result = 0;
    for (; i < trimmed.size(); ++i) {
        const QChar c = trimmed[i];
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) {
            return false;
        }
        result = result * 10 + (c.unicode() - u'0');
    }
    value = negative ? -result : result;
    return true;
}

namespace {

void FocusField(QWidget* field) {
    if (field == nullptr) {
        return;
    }
    field->setFocus();
    if (auto* edit = qobject_cast<QLineEdit*>(field)) {
        edit->selectAll();
    } else if (auto* combo = qobject_cast<QComboBox*>(field); combo && combo->lineEdit()) {
        combo->lineEdit()->selectAll();
    }
}

}  // namespace

bool ExchangeInt(QWidget* dialog, QWidget* field, const QString& text, int& value) {
    long long parsed = 0;
    if (!ParseWholeNumber(text, parsed) || parsed < INT32_MIN || parsed > INT32_MAX) {
        AfxMessageBox(dialog, Tr(texts::kPromptInteger));
        FocusField(field);
        return false;
    }
    value = static_cast<int>(parsed);
    return true;
}

bool ExchangeUIntRange(QWidget* dialog, QWidget* field, const QString& text, unsigned low,
                       unsigned high, unsigned& value) {
    long long parsed = 0;
    if (!ParseWholeNumber(text, parsed) || parsed < low || parsed > high) {
        AfxMessageBox(dialog, QString::asprintf(TrText(texts::kPromptRange).c_str(), low, high));
        FocusField(field);
        return false;
    }
    value = static_cast<unsigned>(parsed);
    return true;
}
