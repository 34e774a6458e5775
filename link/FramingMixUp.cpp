// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/FramingMixUp.h"

#include <cctype>

#include "link/NetworkPort.h"

namespace {

constexpr std::size_t kHeader = 7;  // transaction, protocol, length (2 bytes each), unit id

bool StartsWithNoCase(const std::string& text, const std::string& prefix) {
    if (text.size() < prefix.size()) {
        return false;
    }
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) {
            return false;
        }
    }
    return true;
}

}  // namespace

bool HoldsMbapReply(const std::uint8_t* bytes, std::size_t count, std::uint8_t address,
                    std::uint8_t function) {
    if (bytes == nullptr) {
        return false;
    }
    for (std::size_t i = 0; i + kHeader + 1 <= count; ++i) {
        const std::uint8_t* h = bytes + i;
        const unsigned length = static_cast<unsigned>(h[4] << 8 | h[5]);
        const std::uint8_t fn = h[7];
        if (h[2] == 0 && h[3] == 0 && length >= 2 && length <= 254 &&
            i + kHeader - 1 + length <= count && h[6] == address &&
            (fn == function || fn == (function | 0x80))) {
            return true;
        }
    }
    return false;
}

std::string OtherFraming(const std::string& name) {
    if (!ParseNetworkPort(name)) {
        return {};
    }
    static const std::string kRtu = "rtu+tcp://";
    static const std::string kTcp = "tcp://";
    if (StartsWithNoCase(name, kRtu)) {
        return kTcp + name.substr(kRtu.size());
    }
    return kRtu + name.substr(kTcp.size());
}
