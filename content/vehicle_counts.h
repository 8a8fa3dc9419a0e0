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
/// The vehicle shop's price in coins of each vehicle number.
inline constexpr std::array<int, kVehicleCount> kVehiclePrices = {0, 12000, 1500, 70000, 3000, 2500, 14000, 5000, 1000, 2000, 6000, 3500, 16000, 50000, 7000, 20000, 35000, 25000, 30000, 4000, 8000, 10000};
inline constexpr std::array<std::string_view, kRiderCount> kRiderNames = {
    "No Name",
    "Babie",
    "Chief",
    "Girl",
    "Hero",
    "Old Man",
    "Santa",
    "Native",
    "Mummy",
    "Nurse",
};
/// The rider shop's price in coins of each rider number.
inline constexpr std::array<int, kRiderCount> kRiderPrices = {0, 2000, 3000, 3000, 3000, 5000, 5000, 8000, 8000, 20000};
