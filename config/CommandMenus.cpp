// SPDX-License-Identifier: GPL-3.0-or-later
#include "config/CommandMenus.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QMenuBar>

#include "link/CFormat.h"
#include "monitor/CMeterMonitorDlg.h"
#include "monitor/MonitorViews.h"
#include "res/AssignTexts.h"
#include "res/Texts.h"
#include "ui/DialogBase.h"
#include "ui/Language.h"
#include "ui/SettingsStore.h"

namespace {

QAction* AddCommand(QMenu* menu, const char* text, const char* name, CMeterMonitorDlg& window,
                    void (CMeterMonitorDlg::*handler)()) {
    QAction* action = menu->addAction(Tr(text));
    action->setObjectName(QString::fromLatin1(name));
    QObject::connect(action, &QAction::triggered, &window, [&window, handler] {
        window.Command([&window, handler] { (window.*handler)(); });
    });
    return action;
}

// The language the next start will use: the one chosen, else the one of this run.
Language NextLanguage(const SettingsStore& store) {
    return LanguageOfCode(store.LanguageCode()).value_or(CurrentLanguage());
}

}  // namespace

void AddSettingsMenu(CMeterMonitorDlg& window, QMenuBar& bar, SettingsStore& store) {
    QMenu* settings = bar.addMenu(Tr(texts::kMenuSettings));
    settings->setObjectName(QStringLiteral("menuSettings"));
    AddCommand(settings, texts::kMenuLocalPort, "actionLocalPort", window,
               &CMeterMonitorDlg::OnLocalPortSettings);
    AddCommand(settings, texts::kMenuFindMeter, "actionFindMeter", window,
               &CMeterMonitorDlg::OnFindMeter);
    AddCommand(settings, texts::kMenuAssign, "actionAssignAddresses", window,
               &CMeterMonitorDlg::OnAssignAddresses);

    QMenu* language = settings->addMenu(Tr(texts::kMenuLanguage));
    language->setObjectName(QStringLiteral("menuLanguage"));
    auto* group = new QActionGroup(language);
    const struct {
        Language language;
        const char* text;
        const char* name;
    } choices[] = {
        {Language::Chinese, texts::kLanguageChinese, "actionLanguageZh"},
        {Language::English, texts::kLanguageEnglish, "actionLanguageEn"},
    };
    for (const auto& choice : choices) {
        QAction* action = language->addAction(Tr(choice.text));
        action->setObjectName(QString::fromLatin1(choice.name));
        action->setCheckable(true);
        action->setChecked(choice.language == NextLanguage(store));
        group->addAction(action);
        const Language chosen = choice.language;
        const char* text = choice.text;
        QObject::connect(action, &QAction::triggered, &window, [&window, &store, chosen, text] {
            // The windows take their texts when they are built: the choice waits for the next
            // start.
            store.SetLanguageCode(LanguageCode(chosen));
            window.Input([&window, text] {
                AfxMessageBox(
                    &window, QString::fromStdString(CFormat(
                                 TrText(texts::kLanguageNextStart).c_str(), TrText(text).c_str())));
            });
        });
    }
}

void AddMaintenanceMenu(CMeterMonitorDlg& window, QMenuBar& bar) {
    QMenu* maintenance = bar.addMenu(Tr(texts::kMenuMaintenance));
    maintenance->setObjectName(QStringLiteral("menuMaintenance"));
    AddCommand(maintenance, texts::kMenuAccuracy, "actionAccuracy", window,
               &CMeterMonitorDlg::OnToggleAccuracy);
    AddCommand(maintenance, texts::kMenuFactoryInit, "actionFactoryInit", window,
               &CMeterMonitorDlg::OnFactoryInit);
}

void CMeterMonitorDlg::OfferMaintenance() {
    if (!m_bMaintenanceOffered) {
        AddMaintenanceMenu(*this, *Views().MenuBar());
        m_bMaintenanceOffered = true;
    }
}
