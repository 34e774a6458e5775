// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>
#include <QString>

class QComboBox;
class QLineEdit;
class QPushButton;

// What the log is started with: the file, and a row for every poll (0) or for the last poll
// of every 1, 10 or 60 seconds.
struct LogRequest {
    QString path;
    int seconds = 0;
};

// 开始记录: the file (typed, or picked with a save dialog that never asks to replace, since
// rows are appended) and the interval; OK only with a file named.
class LogDialog : public QDialog {
    Q_OBJECT
public:
    LogDialog(const LogRequest& preset, QWidget* parent);

    LogRequest Request() const;

private:
    void Browse();

    QLineEdit* m_path;
    QComboBox* m_interval;
    QPushButton* m_ok = nullptr;
};
