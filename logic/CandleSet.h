#pragma once
// The level's candle-lighting set, found in the object data: the candle, the candlestick, the
// match, and the candlestick's presentations without and with its candle.
//
// How the objects are recognised: every presentation carrying the key "fire" belongs to the set.
// An object with such a presentation and a light source on it is the candle; one with such a
// presentation and no light source anywhere is the match (the object that lights candles). The
// candlestick is another object with two presentations or more of which exactly one has a light
// source: that one shows it with its candle, the first without a light source shows it without.
#include <array>
#include <cstddef>
#include <string>

namespace varok::game::logic {

class ObjsDataManager;

using CandleSetNames = std::array<std::string, 5>;

// Found once per data set and kept. Without a match the soft check names the missing object, and
// every entry stays empty.
const CandleSetNames& candle_set_names(const ObjsDataManager& manager);
CandleSetNames find_candle_set_names(const ObjsDataManager& manager);
// How many data sets' names are kept now.
size_t candle_set_names_kept();

}  // namespace varok::game::logic
