// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The frame-bytes helpers in the Qt tests' text form: "01 03 00 ..." as QString.

#include <QString>
#include <QStringList>
#include <string_view>

#include "tests/support/FakeSerialBackend.h"
#include "tests/support/FrameBytes.h"
#include "tests/support/WorkedFrames.h"

inline QString Hex(const Bytes& frame) {
    return QString::fromStdString(FormatHex(frame));
}

// "01 06 00 22 00 02" closed with its CRC: for a frame no worked example gives.
inline QString HexWithCrc(std::string_view body) {
    return Hex(WithCrc(ParseHex(body)));
}

inline QString WorkedHex(std::string_view name) {
    return Hex(WorkedBytes(name));
}

inline QStringList WorkedHexSequence(std::string_view name) {
    QStringList frames;
    for (const Bytes& frame : WorkedSequenceBytes(name)) {
        frames << Hex(frame);
    }
    return frames;
}

// Every frame sent on the fake line so far.
inline QStringList SentHex(const FakeSerialBackend& backend) {
    QStringList frames;
    for (const Bytes& frame : backend.Sent()) {
        frames << Hex(frame);
    }
    return frames;
}
