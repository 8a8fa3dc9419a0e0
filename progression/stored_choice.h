#pragma once
// The player's stored vehicle and map, as the vehicle and the run read them.

[[nodiscard]] int stored_vehicle();
/// The stored map, or 0 (the first map) when the stored number names no map.
[[nodiscard]] int stored_map();
