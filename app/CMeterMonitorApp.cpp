// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/CMeterMonitorApp.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QMessageBox>
#include <QPalette>

#include "app/CCommSettingsDlg.h"
#include "app/CommandLineHelp.h"
#include "app/MainWindowWiring.h"
#include "app/StopSignals.h"
#include "app/WindowPlace.h"
#include "link/CFormat.h"
#include "link/Clock.h"
#include "link/LineBackend.h"
#include "link/NetworkPort.h"
#include "link/PortNames.h"
#include "meter/MeterMap.h"
#include "monitor/CMeterMonitorDlg.h"
#include "res/Texts.h"
#include "sim/MeterSimulator.h"
#include "ui/DialogBase.h"
#include "ui/Language.h"
#include "ui/ProgramUi.h"
#include "ui/SettingsStore.h"

namespace {

// A lost gateway is tried again on the line once a tick, and the shortest tick is 300 ms: a
// connection attempt must end well within it.
constexpr std::uint32_t kWindowConnectTimeoutMs = 200;

QString Filled(const char* format, const QString& value) {
    return QString::fromStdString(CFormat(TrText(format).c_str(), value.toUtf8().constData()));
}

bool IsWholeNumber(const QString& text) {
    long long value = 0;
    return ParseWholeNumber(text, value) && value >= INT32_MIN && value <= INT32_MAX;
}

std::optional<int> ParityIndex(const QString& text) {
    const QString t = text.trimmed().toLower();
    if (t == u"none" || t == u"n" || t == u"0") {
        return 0;
    }
    if (t == u"odd" || t == u"o" || t == u"1") {
        return 1;
    }
    if (t == u"even" || t == u"e" || t == u"2") {
        return 2;
    }
    return std::nullopt;
}

// Port field preset: a number, or a path together with the number it maps to.
void PresetPort(PortChoice& choice, const QString& port) {
    long long number = 0;
    if (ParseWholeNumber(port, number)) {
        choice.number = static_cast<int>(number);
        choice.path.clear();
    } else {
        choice.path = port.toStdString();
        choice.number = PortNumberOfDevice(choice.path);
    }
}

// The help text: the parser's own would count a Chinese character as one column.
QString HelpText(const QList<QCommandLineOption>& options) {
    std::vector<HelpRow> rows;
    for (const QCommandLineOption& option : options) {
        QStringList names;
        for (const QString& name : option.names()) {
            names << (name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name;
        }
        QString shown = names.join(QStringLiteral(", "));
        if (!option.valueName().isEmpty()) {
            shown += QStringLiteral(" <%1>").arg(option.valueName());
        }
        rows.push_back({shown, option.description()});
    }
    return FormatHelp(Filled(texts::kCmdUsage, QString::fromUtf8(texts::kProgramName)),
                      Tr(texts::kCmdDescription), Tr(texts::kCmdOptions), rows);
}

}  // namespace

std::optional<Language> LanguageArgument(const QStringList& args) {
    const QString option = QStringLiteral("--lang");
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QString& arg = args[i];
        if (arg == u"--") {
            break;
        }
        if (arg == option && i + 1 < args.size()) {
            return LanguageOfCode(args[i + 1]);
        }
        if (arg.startsWith(option + QLatin1Char('='))) {
            return LanguageOfCode(arg.mid(option.size() + 1));
        }
    }
    return std::nullopt;
}

Language StartLanguage(const QStringList& args, const SettingsStore& store) {
    if (const std::optional<Language> asked = LanguageArgument(args)) {
        return *asked;
    }
    return LanguageOfCode(store.LanguageCode()).value_or(Language::Chinese);
}

RememberedChoices LoadRemembered(const SettingsStore& store) {
    RememberedChoices remembered;
    if (const std::optional<StoredPort> port = store.LastPort()) {
        remembered.port =
            PortChoice{port->number, port->path.toStdString(), port->baud, port->parity};
    }
    return remembered;
}

CommandLineResult ParseCommandLine(const QStringList& args, StartOptions& options,
                                   QString& message) {
    QCommandLineParser parser;
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")},
                                  Tr(texts::kCmdHelp));
    const QCommandLineOption version(QStringList{QStringLiteral("v"), QStringLiteral("version")},
                                     Tr(texts::kCmdVersion));
    const QCommandLineOption demo(QStringLiteral("demo"), Tr(texts::kCmdDemo));
    const QCommandLineOption port(QStringLiteral("port"), Tr(texts::kCmdPort),
                                  Tr(texts::kCmdPortValue));
    const QCommandLineOption baud(QStringLiteral("baud"), Tr(texts::kCmdBaud),
                                  Tr(texts::kCmdBaudValue));
    const QCommandLineOption parity(QStringLiteral("parity"), Tr(texts::kCmdParity),
                                    Tr(texts::kCmdParityValue));
    const QCommandLineOption last(QStringLiteral("last"), Tr(texts::kCmdLast));
    const QCommandLineOption lang(QStringLiteral("lang"), Tr(texts::kCmdLang),
                                  Tr(texts::kCmdLangValue));
    const QCommandLineOption service(QStringLiteral("service"), Tr(texts::kCmdService));
    const QList<QCommandLineOption> all = {help,   version, demo, port,   baud,
                                           parity, last,    lang, service};
    parser.addOptions(all);

    if (!parser.parse(args)) {
        message = parser.errorText();
        return CommandLineResult::Error;
    }
    if (parser.isSet(lang)) {
        options.language = LanguageOfCode(parser.value(lang));
        if (!options.language) {
            message = Filled(texts::kCmdBadLang, parser.value(lang));
            return CommandLineResult::Error;
        }
    }
    if (parser.isSet(help)) {
        message = HelpText(all);
        return CommandLineResult::Exit;
    }
    if (parser.isSet(version)) {
        message = QStringLiteral("metermonitor %1").arg(ProgramVersion());
        return CommandLineResult::Exit;
    }
    options.demo = parser.isSet(demo);
    options.last = parser.isSet(last);
    options.service = parser.isSet(service);
    if (parser.isSet(port)) {
        const QString value = parser.value(port).trimmed();
        if (!IsWholeNumber(value) && !value.startsWith(QLatin1Char('/')) &&
            !IsNetworkPortName(value.toStdString())) {
            message = Filled(texts::kCmdBadPort, value);
            return CommandLineResult::Error;
        }
        options.port = value;
    }
    if (parser.isSet(baud)) {
        long long value = 0;
        const QString text = parser.value(baud);
        if (!ParseWholeNumber(text, value) ||
            (value != 1200 && value != 2400 && value != 4800 && value != 9600 && value != 19200)) {
            message = Filled(texts::kCmdBadBaud, text);
            return CommandLineResult::Error;
        }
        options.baud = static_cast<int>(value);
    }
    if (parser.isSet(parity)) {
        options.parity = ParityIndex(parser.value(parity));
        if (!options.parity) {
            message = Filled(texts::kCmdBadParity, parser.value(parity));
            return CommandLineResult::Error;
        }
    }
    return CommandLineResult::Run;
}

CMeterMonitorApp::CMeterMonitorApp(StartOptions options)
    : m_options(std::move(options)),
      m_store(std::make_unique<SettingsStore>()),
      m_ownBackend(std::make_unique<LineBackend>(kWindowConnectTimeoutMs)),
      m_ownClock(std::make_unique<SteadyClock>()),
      m_backend(m_ownBackend.get()),
      m_clock(m_ownClock.get()),
      m_lineMode(LineWorker::Mode::Threaded) {
    SetRemembered(LoadRemembered(*m_store));
}

CMeterMonitorApp::CMeterMonitorApp(StartOptions options, SerialBackend& backend, Clock& clock)
    : m_options(std::move(options)),
      m_store(std::make_unique<SettingsStore>()),
      m_backend(&backend),
      m_clock(&clock) {
    SetRemembered(LoadRemembered(*m_store));
}

CMeterMonitorApp::~CMeterMonitorApp() {
    if (m_simulator) {
        m_simulator->Stop();
    }
}

void CMeterMonitorApp::SetRemembered(RememberedChoices remembered) {
    if (remembered.port &&
        (!meter::BaudCode(remembered.port->baud) || !meter::ParityCode(remembered.port->parity))) {
        remembered.port.reset();
    }
    m_remembered = std::move(remembered);
}

bool CMeterMonitorApp::StartSimulator() {
    MeterIdentity identity;
    identity.baud = m_options.baud.value_or(9600);
    identity.parity = m_options.parity.value_or(0);
    auto simulator = std::make_unique<MeterSimulator>(identity);
    std::string error;
    if (!simulator->Start(&error)) {
        AfxMessageBox(nullptr, Filled(texts::kDemoFailed, QString::fromStdString(error)));
        return false;
    }
    m_simulator = std::move(simulator);
    return true;
}

bool CMeterMonitorApp::InitInstance() {
    // From here on SIGINT and SIGTERM close the windows, and so end the run cleanly.
    const StopSignals stop;
    // The serial control needs no registration here: the port is driven through termios.
    CCommSettingsDlg commDlg;
    SetDialogBkColor();
    if (m_options.demo) {
        StartSimulator();
    }
    // Presets: what the command line gives; with --last what the last run used; otherwise
    // the first USB adapter (or port 1), 9600 baud, no parity. The demo's meter is new every
    // run, so it takes nothing from the last one.
    const std::optional<PortChoice>& last = m_remembered.port;
    const bool useLast = m_options.last && last && !m_options.demo;
    PortChoice preset;
    preset.baud = m_options.baud.value_or(useLast ? last->baud : 9600);
    preset.parity = m_options.parity.value_or(useLast ? last->parity : 0);
    if (!m_options.port.isEmpty()) {
        PresetPort(preset, m_options.port);
    } else if (m_simulator) {
        PresetPort(preset, QString::fromStdString(m_simulator->DevicePath()));
    } else if (useLast) {
        preset.number = last->number;
        preset.path = last->path;
    } else {
        PresetPort(preset, QString::fromStdString(DefaultPort(DetectSerialPorts())));
    }
    commDlg.SetChoice(preset);
    if (m_simulator) {
        commDlg.SetBuiltInPort(QString::fromStdString(m_simulator->DevicePath()));
    }
    if (last) {
        commDlg.SetLastPort(*last);
    }
    if (commDlg.DoModal() != IDOK || stop.Asked()) {
        return false;
    }

    CMeterMonitorDlg mainDlg(*m_backend, *m_clock, m_lineMode);
    WireMainWindow(mainDlg);
    // Each port the window opens is the one to offer next time; the built-in meter's
    // pseudo-terminal is gone when the run ends, so it is not kept.
    if (!m_simulator) {
        QObject::connect(&mainDlg, &CMeterMonitorDlg::PortOpened, [this](const PortChoice& port) {
            m_store->SetLastPort(
                {port.number, QString::fromStdString(port.path), port.baud, port.parity});
        });
    }
    if (m_options.service) {
        mainDlg.OfferMaintenance();
    }
    RestoreWindowPlace(mainDlg, *m_store);
    mainDlg.TakePort(commDlg.Choice());
    if (m_simulator) {
        // A newcomer presses Run straight away; address 0 is the broadcast, which no meter
        // answers, so the demo starts at the simulated meter's address.
        mainDlg.m_bySlaveAddr = m_simulator->Identity().address;
    }
    if (!stop.Asked()) {
        mainDlg.DoModal();
    }
    RememberWindowPlace(mainDlg, *m_store);
    return false;
}
