// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up: dialog 130, InitInstance and the command line.

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPalette>
#include <QRadioButton>
#include <QScreen>
#include <QTest>

#include "app/CCommSettingsDlg.h"
#include "app/CMeterMonitorApp.h"
#include "link/PortNames.h"
#include "monitor/CMeterMonitorDlg.h"
#include "res/Texts.h"
#include "tests/support/FakeSerialBackend.h"
#include "tests/support/ModalHelpers.h"
#include "tests/support/QtTestMain.h"
#include "ui/ProgramUi.h"
#include "ui/SettingsStore.h"

// Follows start-up from the command line through the settings dialog to the main window, and on to
// what the next start remembers. Dialog tests set the fields and call OnInitDialog themselves; the
// others run InitInstance on a fake serial backend while a ModalScript answers each window in
// turn. The script must be started before the call that opens the windows, since that call returns
// only after they are closed. The stored settings are shared, so init clears them before each
// test. The metatype lets StartOptions be used as a column of test data.
Q_DECLARE_METATYPE(StartOptions)

namespace {

// Gives null when the id belongs to another kind of control. The helpers below use the result
// unchecked, so they must be given ids of radios.
QRadioButton* Radio(CDialogBase& dlg, int id) {
    return qobject_cast<QRadioButton*>(dlg.GetDlgItem(id));
}

// On the indicator: a radio stretched wider than its text takes clicks only there.
void ClickRadio(CDialogBase& dlg, int id) {
    QRadioButton* radio = Radio(dlg, id);
    // Six pixels from the left edge and half way down, which is on the indicator however wide the
    // radio has been stretched.
    QTest::mouseClick(radio, Qt::LeftButton, {}, QPoint(6, radio->height() / 2));
}

// The ids of the checked radios among first..last.
QList<int> Checked(CDialogBase& dlg, int first, int last) {
    // Returns every checked id rather than the first, so comparing with a list of one catches both
    // a group with nothing checked and one with two checked. The ids from first to last must run
    // without a gap, as each is looked up and used.
    QList<int> ids;
    for (int id = first; id <= last; ++id) {
        if (Radio(dlg, id)->isChecked()) {
            ids << id;
        }
    }
    return ids;
}

// Works out from the ports of the machine running the test what the dialog should preset: the
// first USB port found, or the number 1 when there is none. The tests thus pass with and without
// an adapter plugged in.
QString ExpectedDefaultPort() {
    for (const DetectedPort& port : DetectSerialPorts()) {
        if (port.usb) {
            return QString::fromStdString(port.device);
        }
    }
    return QStringLiteral("1");
}

}  // namespace

// Qt Test runs each slot ending in _data before the slot of the same name and then calls that slot
// once for each row.
class StartupTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void presets_data();
    void presets();
    void radiosStayExclusive();
    void portField_data();
    void portField();
    void closing_data();
    void closing();
    void cancelOpensNoPort();
    void portDropDownFitsItsLongestEntry();
    void portErrorAtStartUpIsCentredOnTheScreen();
    void okRunsMainWindow_data();
    void okRunsMainWindow();
    void commandLine_data();
    void commandLine();
    void rememberedPort_data();
    void rememberedPort();
    void lastPortEntryPutsItsPortIntoTheField();
    void choicesSurviveARestart();
};

// Each test starts as a first run: a window that opened a port remembers it.
void StartupTest::init() {
    ForgetSettings();
}

// Each row gives the dialog's starting values, then the two radios and the port text they should
// lead to.
void StartupTest::presets_data() {
    QTest::addColumn<int>("baud");
    QTest::addColumn<int>("parity");
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("baudRadio");
    QTest::addColumn<int>("parityRadio");
    QTest::addColumn<QString>("portText");
    QTest::newRow("start-up") << 9600 << 0 << 1 << "" << IDC_BAUD_9600 << IDC_PARITY_NONE << "1";
    QTest::newRow("19200 even") << 19200 << 2 << 3 << "" << IDC_BAUD_19200 << IDC_PARITY_EVEN
                                << "3";
    // With a path set, the field shows the path and not the number 0 beside it.
    QTest::newRow("1200 odd, path")
        << 1200 << 1 << 0 << "/dev/ttyUSB0" << IDC_BAUD_1200 << IDC_PARITY_ODD << "/dev/ttyUSB0";
    // A negative number is shown as it stands; filling the dialog does not correct or reject it.
    QTest::newRow("2400, negative")
        << 2400 << 0 << -4 << "" << IDC_BAUD_2400 << IDC_PARITY_NONE << "-4";
    QTest::newRow("4800") << 4800 << 0 << 2 << "" << IDC_BAUD_4800 << IDC_PARITY_NONE << "2";
}

void StartupTest::presets() {
    QFETCH(int, baud);
    QFETCH(int, parity);
    QFETCH(int, port);
    QFETCH(QString, path);
    QFETCH(int, baudRadio);
    QFETCH(int, parityRadio);
    QFETCH(QString, portText);
    CCommSettingsDlg dlg;
    dlg.m_nBaudRate = baud;
    dlg.m_nParity = parity;
    dlg.m_nCommPort = port;
    dlg.m_strCommPath = path;
    // Called directly, without showing the dialog. The four fields have to be set first, because
    // this call carries them over to the controls.
    QVERIFY(dlg.OnInitDialog());
    QCOMPARE(Checked(dlg, IDC_BAUD_1200, IDC_BAUD_19200), QList<int>{baudRadio});
    QCOMPARE(Checked(dlg, IDC_PARITY_NONE, IDC_PARITY_EVEN), QList<int>{parityRadio});
    QCOMPARE(dlg.GetDlgItemText(IDC_COMM_PORT), portText);
    QCOMPARE(dlg.windowTitle(), QStringLiteral("通讯设置"));
    // The blanks between the two characters belong to the caption, here and in the next line.
    QCOMPARE(dlg.GetDlgItemText(IDOK), QStringLiteral("确    定"));
    QCOMPARE(dlg.GetDlgItemText(IDCANCEL), QStringLiteral("退    出"));
}

// Clicks through both groups with the mouse and looks at the radios and the fields together. The
// choice must reach m_nBaudRate and m_nParity with the click itself, as OK is not pressed here.
void StartupTest::radiosStayExclusive() {
    CCommSettingsDlg dlg;
    dlg.m_nBaudRate = 9600;
    dlg.m_nParity = 0;
    dlg.m_nCommPort = 1;
    dlg.OnInitDialog();
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    ClickRadio(dlg, IDC_BAUD_19200);
    // The second click has to clear the first choice: the list checked next would otherwise hold
    // both 19200 and 1200.
    ClickRadio(dlg, IDC_BAUD_1200);
    QCOMPARE(Checked(dlg, IDC_BAUD_1200, IDC_BAUD_19200), QList<int>{IDC_BAUD_1200});
    QCOMPARE(dlg.m_nBaudRate, 1200);
    // A second click on the selected radio keeps it selected.
    ClickRadio(dlg, IDC_BAUD_1200);
    QCOMPARE(Checked(dlg, IDC_BAUD_1200, IDC_BAUD_19200), QList<int>{IDC_BAUD_1200});
    ClickRadio(dlg, IDC_PARITY_ODD);
    ClickRadio(dlg, IDC_PARITY_EVEN);
    QCOMPARE(Checked(dlg, IDC_PARITY_NONE, IDC_PARITY_EVEN), QList<int>{IDC_PARITY_EVEN});
    QCOMPARE(dlg.m_nParity, 2);
    // The groups do not disturb each other.
    QCOMPARE(Checked(dlg, IDC_BAUD_1200, IDC_BAUD_19200), QList<int>{IDC_BAUD_1200});
}

// Rows that are accepted give the number and path expected afterwards. In the rejected rows 5 and
// /dev/old are the values portField starts from, so they demand that a refused text changes
// neither.
void StartupTest::portField_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("path");
    QTest::newRow("number") << "3" << true << 3 << "";
    QTest::newRow("blanks around") << " 7 " << true << 7 << "";
    QTest::newRow("zero") << "0" << true << 0 << "";
    QTest::newRow("negative") << "-2" << true << -2 << "";
    // Built-in ports count from 1 and their devices from 0, so /dev/ttyS2 gives port 3, and the
    // path is kept too. The USB and by-id paths have no such number and give 0.
    QTest::newRow("built-in path") << "/dev/ttyS2" << true << 3 << "/dev/ttyS2";
    QTest::newRow("usb path") << "/dev/ttyUSB0" << true << 0 << "/dev/ttyUSB0";
    QTest::newRow("by-id path") << "/dev/serial/by-id/usb-FTDI_X-if00-port0" << true << 0
                                << "/dev/serial/by-id/usb-FTDI_X-if00-port0";
    QTest::newRow("word") << "abc" << false << 5 << "/dev/old";
    QTest::newRow("windows name") << "COM3" << false << 5 << "/dev/old";
    QTest::newRow("relative path") << "dev/ttyUSB0" << false << 5 << "/dev/old";
    QTest::newRow("empty") << "" << false << 5 << "/dev/old";
    // Eleven digits do not fit a 32-bit int, whose largest value is 2147483647. The text must be
    // refused and not cut down to some other number.
    QTest::newRow("too large") << "99999999999" << false << 5 << "/dev/old";
}

void StartupTest::portField() {
    QFETCH(QString, text);
    QFETCH(bool, accepted);
    QFETCH(int, port);
    QFETCH(QString, path);
    CCommSettingsDlg dlg;
    // Starting values that no accepted row expects, so a value left over from before is noticed.
    // An accepted plain number must also empty the old path: "3" ends with port 3 and no path.
    dlg.m_nCommPort = 5;
    dlg.m_strCommPath = QStringLiteral("/dev/old");
    dlg.OnInitDialog();
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    auto* combo = qobject_cast<QComboBox*>(dlg.GetDlgItem(IDC_COMM_PORT));
    QVERIFY(combo->isEditable());
    combo->setEditText(text);
    ModalScript script;
    // Ready for every row, as the box comes up inside the click on OK. An accepted row leaves it
    // unused, which the empty Texts() below confirms.
    script.AnswerBox();
    script.Start();
    QTest::mouseClick(dlg.GetDlgItem(IDOK), Qt::LeftButton);
    QCOMPARE(dlg.result() == QDialog::Accepted, accepted);
    // A refused text keeps the dialog open so that the user can correct it.
    QCOMPARE(dlg.isVisible(), !accepted);
    QCOMPARE(dlg.m_nCommPort, port);
    QCOMPARE(dlg.m_strCommPath, path);
    if (accepted) {
        QVERIFY(script.Texts().isEmpty());
    } else {
        QCOMPARE(script.Texts(), QStringList{QString::fromUtf8(texts::kPromptInteger)});
        // The combo box is editable, so the focus may be reported for the box or for the line edit
        // inside it; either puts the user back in the port field.
        QVERIFY(dlg.focusWidget() == combo || dlg.focusWidget() == combo->lineEdit());
    }
}

void StartupTest::closing_data() {
    QTest::addColumn<int>("key");    // 0: click 退出
    QTest::addColumn<int>("focus");  // the control holding the focus, 0: as the dialog opens
    QTest::addColumn<int>("result");
    QTest::newRow("exit button") << 0 << 0 << IDCANCEL;
    QTest::newRow("escape") << int(Qt::Key_Escape) << 0 << IDCANCEL;
    QTest::newRow("enter (OK is the default)") << int(Qt::Key_Return) << 0 << IDOK;
    QTest::newRow("enter in the port field") << int(Qt::Key_Return) << IDC_COMM_PORT << IDOK;
    QTest::newRow("enter on a radio") << int(Qt::Key_Enter) << IDC_BAUD_1200 << IDOK;
    // Enter on a focused button presses that button, so here it leaves the program although OK is
    // the default.
    QTest::newRow("enter on 退出") << int(Qt::Key_Return) << IDCANCEL << IDCANCEL;
    QTest::newRow("keypad enter on 退出") << int(Qt::Key_Enter) << IDCANCEL << IDCANCEL;
}

void StartupTest::closing() {
    QFETCH(int, key);
    QFETCH(int, focus);
    QFETCH(int, result);
    CCommSettingsDlg dlg;
    dlg.m_nCommPort = 1;
    ModalScript script;
    // key and focus are captured by value. Qt Test checks inside the lambda would end only the
    // lambda; the result is judged after DoModal instead.
    script.Then([key, focus](QWidget* w) {
        auto* d = qobject_cast<CCommSettingsDlg*>(w);
        if (focus != 0) {
            d->GetDlgItem(focus)->setFocus();
        }
        if (key == 0) {
            QTest::mouseClick(d->GetDlgItem(IDCANCEL), Qt::LeftButton);
        } else {
            // The key goes to the widget that has the focus, as from a real keyboard, and to the
            // dialog itself when none has it. Sending every key to the dialog would not test Enter
            // on a button or in the port field.
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : d,
                            Qt::Key(key));
        }
    });
    script.Start();
    QCOMPARE(dlg.DoModal(), result);
}

// InitInstance returns false after a normal run as well, as okRunsMainWindow shows, so its result
// alone would prove nothing. The flag and the backend's count of opens tell that the program
// stopped at the dialog.
void StartupTest::cancelOpensNoPort() {
    VirtualClock clock;
    FakeSerialBackend backend(clock);
    CMeterMonitorApp app({}, backend, clock);
    bool mainWindowShown = false;
    ModalScript script;
    script.Then([](QWidget* w) {
        QVERIFY(qobject_cast<CCommSettingsDlg*>(w) != nullptr);
        qobject_cast<QDialog*>(w)->reject();
    });
    // This step should not be reached. It is there so that a main window shown by mistake is noted
    // and closed and the test fails, instead of InitInstance waiting on that window.
    script.Then([&](QWidget* w) {
        mainWindowShown = true;
        qobject_cast<QDialog*>(w)->reject();
    });
    script.Start();
    QCOMPARE(app.InitInstance(), false);
    QVERIFY(!mainWindowShown);
    QCOMPARE(backend.OpenCount(), 0);
}

void StartupTest::portDropDownFitsItsLongestEntry() {
    CCommSettingsDlg dlg;
    // A short path in the field, so that the field's own text is not what makes the list wide.
    dlg.m_strCommPath = QStringLiteral("/dev/ttyUSB0");
    dlg.OnInitDialog();
    const QString longest = QStringLiteral(
        "/dev/serial/by-id/usb-Prolific_Technology_Inc._USB-Serial_Controller_"
        "D_AB0CDEFG1234-if00-port0");
    // A fixed list, with the long name in row 0, so that the measurement does not depend on the
    // ports of this machine.
    dlg.FillPortList({{longest.toStdString(), "ttyUSB1", "Prolific", 0, true},
                      {"/dev/ttyS0", "ttyS0", "", 1, false}});
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    auto* combo = qobject_cast<QComboBox*>(dlg.GetDlgItem(IDC_COMM_PORT));
    // Filling the list must leave the text in the field alone.
    QCOMPARE(combo->currentText(), QStringLiteral("/dev/ttyUSB0"));
    combo->showPopup();
    QAbstractItemView* view = combo->view();
    // The popup may appear a little later, so this keeps handling events until it is visible or
    // the time runs out.
    QTRY_VERIFY(view->isVisible());
    const QRect item = view->visualRect(combo->model()->index(0, 0));
    const int text = view->fontMetrics().horizontalAdvance(longest);
    // Two conditions in turn: the text is narrower than its row, and the row no wider than the
    // visible part of the list. A row wider than the viewport would hide the end of the name,
    // which is what tells such devices apart.
    QVERIFY2(text < item.width() && item.width() <= view->viewport()->width(),
             qPrintable(QStringLiteral("text %1, item %2, viewport %3")
                            .arg(text)
                            .arg(item.width())
                            .arg(view->viewport()->width())));
    QVERIFY(view->sizeHintForColumn(0) <= view->viewport()->width());
    // The wider list must not run past the right edge of the screen that the combo box is on.
    QVERIFY(view->window()->frameGeometry().right() <=
            combo->screen()->availableGeometry().right());
    combo->hidePopup();
}

// The main window opens the port before it is shown: its error box has no window to sit on.
void StartupTest::portErrorAtStartUpIsCentredOnTheScreen() {
    VirtualClock clock;
    FakeSerialBackend backend(clock);
    // Has to be set before InitInstance, which opens the port after OK in the first dialog.
    backend.FailNextOpen(PortErrorKind::Busy);
    CMeterMonitorApp app({}, backend, clock);
    QPoint boxCentre;
    QPoint screenCentre;
    QString boxText;
    ModalScript script;
    script.Then([](QWidget* w) {
        QTest::mouseClick(qobject_cast<CDialogBase*>(w)->GetDlgItem(IDOK), Qt::LeftButton);
    });
    // The second window must be the error box itself. Its position is read before accept(), while
    // it is still on the screen, and compared after the run.
    script.Then([&](QWidget* w) {
        auto* box = qobject_cast<QMessageBox*>(w);
        QVERIFY(box != nullptr);
        boxText = box->text();
        boxCentre = box->frameGeometry().center();
        screenCentre = box->screen()->availableGeometry().center();
        box->accept();
    });
    // The failed open does not end the program: the main window still comes up after the box and
    // has to be closed for InitInstance to return.
    script.Then([](QWidget* w) { qobject_cast<QDialog*>(w)->reject(); });
    script.Start();
    app.InitInstance();
    QVERIFY(script.Done());
    QVERIFY2(boxText.contains(QStringLiteral("/dev/")), qPrintable(boxText));
    // The distance is the horizontal and vertical offsets added together. One pixel in each
    // direction, as rounding half a width and half a height can give, makes 2 and still passes.
    QVERIFY2((boxCentre - screenCentre).manhattanLength() <= 2,
             qPrintable(QStringLiteral("box at %1,%2, screen centre %3,%4")
                            .arg(boxCentre.x())
                            .arg(boxCentre.y())
                            .arg(screenCentre.x())
                            .arg(screenCentre.y())));
}

// The options come first, then what the dialog should show, then what the backend should have been
// opened with.
void StartupTest::okRunsMainWindow_data() {
    QTest::addColumn<StartOptions>("options");
    QTest::addColumn<int>("baudRadio");
    QTest::addColumn<int>("parityRadio");
    QTest::addColumn<QString>("portText");
    QTest::addColumn<int>("baud");
    QTest::addColumn<int>("parity");
    QTest::addColumn<QString>("device");
    QTest::addColumn<int>("stopBits");

    const QString defaultPort = ExpectedDefaultPort();
    // The default is either a USB path, which is the device itself, or the number 1, which stands
    // for /dev/ttyS0.
    const QString defaultDevice = defaultPort == u"1" ? QStringLiteral("/dev/ttyS0") : defaultPort;
    // No parity goes with two stop bits, and the rows with odd or even parity have one. With a
    // start bit and eight data bits each character stays 11 bits long: 1+8+0+2 or 1+8+1+1.
    QTest::newRow("defaults") << StartOptions{} << IDC_BAUD_9600 << IDC_PARITY_NONE << defaultPort
                              << 9600 << 0 << defaultDevice << 2;
    StartOptions path;
    path.port = QStringLiteral("/dev/ttyUSB3");
    path.baud = 19200;
    path.parity = 1;
    QTest::newRow("path, 19200 odd") << path << IDC_BAUD_19200 << IDC_PARITY_ODD << "/dev/ttyUSB3"
                                     << 19200 << 1 << "/dev/ttyUSB3" << 1;
    // Given as a number, the port is shown as 4 in the dialog and opened as /dev/ttyS3, one lower.
    StartOptions number;
    number.port = QStringLiteral("4");
    number.baud = 1200;
    number.parity = 2;
    QTest::newRow("number, 1200 even")
        << number << IDC_BAUD_1200 << IDC_PARITY_EVEN << "4" << 1200 << 2 << "/dev/ttyS3" << 1;
}

// Checks one run at three moments: the dialog with its presets and nothing opened yet, the main
// window with the port open, and the port closed once InitInstance has returned.
void StartupTest::okRunsMainWindow() {
    QFETCH(StartOptions, options);
    QFETCH(int, baudRadio);
    QFETCH(int, parityRadio);
    QFETCH(QString, portText);
    QFETCH(int, baud);
    QFETCH(int, parity);
    QFETCH(QString, device);
    QFETCH(int, stopBits);

    VirtualClock clock;
    FakeSerialBackend backend(clock);
    CMeterMonitorApp app(options, backend, clock);
    bool mainWindowChecked = false;
    ModalScript script;
    script.Then([&](QWidget* w) {
        auto* d = qobject_cast<CCommSettingsDlg*>(w);
        QVERIFY(d != nullptr);
        QCOMPARE(Checked(*d, IDC_BAUD_1200, IDC_BAUD_19200), QList<int>{baudRadio});
        QCOMPARE(Checked(*d, IDC_PARITY_NONE, IDC_PARITY_EVEN), QList<int>{parityRadio});
        QCOMPARE(d->GetDlgItemText(IDC_COMM_PORT), portText);
        // The port must stay closed while the user can still change the settings or leave.
        QCOMPARE(backend.OpenCount(), 0);
        QTest::mouseClick(d->GetDlgItem(IDOK), Qt::LeftButton);
    });
    script.Then([&](QWidget* w) {
        auto* m = qobject_cast<CMeterMonitorDlg*>(w);
        QVERIFY(m != nullptr);
        QCOMPARE(m->m_nBaudRate, baud);
        QCOMPARE(m->m_nParity, parity);
        QVERIFY(backend.IsOpen());
        QCOMPARE(QString::fromStdString(backend.Device()), device);
        QCOMPARE(backend.Settings().baud, baud);
        QCOMPARE(backend.Settings().stopBits, stopBits);
        // The window's colours are checked here and the application's after the run, as dialogs
        // and boxes take theirs from the latter.
        QCOMPARE(m->palette().color(QPalette::Window), QColor(181, 240, 249));
        QCOMPARE(m->palette().color(QPalette::WindowText), QColor(0, 0, 0));
        // Set after the checks: when one of them fails it leaves the lambda, and the flag stays
        // false for the test below.
        mainWindowChecked = true;
        QTest::mouseClick(m->GetDlgItem(IDCANCEL), Qt::LeftButton);
    });
    script.Start();
    QCOMPARE(app.InitInstance(), false);
    QVERIFY(mainWindowChecked);
    QVERIFY(!backend.IsOpen());
    QCOMPARE(QApplication::palette().color(QPalette::Window), QColor(181, 240, 249));
}

void StartupTest::commandLine_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("result");
    QTest::addColumn<bool>("demo");
    QTest::addColumn<QString>("port");
    QTest::addColumn<int>("baud");    // -1: not given
    QTest::addColumn<int>("parity");  // -1: not given
    QTest::addColumn<QString>("message");
    // The results are kept as plain int columns and cast back to int for the comparison.
    const int run = int(CommandLineResult::Run);
    const int exit = int(CommandLineResult::Exit);
    const int error = int(CommandLineResult::Error);
    QTest::newRow("nothing") << QStringList{} << run << false << "" << -1 << -1 << "";
    QTest::newRow("demo") << QStringList{"--demo"} << run << true << "" << -1 << -1 << "";
    QTest::newRow("all presets") << QStringList{"--port", "/dev/ttyUSB0", "--baud",
                                                "19200",  "--parity",     "even"}
                                 << run << false << "/dev/ttyUSB0" << 19200 << 2 << "";
    // Shows the other spellings: a value joined with an equals sign, and the single letter O for
    // odd, which gives 1. The baud rate stays at -1, as none was named.
    QTest::newRow("number, odd") << QStringList{"--port=2", "--parity", "O"} << run << false << "2"
                                 << -1 << 1 << "";
    QTest::newRow("parity none") << QStringList{"--parity", "none"} << run << false << "" << -1 << 0
                                 << "";
    // In the error rows the last column is the word that the message must quote back. The columns
    // between are not compared for these rows.
    QTest::newRow("bad baud") << QStringList{"--baud", "300"} << error << false << "" << -1 << -1
                              << "300";
    QTest::newRow("baud not a number")
        << QStringList{"--baud", "fast"} << error << false << "" << -1 << -1 << "fast";
    QTest::newRow("bad parity") << QStringList{"--parity", "mark"} << error << false << "" << -1
                                << -1 << "mark";
    QTest::newRow("bad port") << QStringList{"--port", "COM3"} << error << false << "" << -1 << -1
                              << "COM3";
    // A gateway address is taken as a port too and passed on unchanged, together with a baud rate.
    QTest::newRow("gateway") << QStringList{"--port", "tcp://192.168.1.20:502", "--baud", "19200"}
                             << run << false << "tcp://192.168.1.20:502" << 19200 << -1 << "";
    QTest::newRow("unknown option")
        << QStringList{"--bogus"} << error << false << "" << -1 << -1 << "bogus";
    // The version is taken from the program, so the row need not change with a new one.
    QTest::newRow("version") << QStringList{"--version"} << exit << false << "" << -1 << -1
                             << "metermonitor " + ProgramVersion();
    QTest::newRow("help") << QStringList{"--help"} << exit << false << "" << -1 << -1 << "--demo";
}

void StartupTest::commandLine() {
    QFETCH(QStringList, args);
    QFETCH(int, result);
    QFETCH(bool, demo);
    QFETCH(QString, port);
    QFETCH(int, baud);
    QFETCH(int, parity);
    QFETCH(QString, message);
    StartOptions options;
    QString text;
    // The program's name takes the first place, as in a real argument list, and is not read as an
    // option.
    QCOMPARE(int(ParseCommandLine(QStringList{"metermonitor"} + args, options, text)), result);
    // Every text contains the empty string, so a row with no message demands nothing here.
    QVERIFY2(text.contains(message), qPrintable(text));
    // Only a run goes on to use the options, so they are compared for that result alone.
    if (result != int(CommandLineResult::Run)) {
        return;
    }
    QCOMPARE(options.demo, demo);
    QCOMPARE(options.port, port);
    // -1 stands for an option that was not given. Parity needs this most: "none" is 0, and must
    // not be confused with no --parity at all.
    QCOMPARE(options.baud.value_or(-1), baud);
    QCOMPARE(options.parity.value_or(-1), parity);
}

// The last run's port heads the drop-down; only --last presets from it, and what the command
// line names comes first all the same.
void StartupTest::rememberedPort_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("remembered");  // baud of the last port /dev/ttyUSB4, even; 0 none
    QTest::addColumn<int>("baudRadio");
    QTest::addColumn<int>("parityRadio");
    QTest::addColumn<QString>("portText");  // "": the default port
    QTest::addColumn<QString>("head");      // first entry of the drop-down, "" none
    // On this machine the remembered adapter is most likely not plugged in.
    const QString last = QFileInfo::exists(QStringLiteral("/dev/ttyUSB4"))
                             ? QStringLiteral("/dev/ttyUSB4 (上次)")
                             : QStringLiteral("/dev/ttyUSB4 (上次，未找到)");
    QTest::newRow("remembered, no --last: presets as ever")
        << QStringList{} << 19200 << IDC_BAUD_9600 << IDC_PARITY_NONE << "" << last;
    QTest::newRow("--last") << QStringList{"--last"} << 19200 << IDC_BAUD_19200 << IDC_PARITY_EVEN
                            << "/dev/ttyUSB4" << last;
    // The three sources mix: 1200 and port 3 come from the command line, and even parity from the
    // remembered port, as no --parity was given. The remembered port still heads the list.
    QTest::newRow("--last, the given baud and port win")
        << QStringList{"--last", "--baud", "1200", "--port", "3"} << 19200 << IDC_BAUD_1200
        << IDC_PARITY_EVEN << "3" << last;
    QTest::newRow("--last, nothing remembered")
        << QStringList{"--last"} << 0 << IDC_BAUD_9600 << IDC_PARITY_NONE << ""
        << "";
    // An unusable rate drops the whole remembered port, not just the rate: the parity returns to
    // none, the field to the default, and the list has no marked entry.
    QTest::newRow("--last, a rate no meter has is forgotten")
        << QStringList{"--last"} << 300 << IDC_BAUD_9600 << IDC_PARITY_NONE << ""
        << "";
}

// Parses the row's arguments, stores a last port when the row has one, and runs the whole program,
// so that the parser, the settings and the dialog are tested together.
void StartupTest::rememberedPort() {
    QFETCH(QStringList, args);
    QFETCH(int, remembered);
    QFETCH(int, baudRadio);
    QFETCH(int, parityRadio);
    QFETCH(QString, portText);
    QFETCH(QString, head);
    StartOptions options;
    QString message;
    QCOMPARE(ParseCommandLine(QStringList{"metermonitor"} + args, options, message),
             CommandLineResult::Run);
    VirtualClock clock;
    FakeSerialBackend backend(clock);
    if (remembered != 0) {
        // Stored before the app is built, as an earlier run would have left it. The final 2 is
        // even parity, which the --last rows expect to find checked.
        SettingsStore().SetLastPort({0, QStringLiteral("/dev/ttyUSB4"), remembered, 2});
    }
    CMeterMonitorApp app(options, backend, clock);
    QString address;
    QList<PortChoice> opened;
    ModalScript script;
    script.Then([&](QWidget* w) {
        auto* d = qobject_cast<CCommSettingsDlg*>(w);
        QVERIFY(d != nullptr);
        QCOMPARE(Checked(*d, IDC_BAUD_1200, IDC_BAUD_19200), QList<int>{baudRadio});
        QCOMPARE(Checked(*d, IDC_PARITY_NONE, IDC_PARITY_EVEN), QList<int>{parityRadio});
        QCOMPARE(d->GetDlgItemText(IDC_COMM_PORT),
                 portText.isEmpty() ? ExpectedDefaultPort() : portText);
        auto* combo = qobject_cast<QComboBox*>(d->GetDlgItem(IDC_COMM_PORT));
        // The bracket is left open in the search, so both marks count, "(上次)" and "(上次，未找到)". An
        // empty list has no first entry and counts as unmarked.
        QCOMPARE(combo->count() > 0 ? combo->itemText(0).contains(u"(上次") : false,
                 !head.isEmpty());
        if (!head.isEmpty()) {
            QCOMPARE(combo->itemText(0), head);
        }
        QTest::mouseClick(d->GetDlgItem(IDOK), Qt::LeftButton);
    });
    script.Then([&](QWidget* w) {
        auto* m = qobject_cast<CMeterMonitorDlg*>(w);
        QVERIFY(m != nullptr);
        address = m->GetDlgItemText(IDC_SLAVE_ADDR);
        QTest::mouseClick(m->GetDlgItem(IDCANCEL), Qt::LeftButton);
    });
    script.Start();
    app.InitInstance();
    QVERIFY(script.Done());
    // The address field starts at 0 in every row: a remembered port brings no meter address with
    // it.
    QCOMPARE(address, QStringLiteral("0"));
}

// Picks the marked entry from the list by keyboard and follows it to the accepted dialog. The
// device is in the list given here, so it carries no "not found" mark whatever is plugged in.
void StartupTest::lastPortEntryPutsItsPortIntoTheField() {
    CCommSettingsDlg dlg;
    // Set before the list is filled, since FillPortList puts the remembered port at its head.
    dlg.SetLastPort(PortChoice{0, "/dev/ttyUSB4", 19200, 2});
    dlg.OnInitDialog();
    dlg.FillPortList(
        {{"/dev/ttyUSB4", "ttyUSB4", "FT232R", 0, true}, {"/dev/ttyS0", "ttyS0", "", 1, false}});
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    auto* combo = qobject_cast<QComboBox*>(dlg.GetDlgItem(IDC_COMM_PORT));
    // The remembered port is not listed twice; its entry tells what it is.
    QCOMPARE(combo->count(), 2);
    QCOMPARE(combo->itemText(0), QStringLiteral("/dev/ttyUSB4 (上次)"));
    QCOMPARE(combo->itemData(0, Qt::ToolTipRole).toString(),
             QStringLiteral("ttyUSB4（USB 转换器 FT232R）"));
    // The field is given another port first; otherwise it could show the right one without the
    // list having done anything.
    combo->setEditText(QStringLiteral("/dev/ttyS0"));
    combo->showPopup();
    QTRY_VERIFY(combo->view()->isVisible());
    // Home moves to the first entry and Return takes it, whichever entry was current when the list
    // opened.
    QTest::keyClick(combo->view(), Qt::Key_Home);
    QTest::keyClick(combo->view(), Qt::Key_Return);
    // The field must get the bare path. With the mark still on it, the text would not name the
    // device that OK puts into m_strCommPath.
    QCOMPARE(combo->currentText(), QStringLiteral("/dev/ttyUSB4"));
    QTest::mouseClick(dlg.GetDlgItem(IDOK), Qt::LeftButton);
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    QCOMPARE(dlg.m_strCommPath, QStringLiteral("/dev/ttyUSB4"));
}

// What one run opened and where its window stood, the next run offers; the language chosen
// in the menu is the next start's.
void StartupTest::choicesSurviveARestart() {
    // A place unlikely to be chosen by default, so that finding the window there again means it
    // was remembered.
    const QPoint place(123, 77);
    {
        // The first run lives in its own block, so its app and backend are gone before the second
        // are built. Only what was stored can pass from one to the other.
        StartOptions options;
        options.port = QStringLiteral("/dev/ttyUSB7");
        options.baud = 4800;
        options.parity = 1;
        VirtualClock clock;
        FakeSerialBackend backend(clock);
        CMeterMonitorApp app(options, backend, clock);
        ModalScript script;
        script.Then([](QWidget* w) {
            QTest::mouseClick(qobject_cast<CCommSettingsDlg*>(w)->GetDlgItem(IDOK), Qt::LeftButton);
        });
        script.Then([&](QWidget* w) {
            // Moved before the window is closed, so that the new place is the one it has at the
            // end of the run.
            w->move(place);
            auto* zh = w->findChild<QAction*>(QStringLiteral("actionLanguageZh"));
            auto* en = w->findChild<QAction*>(QStringLiteral("actionLanguageEn"));
            QVERIFY(zh && en);
            QVERIFY(zh->isChecked());
            // The choice is told and kept; this run stays Chinese.
            ModalScript told;
            // A second script is needed because the box comes up inside this step, while the outer
            // script is still busy with it. It has to be started before the action is triggered.
            told.AnswerBox();
            told.Start();
            en->trigger();
            QVERIFY(told.Done());
            // value(0) gives an empty string when no box came, so the check fails without reading
            // past the end of the list.
            QVERIFY(told.Texts().value(0).contains(u"英文"));
            // The menu's mark moves to English at once, although the texts of this run do not
            // change.
            QVERIFY(zh->isChecked() == false && en->isChecked());
            QTest::mouseClick(qobject_cast<CMeterMonitorDlg*>(w)->GetDlgItem(IDCANCEL),
                              Qt::LeftButton);
        });
        script.Start();
        app.InitInstance();
        QVERIFY(script.Done());
    }
    SettingsStore store;
    // With no --lang the stored choice decides. The next line shows that an option given on the
    // command line goes before it.
    QCOMPARE(StartLanguage({"metermonitor"}, store), Language::English);
    QCOMPARE(StartLanguage({"metermonitor", "--lang", "zh"}, store), Language::Chinese);

    StartOptions options;
    // Asks for the remembered port as preset. Without it the dialog would show 9600, no parity and
    // the default port, as rememberedPort checks.
    options.last = true;
    VirtualClock clock;
    FakeSerialBackend backend(clock);
    CMeterMonitorApp app(options, backend, clock);
    QPoint placed;
    ModalScript script;
    script.Then([&](QWidget* w) {
        auto* d = qobject_cast<CCommSettingsDlg*>(w);
        QVERIFY(d != nullptr);
        // 4800 and odd parity are the first run's options, neither of them a default, so they can
        // only come from what was stored.
        QCOMPARE(Checked(*d, IDC_BAUD_1200, IDC_BAUD_19200), QList<int>{IDC_BAUD_4800});
        QCOMPARE(Checked(*d, IDC_PARITY_NONE, IDC_PARITY_EVEN), QList<int>{IDC_PARITY_ODD});
        QCOMPARE(d->GetDlgItemText(IDC_COMM_PORT), QStringLiteral("/dev/ttyUSB7"));
        QTest::mouseClick(d->GetDlgItem(IDOK), Qt::LeftButton);
    });
    script.Then([&](QWidget* w) {
        // Read while the window is open, and compared after the run. The place must match exactly,
        // with no tolerance.
        placed = w->pos();
        QCOMPARE(qobject_cast<CMeterMonitorDlg*>(w)->GetDlgItemText(IDC_SLAVE_ADDR),
                 QStringLiteral("0"));
        QTest::mouseClick(qobject_cast<CMeterMonitorDlg*>(w)->GetDlgItem(IDCANCEL), Qt::LeftButton);
    });
    script.Start();
    app.InitInstance();
    QVERIFY(script.Done());
    // The remembered path must also be the device that is opened, not just the text shown in the
    // dialog.
    QCOMPARE(QString::fromStdString(backend.Device()), QStringLiteral("/dev/ttyUSB7"));
    QCOMPARE(placed, place);
}

// The tests start in Chinese; the titles, captions and port marks spelled out above depend on it.
MM_QTEST_MAIN(StartupTest, Language::Chinese)
#include "monitor_startup_test.moc"
