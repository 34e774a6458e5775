// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/CCommSettingsDlg.h"

#include <QAbstractItemView>
#include <QFileInfo>
#include <QKeySequence>
#include <QRadioButton>
#include <QShortcut>
#include <algorithm>

#include "app/CMeterMonitorApp.h"
#include "link/CFormat.h"
#include "link/NetworkPort.h"
#include "link/PortNames.h"
#include "res/Texts.h"
#include "ui/Language.h"
#include "ui/ProgramUi.h"
#include "ui_CCommSettingsDlg.h"

namespace {

// The port an entry of the drop-down stands for, which its shown text may only describe.
constexpr int kPortRole = Qt::UserRole;

// Each row pairs a radio button's control id with its rate, so the constructor and OnInitDialog
// share one table for wiring clicks and showing the current rate.
struct BaudRadio {
    int id;
    int rate;
};
// CheckRadioButton is called for the id range IDC_BAUD_1200 to IDC_BAUD_19200, so a row's id must
// lie inside it or its button is never checked or cleared.
constexpr BaudRadio kBaudRadios[] = {
    {IDC_BAUD_1200, 1200}, {IDC_BAUD_2400, 2400},   {IDC_BAUD_4800, 4800},
    {IDC_BAUD_9600, 9600}, {IDC_BAUD_19200, 19200},
};

}  // namespace

CCommSettingsDlg::CCommSettingsDlg(QWidget* parent)
    : CDialogBase(kCommSettingsControls, parent), m_ui(new Ui::CCommSettingsDlg) {
    // The m_ui pointers used below are set here, so this must come before the connections.
    m_ui->setupUi(this);
    // Caption bar, no system menu: Escape and 退出 cancel.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

    for (const BaudRadio& radio : kBaudRadios) {
        auto* button = qobject_cast<QRadioButton*>(GetDlgItem(radio.id));
        // The lambda copies the row. QAbstractButton emits clicked for a user's click but not for
        // setChecked, so CheckRadioButton cannot call back into OnBaud.
        connect(button, &QRadioButton::clicked, this,
                [this, radio] { OnBaud(radio.id, radio.rate); });
    }
    for (int parity = 0; parity <= 2; ++parity) {
        // The parity ids are taken as consecutive: parity 1 is the button with id IDC_PARITY_NONE
        // + 1. OnInitDialog relies on the same order.
        const int id = IDC_PARITY_NONE + parity;
        auto* button = qobject_cast<QRadioButton*>(GetDlgItem(id));
        connect(button, &QRadioButton::clicked, this, [this, id, parity] { OnParity(id, parity); });
    }
    // Choosing an entry puts its port into the field, without the mark of the last one.
    connect(m_ui->IDC_COMM_PORT, &QComboBox::activated, this, [this](int index) {
        const QVariant chosen = m_ui->IDC_COMM_PORT->itemData(index, kPortRole);
        // An entry without port data gives an invalid QVariant, and the field's text then stays as
        // it is.
        if (chosen.isValid()) {
            m_ui->IDC_COMM_PORT->setEditText(chosen.toString());
        }
    });
    m_ui->IDC_COMM_PORT->setToolTip(Tr(texts::kPortFieldTip));
    // This reaches the override of accept, which reads the port field before closing; reject
    // leaves the field unread.
    connect(m_ui->IDOK, &QPushButton::clicked, this, &CCommSettingsDlg::accept);
    connect(m_ui->IDCANCEL, &QPushButton::clicked, this, &CCommSettingsDlg::reject);
    auto* help = new QShortcut(QKeySequence(Qt::Key_F1), this);
    connect(help, &QShortcut::activated, this, [this] { ShowProgramHelp(this); });
}

// Only the struct of pointers is freed here; the widgets are children of the dialog and go with
// it.
CCommSettingsDlg::~CCommSettingsDlg() {
    delete m_ui;
}

namespace {

std::string PortDescription(const DetectedPort& port) {
    if (!port.usb) {
        return CFormat(TrText(texts::kPortLabelBuiltIn).c_str(), port.kernelName.c_str(),
                       port.number);
    }
    if (port.product.empty()) {
        return CFormat(TrText(texts::kPortLabelUsbPlain).c_str(), port.kernelName.c_str());
    }
    return CFormat(TrText(texts::kPortLabelUsb).c_str(), port.kernelName.c_str(),
                   port.product.c_str());
}

QString Marked(const char* mark, const QString& port) {
    return QString::fromStdString(CFormat(TrText(mark).c_str(), port.toUtf8().constData()));
}

// The device a port field's text names (a path, or a number) is there now.
bool DeviceExists(const QString& port) {
    bool isNumber = false;
    const int number = port.toInt(&isNumber);
    // The text "4" is looked up through PortDeviceName(4), while "/dev/ttyUSB0" is tested as it
    // stands. An empty name counts as absent.
    const QString device = isNumber ? QString::fromStdString(PortDeviceName(number)) : port;
    return !device.isEmpty() && QFileInfo::exists(device);
}

// Exactly one radio of [first, last] checked: the buttons are not linked to each other.
void CheckRadioButton(CDialogBase& dlg, int first, int last, int checked) {
    for (int id = first; id <= last; ++id) {
        if (auto* radio = qobject_cast<QRadioButton*>(dlg.GetDlgItem(id))) {
            radio->setChecked(id == checked);
        }
    }
}

}  // namespace

// Rebuilds the list in the order built-in meter, last port, detected ports. With /dev/ttyUSB0 as
// the last port and ttyS0 and ttyUSB0 detected, the marked ttyUSB0 comes first, then ttyS0, and
// ttyUSB0 is not repeated.
void CCommSettingsDlg::FillPortList(const std::vector<DetectedPort>& ports) {
    QComboBox* port = m_ui->IDC_COMM_PORT;
    // Clearing the list and adding its first entry both change the edit text, so it is saved here
    // and put back at the end.
    const QString typed = port->currentText();
    port->clear();
    if (!m_strBuiltInPort.isEmpty()) {
        port->addItem(Marked(texts::kPortLabelSimulator, m_strBuiltInPort), m_strBuiltInPort);
    }
    // The index the last port's entry gets when it is added: 1 after the built-in meter, else 0.
    const int lastEntry = port->count();
    if (!m_strLastPort.isEmpty() && m_strLastPort != m_strBuiltInPort) {
        const bool listed = std::any_of(ports.begin(), ports.end(), [this](const DetectedPort& p) {
            return QString::fromStdString(p.device) == m_strLastPort;
        });
        // A device gone since (an adapter unplugged, a pseudo-terminal closed) is no choice.
        const bool present = listed || DeviceExists(m_strLastPort);
        port->addItem(
            Marked(present ? texts::kLastPortMark : texts::kLastPortAbsent, m_strLastPort),
            m_strLastPort);
    }
    for (const DetectedPort& detected : ports) {
        const QString device = QString::fromStdString(detected.device);
        const QString description = QString::fromStdString(PortDescription(detected));
        if (device == m_strLastPort) {
            port->setItemData(lastEntry, description, Qt::ToolTipRole);
            continue;
        }
        if (device == m_strBuiltInPort) {
            continue;
        }
        port->addItem(device, device);
        port->setItemData(port->count() - 1, description, Qt::ToolTipRole);
    }
    port->setEditText(typed);
    // Measured once the entries are in, because the hint comes from their texts, which can be
    // wider than the field.
    port->view()->setMinimumWidth(port->view()->sizeHintForColumn(0) + 24);
}

// SetChoice, SetLastPort and SetBuiltInPort must come before this, as the list, the field and the
// buttons are filled from the members here.
bool CCommSettingsDlg::OnInitDialog() {
    FillPortList(DetectSerialPorts());
    DoDataExchange(false);

    for (const BaudRadio& radio : kBaudRadios) {
        if (radio.rate == m_nBaudRate) {
            CheckRadioButton(*this, IDC_BAUD_1200, IDC_BAUD_19200, radio.id);
        }
    }
    // The check keeps the computed id inside the parity group; another value leaves the buttons
    // untouched.
    if (m_nParity >= 0 && m_nParity <= 2) {
        CheckRadioButton(*this, IDC_PARITY_NONE, IDC_PARITY_EVEN, IDC_PARITY_NONE + m_nParity);
    }
    m_ui->IDOK->setFocus();
    return true;
}

bool CCommSettingsDlg::DoDataExchange(bool save) {
    QComboBox* port = m_ui->IDC_COMM_PORT;
    if (!save) {
        // A path wins over the number, which may be set beside it.
        port->setEditText(m_strCommPath.isEmpty() ? QString::number(m_nCommPort) : m_strCommPath);
        return true;
    }
    const QString text = port->currentText().trimmed();
    // A path names the device itself; the number beside it keeps what the number means.
    if (text.startsWith(QLatin1Char('/'))) {
        m_strCommPath = text;
        m_nCommPort = PortNumberOfDevice(text.toStdString());
        return true;
    }
    // A gateway on the network: its address is the port, and no number stands for it.
    if (IsNetworkPortName(text.toStdString())) {
        m_strCommPath = text;
        m_nCommPort = 0;
        return true;
    }
    if (!ExchangeInt(this, port, text, m_nCommPort)) {
        return false;
    }
    // Cleared only once the number is accepted; a path left here would be shown in place of the
    // number.
    m_strCommPath.clear();
    return true;
}

void CCommSettingsDlg::accept() {
    // When the text is refused, QDialog::accept is not reached and the dialog stays open.
    if (DoDataExchange(true)) {
        QDialog::accept();
    }
}

// The member changes at the click, not at OK, so after a cancel it may differ from the preset.
// Callers should take Choice() only after IDOK.
void CCommSettingsDlg::OnBaud(int id, int rate) {
    CheckRadioButton(*this, IDC_BAUD_1200, IDC_BAUD_19200, id);
    m_nBaudRate = rate;
}

void CCommSettingsDlg::OnParity(int id, int parity) {
    CheckRadioButton(*this, IDC_PARITY_NONE, IDC_PARITY_EVEN, id);
    m_nParity = parity;
}

PortChoice CCommSettingsDlg::Choice() const {
    return {m_nCommPort, m_strCommPath.toStdString(), m_nBaudRate, m_nParity};
}

void CCommSettingsDlg::SetLastPort(const PortChoice& last) {
    m_strLastPort = QString::fromStdString(last.Label());
}

void CCommSettingsDlg::SetChoice(const PortChoice& choice) {
    m_nCommPort = choice.number;
    m_strCommPath = QString::fromStdString(choice.path);
    m_nBaudRate = choice.baud;
    m_nParity = choice.parity;
}
