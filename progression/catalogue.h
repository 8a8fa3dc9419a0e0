#pragma once
// The mount-point catalogue "dapan": for each vehicle and mount position, which rider parts
// are pushed at launch, fastened by seat joints, and keep their pose springs.
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/storage/record_fields.h"
#include "content/vehicle_counts.h"

/// One catalogue record.
struct saveJsonPoint {
  int IDCar = 0;
  std::string SLPoint;       // pose springs on, from the second id on
  std::string int_Point;     // rider push points
  std::string int_PointCar;  // parts fastened by seat joints
};

/// The catalogue file's root.
struct lstClass {
  std::vector<saveJsonPoint> listDapAn;
};

/// Same shape as the catalogue records; nothing reads or writes them.
struct savedClass {
  int IDCar = 0;
  std::string SLPoint;
  std::string int_Point;
  std::string int_PointCar;
  struct lstClassx {
    std::vector<saveJsonPoint> listDapAn;
  };
};

template <>
struct bc::RecordFields<saveJsonPoint> {
  static constexpr auto fields = std::make_tuple(
      bc::field("IDCar", &saveJsonPoint::IDCar), bc::field("SLPoint", &saveJsonPoint::SLPoint),
      bc::field("int_Point", &saveJsonPoint::int_Point), bc::field("int_PointCar", &saveJsonPoint::int_PointCar));
};
template <>
struct bc::RecordFields<lstClass> {
  static constexpr auto fields = std::make_tuple(bc::field("listDapAn", &lstClass::listDapAn));
};

/// Highest body-part id ("spine3").
inline constexpr int kHighestPartId = 14;

class loadJson {
 public:
  /// The catalogue records of resource fileName in file order; empty (with an error line) when
  /// the resource is missing or not a catalogue.
  static std::vector<saveJsonPoint> LoadJsonDA(const std::string& fileName);
};

/// Body-part ids of a list "1 4 12"; nullopt when it is not decimal ids separated by single spaces.
[[nodiscard]] std::optional<std::vector<int>> parse_part_ids(std::string_view text);

/// Every rule the catalogue must honour (counts per vehicle, non-empty push and seat lists,
/// well-formed ids); one line per fault, empty when the catalogue is sound.
[[nodiscard]] std::vector<std::string> check_catalogue(const std::vector<saveJsonPoint>& records);
