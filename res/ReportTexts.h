// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The texts of the commissioning certificate, the panel's summary and the window's dialog for
// them (UTF-8, the Chinese the source, translated under the context "Texts" as res/Texts.h
// is). meterctl and the window fill the one report with them, each through its lookup.

#ifndef QT_TRANSLATE_NOOP
#define QT_TRANSLATE_NOOP(scope, x) x
#endif

namespace texts {

// The window's dialog: its title, the fields, from when on the journal's writes are listed,
// and the file.
inline constexpr const char* kReportTitle = QT_TRANSLATE_NOOP("Texts", "调试报告");
inline constexpr const char* kReportSinceStart = QT_TRANSLATE_NOOP("Texts", "程序启动以来（%s）");
inline constexpr const char* kReportSinceTime = QT_TRANSLATE_NOOP("Texts", "自此时间起：");
inline constexpr const char* kReportFile = QT_TRANSLATE_NOOP("Texts", "报告文件");
inline constexpr const char* kReportBrowse = QT_TRANSLATE_NOOP("Texts", "浏览…");
inline constexpr const char* kReportFilter =
    QT_TRANSLATE_NOOP("Texts", "PDF 文件 (*.pdf);;HTML 文件 (*.html)");
inline constexpr const char* kReportBadName =
    QT_TRANSLATE_NOOP("Texts", "报告文件名须以 .pdf 或 .html 结尾：%s");
// Once it is written (%s the file); a certificate number that could not be had (the file
// that holds the sequence, why).
inline constexpr const char* kReportWritten = QT_TRANSLATE_NOOP("Texts", "调试报告已写入：\n%s");
inline constexpr const char* kReportOpenFolder = QT_TRANSLATE_NOOP("Texts", "打开文件夹");
inline constexpr const char* kReportNoNumber =
    QT_TRANSLATE_NOOP("Texts", "报告没有证书编号：无法写入 %s：%s。");

// The record's fields: who and where, and the meter's nameplate as the engineer reads it
// (none of it is in the meter's registers).
inline constexpr const char* kReportSite = QT_TRANSLATE_NOOP("Texts", "现场");
inline constexpr const char* kReportPanel = QT_TRANSLATE_NOOP("Texts", "配电柜");
inline constexpr const char* kReportTag = QT_TRANSLATE_NOOP("Texts", "仪表位号");
inline constexpr const char* kReportMaker = QT_TRANSLATE_NOOP("Texts", "制造商");
inline constexpr const char* kReportModel = QT_TRANSLATE_NOOP("Texts", "型号");
inline constexpr const char* kReportSerial = QT_TRANSLATE_NOOP("Texts", "出厂编号");
inline constexpr const char* kReportEngineer = QT_TRANSLATE_NOOP("Texts", "调试人员");
inline constexpr const char* kReportCustomer = QT_TRANSLATE_NOOP("Texts", "客户");
inline constexpr const char* kReportMade = QT_TRANSLATE_NOOP("Texts", "报告时间");
inline constexpr const char* kReportPort = QT_TRANSLATE_NOOP("Texts", "端口");
inline constexpr const char* kReportLine = QT_TRANSLATE_NOOP("Texts", "本机通讯参数");
inline constexpr const char* kReportAddress = QT_TRANSLATE_NOOP("Texts", "地址");
// Said once, under the fields: every time of the document is local time at this offset.
inline constexpr const char* kReportZone = QT_TRANSLATE_NOOP("Texts", "时间均为当地时间（%s）。");

// The certificate: its title and number, the verdict first with the findings that are not
// normal, one a line.
inline constexpr const char* kReportCertificate = QT_TRANSLATE_NOOP("Texts", "调试证书");
inline constexpr const char* kReportNumber = QT_TRANSLATE_NOOP("Texts", "证书编号：%s");
inline constexpr const char* kReportVerdict = QT_TRANSLATE_NOOP("Texts", "接线检查结论：%s");
inline constexpr const char* kReportAllNormal = QT_TRANSLATE_NOOP("Texts", "全部 %d 项检查正常。");
// verdict, check, subject, the figure measured; then its limit and the advice, where it has them.
inline constexpr const char* kReportFinding = QT_TRANSLATE_NOOP("Texts", "%s：%s（%s），测得 %s");
inline constexpr const char* kReportFindingLimit = QT_TRANSLATE_NOOP("Texts", "，限值 %s");
inline constexpr const char* kReportFindingAdvice = QT_TRANSLATE_NOOP("Texts", "。%s");
inline constexpr const char* kReportNoReading =
    QT_TRANSLATE_NOOP("Texts", "无读数：仪表没有有效应答。");
inline constexpr const char* kReportNothingPolled =
    QT_TRANSLATE_NOOP("Texts", "还没有轮询到测量数据：请先点击“运行”开始轮询，再生成报告。");
inline constexpr const char* kReportPageOf = QT_TRANSLATE_NOOP("Texts", "第 %d 页，共 %d 页");

// The reading, in SI units.
inline constexpr const char* kReportReading = QT_TRANSLATE_NOOP("Texts", "测量数据");
inline constexpr const char* kReportReadAt = QT_TRANSLATE_NOOP("Texts", "读数时间：%s");
inline constexpr const char* kReportMedian =
    QT_TRANSLATE_NOOP("Texts", "%d 次读数的中位数，最后一次读数时间：%s");
inline constexpr const char* kReportQuantity = QT_TRANSLATE_NOOP("Texts", "测量量");
inline constexpr const char* kReportValue = QT_TRANSLATE_NOOP("Texts", "数值");

// The block the engineer and the customer sign.
inline constexpr const char* kReportSignHeading = QT_TRANSLATE_NOOP("Texts", "签字确认");
inline constexpr const char* kReportSignName = QT_TRANSLATE_NOOP("Texts", "姓名");
inline constexpr const char* kReportSignature = QT_TRANSLATE_NOOP("Texts", "签字");
inline constexpr const char* kReportSignDate = QT_TRANSLATE_NOOP("Texts", "日期");

// The meter's settings as read.
inline constexpr const char* kReportSettings = QT_TRANSLATE_NOOP("Texts", "仪表参数");
inline constexpr const char* kReportWiringMode = QT_TRANSLATE_NOOP("Texts", "接线方式");
inline constexpr const char* kReportAccuracy = QT_TRANSLATE_NOOP("Texts", "精度等级");
inline constexpr const char* kReportBaud = QT_TRANSLATE_NOOP("Texts", "通讯波特率");
inline constexpr const char* kReportParity = QT_TRANSLATE_NOOP("Texts", "通讯校验位");
inline constexpr const char* kReportExponent = QT_TRANSLATE_NOOP("Texts", "小数位指数");
inline constexpr const char* kReportByte11 = QT_TRANSLATE_NOOP("Texts", "第 11 字节");
// A setting the window shows and does not apply to any value (%d).
inline constexpr const char* kReportShownOnly =
    QT_TRANSLATE_NOOP("Texts", "%d（仅显示，不参与换算）");
// A code of the meter's that names no baud rate or parity.
inline constexpr const char* kReportCode = QT_TRANSLATE_NOOP("Texts", "代码 %d");

// The journal's writes to this meter (since, address, port), or to every meter (since). Its
// rows are the 调试记录 view's (kJournal*), with each write's id.
inline constexpr const char* kReportJournal = QT_TRANSLATE_NOOP("Texts", "写入记录");
inline constexpr const char* kReportJournalScope =
    QT_TRANSLATE_NOOP("Texts", "自 %s 起对地址 %d 的仪表（%s）的写操作");
inline constexpr const char* kReportJournalScopeAll =
    QT_TRANSLATE_NOOP("Texts", "自 %s 起对所有仪表的写操作");
inline constexpr const char* kReportJournalEmpty =
    QT_TRANSLATE_NOOP("Texts", "这段时间内没有写操作。");
inline constexpr const char* kReportJournalUnreadable =
    QT_TRANSLATE_NOOP("Texts", "无法读取写入记录 %s：%s。");
inline constexpr const char* kReportJournalSkipped =
    QT_TRANSLATE_NOOP("Texts", "%s 中有 %d 行不是写入记录，已略去。");
inline constexpr const char* kReportJournalId = QT_TRANSLATE_NOOP("Texts", "编号");
inline constexpr const char* kReportStatistics = QT_TRANSLATE_NOOP("Texts", "通讯统计");

// The panel: a summary page, a row a meter, before the certificates.
inline constexpr const char* kReportPanelTitle = QT_TRANSLATE_NOOP("Texts", "配电柜调试汇总");
inline constexpr const char* kReportPanelCount =
    QT_TRANSLATE_NOOP("Texts", "共 %d 台仪表，%d 台有读数。");
inline constexpr const char* kReportPanelTime = QT_TRANSLATE_NOOP("Texts", "读数时间");
inline constexpr const char* kReportPanelNumber = QT_TRANSLATE_NOOP("Texts", "证书编号");
inline constexpr const char* kReportPanelNoReading = QT_TRANSLATE_NOOP("Texts", "无读数");

}  // namespace texts
