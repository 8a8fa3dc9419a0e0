#pragma once
// Written by tools/map_gen/gen.py from its map and item descriptions; edit those, then run it.
#include <array>
#include <string_view>

inline constexpr int kMapCount = 17;
inline constexpr int kItemCount = 9;  // item 0 is none
inline constexpr std::array<std::string_view, kMapCount> kMapNames = {
    "Simple Stairs",
    "High Construct",
    "Slice Down",
    "Obstacles",
    "Mountain Area",
    "Cliff",
    "The Wall",
    "High Tree",
    "Cave",
    "Rolling",
    "Balloon",
    "Saws Wall",
    "Death X",
    "Bridge Down",
    "Propellers",
    "Hole Slice",
    "Map 16",
};
/// The map shop's price in coins of each map.
inline constexpr std::array<int, kMapCount> kMapPrices = {0, 1000, 3000, 5000, 30000, 10000, 20000, 60000, 50000, 15000, 25000, 40000, 100000, 70000, 80000, 120000, 0};
inline constexpr std::array<std::string_view, kItemCount> kItemNames = {" ", "BOOM", "PALE", "TNT", "SKEW", "GUN", "BIG GUN", "WALL", "VOLCANO"};
/// The item shop's price in coins of each hazard item.
inline constexpr std::array<int, kItemCount> kItemPrices = {0, 3000, 250, 5000, 500, 30000, 50000, 1000, 10000};
