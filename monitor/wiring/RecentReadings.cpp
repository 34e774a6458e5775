// SPDX-License-Identifier: GPL-3.0-or-later
#include "monitor/wiring/RecentReadings.h"

#include <vector>

#include "meter/MedianReading.h"

namespace {

bool SameScaling(const meter::Reading& a, const meter::Reading& b) {
    return a.settings.wiring == b.settings.wiring && a.settings.pt == b.settings.pt &&
           a.settings.ct == b.settings.ct && a.powerScale == b.powerScale;
}

}  // namespace

void RecentReadings::Add(const meter::Reading& reading) {
    if (!m_readings.empty() && !SameScaling(m_readings.back(), reading)) {
        m_readings.clear();
    }
    m_readings.push_back(reading);
    while (m_readings.size() > m_capacity) {
        m_readings.pop_front();
    }
}

std::optional<meter::Reading> RecentReadings::Median() const {
    const std::vector<meter::Reading> readings(m_readings.begin(), m_readings.end());
    return meter::MedianReading(readings);
}
