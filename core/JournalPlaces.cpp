// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/JournalPlaces.h"

#include <algorithm>
#include <charconv>
#include <optional>

#include "link/SettingsText.h"

namespace {

std::optional<int> WholeNumber(const std::string& text) {
    int value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (ec != std::errc() || ptr != end) {
        return std::nullopt;
    }
    return value;
}

std::optional<int> ParityIndex(const std::string& word) {
    if (word == "none") {
        return 0;
    }
    if (word == "odd") {
        return 1;
    }
    if (word == "even") {
        return 2;
    }
    return std::nullopt;
}

std::string SettingText(const std::vector<std::pair<std::string, std::string>>& settings,
                        const char* name) {
    for (const auto& [key, text] : settings) {
        if (key == name) {
            return text;
        }
    }
    return {};
}

}  // namespace

std::vector<SweepPlace> JournalPlaces(const JournalContents& journal, const std::string& port) {
    std::vector<SweepPlace> places;
    const auto add = [&](const SweepPlace& place) {
        if (place.address >= 0 && place.address <= 255 &&
            std::find(places.begin(), places.end(), place) == places.end()) {
            places.push_back(place);
        }
    };
    for (auto entry = journal.entries.rbegin(); entry != journal.entries.rend(); ++entry) {
        if (entry->followUp || entry->port != port) {
            continue;
        }
        const std::optional<LineSettings> line = ParseSettingsText(entry->line);
        if (!line) {
            continue;
        }
        const SweepPlace sent{{line->baud, line->parity == 'O'   ? 1
                                           : line->parity == 'E' ? 2
                                                                 : 0},
                              entry->address};
        // Where the meter went: its settings read after the write, else what was asked.
        SweepPlace after = sent;
        if (!entry->after.empty()) {
            after.address = WholeNumber(SettingText(entry->after, "address")).value_or(-1);
            after.line.baud = WholeNumber(SettingText(entry->after, "baud")).value_or(0);
            after.line.parity = ParityIndex(SettingText(entry->after, "parity")).value_or(-1);
        } else if (entry->confirmed && entry->kind == "address") {
            after.address = WholeNumber(entry->value).value_or(-1);
        } else if (entry->confirmed && entry->kind == "baud") {
            after.line.baud = WholeNumber(entry->value).value_or(0);
        } else if (entry->confirmed && entry->kind == "parity") {
            after.line.parity = ParityIndex(entry->value).value_or(-1);
        }
        add(after);
        add(sent);
    }
    return places;
}
