// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/commands/FactoryInitPlaces.h"

#include <algorithm>

namespace cli {

LinePlace FactoryInitEnd(const LinePlace& from) {
    if (from.baud != kFactoryPlace.baud) {
        return {from.address, kFactoryPlace.baud, from.parity};
    }
    if (from.parity != kFactoryPlace.parity) {
        return {from.address, kFactoryPlace.baud, kFactoryPlace.parity};
    }
    return kFactoryPlace;
}

std::vector<SetTarget> FactoryStepsUnheard(const LinePlace& from) {
    std::vector<SetTarget> unheard;
    const LinePlace end = FactoryInitEnd(from);
    if (end.parity != kFactoryPlace.parity) {
        unheard.push_back(SetTarget::Parity);
    }
    if (end.address != kFactoryPlace.address) {
        unheard.push_back(SetTarget::Address);
    }
    return unheard;
}

std::vector<LinePlace> FactoryInitPlaces(const LinePlace& from) {
    const LinePlace candidates[] = {
        kFactoryPlace,
        FactoryInitEnd(from),
        {from.address, kFactoryPlace.baud, kFactoryPlace.parity},
        {kFactoryPlace.address, from.baud, from.parity},
        from,
    };
    std::vector<LinePlace> places;
    for (const LinePlace& place : candidates) {
        if (std::find(places.begin(), places.end(), place) == places.end()) {
            places.push_back(place);
        }
    }
    return places;
}

std::vector<PlacedSetting> StepsToFactory(const LinePlace& at) {
    const Setting steps[] = {
        {SetTarget::Baud, static_cast<unsigned>(kFactoryPlace.baud)},
        {SetTarget::Parity, static_cast<unsigned>(kFactoryPlace.parity)},
        {SetTarget::Address, kFactoryPlace.address},
    };
    std::vector<PlacedSetting> todo;
    LinePlace place = at;
    for (const Setting& step : steps) {
        const LinePlace next = PlaceAfter(place, step);
        if (next != place) {
            todo.push_back({place, step});
            place = next;
        }
    }
    return todo;
}

}  // namespace cli
