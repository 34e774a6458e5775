// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

#include "core/LineWorker.h"
#include "core/PortChoice.h"
#include "ui/Language.h"

class Clock;
class MeterSimulator;
class SettingsStore;
class QWidget;
class SerialBackend;

// Presets of the start-up dialog taken from the command line.
struct StartOptions {
    bool demo = false;                 // run the simulated meter in-process and preset its device
    QString port;                      // a whole number or an absolute device path; empty: default
    std::optional<int> baud;           // one of the five rates
    std::optional<int> parity;         // 0 none, 1 odd, 2 even
    std::optional<Language> language;  // the user interface's language; default Chinese
    bool last = false;                 // preset what the last run used, where not given here
    bool service = false;              // offer the maintenance commands
};

// What earlier runs left behind for this one.
struct RememberedChoices {
    std::optional<PortChoice> port;  // the line of the last port opened
};

enum class CommandLineResult {
    Run,    // start the program with the options
    Exit,   // --help or --version: print the message and end successfully
    Error,  // print the message and end with a failure status
};

// Reads the program's arguments (args[0] is the program itself). For Exit and Error the text
// to print is left in `message`, in the language installed when it is called.
CommandLineResult ParseCommandLine(const QStringList& args, StartOptions& options,
                                   QString& message);

// The language asked for with --lang, read before the rest: the texts of the command line
// itself depend on it. Nothing when none or an unknown one is given (the full reading then
// reports it).
std::optional<Language> LanguageArgument(const QStringList& args);
// The language of a start: the one asked for, else the one chosen in the menu, else Chinese.
Language StartLanguage(const QStringList& args, const SettingsStore& store);

// What the store remembers of earlier runs.
RememberedChoices LoadRemembered(const SettingsStore& store);

// The application object: the start-up port dialog, then the main window.
class CMeterMonitorApp {
public:
    // The real serial port and the steady clock.
    explicit CMeterMonitorApp(StartOptions options = {});
    // A given port and clock (tests). Demo mode still starts its own simulator.
    CMeterMonitorApp(StartOptions options, SerialBackend& backend, Clock& clock);
    ~CMeterMonitorApp();
    CMeterMonitorApp(const CMeterMonitorApp&) = delete;
    CMeterMonitorApp& operator=(const CMeterMonitorApp&) = delete;

    // What the last run left behind: the port at the head of the port list, and the presets
    // with --last. Read from the store when the application is built.
    // A remembered line outside the five rates and three parities is dropped.
    void SetRemembered(RememberedChoices remembered);

    // Runs both windows in turn. Always returns false: the program ends when it returns.
    bool InitInstance();

    // Where the window's exchanges run: on a line thread with the real port, inline with a
    // given one, unless chosen here before InitInstance.
    void SetLineMode(LineWorker::Mode mode) { m_lineMode = mode; }

    // The simulated meter of demo mode, once started (nullptr otherwise).
    MeterSimulator* Simulator() const { return m_simulator.get(); }

private:
    bool StartSimulator();

    StartOptions m_options;
    RememberedChoices m_remembered;
    std::unique_ptr<SettingsStore> m_store;
    std::unique_ptr<SerialBackend> m_ownBackend;
    std::unique_ptr<Clock> m_ownClock;
    SerialBackend* m_backend;
    Clock* m_clock;
    std::unique_ptr<MeterSimulator> m_simulator;
    LineWorker::Mode m_lineMode = LineWorker::Mode::Inline;
};
