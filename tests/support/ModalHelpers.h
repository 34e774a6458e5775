// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <functional>
#include <memory>

// Answers modal windows that the code under test opens with exec(): schedule the answer
// before the call that opens the window. Each step waits for a modal widget other than
// the ones already open when it was scheduled, then acts on it.
class ModalScript {
public:
    using Step = std::function<void(QWidget*)>;

    // Runs the steps in order, one per newly opened modal window.
    void Then(Step step) { m_steps.push_back(std::move(step)); }

    // Message box: record its text, press the button with this role (OK by default).
    void AnswerBox(QMessageBox::StandardButton button = QMessageBox::Ok) {
        Then([this, button](QWidget* w) {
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
        Poll();
    }

    bool Done() const { return m_next >= m_steps.size(); }
    const QStringList& Texts() const { return m_texts; }

private:
    void Poll() {
        QTimer::singleShot(5, &m_context, [this] {
            if (Done()) {
                return;
            }
            QWidget* modal = QApplication::activeModalWidget();
            if (modal != nullptr && modal != m_baseline && modal != m_last) {
                m_last = modal;
                Step step = m_steps[m_next++];
                step(modal);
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
};
