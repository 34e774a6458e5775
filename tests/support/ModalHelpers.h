// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QPointer>
#include <QStringList>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

// Answers modal windows that the code under test opens with exec(): schedule the answer
// before the call that opens the window. Each step waits for a modal widget other than
// the ones already open when it was scheduled, then acts on it.
//
// A window nobody expects would block the code under test for good, so the test would hang
// until its time-out: once every started script is done, a modal window none of them has
// seen fails the test and is closed (rejected, the safe answer: 否, Cancel), and so is every
// window after a step that failed the test.
class ModalScript {
public:
    using Step = std::function<void(QWidget*)>;

    ModalScript() = default;
    ModalScript(const ModalScript&) = delete;
    ModalScript& operator=(const ModalScript&) = delete;
    ~ModalScript() {
        std::vector<ModalScript*>& live = Started();
        live.erase(std::remove(live.begin(), live.end(), this), live.end());
    }

    // Runs the steps in order, one per newly opened modal window.
    void Then(Step step) { m_steps.push_back(std::move(step)); }

    // Message box: record its text, press the button with this role (OK by default); `held`,
    // when given, points at the box until it is gone.
    void AnswerBox(QMessageBox::StandardButton button = QMessageBox::Ok,
                   QPointer<QWidget>* held = nullptr) {
        Then([this, button, held](QWidget* w) {
            if (held != nullptr) {
                *held = w;
            }
            auto* box = qobject_cast<QMessageBox*>(w);
            if (box == nullptr) {
                m_texts
                    << QStringLiteral("<not a message box: %1>").arg(w->metaObject()->className());
                if (auto* dialog = qobject_cast<QDialog*>(w)) {
                    dialog->reject();
                }
                return;
            }
            m_texts << box->text();
            if (QAbstractButton* b = box->button(button)) {
                b->click();
            } else {
                box->reject();
            }
        });
    }

    // Starts watching; the steps run from the event loop of the modal windows.
    void Start() {
        m_baseline = QApplication::activeModalWidget();
        std::vector<ModalScript*>& live = Started();
        if (std::find(live.begin(), live.end(), this) == live.end()) {
            live.push_back(this);
        }
        Poll();
    }

    bool Done() const { return m_next >= m_steps.size(); }
    const QStringList& Texts() const { return m_texts; }

    // Some started script may still take this window, or has taken it.
    static bool Watching(QWidget* modal) {
        for (const ModalScript* script : Started()) {
            if (!script->Done() && !script->m_failed) {
                return true;
            }
        }
        return Seen(modal);
    }

private:
    static std::vector<ModalScript*>& Started() {
        static std::vector<ModalScript*> started;
        return started;
    }

    // A window some started script has given to a step, or was open when it started.
    static bool Seen(QWidget* modal) {
        for (const ModalScript* script : Started()) {
            if (modal == script->m_baseline || modal == script->m_last ||
                std::find(script->m_seen.begin(), script->m_seen.end(), modal) !=
                    script->m_seen.end()) {
                return true;
            }
        }
        return false;
    }

    // Another started script still waits for windows: this one may be its.
    bool OthersWaiting() const {
        for (const ModalScript* other : Started()) {
            if (other != this && !other->Done() && !other->m_failed) {
                return true;
            }
        }
        return false;
    }

    static void Close(QWidget* modal) {
        if (auto* dialog = qobject_cast<QDialog*>(modal)) {
            dialog->reject();
        } else {
            modal->close();
        }
    }

    // Closes a window no step was written for and fails the test with its text.
    void Stray(QWidget* modal) {
        const auto* box = qobject_cast<QMessageBox*>(modal);
        const QString what = box != nullptr ? box->text() : modal->metaObject()->className();
        if (!Seen(modal)) {
            m_texts << QStringLiteral("<unexpected: %1>").arg(what);
        }
        m_seen.emplace_back(modal);
        Close(modal);
        if (!m_failed) {
            m_failed = true;
            QTest::qFail(qPrintable(QStringLiteral("unexpected modal window: %1").arg(what)),
                         __FILE__, __LINE__);
        }
    }

    void Poll() {
        QTimer::singleShot(5, &m_context, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            const bool fresh = modal != nullptr && modal != m_baseline && modal != m_last;
            if (m_failed) {
                // The test has failed: every window but the one open at the start goes.
                if (modal != nullptr && modal != m_baseline) {
                    Stray(modal);
                }
            } else if (Done()) {
                if (fresh && !Seen(modal) && !OthersWaiting()) {
                    Stray(modal);
                }
            } else if (fresh) {
                m_last = modal;
                m_seen.emplace_back(modal);
                Step step = m_steps[m_next++];
                step(modal);
                // A step that failed may have left its window open, with nobody to close it.
                if (QTest::currentTestFailed()) {
                    m_failed = true;
                    if (m_last != nullptr && m_last->isVisible()) {
                        Close(m_last);
                    }
                }
            } else if (modal == nullptr || modal == m_baseline) {
                m_last = nullptr;
            }
            Poll();
        });
    }

    QObject m_context;  // pending polls die with the script
    std::vector<Step> m_steps;
    std::size_t m_next = 0;
    QStringList m_texts;
    QPointer<QWidget> m_baseline;
    QPointer<QWidget> m_last;
    std::vector<QPointer<QWidget>> m_seen;  // every window a step was given
    bool m_failed = false;                  // from now on every new window is closed
};

// A modal window that nobody answers holds the test up until its time-out (a port error box
// on an e2e line once hung a test 300 s). Started by MM_QTEST_MAIN, the guard looks for one
// every 100 ms: a window no started script waits for or has taken fails the test at once and is
// closed (rejected: 否, Cancel). A test that answers its boxes its own way says so with a
// ModalGuard::Handled for as long as it does.
class ModalGuard {
public:
    static void Start() {
        static QTimer* timer = nullptr;
        if (timer != nullptr) {
            return;
        }
        timer = new QTimer(QCoreApplication::instance());
        QObject::connect(timer, &QTimer::timeout, [] { Check(); });
        timer->start(100);
    }

    class Handled {
    public:
        Handled() { ++Depth(); }
        ~Handled() { --Depth(); }
        Handled(const Handled&) = delete;
        Handled& operator=(const Handled&) = delete;
    };

private:
    static int& Depth() {
        static int depth = 0;
        return depth;
    }

    static void Check() {
        static QPointer<QWidget> suspect;
        static int looks = 0;
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr || Depth() > 0 || ModalScript::Watching(modal)) {
            suspect = nullptr;
            return;
        }
        // Seen twice running (100 to 200 ms): a script's step, polled every 5 ms, has had
        // its turn.
        if (modal != suspect) {
            suspect = modal;
            looks = 1;
            return;
        }
        if (++looks < 2) {
            return;
        }
        suspect = nullptr;
        const auto* box = qobject_cast<QMessageBox*>(modal);
        const QString what = box != nullptr ? box->text() : modal->metaObject()->className();
        if (auto* dialog = qobject_cast<QDialog*>(modal)) {
            dialog->reject();
        } else {
            modal->close();
        }
        if (QTest::currentTestFunction() != nullptr) {
            QTest::qFail(qPrintable(QStringLiteral("unexpected modal window: %1").arg(what)),
                         __FILE__, __LINE__);
        } else {
            qWarning("unexpected modal window: %s", qPrintable(what));
        }
    }
};
