// SPDX-License-Identifier: GPL-3.0-or-later
#include "config/CSlaveAddressDlg.h"

#include <QPushButton>

#include "link/CFormat.h"
#include "ui_CSlaveAddressDlg.h"

// Asks for one slave address, with m_byNewAddr carrying it both ways. The caller presets the
// member, OnInitDialog shows it, and accept() closes the dialog only once DoDataExchange(true) has
// stored a valid entry.
CSlaveAddressDlg::CSlaveAddressDlg(QWidget* parent)
    : CDialogBase(kSlaveAddressControls, parent), m_ui(new Ui::CSlaveAddressDlg) {
    m_ui->setupUi(this);
    connect(m_ui->IDOK, &QPushButton::clicked, this, &CSlaveAddressDlg::accept);
    connect(m_ui->IDCANCEL, &QPushButton::clicked, this, &CSlaveAddressDlg::reject);
}

CSlaveAddressDlg::~CSlaveAddressDlg() {
    delete m_ui;
}

bool CSlaveAddressDlg::OnInitDialog() {
    DoDataExchange(false);
    return true;
}

bool CSlaveAddressDlg::DoDataExchange(bool save) {
    if (!save) {
        SetDlgItemText(IDC_NEW_ADDR, QString::fromStdString(CFormat("%u", m_byNewAddr)));
        return true;
    }
    // The text is read into a wider local, so a refused entry leaves m_byNewAddr as it was.
    unsigned address = 0;
    if (!ExchangeUIntRange(this, GetDlgItem(IDC_NEW_ADDR), GetDlgItemText(IDC_NEW_ADDR), 0, 255,
                           address)) {
        return false;
    }
    // The range check above makes the cast lossless: 255 is the largest value that gets here.
    m_byNewAddr = static_cast<std::uint8_t>(address);
    return true;
}

void CSlaveAddressDlg::accept() {
    if (DoDataExchange(true)) {
        CDialogBase::accept();
    }
}
