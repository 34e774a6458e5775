// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/WorkedFrames.h"

#include <stdexcept>
#include <string>

namespace {

// Looks up worked frames by name, as hex text or as parsed bytes, and multi-frame commands as
// ordered lists of such names. The sequences store row names instead of bytes, so
// WorkedSequenceBytes goes back through the table for each step, and renaming a row means renaming
// it in the sequences too. A lookup stops at the first match, so names must stay unique.
constexpr WorkedFrame kFrames[] = {
    {"read 10 at 0", "01 03 00 00 00 0A C5 CD"},
    {"poll system block", "01 03 03 00 00 13 04 43"},
    {"poll measurement block", "01 03 00 00 00 29 84 14"},
    {"probe address 1", "01 03 03 00 00 01 84 4E"},
    {"baud 9600", "01 06 00 08 00 03 48 09"},
    {"baud 19200", "01 06 00 08 00 04 09 CB"},
    {"parity odd", "01 06 00 06 00 02 E8 0A"},
    {"parity even", "01 06 00 06 00 01 A8 0B"},
    {"PT 100", "01 10 00 0E 00 02 04 00 64 00 00 33 FC"},
    {"PT 100 confirmed", "01 10 00 0E 00 02 20 0B"},
    {"CT 5", "01 10 00 12 00 02 04 00 05 00 00 63 7B"},
    {"CT 64000", "01 10 00 12 00 02 04 FA 00 00 00 43 A2"},
    {"wiring 3", "01 06 00 02 00 03 68 0B"},
    {"address 1 to 5", "01 06 00 00 00 05 49 C9"},
    {"accuracy 1", "01 06 00 22 00 01 E8 00"},
    {"accuracy 0", "01 06 00 22 00 00 29 C0"},
    {"clear guard on", "01 06 00 04 00 01 09 CB"},
    {"clear active energy", "01 06 00 1A 00 00 A8 0D"},
    {"clear reactive energy", "01 06 00 1C 00 00 48 0C"},
    {"clear guard off", "01 06 00 04 00 00 C8 0B"},
    {"wiring 0", "01 06 00 02 00 00 28 0A"},
    {"preset 0x001E", "01 06 00 1E 00 00 E9 CC"},
    {"preset 0x0020", "01 06 00 20 00 03 C8 01"},
    {"parity none", "01 06 00 06 00 00 69 CB"},
    {"address 1", "01 06 00 00 00 01 48 0A"},
    {"multiplier read", "01 03 03 0A 00 01 A4 4C"},
    {"multiplier reply 1", "01 03 02 00 01 79 84"},
    {"multiplier reply 0", "01 03 02 00 00 B8 44"},
};

// The frames are names of rows in kFrames, not hex. The views point at string literals, so they
// stay valid for the whole run.
struct Sequence {
    std::string_view name;
    std::vector<std::string_view> frames;
};

const std::vector<Sequence>& Sequences() {
    // Built on the first call and kept, so the reference handed out stays valid.
    static const std::vector<Sequence> sequences = {
        {"energy clear",
         {"clear guard on", "clear active energy", "clear reactive energy", "clear guard off"}},
        {"factory initialisation",
         {"wiring 0", "clear guard on", "clear active energy", "clear reactive energy",
          "preset 0x001E", "preset 0x0020", "baud 9600", "parity none", "address 1"}},
    };
    return sequences;
}

}  // namespace

std::span<const WorkedFrame> WorkedFrames() {
    return kFrames;
}

const WorkedFrame& Worked(std::string_view name) {
    for (const WorkedFrame& frame : kFrames) {
        if (frame.name == name) {
            return frame;
        }
    }
    throw std::out_of_range("no worked frame named \"" + std::string(name) + "\"");
}

// Parses the hex again on every call, so the caller gets bytes of its own to alter.
Bytes WorkedBytes(std::string_view name) {
    return ParseHex(Worked(name).hex);
}

// Returns the names without checking that they have rows; a missing one shows up later, in Worked.
std::vector<std::string_view> WorkedSequence(std::string_view name) {
    for (const Sequence& sequence : Sequences()) {
        if (sequence.name == name) {
            return sequence.frames;
        }
    }
    throw std::out_of_range("no worked sequence named \"" + std::string(name) + "\"");
}

// Keeps the sending order. A step without a row throws out of the loop, so no partial list is
// returned.
std::vector<Bytes> WorkedSequenceBytes(std::string_view name) {
    std::vector<Bytes> frames;
    for (const std::string_view frame : WorkedSequence(name)) {
        frames.push_back(WorkedBytes(frame));
    }
    return frames;
}
