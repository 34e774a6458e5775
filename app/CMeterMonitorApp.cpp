// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/CMeterMonitorApp.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QMessageBox>
#include <QPalette>

#include "app/CCommSettingsDlg.h"
#include "link/CFormat.h"
#include "link/Clock.h"
#include "link/PortNames.h"
#include "link/PosixSerialPort.h"
#include "monitor/CMeterMonitorDlg.h"
#include "res/Texts.h"
#include "sim/MeterSimulator.h"
#include "ui/DialogBase.h"
#include "ui/ProgramUi.h"

namespace {

QString Text(const char* text) {
    return QString::fromUtf8(text);
}

QString Filled(const char* format, const QString& value) {
    return QString::fromStdString(CFormat(format, value.toUtf8().constData()));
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
void PresetPort(CCommSettingsDlg& dlg, const QString& port) {
    long long number = 0;
    if (ParseWholeNumber(port, number)) {
        dlg.m_nCommPort = static_cast<int>(number);
        dlg.m_strCommPath.clear();
    } else {
        dlg.m_strCommPath = port;
        dlg.m_nCommPort = PortNumberOfDevice(port.toStdString());
    }
}

}  // namespace

CommandLineResult ParseCommandLine(const QStringList& args, StartOptions& options,
                                   QString& message) {
    QCommandLineParser parser;
    parser.setApplicationDescription(Text(texts::kCmdDescription));
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    const QCommandLineOption demo(QStringLiteral("demo"), Text(texts::kCmdDemo));
    const QCommandLineOption port(QStringLiteral("port"), Text(texts::kCmdPort),
                                  Text(texts::kCmdPortValue));
    const QCommandLineOption baud(QStringLiteral("baud"), Text(texts::kCmdBaud),
                                  Text(texts::kCmdBaudValue));
    const QCommandLineOption parity(QStringLiteral("parity"), Text(texts::kCmdParity),
                                    Text(texts::kCmdParityValue));
    parser.addOptions({demo, port, baud, parity});

    if (!parser.parse(args)) {
        message = parser.errorText();
        return CommandLineResult::Error;
    }
    if (parser.isSet(help)) {
        message = parser.helpText();
        return CommandLineResult::Exit;
    }
    if (parser.isSet(version)) {
        message = QStringLiteral("metermonitor %1").arg(ProgramVersion());
        return CommandLineResult::Exit;
    }
    options.demo = parser.isSet(demo);
    if (parser.isSet(port)) {
        const QString value = parser.value(port).trimmed();
        if (!IsWholeNumber(value) && !value.startsWith(QLatin1Char('/'))) {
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
      m_ownBackend(std::make_unique<PosixSerialPort>()),
      m_ownClock(std::make_unique<SteadyClock>()),
      m_backend(m_ownBackend.get()),
      m_clock(m_ownClock.get()) {}

CMeterMonitorApp::CMeterMonitorApp(StartOptions options, SerialBackend& backend, Clock& clock)
    : m_options(std::move(options)), m_backend(&backend), m_clock(&clock) {}

CMeterMonitorApp::~CMeterMonitorApp() {
    if (m_simulator) {
        m_simulator->Stop();
    }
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
    // The serial control needs no registration here: the port is driven through termios.
    CCommSettingsDlg commDlg;
    SetDialogBkColor();
    if (m_options.demo) {
        StartSimulator();
    }
    commDlg.m_nBaudRate = m_options.baud.value_or(9600);
    commDlg.m_nParity = m_options.parity.value_or(0);
    if (!m_options.port.isEmpty()) {
        PresetPort(commDlg, m_options.port);
    } else if (m_simulator) {
        PresetPort(commDlg, QString::fromStdString(m_simulator->DevicePath()));
    } else {
        PresetPort(commDlg, QString::fromStdString(DefaultPort(DetectSerialPorts())));
    }
    if (commDlg.DoModal() != IDOK) {
        return false;
    }

    CMeterMonitorDlg mainDlg(*m_backend, *m_clock);
    mainDlg.TakePort(commDlg.Choice());
    if (m_simulator) {
        // A newcomer presses Run straight away; address 0 is the broadcast, which no meter
        // answers, so the demo starts at the simulated meter's address.
        mainDlg.m_bySlaveAddr = m_simulator->Identity().address;
    }
    mainDlg.DoModal();
    return false;
}
