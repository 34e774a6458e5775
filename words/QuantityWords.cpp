// SPDX-License-Identifier: GPL-3.0-or-later
#include "words/QuantityWords.h"

#include "res/Texts.h"

std::string QuantityLabel(const std::string& key, TextLookup lookup) {
    for (const texts::QuantityName& entry : texts::kQuantityNames) {
        if (key == entry.key) {
            return lookup(entry.name);
        }
    }
    return key;
}
