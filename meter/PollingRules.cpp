// SPDX-License-Identifier: GPL-3.0-or-later
#include "meter/PollingRules.h"

#include <climits>

#include "link/CFormat.h"

std::optional<int> PollIntervalForBaud(int baud) {
    switch (baud) {
        case 1200:
            return 2000;
        case 2400:
            return 1500;
        case 4800:
            return 1000;
        case 9600:
            return 300;
        case 19200:
            return 500;  // deliberately longer than at 9600
        default:
            return std::nullopt;
    }
}

ScanStep NextScanStep(int scanAddr) {
    // 255 is never probed; after 254 the scan tries 0 and starts over at 1.
    if (scanAddr >= 0 && scanAddr < 255) {
        return {scanAddr, scanAddr + 1};
    }
    return {0, 1};
}

long long FailedPolls(long long ticks, long long replies) {
    return ticks - replies - 1;
}

std::string FailedPollsText(long long ticks, long long replies) {
    return CFormat("%lld", FailedPolls(ticks, replies));
}

std::string FailedPercentText(long long ticks, long long replies) {
    if (ticks <= 0) {
        return "0.0000";
    }
    const long long failed = FailedPolls(ticks, replies);
    // failed x 100 is kept exact in 64 bits; a 32-bit product would wrap after about
    // 21 million failed polls.
    const double hundredfold = failed <= LLONG_MAX / 100 && failed >= LLONG_MIN / 100
                                   ? static_cast<double>(failed * 100)
                                   : static_cast<double>(failed) * 100.0;
    return CFormat("%.4f", hundredfold / static_cast<double>(ticks));
}
