// SPDX-License-Identifier: GPL-3.0-or-later
#include "monitor/wiring/WiringDiagram.h"

#include <QPainter>
#include <QPainterPath>

using meter::Verdict;

namespace {

constexpr int kMargin = 8;
constexpr int kHeading = 16;
constexpr int kRow = 28;
constexpr int kLines = 24;
constexpr int kTerminal = 24;  // the phase's circle
constexpr int kNote = 70;      // the mark at the right end

QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

}  // namespace

QColor VerdictColour(std::optional<Verdict> verdict) {
    if (!verdict) {
        return {205, 205, 205};
    }
    switch (*verdict) {
        case Verdict::Ok:
            return {46, 125, 50};
        case Verdict::Attention:
            return {245, 166, 35};
        case Verdict::Fault:
            return {198, 40, 40};
        case Verdict::Unknown:
            break;
    }
    return {130, 130, 130};
}

QColor TextOnVerdict(std::optional<Verdict> verdict) {
    return !verdict || *verdict == Verdict::Attention ? QColor(Qt::black) : QColor(Qt::white);
}

WiringDiagram::WiringDiagram(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("wiringDiagram"));
    // Never taller than it draws; the window hides it rather than squeeze it.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);
}

void WiringDiagram::SetModel(WiringDiagramModel model) {
    m_model = std::move(model);
    update();
}

QSize WiringDiagram::sizeHint() const {
    return {640, 2 * kMargin + kHeading + 3 * kRow + kLines};
}

QSize WiringDiagram::minimumSizeHint() const {
    return {480, 0};
}

void WiringDiagram::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), palette().base());
    const QFont plain = font();
    QFont bold = plain;
    bold.setBold(true);

    const int left = kMargin;
    const int right = width() - kMargin;
    const int wireStart = left + kTerminal;
    const int valuesRight = right - kNote;
    const int column = (valuesRight - wireStart) / 3;
    const QString headings[3] = {Q(m_model.voltsHeading), Q(m_model.ampsHeading),
                                 Q(m_model.wattsHeading)};
    painter.setPen(palette().color(QPalette::Text));
    for (int c = 0; c < 3; ++c) {
        painter.drawText(QRect(wireStart + c * column, kMargin, column, kHeading), Qt::AlignCenter,
                         headings[c]);
    }

    int top = kMargin + kHeading;
    for (const DiagramPhase& phase : m_model.phases) {
        const QColor colour = VerdictColour(phase.verdict);
        const int middle = top + kRow / 2;
        if (phase.suspect) {
            QColor tint = colour;
            tint.setAlpha(45);
            painter.setPen(QPen(colour, 2));
            painter.setBrush(tint);
            painter.drawRoundedRect(QRectF(left - 4, top + 1, right - left + 8, kRow - 2), 6, 6);
        }
        // The wire from the terminal through the three values.
        painter.setPen(QPen(phase.measured ? colour : VerdictColour(std::nullopt),
                            phase.suspect ? 3 : 2, phase.measured ? Qt::SolidLine : Qt::DashLine));
        painter.drawLine(wireStart, middle, valuesRight, middle);
        // The terminal.
        painter.setPen(Qt::NoPen);
        painter.setBrush(colour);
        painter.drawEllipse(QRect(left, middle - kTerminal / 2, kTerminal, kTerminal));
        painter.setPen(TextOnVerdict(phase.verdict));
        painter.setFont(bold);
        painter.drawText(QRect(left, middle - kTerminal / 2, kTerminal, kTerminal), Qt::AlignCenter,
                         Q(phase.label));
        // The values, each in a box on the wire.
        painter.setFont(plain);
        const std::string* values[3] = {&phase.volts, &phase.amps, &phase.watts};
        for (int c = 0; c < 3; ++c) {
            const QRect box(wireStart + c * column + 10, middle - 9, column - 20, 18);
            painter.setPen(QPen(phase.measured ? colour : VerdictColour(std::nullopt), 1));
            painter.setBrush(palette().base());
            painter.drawRoundedRect(box, 4, 4);
            painter.setPen(palette().color(QPalette::Text));
            painter.drawText(box, Qt::AlignCenter, Q(*values[c]));
        }
        if (!phase.note.empty()) {
            painter.setFont(phase.suspect ? bold : plain);
            painter.setPen(phase.suspect ? colour : palette().color(QPalette::PlaceholderText));
            painter.drawText(QRect(valuesRight + 6, top, kNote - 6, kRow),
                             Qt::AlignVCenter | Qt::AlignLeft, Q(phase.note));
            painter.setFont(plain);
        }
        top += kRow;
    }

    painter.setPen(palette().color(QPalette::Text));
    QString lines = Q(m_model.linesHeading);
    for (const DiagramLine& line : m_model.lines) {
        lines += QStringLiteral("    ") + Q(line.label) + QStringLiteral("  ") + Q(line.volts);
    }
    if (!m_model.lines.empty()) {
        painter.drawText(QRect(left, top, right - left, kLines), Qt::AlignVCenter | Qt::AlignLeft,
                         lines);
    }
}
