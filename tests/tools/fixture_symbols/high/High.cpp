// SPDX-License-Identifier: GPL-3.0-or-later
int LowValue();

int HighValue() {
    return LowValue() + 1;
}
