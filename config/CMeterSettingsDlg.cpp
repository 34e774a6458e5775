// SPDX-License-Identifier: GPL-3.0-or-later
#include "config/CMeterSettingsDlg.h"

#include <QPushButton>
#include <QRadioButton>

#include "link/CFormat.h"
#include "ui_CMeterSettingsDlg.h"

namespace {

// Lets the user edit the two ratios and the wiring mode held in the dialog's public members. The
// caller fills the members before showing it, OnInitDialog puts them on screen, and accept() reads
// the ratios back. The wiring takes another path: a click on a radio stores its code in m_byWiring
// at once.
constexpr unsigned kRatioMin = 1;
constexpr unsigned kRatioMax = 64000;

// Selects one wiring radio and clears the other five.
void CheckRadioButton(const CDialogBase& dialog, int checkedId) {
    // The loop needs the six wiring ids to be consecutive, in the order of the wiring codes.
    for (int id = IDC_WIRING_0; id <= IDC_WIRING_5; ++id) {
        if (auto* radio = qobject_cast<QRadioButton*>(dialog.GetDlgItem(id))) {
            radio->setChecked(id == checkedId);
        }
    }
}

}  // namespace

CMeterSettingsDlg::CMeterSettingsDlg(QWidget* parent)
    : CDialogBase(kMeterSettingsControls, parent), m_ui(new Ui::CMeterSettingsDlg) {
    m_ui->setupUi(this);
    connect(m_ui->IDOK, &QPushButton::clicked, this, &CMeterSettingsDlg::accept);
    connect(m_ui->IDCANCEL, &QPushButton::clicked, this, &CMeterSettingsDlg::reject);
    for (int id = IDC_WIRING_0; id <= IDC_WIRING_5; ++id) {
        auto* radio = qobject_cast<QRadioButton*>(GetDlgItem(id));
        connect(radio, &QRadioButton::clicked, this, [this, id] {
            CheckRadioButton(*this, id);
            // The code is the distance from the first id, so IDC_WIRING_0 + 2 stores 2. A
            // cancelled dialog keeps this change too, so callers copy the member only after IDOK.
            m_byWiring = static_cast<std::uint8_t>(id - IDC_WIRING_0);
        });
    }
}

CMeterSettingsDlg::~CMeterSettingsDlg() {
    delete m_ui;
}

bool CMeterSettingsDlg::OnInitDialog() {
    DoDataExchange(false);
    // A code the meter reported outside the six modes selects nothing and goes back unchanged.
    if (m_byWiring <= IDC_WIRING_5 - IDC_WIRING_0) {
        CheckRadioButton(*this, IDC_WIRING_0 + m_byWiring);
    }
    return true;
}

bool CMeterSettingsDlg::DoDataExchange(bool save) {
    if (!save) {
        SetDlgItemText(IDC_PT, QString::fromStdString(CFormat("%u", m_nPT)));
        SetDlgItemText(IDC_CT, QString::fromStdString(CFormat("%u", m_nCT)));
        return true;
    }
    // PT goes first, and a refusal there leaves the CT field unread. The wiring needs no step here
    // because the radio clicks have already stored it.
    return ExchangeUIntRange(this, GetDlgItem(IDC_PT), GetDlgItemText(IDC_PT), kRatioMin, kRatioMax,
                             m_nPT) &&
           ExchangeUIntRange(this, GetDlgItem(IDC_CT), GetDlgItemText(IDC_CT), kRatioMin, kRatioMax,
                             m_nCT);
}

void CMeterSettingsDlg::accept() {
    // On a refused ratio the base accept() is not reached, so the dialog stays open for a
    // correction.
    if (DoDataExchange(true)) {
        CDialogBase::accept();
    }
}
