// SPDX-License-Identifier: GPL-3.0-or-later
// The window's manual of each language names every item of the live menu bar, the service
// menu and the submenus too, as the menus show it in that language.

#include <QAction>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTest>

#include "tests/support/MonitorBench.h"
#include "tests/support/QtTestMain.h"
#include "ui/Language.h"

namespace {

// The name as the manual writes it: without its access key ("(&F)", "&") and ellipsis.
QString Shown(QString text) {
    text.remove(QRegularExpression(QStringLiteral("\\(&.\\)|…")));
    return text.remove(u'&').trimmed();
}

// "设置 → 寻找仪表" for every item, the menus it sits in first.
void Collect(const QMenu& menu, const QString& path, QStringList& items) {
    for (const QAction* action : menu.actions()) {
        if (action->isSeparator()) {
            continue;
        }
        const QString item = path + QStringLiteral(" → ") + Shown(action->text());
        items << item;
        if (action->menu() != nullptr) {
            Collect(*action->menu(), item, items);
        }
    }
}

}  // namespace

class ManualMenusTest : public QObject {
    Q_OBJECT
private slots:
    void manualNamesEveryMenuItem_data();
    void manualNamesEveryMenuItem();
};

void ManualMenusTest::manualNamesEveryMenuItem_data() {
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("manual");
    QTest::newRow("Chinese") << int(Language::Chinese) << QStringLiteral("docs/window.zh.md");
    QTest::newRow("English") << int(Language::English) << QStringLiteral("docs/window.en.md");
}

void ManualMenusTest::manualNamesEveryMenuItem() {
    QFETCH(int, language);
    QFETCH(QString, manual);
    QVERIFY(UseLanguage(Language(language)));
    const auto chinese = qScopeGuard([] { UseLanguage(Language::Chinese); });
    QFile file(QStringLiteral(MM_SOURCE_DIR "/") + manual);
    QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
    const QString text = QString::fromUtf8(file.readAll());

    MonitorBench bench;
    bench.window.OfferMaintenance();
    QStringList items;
    for (const QAction* entry : bench.window.Views().MenuBar()->actions()) {
        if (entry->menu() != nullptr) {
            const QString title = Shown(entry->menu()->title());
            items << title;
            Collect(*entry->menu(), title, items);
        }
    }
    QVERIFY(items.size() > 10);
    QStringList missing;
    for (const QString& item : items) {
        if (!text.contains(item.section(QStringLiteral(" → "), -1))) {
            missing << item;
        }
    }
    QVERIFY2(missing.isEmpty(),
             qPrintable(manual + QStringLiteral(" does not name these menu items: ") +
                        missing.join(QStringLiteral("; "))));
}

MM_QTEST_MAIN(ManualMenusTest, Language::Chinese)
#include "manual_menus_test.moc"
