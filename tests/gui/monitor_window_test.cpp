// SPDX-License-Identifier: GPL-3.0-or-later
// The main window itself: opening, template, keys, closing and port errors.

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>
#include <algorithm>

#include "app/CMeterMonitorApp.h"
#include "link/CFormat.h"
#include "meter/MeasurementDecoder.h"
#include "res/Texts.h"
#include "tests/support/FrameBytes.h"
#include "tests/support/MonitorBench.h"
#include "tests/support/QtTestMain.h"
#include "ui/Language.h"
#include "ui/ProgramUi.h"
#include "words/PortWords.h"

namespace {

QString Utf8(const char* text) {
    return QString::fromUtf8(text);
}

QString Gone(const char* port) {
    return QString::fromStdString(PortErrorText({PortErrorKind::Gone, port, 0, {}}, TrText));
}

// The width inside a line edit's frame and text margins that its text may take, less the
// two pixels QLineEdit keeps clear at either side.
QRect TextRect(const QLineEdit& edit) {
    QStyleOptionFrame option;
    option.initFrom(&edit);
    option.rect = edit.contentsRect();
    option.lineWidth = edit.hasFrame()
                           ? edit.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, &edit)
                           : 0;
    option.state |= QStyle::State_Sunken;
    if (edit.isReadOnly()) {
        option.state |= QStyle::State_ReadOnly;
    }
    const QRect contents =
        edit.style()->subElementRect(QStyle::SE_LineEditContents, &option, &edit);
    return contents.marginsRemoved(edit.textMargins()).adjusted(2, 0, -2, 0);
}

int TextRoom(const QLineEdit& edit) {
    return TextRect(edit).width();
}

int TextLeft(const QLineEdit& edit) {
    return TextRect(edit).left() + 1;
}

}  // namespace

class WindowTest : public QObject {
    Q_OBJECT
private slots:
    void opening_data();
    void opening();
    void template102();
    void tabOrderAndFocus();
    void measurementBoxesHoldTheirWidestTexts();
    void measurementBoxesLookReadOnly();
    void portSummaryElidesALongPath_data();
    void portSummaryElidesALongPath();
    void openFailureGivesOneMessage_data();
    void openFailureGivesOneMessage();
    void portLostAndReplugged_data();
    void portLostAndReplugged();
    void enterInAddressBox_data();
    void enterInAddressBox();
    void enterOnButtonClicksNothing();
    void helpOnF1();
    void helpNamesEveryMenuItem_data();
    void helpNamesEveryMenuItem();
    void closingStopsPollingAndClosesPort_data();
    void closingStopsPollingAndClosesPort();
};

void WindowTest::opening_data() {
    QTest::addColumn<int>("baud");
    QTest::addColumn<int>("parity");
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("interval");
    QTest::addColumn<QString>("summary");
    QTest::addColumn<QString>("device");
    QTest::addColumn<char>("parityLetter");
    QTest::addColumn<int>("stopBits");
    QTest::newRow("9600 none") << 9600 << 0 << "" << 300
                               << "串行口: 1 \r\n\r\n波特率: 9600 \r\n\r\n校验位:无校验"
                               << "/dev/ttyS0" << 'N' << 2;
    QTest::newRow("19200 even") << 19200 << 2 << "" << 500
                                << "串行口: 1 \r\n\r\n波特率: 19200 \r\n\r\n校验位:偶校验"
                                << "/dev/ttyS0" << 'E' << 1;
    QTest::newRow("1200 odd") << 1200 << 1 << "" << 2000
                              << "串行口: 1 \r\n\r\n波特率: 1200 \r\n\r\n校验位:奇校验"
                              << "/dev/ttyS0" << 'O' << 1;
    QTest::newRow("2400 path") << 2400 << 0 << "/dev/ttyUSB0" << 1500
                               << "串行口: /dev/ttyUSB0 \r\n\r\n波特率: 2400 \r\n\r\n校验位:无校验"
                               << "/dev/ttyUSB0" << 'N' << 2;
    QTest::newRow("4800") << 4800 << 0 << "" << 1000
                          << "串行口: 1 \r\n\r\n波特率: 4800 \r\n\r\n校验位:无校验"
                          << "/dev/ttyS0" << 'N' << 2;
}

void WindowTest::opening() {
    QFETCH(int, baud);
    QFETCH(int, parity);
    QFETCH(QString, path);
    QFETCH(int, interval);
    QFETCH(QString, summary);
    QFETCH(QString, device);
    QFETCH(char, parityLetter);
    QFETCH(int, stopBits);
    MonitorBench bench(baud, parity);
    bench.window.m_strCommPath = path;
    bench.script.AnswerBox();
    bench.script.Start();
    QVERIFY(bench.window.OnInitDialog());
    QVERIFY(bench.script.Texts().isEmpty());
    QCOMPARE(bench.window.m_nPollInterval, interval);
    QCOMPARE(bench.Text(IDC_PORT_SUMMARY), summary);
    QVERIFY(bench.backend.IsOpen());
    QCOMPARE(QString::fromStdString(bench.backend.Device()), device);
    QCOMPARE(bench.backend.Settings(), (LineSettings{baud, parityLetter, 8, stopBits}));
    QCOMPARE(bench.Text(IDC_SLAVE_ADDR), QStringLiteral("0"));
    for (int id : {IDC_TICKS, IDC_FAILED, IDC_FAILED_PCT}) {
        QCOMPARE(bench.Text(id), QStringLiteral("0"));
    }
    QCOMPARE(bench.window.m_nReplyCount, -1);
    QCOMPARE(bench.window.m_bRunning, 0);
    QVERIFY(!bench.window.IsTimerActive(1));
    QVERIFY(!bench.window.IsTimerActive(2));
    QCOMPARE(bench.Text(IDC_RUN), Utf8(texts::kRun));
    QVERIFY(bench.backend.Sent().empty());
}

void WindowTest::template102() {
    MonitorBench bench;
    CMeterMonitorDlg& w = bench.window;
    bench.Open();
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QCOMPARE(w.windowTitle(), Utf8(texts::kMainCaption));
    QVERIFY(!(w.windowFlags() & Qt::WindowMaximizeButtonHint));
    QVERIFY(w.windowFlags() & Qt::WindowMinimizeButtonHint);
    QCOMPARE(w.minimumSize(), w.maximumSize());
    QVERIFY(!w.windowIcon().isNull());

    const struct {
        int id;
        const char* text;
        bool shown;
    } buttons[] = {
        {IDCANCEL, "退  出", true},
        {IDC_COMM_SETTINGS, "通讯设置", true},
        {IDC_METER_SETTINGS, "仪表设置", true},
        {IDC_CHANGE_ADDR, "更改子机地址", true},
        {IDC_SCAN, "轮询地址", true},
        {IDC_RUN, "运行", true},
        {IDC_CLEAR_ENERGY, "电能清零", true},
        {IDC_ACCURACY, "修改精度", false},
        {IDC_REFRESH_URG, "刷新Urg值", false},
        {IDC_FACTORY_INIT, "出厂初始化", false},
        {IDC_READ_SYSPARAMS, "读取系统参数", false},
    };
    for (const auto& b : buttons) {
        auto* button = qobject_cast<QPushButton*>(w.GetDlgItem(b.id));
        QVERIFY2(button != nullptr, b.text);
        QCOMPARE(button->text(), Utf8(b.text));
        QCOMPARE(button->isVisible(), b.shown);
        QVERIFY(!button->isDefault());
        QVERIFY(!button->autoDefault());
    }
    QVERIFY(w.GetDlgItem(IDOK) == nullptr);

    for (int id : {IDC_TX_TRACE, IDC_RX_TRACE, IDC_LAMP, IDC_TICKS, IDC_FAILED, IDC_FAILED_PCT,
                   IDC_UNUSED_RADIO, IDC_SYS_SUMMARY, IDC_VOLT_STATUS_1, IDC_VOLT_STATUS_2,
                   IDC_VOLT_STATUS_3, IDC_CURR_STATUS_0, IDC_CURR_STATUS_1, IDC_CURR_STATUS_2,
                   IDC_CURR_STATUS_3}) {
        QVERIFY2(w.GetDlgItem(id) != nullptr && !w.GetDlgItem(id)->isVisible(),
                 qPrintable(QString::number(id)));
    }
    for (int id : {IDC_VOLT_SUM, IDC_LINEV_CA, IDC_P_C, IDC_PF_SUM, IDC_FREQ, IDC_CURR_ZERO,
                   IDC_EP_FWD, IDC_EQ_REV, IDC_PORT_SUMMARY, IDC_SLAVE_ADDR}) {
        QVERIFY2(w.GetDlgItem(id)->isVisible(), qPrintable(QString::number(id)));
    }
    auto* volt = qobject_cast<QLineEdit*>(w.GetDlgItem(IDC_VOLT_A));
    QVERIFY(volt->isReadOnly());

    QStringList shownLabels;
    for (QLabel* label : w.findChildren<QLabel*>()) {
        if (label->isVisible()) {
            shownLabels << label->text();
        }
    }
    for (const char* text :
         {"  合相", "A相/CA线", "B相/AB线", "C相/BC线", "相 电 压", "线 电 压", "相 电 流",
          "有功功率", "无功功率", "视在功率", "功率因数", "频    率", "零序电流", "正向有功电能",
          "负向有功电能", "正向无功电能", "负向无功电能", "子机地址"}) {
        QVERIFY2(shownLabels.contains(Utf8(text)), text);
    }
    for (const char* text : {"发送帧:", "接收帧:", "%", "通讯指示灯"}) {
        QVERIFY2(!shownLabels.contains(Utf8(text)), text);
    }
}

void WindowTest::tabOrderAndFocus() {
    MonitorBench bench;
    CMeterMonitorDlg& w = bench.window;
    bench.Open();
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QCOMPARE(w.focusWidget(), w.GetDlgItem(IDCANCEL));

    QList<QWidget*> order;
    QWidget* widget = w.GetDlgItem(IDCANCEL);
    do {
        if ((widget->focusPolicy() & Qt::TabFocus) && widget->isVisible() && widget != &w) {
            order << widget;
        }
        widget = widget->nextInFocusChain();
    } while (widget != w.GetDlgItem(IDCANCEL));
    const QList<QWidget*> expected = {
        w.GetDlgItem(IDCANCEL),
        w.GetDlgItem(IDC_COMM_SETTINGS),
        w.GetDlgItem(IDC_METER_SETTINGS),
        w.GetDlgItem(IDC_CHANGE_ADDR),
        w.GetDlgItem(IDC_SLAVE_ADDR),
        w.GetDlgItem(IDC_SCAN),
        w.GetDlgItem(IDC_RUN),
        w.GetDlgItem(IDC_CLEAR_ENERGY),
    };
    QCOMPARE(order, expected);
}

// Every text the formats can produce shows whole in its box, in the font in use: the text
// fits the room the edit's style leaves inside its frame, and the edit does not scroll it.
void WindowTest::measurementBoxesHoldTheirWidestTexts() {
    MonitorBench bench;
    CMeterMonitorDlg& w = bench.window;
    bench.Open();
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QSet<int> boxes;
    for (const ControlText& widest : WidestMeasurementTexts()) {
        auto* edit = qobject_cast<QLineEdit*>(w.GetDlgItem(widest.id));
        QVERIFY(edit != nullptr && edit->isVisible());
        boxes.insert(widest.id);
        const QString text = QString::fromStdString(widest.text);
        const int needed = edit->fontMetrics().horizontalAdvance(text) + 1;  // and the cursor
        QVERIFY2(needed <= TextRoom(*edit), qPrintable(QStringLiteral("%1: \"%2\" needs %3, has %4")
                                                           .arg(widest.id)
                                                           .arg(text)
                                                           .arg(needed)
                                                           .arg(TextRoom(*edit))));
        edit->setText(text);
        (void)edit->grab();
        QCOMPARE(edit->cursorPositionAt(QPoint(TextLeft(*edit), edit->height() / 2)), 0);
    }
    QCOMPARE(boxes.size(), 34);
}

// The read-only boxes show the window's colour inside a sunken edge; the address box,
// the one edit the user types into, keeps its white field.
void WindowTest::measurementBoxesLookReadOnly() {
    MonitorBench bench;
    CMeterMonitorDlg& w = bench.window;
    bench.Open();
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    const QColor window = w.palette().color(QPalette::Window);
    for (const ControlText& widest : WidestMeasurementTexts()) {
        QWidget* box = w.GetDlgItem(widest.id);
        const QImage shot = box->grab().toImage();
        const int middle = shot.height() / 2;
        QCOMPARE(shot.pixelColor(shot.width() / 2, middle), window);
        QVERIFY2(shot.pixelColor(0, middle).lightness() <
                     shot.pixelColor(shot.width() - 1, middle).lightness(),
                 qPrintable(QString::number(widest.id)));
        QVERIFY(shot.pixelColor(shot.width() / 2, 0).lightness() <
                shot.pixelColor(shot.width() / 2, shot.height() - 1).lightness());
    }
    const QImage address = w.GetDlgItem(IDC_SLAVE_ADDR)->grab().toImage();
    QCOMPARE(address.pixelColor(address.width() - 6, address.height() / 2), QColor(Qt::white));
}

void WindowTest::portSummaryElidesALongPath_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("elided");
    QTest::newRow("short") << "/dev/ttyUSB0" << false;
    QTest::newRow("by-id") << "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0"
                           << true;
}

void WindowTest::portSummaryElidesALongPath() {
    QFETCH(QString, path);
    QFETCH(bool, elided);
    MonitorBench bench(9600, 2);
    CMeterMonitorDlg& w = bench.window;
    w.m_strCommPath = path;
    bench.Open();
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    auto* box = qobject_cast<QPlainTextEdit*>(w.GetDlgItem(IDC_PORT_SUMMARY));
    const QString whole =
        QStringLiteral("串行口: %1 \r\n\r\n波特率: 9600 \r\n\r\n校验位:偶校验").arg(path);
    QCOMPARE(bench.Text(IDC_PORT_SUMMARY), whole);
    QCOMPARE(box->toolTip(), path);
    const QStringList lines = box->toPlainText().split(QLatin1Char('\n'));
    QCOMPARE(lines.size(), 5);
    const QString portLine = QStringLiteral("串行口: %1 ").arg(path);
    if (elided) {
        QVERIFY2(lines[0].contains(QChar(0x2026)), qPrintable(lines[0]));
        QVERIFY2(lines[0].startsWith(QStringLiteral("串行口: /dev/")), qPrintable(lines[0]));
        QVERIFY2(lines[0].endsWith(QStringLiteral("port0 ")), qPrintable(lines[0]));
    } else {
        QCOMPARE(lines[0], portLine);
    }
    QCOMPARE(lines.mid(1), (QStringList{"", "波特率: 9600 ", "", "校验位:偶校验"}));
    // Nothing wraps, and the parity line is in sight.
    for (QTextBlock block = box->document()->begin(); block.isValid(); block = block.next()) {
        QCOMPARE(block.layout()->lineCount(), 1);
    }
    QTextCursor end(box->document());
    end.movePosition(QTextCursor::End);
    QVERIFY(box->cursorRect(end).bottom() <= box->viewport()->height());
}

void WindowTest::openFailureGivesOneMessage_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("named");
    QTest::newRow("busy, number") << int(PortErrorKind::Busy) << ""
                                  << "1 (/dev/ttyS0)";
    QTest::newRow("permission, path") << int(PortErrorKind::Permission) << "/dev/ttyUSB0"
                                      << "/dev/ttyUSB0";
    QTest::newRow("missing, path") << int(PortErrorKind::NoDevice) << "/dev/ttyUSB9"
                                   << "/dev/ttyUSB9";
}

void WindowTest::openFailureGivesOneMessage() {
    QFETCH(int, kind);
    QFETCH(QString, path);
    QFETCH(QString, named);
    MonitorBench bench;
    bench.window.m_strCommPath = path;
    bench.window.m_bySlaveAddr = 1;
    // Still refused at the first two ticks, which try it again.
    bench.backend.FailNextOpen(PortErrorKind(kind), 3);
    bench.script.AnswerBox();
    bench.script.AnswerBox();
    bench.script.Start();
    QVERIFY(bench.window.OnInitDialog());
    const QString expected = QString::fromStdString(
        PortErrorText({PortErrorKind(kind), named.toStdString(), 0, {}}, TrText));
    QCOMPARE(bench.script.Texts(), QStringList{expected});
    QVERIFY(!bench.backend.IsOpen());
    // The opening stopped at the failing step: no summary, the placeholders stay.
    QCOMPARE(bench.Text(IDC_PORT_SUMMARY), QString());
    QCOMPARE(bench.Text(IDC_TICKS), QStringLiteral("Static"));
    QCOMPARE(bench.window.m_nPollInterval, 300);

    // Ticks on the closed port try it again, send nothing, fail, and stay quiet.
    bench.window.OnTimer(1);
    bench.window.OnTimer(1);
    QVERIFY(bench.backend.Sent().empty());
    QCOMPARE(bench.Text(IDC_FAILED), QStringLiteral("2"));
    QCOMPARE(bench.Text(IDC_FAILED_PCT), QStringLiteral("100.0000"));
    QCOMPARE(bench.Text(IDC_TX_TRACE), QStringLiteral("01\r 03\r 00\r 00\r 00\r 29\r 84\r 14\r "));
    QVERIFY(bench.window.PortLost());
    // The device is there now (plugged in, allowed, let go): the next tick opens it in the
    // start-up order and polls, and the summary appears.
    bench.window.OnTimer(1);
    QVERIFY(bench.backend.IsOpen());
    QVERIFY(!bench.window.PortLost());
    QCOMPARE(bench.backend.Sent().size(), std::size_t{2});
    QCOMPARE(bench.window.m_nReplyCount, 0);
    QCOMPARE(bench.Text(IDC_FAILED), QStringLiteral("2"));
    QVERIFY(bench.Text(IDC_PORT_SUMMARY).contains(path.isEmpty() ? QStringLiteral("1") : path));
    QCOMPARE(bench.script.Texts().size(), 1);
}

void WindowTest::portLostAndReplugged_data() {
    QTest::addColumn<unsigned>("timer");
    QTest::newRow("polling") << 1u;
    QTest::newRow("scan") << 2u;
}

// One message, the port closed before it shows, silent ticks while the device is away, and
// the same device opened again by the first tick after it is back.
void WindowTest::portLostAndReplugged() {
    QFETCH(unsigned, timer);
    MonitorBench bench;
    CMeterMonitorDlg& w = bench.window;
    bench.Open(1);
    w.m_nScanAddr = 5;
    w.OnTimer(timer);
    QVERIFY(bench.backend.IsOpen());
    bench.backend.Unplug();
    bool closedDuringBox = false;
    QString message;
    bench.script.Then([&](QWidget* modal) {
        closedDuringBox = !bench.backend.IsOpen();
        auto* box = qobject_cast<QMessageBox*>(modal);
        QVERIFY(box != nullptr);
        message = box->text();
        box->accept();
    });
    bench.script.AnswerBox();  // catches a second message, which must not come
    bench.script.Start();
    w.OnTimer(timer);
    QVERIFY(closedDuringBox);
    QCOMPARE(message, Gone("1 (/dev/ttyS0)"));
    QVERIFY(w.PortLost());

    // Away: nothing is sent, nothing is said, the scan waits at its address.
    const int opens = bench.backend.OpenCount();
    const int scanAt = w.m_nScanAddr;
    bench.backend.ClearSent();
    for (int tick = 0; tick < 3; ++tick) {
        w.OnTimer(timer);
    }
    QVERIFY(bench.backend.Sent().empty());
    QVERIFY(bench.script.Texts().isEmpty());
    QCOMPARE(bench.Text(IDC_TICKS), QStringLiteral("5"));
    if (timer == 1) {
        QCOMPARE(bench.Text(IDC_FAILED), QStringLiteral("4"));
    } else {
        QCOMPARE(w.m_nScanAddr, scanAt);
    }

    // Back: the next tick opens the same device at the same settings and goes on.
    bench.backend.Replug();
    w.SetDlgItemText(IDC_PORT_SUMMARY, QString());
    w.OnTimer(timer);
    QVERIFY(!w.PortLost());
    QCOMPARE(bench.backend.OpenCount(), opens + 1);
    QCOMPARE(QString::fromStdString(bench.backend.Device()), QStringLiteral("/dev/ttyS0"));
    QVERIFY(bench.backend.Settings() == (LineSettings{9600, 'N', 8, 2}));
    QCOMPARE(bench.Text(IDC_PORT_SUMMARY),
             QStringLiteral("串行口: 1 \r\n\r\n波特率: 9600 \r\n\r\n校验位:无校验"));
    if (timer == 1) {
        QCOMPARE(SentHex(bench.backend).size(), 2);
        QCOMPARE(bench.Text(IDC_FAILED), QStringLiteral("4"));
        QCOMPARE(w.m_nReplyCount, 1);
    } else {
        QCOMPARE(SentHex(bench.backend),
                 QStringList{Hex(ReadRequest(static_cast<std::uint8_t>(scanAt), 0x0300, 1))});
    }
    QVERIFY(bench.script.Texts().isEmpty());
}

void WindowTest::enterInAddressBox_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ends");
    QTest::addColumn<int>("address");
    QTest::newRow("300") << "300" << false << 1;
    QTest::newRow("word") << "abc" << false << 1;
    QTest::newRow("negative") << "-1" << false << 1;
    QTest::newRow("5") << "5" << true << 5;
    QTest::newRow("0") << "0" << true << 0;
    QTest::newRow("255") << "255" << true << 255;
}

void WindowTest::enterInAddressBox() {
    QFETCH(QString, text);
    QFETCH(bool, ends);
    QFETCH(int, address);
    MonitorBench bench;
    CMeterMonitorDlg& w = bench.window;
    bench.Open(1);
    w.OnRunStop();
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    auto* box = qobject_cast<QLineEdit*>(w.GetDlgItem(IDC_SLAVE_ADDR));
    box->setFocus();
    box->setText(text);
    bench.script.AnswerBox();
    bench.script.Start();
    QTest::keyClick(box, Qt::Key_Return);
    QCOMPARE(w.isVisible(), !ends);
    QCOMPARE(int(w.m_bySlaveAddr), address);
    QCOMPARE(bench.backend.IsOpen(), !ends);
    QCOMPARE(w.IsTimerActive(1), !ends);
    if (ends) {
        QCOMPARE(w.result(), int(QDialog::Accepted));
        QVERIFY(bench.script.Texts().isEmpty());
    } else {
        QCOMPARE(bench.script.Texts(),
                 QStringList{QString::fromStdString(CFormat(texts::kPromptRange, 0U, 255U))});
        QCOMPARE(w.m_bRunning, 1);
    }
}

void WindowTest::enterOnButtonClicksNothing() {
    MonitorBench bench;
    CMeterMonitorDlg& w = bench.window;
    bench.Open(1);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    for (int id : {IDC_RUN, IDC_SCAN, IDCANCEL}) {
        w.GetDlgItem(id)->setFocus();
        QTest::keyClick(w.GetDlgItem(id), Qt::Key_Return);
    }
    QVERIFY(w.isVisible());
    QCOMPARE(w.m_bRunning, 0);
    QVERIFY(!w.IsTimerActive(2));
}

void WindowTest::helpOnF1() {
    MonitorBench bench;
    CMeterMonitorDlg& w = bench.window;
    bench.Open(1);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    bench.script.AnswerBox();
    bench.script.Start();
    QTest::keyClick(&w, Qt::Key_F1);
    const QString help =
        QString::fromStdString(CFormat(texts::kHelp, ProgramVersion().toUtf8().constData()));
    QCOMPARE(bench.script.Texts(), QStringList{help});
    QVERIFY(help.contains(QStringLiteral("2.0")));
    // The two ways out that no button shows.
    QVERIFY(help.contains(QStringLiteral("子机地址框中按回车键")));
    QVERIFY(help.contains(QStringLiteral("Esc")));
    // The status strip and its lamp; the menus are walked below.
    for (const char* word : {"状态栏", "指示灯", "橙黄色", "计数清零", "CSV"}) {
        QVERIFY2(help.contains(QString::fromUtf8(word)), word);
    }
    QVERIFY(w.isVisible());
}

void WindowTest::helpNamesEveryMenuItem_data() {
    QTest::addColumn<int>("language");
    QTest::newRow("Chinese") << int(Language::Chinese);
    QTest::newRow("English") << int(Language::English);
}

// Every item of every menu of the live menu bar, the service menu too, is named in F1's help
// on a line about its menu ("查看 → 通讯监视：…", "维护（…）：修改精度、…").
void WindowTest::helpNamesEveryMenuItem() {
    QFETCH(int, language);
    QVERIFY(UseLanguage(Language(language)));
    const auto chinese = qScopeGuard([] { UseLanguage(Language::Chinese); });
    MonitorBench bench;
    CMeterMonitorDlg& w = bench.window;
    bench.Open(1);
    w.OfferMaintenance();
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    bench.script.AnswerBox();
    bench.script.Start();
    QTest::keyClick(&w, Qt::Key_F1);
    QCOMPARE(bench.script.Texts().size(), 1);
    const QStringList lines = bench.script.Texts().front().split(u'\n');
    // The name as shown, without its access key and ellipsis.
    const auto shown = [](QString text) {
        text.remove(QRegularExpression(QStringLiteral("\\(&.\\)|…")));
        return text.remove(u'&').trimmed();
    };
    QStringList menus;
    for (QAction* entry : w.Views().MenuBar()->actions()) {
        const QMenu* menu = entry->menu();
        if (menu == nullptr) {
            continue;
        }
        const QString name = shown(menu->title());
        menus << name;
        QStringList about;
        for (const QString& line : lines) {
            if (line.startsWith(name)) {
                about << line;
            }
        }
        int items = 0;
        for (const QAction* action : menu->actions()) {
            if (action->isSeparator()) {
                continue;
            }
            ++items;
            const QString item = shown(action->text());
            const bool named = std::any_of(
                about.begin(), about.end(),
                [&item](const QString& line) { return line.contains(item, Qt::CaseInsensitive); });
            QVERIFY2(named, qPrintable(name + QStringLiteral(" → ") + item));
        }
        QVERIFY2(items > 0, qPrintable(name));
    }
    QVERIFY2(menus.contains(shown(Tr(texts::kMenuMaintenance))), qPrintable(menus.join(u' ')));
    QVERIFY2(menus.contains(shown(Tr(texts::kMenuSettings))), qPrintable(menus.join(u' ')));
}

void WindowTest::closingStopsPollingAndClosesPort_data() {
    QTest::addColumn<int>("how");  // 0 Exit, 1 Escape, 2 close box
    QTest::newRow("exit") << 0;
    QTest::newRow("escape") << 1;
    QTest::newRow("close box") << 2;
}

void WindowTest::closingStopsPollingAndClosesPort() {
    QFETCH(int, how);
    MonitorBench bench;
    CMeterMonitorDlg& w = bench.window;
    bench.Open(1);
    w.OnRunStop();
    w.SetTimer(2, w.m_nPollInterval);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // Text that is no address: closing does not read it.
    bench.SetAddressBox(QStringLiteral("bad"));
    bench.script.AnswerBox();
    bench.script.Start();
    if (how == 0) {
        QTest::mouseClick(w.GetDlgItem(IDCANCEL), Qt::LeftButton);
    } else if (how == 1) {
        QTest::keyClick(&w, Qt::Key_Escape);
    } else {
        w.close();
    }
    QVERIFY(!w.isVisible());
    QCOMPARE(w.result(), int(QDialog::Rejected));
    QVERIFY(!w.IsTimerActive(1));
    QVERIFY(!w.IsTimerActive(2));
    QVERIFY(!bench.backend.IsOpen());
    QVERIFY(bench.script.Texts().isEmpty());
    // A late tick of the ended window does nothing.
    bench.backend.ClearSent();
    w.OnTimer(1);
    QVERIFY(bench.backend.Sent().empty());
}

MM_QTEST_MAIN(WindowTest, Language::Chinese)
#include "monitor_window_test.moc"
