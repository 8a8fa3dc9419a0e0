/*
 * Loads the mount-point records and checks them against the vehicle and part limits.
 * parse_part_ids turns a spaced list into numbers, and check_catalogue uses it on the three lists
 * of each record it examines. Faults are gathered as text and returned, so one pass reports them
 * together instead of stopping at the first.
 */
#include "progression/catalogue.h"

#include "engine/core/log.h"
#include "engine/storage/json_record.h"

std::vector<saveJsonPoint> loadJson::LoadJsonDA(const std::string& fileName) {
  auto root = bc::load_record<lstClass>(fileName);
  if (!root) return {};
  return std::move(root->listDapAn);
}

std::optional<std::vector<int>> parse_part_ids(std::string_view text) {
  std::vector<int> ids;
  // Empty text is a valid empty list, not a failure; whether a list may be empty is decided in
  // check_catalogue.
  if (text.empty()) return ids;
  size_t at = 0;
  while (true) {
    size_t space = text.find(' ', at);
    std::string_view piece = text.substr(at, space == std::string_view::npos ? std::string_view::npos : space - at);
    // "1 4 12" gives 1, 4, 12. A double, leading or trailing space yields an empty piece and fails
    // the whole list. The limit of three digits keeps stoi from overflowing.
    if (piece.empty() || piece.size() > 3 || piece.find_first_not_of("0123456789") != std::string_view::npos)
      return std::nullopt;
    ids.push_back(std::stoi(std::string(piece)));
    if (space == std::string_view::npos) break;
    at = space + 1;
  }
  return ids;
}

std::vector<std::string> check_catalogue(const std::vector<saveJsonPoint>& records) {
  std::vector<std::string> faults;
  std::array<int, kVehicleCount> count{};
  for (size_t i = 0; i < records.size(); ++i) {
    const saveJsonPoint& r = records[i];
    std::string where = bc::log::concat("listDapAn[", i, "] (IDCar ", r.IDCar, ")");
    // This test must come before the arrays are indexed by IDCar.
    if (r.IDCar < 0 || r.IDCar >= kVehicleCount) {
      faults.push_back(where + bc::log::concat(": IDCar must be 0 to ", kVehicleCount - 1));
      continue;
    }
    // A record's mount position is its rank among the records of the same vehicle, so file order
    // matters.
    int position = count[static_cast<size_t>(r.IDCar)]++;
    if (position > kHighestMount[static_cast<size_t>(r.IDCar)]) continue;  // never read
    auto check_list = [&](const char* key, const std::string& text, bool need_one) {
      auto ids = parse_part_ids(text);
      if (!ids) {
        faults.push_back(where + ": " + key + " must be part ids separated by single spaces, not \"" + text + "\"");
        return;
      }
      if (need_one && ids->empty()) faults.push_back(where + ": " + key + " needs at least one part id");
      for (int id : *ids)
        if (id < 1 || id > kHighestPartId)
          faults.push_back(bc::log::concat(where, ": ", key, " names part id ", id, ", expected 1 to 14"));
    };
    check_list("int_Point", r.int_Point, true);
    // Vehicle 0 may have an empty seat list; the others need at least one part.
    check_list("int_PointCar", r.int_PointCar, r.IDCar > 0);
    check_list("SLPoint", r.SLPoint, false);
  }
  for (int c = 0; c < kVehicleCount; ++c) {
    // Positions start at 0, so a highest mount of 2 needs three records. Surplus records are
    // counted but raise no fault.
    int need = kHighestMount[static_cast<size_t>(c)] + 1;
    if (count[static_cast<size_t>(c)] < need)
      faults.push_back(bc::log::concat("vehicle ", c, " has ", count[static_cast<size_t>(c)], " records, needs ", need,
                                       " (mount positions 0 to ", need - 1, ")"));
  }
  return faults;
}
