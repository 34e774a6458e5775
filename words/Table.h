// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>

// What the tables of this library share. Each Chinese text is marked for lupdate, which
// collects it under the context "Texts" into res/metermonitor_en.ts; without Qt's headers the
// mark is the text itself.
#ifndef QT_TRANSLATE_NOOP
#define QT_TRANSLATE_NOOP(scope, x) x
#endif

// Whether row i of a table is the enum's kind i, so that a kind finds its row by its number.
template <typename Row, std::size_t N, typename Kind>
constexpr bool InEnumOrder(const Row (&rows)[N], Kind Row::*kind) {
    for (std::size_t i = 0; i < N; ++i) {
        if (static_cast<std::size_t>(rows[i].*kind) != i) {
            return false;
        }
    }
    return true;
}
