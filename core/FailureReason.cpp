// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/FailureReason.h"

#include <algorithm>
#include <vector>

#include "link/ModbusFrames.h"

namespace {

// Marks the bytes of every copy of the request in the buffer.
std::vector<bool> EchoMask(const std::uint8_t* buf, int count, const std::uint8_t* request,
                           int requestLength) {
    std::vector<bool> mask(static_cast<std::size_t>(std::max(count, 0)), false);
    if (request == nullptr || requestLength <= 0) {
        return mask;
    }
    for (int i = 0; i + requestLength <= count; ++i) {
        if (std::equal(request, request + requestLength, buf + i)) {
            std::fill_n(mask.begin() + i, requestLength, true);
            i += requestLength - 1;
        }
    }
    return mask;
}

}  // namespace

ReplyVerdict JudgeCollection(const std::uint8_t* buf, int count, std::uint8_t function,
                             std::uint8_t address, int replyLength, const std::uint8_t* request,
                             int requestLength) {
    if (buf == nullptr || count <= 0) {
        return {address == 0 ? FailureReason::Broadcast : FailureReason::NoReply};
    }
    const std::vector<bool> echo = EchoMask(buf, count, request, requestLength);
    const auto exceptionFunction = static_cast<std::uint8_t>(function | 0x80);
    bool otherAddress = false;
    std::uint8_t otherAt = 0;
    bool badCrc = false;
    bool tooShort = false;
    for (int i = 0; i + 1 < count; ++i) {
        if (echo[static_cast<std::size_t>(i)]) {
            continue;
        }
        const int left = count - i;
        if (buf[i] == address && buf[i + 1] == exceptionFunction && left >= 5 &&
            CrcHolds(buf, i, 5)) {
            return {FailureReason::Exception, buf[i + 2], 0};
        }
        if (buf[i + 1] != function || left < 2) {
            continue;
        }
        if (buf[i] != address) {
            // A reply length that cannot hold a CRC names no frame to check.
            if (!otherAddress && replyLength >= 2 && left >= replyLength &&
                CrcHolds(buf, i, replyLength)) {
                otherAddress = true;
                otherAt = buf[i];
            }
            continue;
        }
        if (left >= replyLength) {
            badCrc = true;
        } else {
            tooShort = true;
        }
    }
    if (otherAddress) {
        return {FailureReason::OtherAddress, 0, otherAt};
    }
    if (badCrc) {
        return {FailureReason::BadCrc};
    }
    if (tooShort) {
        return {FailureReason::TooShort};
    }
    if (std::find(echo.begin(), echo.end(), true) != echo.end()) {
        return {FailureReason::Echo};
    }
    return {FailureReason::Garbage};
}
