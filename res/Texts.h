// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Every text the program shows, in one place (UTF-8). Formats use printf conversions and are
// filled with CFormat.

namespace texts {

inline constexpr const char* kProgramName = "metermonitor";
inline constexpr const char* kMainCaption = "Korvex智能电力检测仪---Brenmark(Ver2.0)";

// Port summary of edit 1057 (the scan writes the compact form).
inline constexpr const char* kSummaryPortBaud = "串行口: %s \r\n\r\n波特率: %d \r\n\r\n";
inline constexpr const char* kSummaryPortBaudCompact = "串行口:%s\r\n\r\n波特率:%d\r\n\r\n";
inline constexpr const char* kParityNone = "校验位:无校验";
inline constexpr const char* kParityOdd = "校验位:奇校验";
inline constexpr const char* kParityEven = "校验位:偶校验";

inline constexpr const char* kRun = "运行";
inline constexpr const char* kStop = "停止";
inline constexpr const char* kAccuracy05 = "0.5级";
inline constexpr const char* kAccuracy02 = "0.2级";

// Alarm texts.
inline constexpr const char* kNormal = "正常";
inline constexpr const char* kUnderVoltage = "欠压";
inline constexpr const char* kOverVoltage = "过压";
inline constexpr const char* kUnderCurrent = "欠流";
inline constexpr const char* kOverCurrent = "过流";

// Command outcomes.
inline constexpr const char* kBaudOk = "改变波特率成功";
inline constexpr const char* kBaudFailed = "改变波特率不成功";
inline constexpr const char* kParityOk = "改变校验方式成功";
inline constexpr const char* kParityFailed = "改变校验方式不成功";
inline constexpr const char* kPtFailed = "设置PT不成功";
inline constexpr const char* kCtFailed = "设置CT不成功";
inline constexpr const char* kWiringFailed = "设置接线方式不成功";
inline constexpr const char* kMeterParamsOk = "设置仪表参数成功";
inline constexpr const char* kAddressFailed = "地址更新不成功";
inline constexpr const char* kFactoryInitOk = "仪表初始设置成功!";
inline constexpr const char* kFactoryInitFailed = "仪表初始设置不成功!";
inline constexpr const char* kReadFailed = "读取不成功";
inline constexpr const char* kUpdated = "更新成功";
inline constexpr const char* kConfirmClearEnergy =
    "电能清零将永久清除仪表中的正向有功、负向有功、正向无功、负向无功四项电能累计值，"
    "清除后无法恢复。\n\n确定要清零吗？";

// Field prompts (data exchange).
inline constexpr const char* kPromptInteger = "请输入一个整数，或选择一个串行口设备。";
inline constexpr const char* kPromptRange = "请输入一个介于 %u 和 %u 之间的整数。";

// Port errors: %s is the port.
inline constexpr const char* kPortNoDevice =
    "无法打开串行口 %s：设备不存在。\n请检查 USB-RS485 转换器是否已插好，"
    "或在“通讯设置”中选择其他串行口。";
inline constexpr const char* kPortNoNumber =
    "无法打开串行口 %s：没有这个编号的串行口。\n请在“通讯设置”中输入 1 以上的编号或设备路径。";
inline constexpr const char* kPortPermission =
    "无法打开串行口 %s：没有访问权限。\n请把当前用户加入 dialout 组"
    "（sudo usermod -aG dialout $USER），重新登录后再试。";
inline constexpr const char* kPortBusy =
    "无法打开串行口 %s：该串行口正被其他程序占用。\n请关闭占用它的程序后再试。";
inline constexpr const char* kPortUnsupported =
    "串行口 %s 不接受通讯参数 %s。\n请选择其他波特率或校验方式。";
inline constexpr const char* kPortGone =
    "串行口 %s 已断开（转换器被拔出或不再响应）。\n请重新插好转换器，"
    "然后点击“通讯设置”重新打开串行口。";
inline constexpr const char* kPortNotOpen =
    "串行口 %s 没有打开。\n请点击“通讯设置”重新打开串行口。";
inline constexpr const char* kPortOther =
    "串行口 %s 出错：%s。\n请检查转换器和接线后，点击“通讯设置”重试。";
// Causes the second %s of kPortOther gives; the system's own wording is English, so only
// its number is shown.
inline constexpr const char* kPortUnknownCause = "未知错误";
inline constexpr const char* kPortSystemCause = "系统错误代码 %d";
inline constexpr const char* kPortCauseIo = "输入输出错误";
inline constexpr const char* kPortNotSerial = "这不是一个串行口设备";
inline constexpr const char* kPortSendTimeout = "数据在规定时间内没有发出";

// Detected ports in the port drop-down: the kernel's device name, then what it is.
inline constexpr const char* kPortLabelUsb = "%s（USB 转换器 %s）";
inline constexpr const char* kPortLabelUsbPlain = "%s（USB 转换器）";
inline constexpr const char* kPortLabelBuiltIn = "%s（串行口 %d）";

// Start-up: demo mode and the command line (%s is the rejected value).
inline constexpr const char* kDemoFailed =
    "无法启动模拟仪表：%s\n请在“通讯设置”中选择一个真实的串行口。";
inline constexpr const char* kCmdDescription =
    "Korvex智能电力检测仪 监测程序：三相电力仪表的 Modbus RTU 主站（RS-485）。";
inline constexpr const char* kCmdDemo =
    "演示模式：在程序内启动模拟仪表，并在通讯设置中预选它的设备。";
inline constexpr const char* kCmdPort =
    "预选串行口：编号（1 即 /dev/ttyS0）或设备路径，例如 /dev/ttyUSB0。";
inline constexpr const char* kCmdPortValue = "串行口";
inline constexpr const char* kCmdBaud = "预选波特率：1200、2400、4800、9600 或 19200。";
inline constexpr const char* kCmdBaudValue = "波特率";
inline constexpr const char* kCmdParity =
    "预选校验位：none（无校验）、odd（奇校验）或 even（偶校验）。";
inline constexpr const char* kCmdParityValue = "校验位";
inline constexpr const char* kCmdBadPort =
    "串行口 %s 无效：请给出一个整数编号或以 / 开头的设备路径。";
inline constexpr const char* kCmdBadBaud =
    "波特率 %s 无效：只能是 1200、2400、4800、9600 或 19200。";
inline constexpr const char* kCmdBadParity = "校验位 %s 无效：只能是 none、odd 或 even。";

inline constexpr const char* kHelpTitle = "帮助";
inline constexpr const char* kHelp =
    "Korvex智能电力检测仪 监测程序 %s\n\n"
    "连接：用 USB-RS485 转换器把电脑接到仪表的 RS-485 端口（A 接 A，B 接 B）。"
    "启动时在“通讯设置”中选择串行口（编号或 /dev/ttyUSB0 这样的设备路径）、"
    "波特率和校验位，它们必须与仪表的设置一致。\n\n"
    "运行/停止：开始或停止读取仪表的测量数据。\n"
    "轮询地址：从 1 开始逐个地址查找仪表，找到后停止。\n"
    "更改子机地址：修改仪表的通讯地址。\n"
    "通讯设置：修改仪表和本机的波特率、校验位，并重新打开串行口。\n"
    "仪表设置：写入 PT、CT 变比和接线方式。\n"
    "电能清零：清除仪表的四项电能累计值（需确认，无法恢复）。\n"
    "退出：关闭串行口并结束程序。在子机地址框中按回车键（地址须在 0 到 255 之间）或按 Esc 键，"
    "同样结束程序。";

}  // namespace texts
