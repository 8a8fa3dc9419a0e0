#pragma once
// Written by tools/poses/gen.py from its vehicle and rider descriptions; edit those, then run it.
#include <array>
#include <string_view>

inline constexpr int kVehicleCount = 22;  // vehicle 0 is the rider alone
inline constexpr int kRiderCount = 10;
/// Highest mount position of each vehicle number: vehicle c has positions 0..kHighestMount[c].
inline constexpr std::array<int, kVehicleCount> kHighestMount = {6, 4, 4, 4, 3, 3, 4, 3, 4, 4, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3};
inline constexpr std::array<std::string_view, kVehicleCount> kVehicleNames = {
    "rider alone",
    "UFO",
    "Skateboard",
    "Tricycles",
    "Bicycle",
    "electric motorbike",
    "electric car",
    "snow plows",
    "cart",
    "wheelbarrow",
    "tractor",
    "Monowheel",
    "classic car",
    "sport motorcycle",
    "classic motorcycle",
    "H-D motorcycle",
    "light motorcycle",
    "naked motorcycle",
    "truck",
    "snowboards",
    "sleigh",
    "scooter",
};
