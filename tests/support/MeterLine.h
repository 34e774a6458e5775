// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "sim/MeterModel.h"
#include "tests/support/FakeSerialBackend.h"

// A meter model on the fake line: it hears frames only at its own line settings, takes line
// and address changes after its confirmation, and replies one character at a time at its
// rate after a short turnaround.
FakeSerialBackend::Responder MeterResponder(MeterModel& meter);

// Answers the line's frames with this meter (nullptr: no meter; only scripted replies).
void UseMeter(FakeSerialBackend& line, MeterModel* meter);
