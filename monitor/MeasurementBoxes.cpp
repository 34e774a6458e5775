// SPDX-License-Identifier: GPL-3.0-or-later
#include "monitor/MeasurementBoxes.h"

#include <QFontMetrics>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionFrame>
#include <map>

#include "meter/MeasurementDecoder.h"
#include "ui/DialogBase.h"

namespace {

// A 1-pixel edge, dark above and left, light below and right, on the window's colour.
constexpr const char* kReadOnlyLook =
    "QLineEdit { background: palette(window); border: 1px solid;"
    " border-color: #808080 #ffffff #ffffff #808080; padding: 0 1px; }";

// QLineEdit keeps this much room either side of its text, and one pixel for the cursor.
constexpr int kSideMargin = 2;
constexpr int kCursorWidth = 1;

// Digits need not be equally wide: measure each as the widest one of the font.
QString WithWidestDigits(const QFontMetrics& metrics, QString text) {
    QChar widest = QLatin1Char('0');
    for (char digit = '1'; digit <= '9'; ++digit) {
        if (metrics.horizontalAdvance(QLatin1Char(digit)) > metrics.horizontalAdvance(widest)) {
            widest = QLatin1Char(digit);
        }
    }
    for (QChar& c : text) {
        if (c.isDigit()) {
            c = widest;
        }
    }
    return text;
}

}  // namespace

int LineEditWidthFor(const QLineEdit& edit, const QString& text) {
    const QFontMetrics metrics = edit.fontMetrics();
    const QMargins margins = edit.textMargins();
    const QSize contents(metrics.horizontalAdvance(WithWidestDigits(metrics, text)) + kCursorWidth +
                             2 * kSideMargin + margins.left() + margins.right(),
                         metrics.height());
    // The frame around the text, as the edit's style draws it.
    QStyleOptionFrame option;
    option.initFrom(&edit);
    option.lineWidth = edit.hasFrame()
                           ? edit.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, &edit)
                           : 0;
    option.midLineWidth = 0;
    option.state |= QStyle::State_Sunken;
    if (edit.isReadOnly()) {
        option.state |= QStyle::State_ReadOnly;
    }
    option.features = QStyleOptionFrame::None;
    return edit.style()->sizeFromContents(QStyle::CT_LineEdit, &option, contents, &edit).width();
}

void PrepareMeasurementBoxes(CDialogBase& window) {
    std::map<int, int> widths;
    for (const ControlText& widest : WidestMeasurementTexts()) {
        auto* edit = qobject_cast<QLineEdit*>(window.GetDlgItem(widest.id));
        if (edit == nullptr) {
            continue;
        }
        if (!widths.contains(widest.id)) {
            edit->setStyleSheet(QString::fromLatin1(kReadOnlyLook));
        }
        int& width = widths[widest.id];
        width = std::max(width, LineEditWidthFor(*edit, QString::fromStdString(widest.text)));
    }
    for (const auto& [id, width] : widths) {
        window.GetDlgItem(id)->setMinimumWidth(width);
    }
}
