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
