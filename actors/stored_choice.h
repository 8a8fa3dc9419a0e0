#pragma once
// The player's stored vehicle and map, as the vehicle reads them when it starts.

[[nodiscard]] int stored_vehicle();
[[nodiscard]] int stored_map();
