// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The texts the window and its dialogs show (UTF-8); the words of the kinds the program
// reports (failure reasons, the wiring check, frames, port errors, the journal's writes) are
// the rows of the words library's tables. Formats use printf conversions and are filled with
// CFormat.
//
// The Chinese text is the source: the translation tools collect each marked text under the
// context "Texts", and the user interface looks it up there when it shows it (Tr, TrText);
// the words library reads the same translation without it (EnglishText). Pure code hands the
// source text on untouched.

// Qt's own definition, for the libraries that do not include Qt.
#ifndef QT_TRANSLATE_NOOP
#define QT_TRANSLATE_NOOP(scope, x) x
#endif

namespace texts {

// The name carries no translation mark, so the translation tools do not collect it and it reads
// the same in each language. ReportPdf writes the same word as the PDF's creator from a literal of
// its own, which a change here does not reach.
inline constexpr const char* kProgramName = "metermonitor";
inline constexpr const char* kMainCaption =
    QT_TRANSLATE_NOOP("Texts", "Korvex智能电力检测仪---Brenmark(Ver2.0)");

// Port summary of edit 1057 (the scan writes the compact form).
inline constexpr const char* kSummaryPortBaud =
    QT_TRANSLATE_NOOP("Texts", "串行口: %s \r\n\r\n波特率: %d \r\n\r\n");
// The order of work matters for this and the other formats: look the format up first, then fill
// it. The catalogue holds the text with its conversions, so a sentence already filled would not be
// found there. Port "1" at 9600 gives "串行口:1", an empty line, "波特率:9600" and another empty line,
// so text appended after it starts a paragraph of its own.
inline constexpr const char* kSummaryPortBaudCompact =
    QT_TRANSLATE_NOOP("Texts", "串行口:%s\r\n\r\n波特率:%d\r\n\r\n");
// A gateway on the network in place of the serial port (%s is HOST:PORT).
inline constexpr const char* kSummaryGatewayBaud =
    QT_TRANSLATE_NOOP("Texts", "网关: %s \r\n\r\n波特率: %d \r\n\r\n");
// Takes the same arguments in the same order as kSummaryPortBaudCompact, text then integer, so a
// caller can choose between the two formats and fill either with one call.
inline constexpr const char* kSummaryGatewayBaudCompact =
    QT_TRANSLATE_NOOP("Texts", "网关:%s\r\n\r\n波特率:%d\r\n\r\n");
// A whole line with its label, where kParityWordNone is the bare word. A format must get the kind
// it is worded for: kConfirmGatewayLine takes this line and reads "波特率 9600、校验位:无校验 通讯", while
// kFindMeterStep supplies no label and takes the word.
inline constexpr const char* kParityNone = QT_TRANSLATE_NOOP("Texts", "校验位:无校验");
inline constexpr const char* kParityOdd = QT_TRANSLATE_NOOP("Texts", "校验位:奇校验");
inline constexpr const char* kParityEven = QT_TRANSLATE_NOOP("Texts", "校验位:偶校验");

// Other texts quote this label: kReportNothingPolled tells the user to click “运行”, and kHelp
// explains 运行/停止. Renaming the button means changing those texts, and their translations, as well.
inline constexpr const char* kRun = QT_TRANSLATE_NOOP("Texts", "运行");
inline constexpr const char* kStop = QT_TRANSLATE_NOOP("Texts", "停止");
// This goes into the %s of kConfirmAccuracy. Both texts are catalogue entries of their own, so
// each needs its own lookup before the two are joined; otherwise a translated sentence would
// contain the Chinese class.
inline constexpr const char* kAccuracy05 = QT_TRANSLATE_NOOP("Texts", "0.5级");
inline constexpr const char* kAccuracy02 = QT_TRANSLATE_NOOP("Texts", "0.2级");

// Alarm texts.
inline constexpr const char* kNormal = QT_TRANSLATE_NOOP("Texts", "正常");
inline constexpr const char* kUnderVoltage = QT_TRANSLATE_NOOP("Texts", "欠压");
inline constexpr const char* kOverVoltage = QT_TRANSLATE_NOOP("Texts", "过压");
inline constexpr const char* kUnderCurrent = QT_TRANSLATE_NOOP("Texts", "欠流");
inline constexpr const char* kOverCurrent = QT_TRANSLATE_NOOP("Texts", "过流");

// Command outcomes.
inline constexpr const char* kBaudOk = QT_TRANSLATE_NOOP("Texts", "改变波特率成功");
inline constexpr const char* kBaudFailed = QT_TRANSLATE_NOOP("Texts", "改变波特率不成功");
inline constexpr const char* kParityOk = QT_TRANSLATE_NOOP("Texts", "改变校验方式成功");
// Says just that the change of parity did not succeed. The kParityFailedHost texts begin with the
// same words and add what happened to this computer's port, which the user needs to know when the
// two ends may now differ.
inline constexpr const char* kParityFailed = QT_TRANSLATE_NOOP("Texts", "改变校验方式不成功");
// PT, CT and wiring each have a failure text of their own, so the user learns which of the three
// was not written. Success has one text for the whole group, kMeterParamsOk, which is true only
// when none of the three failed.
inline constexpr const char* kPtFailed = QT_TRANSLATE_NOOP("Texts", "设置PT不成功");
inline constexpr const char* kCtFailed = QT_TRANSLATE_NOOP("Texts", "设置CT不成功");
inline constexpr const char* kWiringFailed = QT_TRANSLATE_NOOP("Texts", "设置接线方式不成功");
inline constexpr const char* kMeterParamsOk = QT_TRANSLATE_NOOP("Texts", "设置仪表参数成功");
inline constexpr const char* kAddressFailed = QT_TRANSLATE_NOOP("Texts", "地址更新不成功");
inline constexpr const char* kFactoryInitOk = QT_TRANSLATE_NOOP("Texts", "仪表初始设置成功!");
inline constexpr const char* kFactoryInitFailed = QT_TRANSLATE_NOOP("Texts", "仪表初始设置不成功!");
inline constexpr const char* kReadFailed = QT_TRANSLATE_NOOP("Texts", "读取不成功");
inline constexpr const char* kUpdated = QT_TRANSLATE_NOOP("Texts", "更新成功");
// A parity write the meter did not confirm: the host has switched all the same.
inline constexpr const char* kParityFailedHostNone =
    QT_TRANSLATE_NOOP("Texts", "改变校验方式不成功\n本机串口已改为无校验");
// One full sentence for each parity, with nothing to fill in. The text chosen must name the parity
// the host port has moved to, not the one the meter had before.
inline constexpr const char* kParityFailedHostOdd =
    QT_TRANSLATE_NOOP("Texts", "改变校验方式不成功\n本机串口已改为奇校验");
inline constexpr const char* kParityFailedHostEven =
    QT_TRANSLATE_NOOP("Texts", "改变校验方式不成功\n本机串口已改为偶校验");
// The command that moves this computer's port alone, and its dialog's caption.
inline constexpr const char* kLocalPortOnly = QT_TRANSLATE_NOOP("Texts", "仅更改本机串口");
// The new values (address 1, 9600, no parity, the wiring mode) are written out in the sentence and
// not filled in from code. If the initialisation writes other values, this text and its
// translation must change with it, or the user confirms something else than what happens. The
// wiring mode is worded as in the first entry of kWiringModeNames. The compiler joins the adjacent
// literals, so the whole question is one catalogue entry.
inline constexpr const char* kConfirmFactoryInit =
    QT_TRANSLATE_NOOP("Texts",
                      "出厂初始化将改写仪表的设置：地址改为 1，波特率改为 9600，无校验，"
                      "接线方式改为 3相4线(非平衡)，并清除四项电能累计值，清除后无法恢复。\n"
                      "本机串口随后也改为 9600bps、无校验。\n\n确定要初始化吗？");
// %s is the class to be written ("0.5级" or "0.2级").
inline constexpr const char* kConfirmAccuracy =
    QT_TRANSLATE_NOOP("Texts", "修改精度将把仪表的精度等级改为 %s。\n\n确定要修改吗？");
// 通讯设置 on a gateway's line: %s the gateway (HOST:PORT), %d the baud rate, %s the parity line.
inline constexpr const char* kConfirmGatewayLine = QT_TRANSLATE_NOOP(
    "Texts",
    "仪表经网关 %s 连接。写入后仪表将以波特率 %d、%s 通讯，"
    "必须随后把网关串口一侧也改成相同的设置，否则网关再也收不到仪表的应答。\n\n确定要写入吗？");
// The four totals named here are the four energy entries of kQuantityNames: active and reactive,
// each forward and reverse. kConfirmFactoryInit warns of the loss of the same four.
inline constexpr const char* kConfirmClearEnergy = QT_TRANSLATE_NOOP(
    "Texts",
    "电能清零将永久清除仪表中的正向有功、负向有功、正向无功、负向无功四项电能累计值，"
    "清除后无法恢复。\n\n确定要清零吗？");

// Field prompts (data exchange).
inline constexpr const char* kPromptInteger =
    QT_TRANSLATE_NOOP("Texts", "请输入一个整数，或选择一个串行口设备。");
// Both bounds are unsigned, the lower one first. For the address box, which kHelp says takes 0 to
// 255, it reads "请输入一个介于 0 和 255 之间的整数。"
inline constexpr const char* kPromptRange =
    QT_TRANSLATE_NOOP("Texts", "请输入一个介于 %u 和 %u 之间的整数。");

// The cause of a port or file error the system names by its number (%d): its own wording is
// English.
inline constexpr const char* kPortSystemCause = QT_TRANSLATE_NOOP("Texts", "系统错误代码 %d");
// The port field of dialog 130.
inline constexpr const char* kPortFieldTip = QT_TRANSLATE_NOOP(
    "Texts",
    "串行口编号、设备路径，或网络上的 RS-485 网关：rtu+tcp://主机:端口（透明传输 RTU）、"
    "tcp://主机:端口（Modbus TCP）。经网关通讯时，波特率和校验位是网关串口一侧的设置。");

// The port of the last run at the head of the port drop-down (%s is the port).
inline constexpr const char* kLastPortMark = QT_TRANSLATE_NOOP("Texts", "%s (上次)");
// The remembered port is still offered when it was not found, with this mark, so that an unplugged
// converter does not make the last choice vanish without a word. The mark is for display and is
// not part of the port's name.
inline constexpr const char* kLastPortAbsent = QT_TRANSLATE_NOOP("Texts", "%s (上次，未找到)");
// The built-in simulated meter's device with --demo (%s is the device).
inline constexpr const char* kPortLabelSimulator = QT_TRANSLATE_NOOP("Texts", "%s (内置模拟仪表)");
// Detected ports in the port drop-down: the kernel's device name, then what it is.
inline constexpr const char* kPortLabelUsb = QT_TRANSLATE_NOOP("Texts", "%s（USB 转换器 %s）");
// For a converter that has no description to show. Filling kPortLabelUsb with an empty second text
// would leave a stray space inside its brackets.
inline constexpr const char* kPortLabelUsbPlain = QT_TRANSLATE_NOOP("Texts", "%s（USB 转换器）");
// The number is the one the port field accepts, which counts from 1 where the kernel counts from
// 0: ttyS0 is shown as "ttyS0（串行口 1）".
inline constexpr const char* kPortLabelBuiltIn = QT_TRANSLATE_NOOP("Texts", "%s（串行口 %d）");

// Start-up: demo mode and the command line (%s is the rejected value).
inline constexpr const char* kDemoFailed =
    QT_TRANSLATE_NOOP("Texts", "无法启动模拟仪表：%s\n请在“通讯设置”中选择一个真实的串行口。");
inline constexpr const char* kCmdDescription = QT_TRANSLATE_NOOP(
    "Texts", "Korvex智能电力检测仪 监测程序：三相电力仪表的 Modbus RTU 主站（RS-485）。");
inline constexpr const char* kCmdDemo =
    QT_TRANSLATE_NOOP("Texts", "演示模式：在程序内启动模拟仪表，并在通讯设置中预选它的设备。");
// Lists the forms the port may take: a number, a device path or one of two gateway schemes.
// kCmdBadPort repeats them for a rejected value, so a new form has to be added to both texts.
inline constexpr const char* kCmdPort =
    QT_TRANSLATE_NOOP("Texts",
                      "预选串行口：编号（1 即 /dev/ttyS0）或设备路径，例如 /dev/ttyUSB0；"
                      "或网关地址 rtu+tcp://主机:端口、tcp://主机:端口。");
inline constexpr const char* kCmdPortValue = QT_TRANSLATE_NOOP("Texts", "串行口");
// The five rates are repeated in kCmdBadBaud. Both lists must agree with what the option accepts,
// since neither is filled in from code.
inline constexpr const char* kCmdBaud =
    QT_TRANSLATE_NOOP("Texts", "预选波特率：1200、2400、4800、9600 或 19200。");
// Qt finds a translation by context and source text, and each text here has the same context.
// Equal Chinese texts therefore share one translation: this one, the name of the option's value,
// also serves kJournalFieldBaud, and kCmdParityValue serves kJournalFieldParity. The English must
// fit both places, or the two need different source texts.
inline constexpr const char* kCmdBaudValue = QT_TRANSLATE_NOOP("Texts", "波特率");
// The words none, odd and even are what the user types, so they must stay as they are in every
// translation; the Chinese in brackets explains them. The same holds for zh and en in kCmdLang.
inline constexpr const char* kCmdParity =
    QT_TRANSLATE_NOOP("Texts", "预选校验位：none（无校验）、odd（奇校验）或 even（偶校验）。");
inline constexpr const char* kCmdParityValue = QT_TRANSLATE_NOOP("Texts", "校验位");
inline constexpr const char* kCmdLang =
    QT_TRANSLATE_NOOP("Texts", "界面语言：zh（中文，默认）或 en（英文）。");
inline constexpr const char* kCmdLangValue = QT_TRANSLATE_NOOP("Texts", "语言");
inline constexpr const char* kCmdLast =
    QT_TRANSLATE_NOOP("Texts", "按上次记住的串行口、波特率和校验位预选通讯设置。");
inline constexpr const char* kCmdService =
    QT_TRANSLATE_NOOP("Texts", "维护模式：提供“维护”菜单（修改精度、出厂初始化）。");
inline constexpr const char* kCmdHelp = QT_TRANSLATE_NOOP("Texts", "显示本帮助后退出。");
inline constexpr const char* kCmdVersion = QT_TRANSLATE_NOOP("Texts", "显示版本号后退出。");
// %s is the program.
inline constexpr const char* kCmdUsage = QT_TRANSLATE_NOOP("Texts", "用法：%s [选项]");
inline constexpr const char* kCmdOptions = QT_TRANSLATE_NOOP("Texts", "选项：");
inline constexpr const char* kCmdBadLang =
    QT_TRANSLATE_NOOP("Texts", "语言 %s 无效：只能是 zh 或 en。");
inline constexpr const char* kCmdBadPort =
    QT_TRANSLATE_NOOP("Texts",
                      "串行口 %s 无效：请给出一个整数编号、以 / 开头的设备路径，"
                      "或 rtu+tcp:// 或 tcp:// 开头的网关地址。");
// The rejected value is filled in as text and not as a number, because it may not be a number at
// all: "--baud abc" has to be quoted back as "abc".
inline constexpr const char* kCmdBadBaud =
    QT_TRANSLATE_NOOP("Texts", "波特率 %s 无效：只能是 1200、2400、4800、9600 或 19200。");
inline constexpr const char* kCmdBadParity =
    QT_TRANSLATE_NOOP("Texts", "校验位 %s 无效：只能是 none、odd 或 even。");

inline constexpr const char* kHelpTitle = QT_TRANSLATE_NOOP("Texts", "帮助");
inline constexpr const char* kHelp = QT_TRANSLATE_NOOP(
    "Texts",
    "Korvex智能电力检测仪 监测程序 %s\n\n"
    "连接：用 USB-RS485 转换器把电脑接到仪表的 RS-485 端口（A 接 A，B 接 B）。"
    "启动时在“通讯设置”中选择串行口（编号或 /dev/ttyUSB0 这样的设备路径）、"
    "波特率和校验位，它们必须与仪表的设置一致。\n\n"
    "运行/停止：开始或停止读取仪表的测量数据。\n"
    "轮询地址：从 1 开始逐个地址查找仪表，找到后停止。经网关连接时，网关的应答比轮询地址的"
    "等待慢就找不到仪表，请用“设置 → 寻找仪表”。\n"
    "更改子机地址：修改仪表的通讯地址。\n"
    "通讯设置：修改仪表和本机的波特率、校验位，并重新打开串行口。\n"
    "仪表设置：写入 PT、CT 变比和接线方式。\n"
    "电能清零：清除仪表的四项电能累计值（需确认，无法恢复）。\n"
    "退出：关闭串行口并结束程序。在子机地址框中按回车键（地址须在 0 到 255 之间）或按 Esc 键，"
    "同样结束程序。\n\n"
    "菜单：\n"
    "查看 → 通讯监视：与仪表的每次交换，包括时间、发送和接收的字节、往返时间、"
    "帧的内容和结果；长帧可展开，复制和保存时总是整帧。\n"
    "查看 → 趋势图：所选测量值最近 10 分钟的曲线，以及最小值、最大值和平均值。\n"
    "查看 → 计数清零：状态栏的计数重新从 0 开始。\n"
    "查看 → 接线检查：按接线方式检查最近 5 次读数，给出结论和应检查的端子或设置。\n"
    "查看 → 调试记录：本程序和 meterctl 对仪表的每次写入，最新的在最上面："
    "写入内容、仪表是否确认，以及设置之前和之后的值；鼠标停在一行上可看到发送的帧和全部设置。"
    "记录保存在文件中，程序关闭后仍在。\n"
    "记录 → 开始记录到文件、停止记录：每次轮询（或每 1、10、60 秒的最后一次轮询）在 CSV "
    "文件中写一行（时间、地址、PT、CT 和 34 个测量值；轮询失败时写原因）。\n"
    "记录 → 调试报告…：把调试证书保存为 PDF 或 HTML 文件：接线检查结论，现场、配电柜、"
    "仪表位号和铭牌、调试人员和客户，最后一次读数（SI 单位）和签字栏；其后是检查明细、"
    "仪表参数、对该仪表自程序启动（或所选时间）以来的写入记录和通讯统计；"
    "报告只用已轮询到的数据，不向仪表发送任何数据。\n"
    "设置 → 寻找仪表…：依次试各种通讯设置下的地址，常见的设置在前，找到后设置子机地址和"
    "本机串口；已知的波特率或校验位、地址范围和每个地址的等待可以先选好（会记住），"
    "进度中显示还需的时间。经网关连接时只查找地址（波特率和校验位是网关的设置），"
    "等待默认 1500 ms，网关答复异常 11 表示该地址没有仪表。\n"
    "设置 → 依次设置地址…：新仪表一台接一台接到地址 1，每台设为下一个地址并在新地址读回验证，"
    "逐台记入调试记录；两台同在地址 1 时不写入。\n"
    "设置 → 仅更改本机串口：只按所选设置重新打开本机串口，不向仪表发送任何数据"
    "（仪表已是其他通讯设置时使用）。\n"
    "设置 → 界面语言：中文或英文，下次启动程序时生效。\n"
    "维护（以 --service 启动时）：修改精度、出厂初始化。\n\n"
    "状态栏：指示灯绿色表示上一次轮询收到了测量数据；橙黄色表示收到了，"
    "但之前跳过了一些字节（干扰、回波或迟到的数据）；红色表示没有收到；灰色表示没有轮询。"
    "旁边是状态栏自己的轮询次数、失败次数和失败率，查找地址时的已搜索地址数，"
    "以及最后应答的时间；右端是最近一次轮询读到的 PT、CT 和接线方式；"
    "下面一行说明上一次失败的原因和应检查什么。"
    "右键点击状态栏可将计数清零。");

// Menu bar of the main window.
inline constexpr const char* kMenuView = QT_TRANSLATE_NOOP("Texts", "查看(&V)");
// The letter after & is the item's keyboard mnemonic, which Qt underlines. Letters must differ
// within one menu, not across menus. The view menu uses T, G, W, J and R, so its R
// (kMenuResetCounts) does not collide with the R of kMenuReport, which is in the 记录 menu. A
// translation has to keep its letters distinct in the same way.
inline constexpr const char* kMenuTraffic = QT_TRANSLATE_NOOP("Texts", "通讯监视(&T)");
inline constexpr const char* kMenuTrend = QT_TRANSLATE_NOOP("Texts", "趋势图(&G)");
inline constexpr const char* kMenuLog = QT_TRANSLATE_NOOP("Texts", "记录(&L)");
// The dots at the end tell the user that something is still asked, here the file, before anything
// happens. kMenuLogStop acts at once and has none.
inline constexpr const char* kMenuLogStart = QT_TRANSLATE_NOOP("Texts", "开始记录到文件(&S)…");
inline constexpr const char* kMenuLogStop = QT_TRANSLATE_NOOP("Texts", "停止记录(&E)");

// The commissioning report (记录 menu); its dialog's and its own texts are res/ReportTexts.h.
inline constexpr const char* kMenuReport = QT_TRANSLATE_NOOP("Texts", "调试报告(&R)…");

// Command menus: the settings of this computer, and the maintenance commands (--service).
inline constexpr const char* kMenuSettings = QT_TRANSLATE_NOOP("Texts", "设置(&S)");
inline constexpr const char* kMenuLocalPort = QT_TRANSLATE_NOOP("Texts", "仅更改本机串口(&P)…");
// The search for a meter whose address and line settings are unknown (设置 menu).
inline constexpr const char* kMenuFindMeter = QT_TRANSLATE_NOOP("Texts", "寻找仪表(&F)…");
inline constexpr const char* kFindMeterTitle = QT_TRANSLATE_NOOP("Texts", "寻找仪表");
inline constexpr const char* kFindMeterCancel = QT_TRANSLATE_NOOP("Texts", "取消");
// Its dialog: what is known already, the addresses, each probe's wait, and the plan's time.
inline constexpr const char* kFindMeterStart = QT_TRANSLATE_NOOP("Texts", "开始");
inline constexpr const char* kFindMeterBaud = QT_TRANSLATE_NOOP("Texts", "波特率：");
inline constexpr const char* kFindMeterParity = QT_TRANSLATE_NOOP("Texts", "校验位：");
inline constexpr const char* kFindMeterAll = QT_TRANSLATE_NOOP("Texts", "全部");
inline constexpr const char* kFindMeterAddresses = QT_TRANSLATE_NOOP("Texts", "地址：");
inline constexpr const char* kFindMeterAddressTo = QT_TRANSLATE_NOOP("Texts", "至");
inline constexpr const char* kFindMeterWait = QT_TRANSLATE_NOOP("Texts", "每个地址等待：");
inline constexpr const char* kFindMeterMs = QT_TRANSLATE_NOOP("Texts", " ms");
inline constexpr const char* kFindMeterWaitTip =
    QT_TRANSLATE_NOOP("Texts",
                      "等待仪表应答的时间；应答一到就试下一个地址。已开始的应答总会等到 %u ms。"
                      "仪表应答比这更慢时会被漏掉。");
inline constexpr const char* kFindMeterKnownTip =
    QT_TRANSLATE_NOOP("Texts", "已知仪表的波特率或校验位时选中它，查找会快得多");
// Through a gateway: its serial side is the gateway's own setting.
inline constexpr const char* kFindMeterGatewayNote =
    QT_TRANSLATE_NOOP("Texts",
                      "（网关）只查找地址：波特率和校验位是网关串口一侧的设置，"
                      "要在网关上修改；每个地址的答复来自网关。");
// %d settings x %d addresses, the time (kFindMeterSeconds or kFindMeterMinutes).
inline constexpr const char* kFindMeterPlan =
    QT_TRANSLATE_NOOP("Texts", "%d 种通讯设置 × %d 个地址：全部试完约需 %s。");
inline constexpr const char* kFindMeterPlanGateway =
    QT_TRANSLATE_NOOP("Texts", "（网关）%d 个地址：全部试完约需 %s。");
inline constexpr const char* kFindMeterSeconds = QT_TRANSLATE_NOOP("Texts", "%d 秒");
inline constexpr const char* kFindMeterMinutes = QT_TRANSLATE_NOOP("Texts", "%d 分钟");
// The progress: baud, parity words, address, the time left.
inline constexpr const char* kFindMeterStep =
    QT_TRANSLATE_NOOP("Texts", "正在寻找仪表：%d 波特，%s，地址 %d\n还需约 %s");
inline constexpr const char* kFindMeterStepGateway =
    QT_TRANSLATE_NOOP("Texts", "正在寻找仪表（网关）：地址 %d\n还需约 %s");
inline constexpr const char* kFindMeterFound = QT_TRANSLATE_NOOP(
    "Texts", "在地址 %d 找到仪表（%d 波特，%s）。\n本机串口已改为这些设置。\n\n现在开始轮询吗？");
// Found at the line settings already in force.
inline constexpr const char* kFindMeterFoundHere =
    QT_TRANSLATE_NOOP("Texts", "在地址 %d 找到仪表（%d 波特，%s）。\n\n现在开始轮询吗？");
inline constexpr const char* kFindMeterFoundGateway =
    QT_TRANSLATE_NOOP("Texts", "在地址 %d 找到仪表（网关）。\n\n现在开始轮询吗？");
// %d settings, addresses %d to %d.
inline constexpr const char* kFindMeterNone =
    QT_TRANSLATE_NOOP("Texts",
                      "在 %d 种通讯设置下，地址 %d 至 %d "
                      "都没有仪表应答。\n请检查接线和仪表电源。\n本机串口已恢复原来的设置。");
inline constexpr const char* kFindMeterNoneGateway =
    QT_TRANSLATE_NOOP("Texts",
                      "（网关）地址 %d 至 %d 都没有仪表应答。\n请检查接线、仪表电源，"
                      "以及网关串口的波特率和校验位是否与仪表一致。");
// The first %d addresses all got exception 10 from the gateway.
inline constexpr const char* kFindMeterNoPath =
    QT_TRANSLATE_NOOP("Texts",
                      "（网关）前 %d 个地址都得到网关的异常 10（网关路径不可用）："
                      "网关没有通往这些子机地址的串口。\n请检查网关的串口设置和地址映射。");
inline constexpr const char* kParityWordNone = QT_TRANSLATE_NOOP("Texts", "无校验");
inline constexpr const char* kParityWordOdd = QT_TRANSLATE_NOOP("Texts", "奇校验");
inline constexpr const char* kParityWordEven = QT_TRANSLATE_NOOP("Texts", "偶校验");
inline constexpr const char* kMenuLanguage = QT_TRANSLATE_NOOP("Texts", "界面语言(&A)");
inline constexpr const char* kLanguageChinese = QT_TRANSLATE_NOOP("Texts", "中文");
inline constexpr const char* kLanguageEnglish = QT_TRANSLATE_NOOP("Texts", "英文");
// %s is the language chosen.
inline constexpr const char* kLanguageNextStart =
    QT_TRANSLATE_NOOP("Texts", "下次启动程序时，界面语言将改为%s。");
inline constexpr const char* kMenuMaintenance = QT_TRANSLATE_NOOP("Texts", "维护(&M)");
inline constexpr const char* kMenuAccuracy = QT_TRANSLATE_NOOP("Texts", "修改精度(&A)…");
inline constexpr const char* kMenuFactoryInit = QT_TRANSLATE_NOOP("Texts", "出厂初始化(&F)…");

// Status strip under the main window, with its own counts: timer-1 ticks, the failed ones
// and their share, and the probes of the scan.
inline constexpr const char* kStripTicks = QT_TRANSLATE_NOOP("Texts", "轮询次数：%lld");
inline constexpr const char* kStripFailed = QT_TRANSLATE_NOOP("Texts", "失败：%lld");
inline constexpr const char* kStripShare = QT_TRANSLATE_NOOP("Texts", "失败率：%.1f%%");
inline constexpr const char* kStripProbes = QT_TRANSLATE_NOOP("Texts", "已搜索 %lld 个地址");
inline constexpr const char* kStripLastReply = QT_TRANSLATE_NOOP("Texts", "最后应答：%s");
inline constexpr const char* kStripNoReplyYet = QT_TRANSLATE_NOOP("Texts", "最后应答：无");
inline constexpr const char* kStripPortClosed = QT_TRANSLATE_NOOP("Texts", "串行口未打开");
inline constexpr const char* kStripGatewayClosed = QT_TRANSLATE_NOOP("Texts", "网关未连接");
inline constexpr const char* kStripStopped = QT_TRANSLATE_NOOP("Texts", "轮询未运行");
inline constexpr const char* kStripWaiting = QT_TRANSLATE_NOOP("Texts", "等待应答");
inline constexpr const char* kStripHealthy = QT_TRANSLATE_NOOP("Texts", "通讯正常");
// %d is the number of bytes the search passed over before the reply.
inline constexpr const char* kStripSkipped = QT_TRANSLATE_NOOP(
    "Texts", "收到测量数据，但找到应答前跳过了 %d 个字节（干扰、回波或迟到的数据）");
inline constexpr const char* kStripLastFailure = QT_TRANSLATE_NOOP("Texts", "%s；上次失败：%s");
inline constexpr const char* kStripLogging = QT_TRANSLATE_NOOP("Texts", "正在记录：%s");
// Logging one row per %d seconds to the file %s.
inline constexpr const char* kStripLoggingEvery =
    QT_TRANSLATE_NOOP("Texts", "正在记录（每 %d 秒一行）：%s");
// The meter's settings as last polled: PT, CT and the wiring mode (kWiringModeNames).
inline constexpr const char* kStripMeterSettings = QT_TRANSLATE_NOOP("Texts", "PT %u · CT %u · %s");
inline constexpr const char* kStripWiringCode = QT_TRANSLATE_NOOP("Texts", "接线方式代码 %d");
inline constexpr const char* kStripMeterSettingsTip =
    QT_TRANSLATE_NOOP("Texts", "仪表的 PT、CT 和接线方式，为最近一次轮询读到的值");
// After a successful address change, in place of a message box.
inline constexpr const char* kStripAddressChanged = QT_TRANSLATE_NOOP("Texts", "地址已改为 %d");
inline constexpr const char* kStripScanning = QT_TRANSLATE_NOOP("Texts", "正在轮询地址，查找仪表");
// Through a gateway 轮询地址 keeps its own short wait, which a gateway's round trip outlasts.
inline constexpr const char* kStripScanningGateway =
    QT_TRANSLATE_NOOP("Texts",
                      "正在轮询地址（网关）：网关的应答比轮询地址的等待慢时找不到仪表，"
                      "请用“设置 → 寻找仪表”查找");
// %d is the address that answered.
inline constexpr const char* kStripFound = QT_TRANSLATE_NOOP("Texts", "在地址 %d 找到仪表");
// After a pass over every address without an answer: the baud rate, the parity words, and
// what to try (kAdviceSilentPass), the search over every line setting among it.
inline constexpr const char* kStripSilentPass =
    QT_TRANSLATE_NOOP("Texts", "在 %d bps、%s下没有地址应答：%s");
inline constexpr const char* kAdviceSilentPass =
    QT_TRANSLATE_NOOP("Texts",
                      "请检查接线和仪表电源；仪表若是其他波特率或校验位，请用“设置 → "
                      "寻找仪表”查找，或用“设置 → 仅更改本机串口”换用");
// Polls in a row without a reply (%d), the baud rate, the parity words.
inline constexpr const char* kStripSilentPolls =
    QT_TRANSLATE_NOOP("Texts",
                      "连续 %d 次轮询无应答（本机 %d bps、%s）：请检查接线、子机地址和仪表电源；"
                      "仪表若是其他地址、波特率或校验位，请用“设置 → 寻找仪表”查找");
inline constexpr const char* kStripSilentPollsGateway = QT_TRANSLATE_NOOP(
    "Texts",
    "经网关连续 %d 次轮询无应答（网关串口 %d bps、%s）：请检查接线、子机地址、仪表电源"
    "和网关串口的设置；仪表若是其他地址，请用“设置 → 寻找仪表”查找");
inline constexpr const char* kMenuResetCounts = QT_TRANSLATE_NOOP("Texts", "计数清零(&R)");
inline constexpr const char* kLampGood =
    QT_TRANSLATE_NOOP("Texts", "通讯正常：上一次轮询收到了测量数据");
inline constexpr const char* kLampBad =
    QT_TRANSLATE_NOOP("Texts", "通讯失败：上一次轮询没有收到测量数据");
inline constexpr const char* kLampOff =
    QT_TRANSLATE_NOOP("Texts", "没有轮询：轮询未运行或串行口未打开");
inline constexpr const char* kLampOffGateway =
    QT_TRANSLATE_NOOP("Texts", "没有轮询：轮询未运行或网关未连接");

// Traffic view. A line: time, what, byte count, round trip, summary, the bytes; the same
// columns in the view.
inline constexpr const char* kTrafficTitle = QT_TRANSLATE_NOOP("Texts", "通讯监视");
inline constexpr const char* kTrafficByteCount = QT_TRANSLATE_NOOP("Texts", "%d 字节");
inline constexpr const char* kTrafficRoundTrip = QT_TRANSLATE_NOOP("Texts", "往返 %u ms");
// The bare figure for the view, where the column heading says what it is. kTrafficRoundTrip
// carries the word itself because a line of text has no heading.
inline constexpr const char* kTrafficRoundTripMs = QT_TRANSLATE_NOOP("Texts", "%u ms");
inline constexpr const char* kTrafficSend = QT_TRANSLATE_NOOP("Texts", "发送");
inline constexpr const char* kTrafficReceive = QT_TRANSLATE_NOOP("Texts", "接收");
inline constexpr const char* kTrafficDiscard = QT_TRANSLATE_NOOP("Texts", "丢弃");
inline constexpr const char* kTrafficVerdict = QT_TRANSLATE_NOOP("Texts", "结果");
// A verdict and its mark: the reply it missed turned up later.
inline constexpr const char* kTrafficMarked = QT_TRANSLATE_NOOP("Texts", "%s（%s）");
// Goes into the second %s of kTrafficMarked and tells which of two ways a late reply ended. Here
// the next receive found it; with kTrafficLateFlushed it was thrown away before the next request.
// The verdict stays in front: "无应答（迟到，在下一次接收中找到）".
inline constexpr const char* kTrafficLateCollected =
    QT_TRANSLATE_NOOP("Texts", "迟到，在下一次接收中找到");
inline constexpr const char* kTrafficLateFlushed =
    QT_TRANSLATE_NOOP("Texts", "迟到，被下一次清空丢弃");
inline constexpr const char* kTrafficColumnTime = QT_TRANSLATE_NOOP("Texts", "时间");
inline constexpr const char* kTrafficColumnWhat = QT_TRANSLATE_NOOP("Texts", "事件");
inline constexpr const char* kTrafficColumnBytes = QT_TRANSLATE_NOOP("Texts", "字节");
inline constexpr const char* kTrafficColumnRoundTrip = QT_TRANSLATE_NOOP("Texts", "往返");
inline constexpr const char* kTrafficColumnSummary = QT_TRANSLATE_NOOP("Texts", "内容");
inline constexpr const char* kTrafficColumnFrame = QT_TRANSLATE_NOOP("Texts", "帧");
inline constexpr const char* kTrafficExpandTip =
    QT_TRANSLATE_NOOP("Texts", "双击或点击行首的箭头可展开整帧");

inline constexpr const char* kTrafficCount = QT_TRANSLATE_NOOP("Texts", "共 %d 次交换");
inline constexpr const char* kTrafficPausedNote =
    QT_TRANSLATE_NOOP("Texts", "（已暂停：新的交换不记录）");
inline constexpr const char* kPause = QT_TRANSLATE_NOOP("Texts", "暂停");
inline constexpr const char* kResume = QT_TRANSLATE_NOOP("Texts", "继续");
inline constexpr const char* kClear = QT_TRANSLATE_NOOP("Texts", "清除");
inline constexpr const char* kCopy = QT_TRANSLATE_NOOP("Texts", "复制");
inline constexpr const char* kSave = QT_TRANSLATE_NOOP("Texts", "保存…");
inline constexpr const char* kClose = QT_TRANSLATE_NOOP("Texts", "关闭");
inline constexpr const char* kTrafficSaveTitle = QT_TRANSLATE_NOOP("Texts", "保存通讯记录");
inline constexpr const char* kTrafficSaveFilter = QT_TRANSLATE_NOOP("Texts", "文本文件 (*.txt)");
inline constexpr const char* kSaveFailed =
    QT_TRANSLATE_NOOP("Texts", "无法写入文件 %s：%s。\n请选择其他文件夹或文件名。");

// Logging to a CSV file.
inline constexpr const char* kLogPickTitle = QT_TRANSLATE_NOOP("Texts", "记录到 CSV 文件");
inline constexpr const char* kLogFile = QT_TRANSLATE_NOOP("Texts", "文件：");
inline constexpr const char* kLogBrowse = QT_TRANSLATE_NOOP("Texts", "浏览…");
inline constexpr const char* kLogInterval = QT_TRANSLATE_NOOP("Texts", "记录间隔：");
inline constexpr const char* kLogEveryPoll = QT_TRANSLATE_NOOP("Texts", "每次轮询");
// One row per %d seconds.
inline constexpr const char* kLogEverySeconds = QT_TRANSLATE_NOOP("Texts", "每 %d 秒");
inline constexpr const char* kLogIntervalNote =
    QT_TRANSLATE_NOOP("Texts", "按间隔记录时，每个间隔只写入其中最后一次轮询的结果，不做平均。");
inline constexpr const char* kLogFilter = QT_TRANSLATE_NOOP("Texts", "CSV 文件 (*.csv)");
inline constexpr const char* kLogOpenFailed =
    QT_TRANSLATE_NOOP("Texts", "无法打开记录文件 %s：%s。\n请选择其他文件或文件夹。");
inline constexpr const char* kLogOtherColumns =
    QT_TRANSLATE_NOOP("Texts", "%s 的列与本程序所写的记录不同，不在其后追加。\n记录写入 %s。");
inline constexpr const char* kLogWriteFailed = QT_TRANSLATE_NOOP(
    "Texts",
    "写入记录文件 %s 失败：%s。\n记录已停止，轮询继续进行。请检查磁盘空间或 U 盘，"
    "然后重新开始记录。");
// Causes of a file error.
inline constexpr const char* kFileNoSpace = QT_TRANSLATE_NOOP("Texts", "磁盘已满");
inline constexpr const char* kFileNoPermission = QT_TRANSLATE_NOOP("Texts", "没有写入权限");
inline constexpr const char* kFileReadOnly = QT_TRANSLATE_NOOP("Texts", "文件系统是只读的");
inline constexpr const char* kFileNoFolder = QT_TRANSLATE_NOOP("Texts", "文件夹不存在");
inline constexpr const char* kFileTooLarge = QT_TRANSLATE_NOOP("Texts", "文件太大");
inline constexpr const char* kFileIo =
    QT_TRANSLATE_NOOP("Texts", "输入输出错误（存储设备可能已被拔出）");
inline constexpr const char* kFileIsFolder = QT_TRANSLATE_NOOP("Texts", "这是一个文件夹");

// Trend window.
inline constexpr const char* kTrendTitle = QT_TRANSLATE_NOOP("Texts", "趋势图");
inline constexpr const char* kTrendPick = QT_TRANSLATE_NOOP("Texts", "选择要显示的量：");
// The ten minutes are fixed in the wording, here and in kHelp. If the window's time span changes,
// both texts have to follow.
inline constexpr const char* kTrendSpan = QT_TRANSLATE_NOOP("Texts", "最近 10 分钟");
inline constexpr const char* kTrendSavePng = QT_TRANSLATE_NOOP("Texts", "保存图片…");
inline constexpr const char* kTrendSaveTitle = QT_TRANSLATE_NOOP("Texts", "保存趋势图");
inline constexpr const char* kTrendSaveFilter = QT_TRANSLATE_NOOP("Texts", "PNG 图片 (*.png)");
// Has room for the file but not for a cause, unlike kSaveFailed, so the two formats take different
// argument lists.
inline constexpr const char* kSavePictureFailed =
    QT_TRANSLATE_NOOP("Texts", "无法把图片保存为 %s。\n请选择其他文件夹或文件名。");
inline constexpr const char* kTrendColumnName = QT_TRANSLATE_NOOP("Texts", "量");
inline constexpr const char* kTrendColumnMin = QT_TRANSLATE_NOOP("Texts", "最小");
inline constexpr const char* kTrendColumnMax = QT_TRANSLATE_NOOP("Texts", "最大");
inline constexpr const char* kTrendColumnMean = QT_TRANSLATE_NOOP("Texts", "平均");
inline constexpr const char* kTrendColumnUnit = QT_TRANSLATE_NOOP("Texts", "单位");
inline constexpr const char* kTrendTime = QT_TRANSLATE_NOOP("Texts", "时间");
inline constexpr const char* kTrendFactor = QT_TRANSLATE_NOOP("Texts", "功率因数");
inline constexpr const char* kTrendNoValue = QT_TRANSLATE_NOOP("Texts", "—");

// Wiring check window; its kinds' words are words/WiringWords.cpp's.
inline constexpr const char* kMenuWiring = QT_TRANSLATE_NOOP("Texts", "接线检查(&W)");
inline constexpr const char* kWiringTitle = QT_TRANSLATE_NOOP("Texts", "接线检查");
inline constexpr const char* kWiringColumnCheck = QT_TRANSLATE_NOOP("Texts", "检查项目");
inline constexpr const char* kWiringColumnSubject = QT_TRANSLATE_NOOP("Texts", "对象");
inline constexpr const char* kWiringColumnVerdict = QT_TRANSLATE_NOOP("Texts", "结论");
inline constexpr const char* kWiringColumnFigure = QT_TRANSLATE_NOOP("Texts", "指标");
inline constexpr const char* kWiringColumnMeasured = QT_TRANSLATE_NOOP("Texts", "测量值");
inline constexpr const char* kWiringColumnLimit = QT_TRANSLATE_NOOP("Texts", "限值");
inline constexpr const char* kWiringColumnAdvice = QT_TRANSLATE_NOOP("Texts", "建议");
// The wiring mode's name, the number of readings, the load.
inline constexpr const char* kWiringSummary =
    QT_TRANSLATE_NOOP("Texts", "%s，最近 %d 次读数的中位数，负荷 %s；%s");
inline constexpr const char* kWiringSummaryOne =
    QT_TRANSLATE_NOOP("Texts", "%s，一次读数，负荷 %s；%s");
inline constexpr const char* kWiringResult = QT_TRANSLATE_NOOP("Texts", "结论：%s");
inline constexpr const char* kWiringWaiting =
    QT_TRANSLATE_NOOP("Texts", "还没有测量数据：轮询收到测量数据后即开始检查。");
inline constexpr const char* kWiringUnknownMode =
    QT_TRANSLATE_NOOP("Texts", "仪表报告的接线方式代码 %d 未知，无法检查。");
// What the check judges by: the CTs' rated secondary and the site's nominal line voltage.
inline constexpr const char* kWiringRatedSecondary = QT_TRANSLATE_NOOP("Texts", "CT额定二次：");
inline constexpr const char* kWiringNominal = QT_TRANSLATE_NOOP("Texts", "标称线电压：");
inline constexpr const char* kWiringNominalNone = QT_TRANSLATE_NOOP("Texts", "标准电压");
inline constexpr const char* kWiringNominalBad =
    QT_TRANSLATE_NOOP("Texts", "标称线电压应为 0.1～1000 kV 的数：现按标准电压判断");
// A result the last readings gave, once the meter stops answering or polling stops; the time of
// the last reading.
inline constexpr const char* kWiringOldSilent =
    QT_TRANSLATE_NOOP("Texts", "旧结果：仪表不再应答，最后读数于 %s");
inline constexpr const char* kWiringOldStopped =
    QT_TRANSLATE_NOOP("Texts", "旧结果：轮询已停止，最后读数于 %s");
inline constexpr const char* kWiringSuspect = QT_TRANSLATE_NOOP("Texts", "可疑");
inline constexpr const char* kWiringNotMeasured = QT_TRANSLATE_NOOP("Texts", "未测量");
// The diagram's columns (the third is kFigureActivePower).
inline constexpr const char* kWiringDiagramVolts = QT_TRANSLATE_NOOP("Texts", "电压");
inline constexpr const char* kWiringDiagramAmps = QT_TRANSLATE_NOOP("Texts", "电流");
inline constexpr const char* kWiringDiagramLines = QT_TRANSLATE_NOOP("Texts", "线电压");
// The wiring modes by code, as dialog 131 names them.
inline constexpr const char* kWiringModeNames[] = {
    QT_TRANSLATE_NOOP("Texts", "3相4线(非平衡)"), QT_TRANSLATE_NOOP("Texts", "单相2线"),
    QT_TRANSLATE_NOOP("Texts", "3相3线(非平衡)"), QT_TRANSLATE_NOOP("Texts", "3相3线(平衡)"),
    QT_TRANSLATE_NOOP("Texts", "单相3线"),        QT_TRANSLATE_NOOP("Texts", "3相4线(平衡)"),
};

// The journal of writes to the meter (查看 → 调试记录) and its failure in the status strip.
inline constexpr const char* kMenuJournal = QT_TRANSLATE_NOOP("Texts", "调试记录(&J)");
inline constexpr const char* kJournalTitle = QT_TRANSLATE_NOOP("Texts", "调试记录");
inline constexpr const char* kJournalColumnTime = QT_TRANSLATE_NOOP("Texts", "时间");
inline constexpr const char* kJournalColumnProgram = QT_TRANSLATE_NOOP("Texts", "程序");
inline constexpr const char* kJournalColumnPort = QT_TRANSLATE_NOOP("Texts", "串行口与通讯设置");
inline constexpr const char* kJournalColumnAddress = QT_TRANSLATE_NOOP("Texts", "地址");
inline constexpr const char* kJournalColumnAsked = QT_TRANSLATE_NOOP("Texts", "写入内容");
inline constexpr const char* kJournalColumnConfirmed = QT_TRANSLATE_NOOP("Texts", "仪表确认");
inline constexpr const char* kJournalColumnChange = QT_TRANSLATE_NOOP("Texts", "之前 → 之后");
// %s is the journal file.
inline constexpr const char* kJournalFile = QT_TRANSLATE_NOOP("Texts", "记录文件：%s");
inline constexpr const char* kJournalEmpty =
    QT_TRANSLATE_NOOP("Texts", "还没有记录。本程序或 meterctl 每次写入仪表，都会在这里留下一行。");
inline constexpr const char* kJournalCount =
    QT_TRANSLATE_NOOP("Texts", "共 %d 次写入，最新的在最上面");
// %d lines of the file are not journal lines (cut short, or another program's).
inline constexpr const char* kJournalLeftOut =
    QT_TRANSLATE_NOOP("Texts", "有 %d 行不是调试记录（不完整或不是本程序写的），未显示");
inline constexpr const char* kJournalReadFailed =
    QT_TRANSLATE_NOOP("Texts", "无法读取调试记录：%s");
inline constexpr const char* kJournalNoFolder =
    QT_TRANSLATE_NOOP("Texts", "（没有可用的文件夹：XDG_DATA_HOME 和 HOME 都未设置）");
// The strip, once, when a line cannot be written: the cause, and in its tip the file too.
inline constexpr const char* kJournalWriteFailed =
    QT_TRANSLATE_NOOP("Texts", "调试记录无法写入（%s），写入仪表照常进行");
inline constexpr const char* kJournalWriteFailedTip =
    QT_TRANSLATE_NOOP("Texts", "调试记录 %s 无法写入（%s）：写入仪表照常进行，但不留记录");
// A step of a fixed sequence: what, the step, the steps.
inline constexpr const char* kJournalStep = QT_TRANSLATE_NOOP("Texts", "%s（第 %d/%d 步）");
// The settings before and after.
inline constexpr const char* kJournalFieldChange = QT_TRANSLATE_NOOP("Texts", "%s %s → %s");
inline constexpr const char* kJournalFieldValue = QT_TRANSLATE_NOOP("Texts", "%s %s");
inline constexpr const char* kJournalSeparator = QT_TRANSLATE_NOOP("Texts", "，");
inline constexpr const char* kJournalUnchanged = QT_TRANSLATE_NOOP("Texts", "设置无变化");
inline constexpr const char* kJournalUnknownValue = QT_TRANSLATE_NOOP("Texts", "？");
inline constexpr const char* kJournalNotConfirmedByPoll =
    QT_TRANSLATE_NOOP("Texts", "未经轮询确认");
inline constexpr const char* kJournalNoPollYet = QT_TRANSLATE_NOOP("Texts", "尚无轮询结果");
inline constexpr const char* kJournalAfterNotRead = QT_TRANSLATE_NOOP("Texts", "之后未读到设置");
inline constexpr const char* kJournalDetailFrame = QT_TRANSLATE_NOOP("Texts", "发送的帧：%s");
inline constexpr const char* kJournalDetailBefore = QT_TRANSLATE_NOOP("Texts", "之前：%s");
inline constexpr const char* kJournalDetailAfter = QT_TRANSLATE_NOOP("Texts", "之后：%s");
inline constexpr const char* kJournalDetailPolled =
    QT_TRANSLATE_NOOP("Texts", "之后（%s 的轮询）：%s");
inline constexpr const char* kJournalDetailNone = QT_TRANSLATE_NOOP("Texts", "未知");
inline constexpr const char* kJournalFieldAddress = QT_TRANSLATE_NOOP("Texts", "地址");
inline constexpr const char* kJournalFieldWiring = QT_TRANSLATE_NOOP("Texts", "接线方式");
inline constexpr const char* kJournalFieldPt = QT_TRANSLATE_NOOP("Texts", "PT");
inline constexpr const char* kJournalFieldCt = QT_TRANSLATE_NOOP("Texts", "CT");
inline constexpr const char* kJournalFieldAccuracy = QT_TRANSLATE_NOOP("Texts", "精度");
inline constexpr const char* kJournalFieldBaud = QT_TRANSLATE_NOOP("Texts", "波特率");
inline constexpr const char* kJournalFieldParity = QT_TRANSLATE_NOOP("Texts", "校验位");
inline constexpr const char* kJournalFieldExponent = QT_TRANSLATE_NOOP("Texts", "小数点位置");
inline constexpr const char* kJournalFieldByte11 = QT_TRANSLATE_NOOP("Texts", "显示字节");
inline constexpr const char* kJournalWiringCode = QT_TRANSLATE_NOOP("Texts", "代码 %s");

// The 34 measured quantities by the key of their decoding.
struct QuantityName {
    // An ASCII identifier that is matched and not shown. It carries no translation mark, so it
    // stays the same in each language; it must equal the decoding's key exactly, or the quantity
    // finds no name.
    const char* key;
    // The Chinese source text, not yet translated. Code that shows it to the user has to pass it
    // through the lookup first.
    const char* name;
};
// Each phase has seven entries in the same order, followed by 13 for the meter as a whole: 3 × 7 +
// 13 = 34. The line voltage listed with a phase is the one that ends at it, CA with A, AB with B
// and BC with C, so a name must be found by key and not worked out from the phase. There is no end
// mark; a loop has to use the array's size.
inline constexpr QuantityName kQuantityNames[] = {
    {"voltage_a", QT_TRANSLATE_NOOP("Texts", "A相电压")},
    {"line_voltage_ca", QT_TRANSLATE_NOOP("Texts", "CA线电压")},
    {"current_a", QT_TRANSLATE_NOOP("Texts", "A相电流")},
    {"active_power_a", QT_TRANSLATE_NOOP("Texts", "A相有功功率")},
    {"power_factor_a", QT_TRANSLATE_NOOP("Texts", "A相功率因数")},
    {"reactive_power_a", QT_TRANSLATE_NOOP("Texts", "A相无功功率")},
    {"apparent_power_a", QT_TRANSLATE_NOOP("Texts", "A相视在功率")},
    {"voltage_b", QT_TRANSLATE_NOOP("Texts", "B相电压")},
    {"line_voltage_ab", QT_TRANSLATE_NOOP("Texts", "AB线电压")},
    {"current_b", QT_TRANSLATE_NOOP("Texts", "B相电流")},
    {"active_power_b", QT_TRANSLATE_NOOP("Texts", "B相有功功率")},
    {"power_factor_b", QT_TRANSLATE_NOOP("Texts", "B相功率因数")},
    {"reactive_power_b", QT_TRANSLATE_NOOP("Texts", "B相无功功率")},
    {"apparent_power_b", QT_TRANSLATE_NOOP("Texts", "B相视在功率")},
    {"voltage_c", QT_TRANSLATE_NOOP("Texts", "C相电压")},
    {"line_voltage_bc", QT_TRANSLATE_NOOP("Texts", "BC线电压")},
    {"current_c", QT_TRANSLATE_NOOP("Texts", "C相电流")},
    {"active_power_c", QT_TRANSLATE_NOOP("Texts", "C相有功功率")},
    {"power_factor_c", QT_TRANSLATE_NOOP("Texts", "C相功率因数")},
    {"reactive_power_c", QT_TRANSLATE_NOOP("Texts", "C相无功功率")},
    {"apparent_power_c", QT_TRANSLATE_NOOP("Texts", "C相视在功率")},
    {"current_zero_sequence", QT_TRANSLATE_NOOP("Texts", "零序电流")},
    {"voltage_mean", QT_TRANSLATE_NOOP("Texts", "合相电压")},
    {"current_mean", QT_TRANSLATE_NOOP("Texts", "合相电流")},
    {"frequency", QT_TRANSLATE_NOOP("Texts", "频率")},
    {"active_power_total", QT_TRANSLATE_NOOP("Texts", "合相有功功率")},
    {"power_factor_total", QT_TRANSLATE_NOOP("Texts", "合相功率因数")},
    {"reactive_power_total", QT_TRANSLATE_NOOP("Texts", "合相无功功率")},
    {"apparent_power_total", QT_TRANSLATE_NOOP("Texts", "合相视在功率")},
    {"active_energy_forward", QT_TRANSLATE_NOOP("Texts", "正向有功电能")},
    {"active_energy_reverse", QT_TRANSLATE_NOOP("Texts", "负向有功电能")},
    {"reactive_energy_forward", QT_TRANSLATE_NOOP("Texts", "正向无功电能")},
    {"reactive_energy_reverse", QT_TRANSLATE_NOOP("Texts", "负向无功电能")},
    {"line_voltage_mean", QT_TRANSLATE_NOOP("Texts", "平均线电压")},
};

}  // namespace texts
