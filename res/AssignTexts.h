// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The texts of 依次设置地址 (设置 menu): new meters given addresses one after another
// (UTF-8, the Chinese the source, translated under the context "Texts" as res/Texts.h is).

#ifndef QT_TRANSLATE_NOOP
#define QT_TRANSLATE_NOOP(scope, x) x
#endif

namespace texts {

inline constexpr const char* kMenuAssign = QT_TRANSLATE_NOOP("Texts", "依次设置地址(&Q)…");
inline constexpr const char* kAssignTitle = QT_TRANSLATE_NOOP("Texts", "依次设置地址");
// Where the new meters answer: the address, the baud rate and the parity word.
inline constexpr const char* kAssignWaitPlace =
    QT_TRANSLATE_NOOP("Texts", "新仪表在地址 %d（%d 波特，%s）应答，每次只连接一台。");
inline constexpr const char* kAssignFirst = QT_TRANSLATE_NOOP("Texts", "第一个地址：");
inline constexpr const char* kAssignCount = QT_TRANSLATE_NOOP("Texts", "仪表台数：");
inline constexpr const char* kAssignCountAny = QT_TRANSLATE_NOOP("Texts", "不限");
// Then the meter's parameters, as 仪表设置 writes them, each read back.
inline constexpr const char* kAssignJob = QT_TRANSLATE_NOOP("Texts", "然后写入仪表参数");
inline constexpr const char* kAssignPt = QT_TRANSLATE_NOOP("Texts", "PT 变比：");
inline constexpr const char* kAssignCt = QT_TRANSLATE_NOOP("Texts", "CT 变比：");
inline constexpr const char* kAssignWiring = QT_TRANSLATE_NOOP("Texts", "接线方式：");
// The same in a sentence.
inline constexpr const char* kAssignPtWord = QT_TRANSLATE_NOOP("Texts", "PT 变比");
inline constexpr const char* kAssignCtWord = QT_TRANSLATE_NOOP("Texts", "CT 变比");
inline constexpr const char* kAssignWiringWord = QT_TRANSLATE_NOOP("Texts", "接线方式");
inline constexpr const char* kAssignStart = QT_TRANSLATE_NOOP("Texts", "开始");
inline constexpr const char* kAssignCancel = QT_TRANSLATE_NOOP("Texts", "取消");
inline constexpr const char* kAssignClose = QT_TRANSLATE_NOOP("Texts", "关闭");
inline constexpr const char* kAssignColumnMeter = QT_TRANSLATE_NOOP("Texts", "序号");
inline constexpr const char* kAssignColumnAddress = QT_TRANSLATE_NOOP("Texts", "新地址");
inline constexpr const char* kAssignColumnResult = QT_TRANSLATE_NOOP("Texts", "读回");
inline constexpr const char* kAssignProved = QT_TRANSLATE_NOOP("Texts", "已在新地址读到");
// While the run goes on (%d: the address new meters answer at, the address the next gets).
inline constexpr const char* kAssignWaiting =
    QT_TRANSLATE_NOOP("Texts", "等待地址 %d 上的仪表…（下一台设为地址 %d）");
inline constexpr const char* kAssignTwoMeters =
    QT_TRANSLATE_NOOP("Texts", "地址 %d 上有两台仪表？请一次只连接一台。没有写入任何设置。");
inline constexpr const char* kAssignAlreadyGiven = QT_TRANSLATE_NOOP(
    "Texts", "地址 %d 上的仪表已在本次设置中设为地址 %d，不再写入。请取下它，连接下一台仪表。");
inline constexpr const char* kAssignNext =
    QT_TRANSLATE_NOOP("Texts", "第 %d 台仪表已设为地址 %d 并已验证。请连接下一台仪表。");
// How the run ended: the count of meters done and their addresses.
inline constexpr const char* kAssignDone =
    QT_TRANSLATE_NOOP("Texts", "已设置 %d 台仪表：地址 %s。");
inline constexpr const char* kAssignNone = QT_TRANSLATE_NOOP("Texts", "没有仪表设置了地址。");
inline constexpr const char* kAssignCancelled = QT_TRANSLATE_NOOP("Texts", "已取消。");
// The panel report of the meters: the command that makes it.
inline constexpr const char* kAssignReport = QT_TRANSLATE_NOOP("Texts", "面板报告：%s");
// A write that did not take stops the run, naming the meter (its number, where it answered,
// the address it was to get) and why.
inline constexpr const char* kAssignRefused =
    QT_TRANSLATE_NOOP("Texts", "第 %d 台仪表（地址 %d，将设为 %d）拒绝了新地址：%s。设置已停止。");
inline constexpr const char* kAssignUnconfirmed = QT_TRANSLATE_NOOP(
    "Texts", "第 %d 台仪表（地址 %d，将设为 %d）没有确认新地址：%s。设置已停止。");
inline constexpr const char* kAssignNotProved =
    QT_TRANSLATE_NOOP("Texts", "第 %d 台仪表确认了新地址 %d，但在该地址读不到它：%s。设置已停止。");
// A parameter that did not take: the meter's number and new address, the field's name (as
// labelled above) and why.
inline constexpr const char* kAssignJobFailed =
    QT_TRANSLATE_NOOP("Texts", "第 %d 台仪表（地址 %d）的%s没有写入：%s。设置已停止。");
inline constexpr const char* kAssignNotHeld =
    QT_TRANSLATE_NOOP("Texts", "仪表确认了写入，但读回的值没有改变");

}  // namespace texts
