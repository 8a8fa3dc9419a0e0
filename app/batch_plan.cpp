// A batch's set-ups: the cross product of the file's lists, its shards, and each run's command line.
#include <nlohmann/json.hpp>
#include <string>

#include "app/batch.h"

namespace bc::app {
namespace {

using nlohmann::json;

/// A list of whole numbers >= 0 under key, or {fallback} when the key is absent.
bool int_list(const json& j, const char* key, int fallback, std::vector<int>& out, std::string& error) {
  // Clearing first makes the result depend on this call alone, whatever the caller left in the
  // list.
  out.clear();
  // An absent key gives a list of one, so it adds one factor of 1 to the cross product. An empty
  // list is refused below, since it would make the whole product empty.
  if (!j.contains(key)) {
    out.push_back(fallback);
    return true;
  }
  const json& v = j[key];
  if (!v.is_array() || v.empty()) {
    error = std::string("\"") + key + "\" must be a non-empty list of whole numbers";
    return false;
  }
  // The range is tested as long long before the value is narrowed to int, so a number too big for
  // int is refused and not wrapped. A value written as 2.0 is a float in JSON and is refused too.
  for (const json& e : v) {
    if (!e.is_number_integer() || e.get<long long>() < 0 || e.get<long long>() > 1'000'000) {
      error = std::string("\"") + key + "\" holds " + e.dump() + "; expected whole numbers from 0";
      return false;
    }
    out.push_back(e.get<int>());
  }
  return true;
}

// Reads the gauge levels the way int_list reads whole numbers, but takes any JSON number, so 0, 1
// and 0.5 are all accepted. An absent list means a single full gauge.
bool launch_list(const json& j, std::vector<float>& out, std::string& error) {
  out.clear();
  if (!j.contains("launch")) {
    out.push_back(1.0f);
    return true;
  }
  const json& v = j["launch"];
  if (!v.is_array() || v.empty()) {
    error = "\"launch\" must be a non-empty list of gauge levels from 0 to 1";
    return false;
  }
  for (const json& e : v) {
    if (!e.is_number() || e.get<double>() < 0 || e.get<double>() > 1) {
      error = "\"launch\" holds " + e.dump() + "; expected gauge levels from 0 to 1";
      return false;
    }
    out.push_back(e.get<float>());
  }
  return true;
}

// Each element is one complete placement of hazard items, not one item. [{}, {"0": 3}] therefore
// doubles the set-ups: once with nothing placed, once with item 3 in slot 0. An absent list gives
// a single empty placement.
bool places_list(const json& j, std::vector<std::map<int, int>>& out, std::string& error) {
  out.clear();
  if (!j.contains("places")) {
    out.emplace_back();
    return true;
  }
  const json& v = j["places"];
  if (!v.is_array() || v.empty()) {
    error = "\"places\" must be a non-empty list of objects of slot -> item, e.g. [{\"0\": 3}]";
    return false;
  }
  for (const json& e : v) {
    if (!e.is_object()) {
      error = "\"places\" holds " + e.dump() + "; expected an object of slot -> item";
      return false;
    }
    std::map<int, int> p;
    for (auto& [slot, item] : e.items()) {
      // JSON object keys are text, so the slot has to be parsed. stoi stops at the first character
      // it can't use and tells how far it got: "3x" gives used = 1 against a size of 2 and is
      // refused.
      size_t used = 0;
      int s = -1;
      try {
        s = std::stoi(slot, &used);
      } catch (...) {
        used = 0;
      }
      // An empty key makes stoi throw, which leaves used equal to the size, 0; it is s, still -1,
      // that refuses it.
      if (used != slot.size() || s < 0 || !item.is_number_integer() || item.get<int>() < 0) {
        error = "\"places\" holds " + e.dump() + "; slots are whole numbers from 0 and items whole numbers from 0";
        return false;
      }
      p[s] = item.get<int>();
    }
    out.push_back(std::move(p));
  }
  return true;
}

}  // namespace

// Checks the whole file before building anything, so a caller gets either the full cross product
// or nullopt with the first error found.
std::optional<std::vector<BatchSetup>> batch_setups(const json& j, std::string& error) {
  if (!j.is_object()) {
    error = "a batch file holds one object of lists, e.g. {\"vehicles\": [0, 5], \"maps\": [0, 3]}";
    return std::nullopt;
  }
  // An unknown key is an error because a misspelt list, such as "vehicle", would otherwise quietly
  // fall back to its default.
  static const char* known[] = {"vehicles", "riders", "maps", "mounts", "places", "launch", "seeds"};
  for (auto& [key, value] : j.items()) {
    bool ok = false;
    for (const char* k : known) ok = ok || key == k;
    if (!ok) {
      error = "unknown list \"" + key + "\" (known: vehicles, riders, maps, mounts, places, launch, seeds)";
      return std::nullopt;
    }
  }
  std::vector<int> vehicles, riders, maps, mounts, seeds;
  std::vector<float> launches;
  std::vector<std::map<int, int>> places;
  // The || chain stops at the first list that fails, so error keeps that list's message. Seeds
  // default to 1, the other whole-number lists to 0.
  if (!int_list(j, "vehicles", 0, vehicles, error) || !int_list(j, "riders", 0, riders, error) ||
      !int_list(j, "maps", 0, maps, error) || !int_list(j, "mounts", 0, mounts, error) ||
      !int_list(j, "seeds", 1, seeds, error) || !launch_list(j, launches, error) || !places_list(j, places, error))
    return std::nullopt;
  std::vector<BatchSetup> out;
  // The nesting order fixes the numbering: seeds vary fastest, vehicles slowest. With two
  // vehicles, three seeds and defaults elsewhere, index 4 is the second vehicle with the second
  // seed. Reordering the loops would renumber the set-ups.
  for (int v : vehicles)
    for (int r : riders)
      for (int m : maps)
        for (int mount : mounts)
          for (const auto& p : places)
            for (float l : launches)
              for (int seed : seeds) {
                BatchSetup s;
                s.index = static_cast<int>(out.size());
                s.vehicle = v;
                s.rider = r;
                s.map = m;
                s.mount = mount;
                s.places = p;
                s.launch = l;
                s.seed = static_cast<uint64_t>(seed);
                out.push_back(std::move(s));
              }
  return out;
}

// Deals the set-ups out in turn, so slices differ in size by at most one. For 10 set-ups in 3
// shards, shard 1 gets 0, 3, 6, 9 and shard 2 gets 1, 4, 7. The copies keep their index in the
// whole batch.
std::vector<BatchSetup> shard_of(const std::vector<BatchSetup>& all, int shard, int shards) {
  std::vector<BatchSetup> out;
  // Besides refusing a shard out of range, this keeps the step below from being 0, which would
  // never end the loop.
  if (shards < 1 || shard < 1 || shard > shards) return out;
  for (size_t i = static_cast<size_t>(shard - 1); i < all.size(); i += static_cast<size_t>(shards))
    out.push_back(all[i]);
  return out;
}

// The flags must stay in step with parse_options, which reads them in the worker. Each value is an
// argument of its own, except in KEY=VALUE and SLOT=ITEM pairs.
std::vector<std::string> run_arguments(const BatchSetup& s, const std::string& data_dir, const std::string& report) {
  char launch[32];
  // Six significant digits hide the float's rounding: 0.35f is written as 0.35.
  std::snprintf(launch, sizeof launch, "%g", static_cast<double>(s.launch));
  std::vector<std::string> a = {"--headless",
                                "--seed",
                                std::to_string(s.seed),
                                "--data-dir",
                                data_dir,
                                "--scene",
                                "SampleScene",
                                "--pref",
                                "CoinGame=0",  // so the balance at the end is the run's payout
                                "--pref",
                                "Save_CarPlay=" + std::to_string(s.vehicle),
                                "--pref",
                                "Save_ChaPlay=" + std::to_string(s.rider),
                                "--pref",
                                "Save_MapPlay=" + std::to_string(s.map),
                                "--launch",
                                launch,
                                "--until-end",
                                "--report",
                                report};
  // Mount 0 is the option's default, so the flag is left out.
  if (s.mount > 0) a.insert(a.end(), {"--mount", std::to_string(s.mount)});
  for (auto [slot, item] : s.places) a.insert(a.end(), {"--place", std::to_string(slot) + "=" + std::to_string(item)});
  return a;
}

// Slots become text again, as in the batch file. Starting from an object makes an empty placement
// come out as {} and not null. group_by reads "vehicle" and "map" from this shape under a run's
// "setup".
json setup_json(const BatchSetup& s) {
  json places = json::object();
  for (auto [slot, item] : s.places) places[std::to_string(slot)] = item;
  return {{"vehicle", s.vehicle}, {"rider", s.rider},   {"map", s.map},  {"mount", s.mount},
          {"places", places},     {"launch", s.launch}, {"seed", s.seed}};
}

}  // namespace bc::app
