// SPDX-License-Identifier: GPL-3.0-or-later
// The whole monitoring program polling the meter on a device in real time, for scripts/soak.sh:
// the start-up dialog is accepted at 9600 baud, address 1 typed, Run pressed, and the window
// closed when the time is up. Message boxes are answered and counted.
// Usage: soak_window DEVICE SECONDS

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QTimer>
#include <cstdio>
#include <cstdlib>

#include "app/CCommSettingsDlg.h"
#include "app/CMeterMonitorApp.h"
#include "monitor/CMeterMonitorDlg.h"
#include "res/resource.h"

namespace {

void Click(CDialogBase& dialog, int id) {
    if (auto* button = qobject_cast<QAbstractButton*>(dialog.GetDlgItem(id))) {
        button->click();
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fputs("usage: soak_window DEVICE SECONDS\n", stderr);
        return 2;
    }
    const qint64 runMs = std::atoll(argv[2]) * 1000;
    QApplication app(argc, argv);
    StartOptions options;
    options.port = QString::fromLocal8Bit(argv[1]);
    options.baud = 9600;
    options.parity = 0;
    CMeterMonitorApp program(options);

    bool running = false;
    int boxes = 0;
    long long ticks = 0;
    long long replies = 0;
    QString failed;
    QElapsedTimer elapsed;
    QTimer driver;
    QObject::connect(&driver, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            ++boxes;
            std::fprintf(stderr, "message: %s\n", qPrintable(box->text()));
            box->accept();
        } else if (auto* start = qobject_cast<CCommSettingsDlg*>(modal)) {
            Click(*start, IDOK);
        } else if (auto* window = qobject_cast<CMeterMonitorDlg*>(modal)) {
            if (!running) {
                window->SetDlgItemText(IDC_SLAVE_ADDR, QStringLiteral("1"));
                Click(*window, IDC_RUN);
                running = true;
                elapsed.start();
            } else if (elapsed.elapsed() >= runMs) {
                ticks = window->m_nTickCount;
                replies = window->m_nReplyCount;
                failed = window->GetDlgItemText(IDC_FAILED);
                Click(*window, IDCANCEL);
            }
        }
    });
    driver.start(200);
    program.InitInstance();
    std::printf("ticks %lld, decoded replies %lld, failed polls %s, message boxes %d\n", ticks,
                replies + 1, qPrintable(failed), boxes);
    return running ? 0 : 1;
}
