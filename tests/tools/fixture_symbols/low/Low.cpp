// SPDX-License-Identifier: GPL-3.0-or-later
int HighValue();

int LowValue() {
    return 1;
}

// The upward call.
int LowTimesHigh() {
    return LowValue() * HighValue();
}
