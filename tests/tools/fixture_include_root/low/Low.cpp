// SPDX-License-Identifier: GPL-3.0-or-later
#include "high/High.h"

// Returns one more than HighValue, which comes from the included header.
int LowValue() {
    return HighValue() + 1;
}
