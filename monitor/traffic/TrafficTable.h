// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QTableView>

class TrafficModel;

// The traffic view's list: flat rows of uniform height, each line's frame opened to rows of
// bytes by its arrow, a double click, or the right arrow key (the left closes it again).
class TrafficTable : public QTableView {
    Q_OBJECT
public:
    TrafficTable(TrafficModel* model, QWidget* parent);

    // The room at the left of the time column that the arrow takes.
    int Indentation() const;
    // Opens or closes the frame of the line a row is; nothing for a row of bytes.
    void Toggle(int row);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // The row whose arrow is at the point, or -1.
    int ArrowAt(const QPoint& at) const;
    void FitRowHeight();

    TrafficModel* m_model;
};
