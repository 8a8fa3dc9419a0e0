// What a batch's runs add up to: quartiles of score and coins per vehicle and per map, and how
// many runs each shop entry costs at the median payout.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>

#include "app/batch.h"
#include "progression/controll_shopCar.h"
#include "progression/controll_shopChar.h"
#include "progression/controll_shopItem.h"
#include "progression/controll_shopmap.h"

namespace bc::app {
namespace {

using nlohmann::json;

/// Linear-interpolated quantile of sorted values.
double quantile(const std::vector<double>& sorted, double q) {
  // Guards the size() - 1 below, which would wrap round on an empty list. With no finished runs
  // the median payout is therefore 0.
  if (sorted.empty()) return 0;
  // The position may fall between two values. For {10, 20, 40, 80} and q = 0.25 it is 0.75, so the
  // result lies three quarters of the way from 10 to 20: 17.5. Capping hi keeps a single value, or
  // q = 1, inside the list.
  double at = q * static_cast<double>(sorted.size() - 1);
  size_t lo = static_cast<size_t>(std::floor(at));
  size_t hi = std::min(lo + 1, sorted.size() - 1);
  return sorted[lo] + (sorted[hi] - sorted[lo]) * (at - static_cast<double>(lo));
}

// Takes its list by value because quantile needs it sorted, and the caller's order stays as it
// was.
json quartiles(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return {{"p25", quantile(v, 0.25)}, {"median", quantile(v, 0.5)}, {"p75", quantile(v, 0.75)}};
}

// Collects scores and coins under the set-up's value for key, then reduces each group to
// quartiles. Every run passed in must hold "setup" with that key, "score" and "coins", which is
// why batch_summary hands over successful runs only.
json group_by(const std::vector<json>& ok, const char* key) {
  std::map<int, std::pair<std::vector<double>, std::vector<double>>> groups;
  for (const json& r : ok) {
    auto& [score, coins] = groups[r["setup"][key].get<int>()];
    score.push_back(r["score"].get<double>());
    coins.push_back(r["coins"].get<double>());
  }
  json out = json::object();
  for (auto& [id, g] : groups)
    out[std::to_string(id)] = {{"runs", g.first.size()}, {"score", quartiles(g.first)}, {"coins", quartiles(g.second)}};
  return out;
}

// Prices and names are parallel lists, and an entry's position is its number. The run count is
// rounded up, since part of a run pays nothing: a price of 100 at a payout of 30 takes 4 runs, not
// 3.33.
json shop_entries(const shop_list& shop, double payout) {
  json out = json::array();
  for (size_t i = 0; i < shop.Coincharall.size(); ++i) {
    const int price = shop.Coincharall[i];
    json e = {{"entry", i}, {"price", price}};
    // The name list may be shorter than the price list; such entries simply have no name.
    if (i < shop.namecharall.size()) e["name"] = shop.namecharall[i];
    if (price <= 0)
      e["runs"] = 0;
    else if (payout > 0)
      e["runs"] = static_cast<int>(std::ceil(price / payout));
    else
      e["runs"] = nullptr;  // nothing is ever paid: never
    out.push_back(std::move(e));
  }
  return out;
}

// Anything that is not a number is shown as a dash, so a null can't make get throw.
std::string fmt(const json& v) {
  if (!v.is_number()) return "-";
  char b[32];
  std::snprintf(b, sizeof b, "%.0f", v.get<double>());
  return b;
}

// Appends one block to out. The header and the rows use the same column widths, so a change to one
// format string has to be made in the other.
void table_of(std::string& out, const json& groups, const char* title) {
  char line[160];
  std::snprintf(line, sizeof line, "%-8s %5s  %8s %8s %8s   %7s %7s %7s\n", title, "runs", "score25", "median",
                "score75", "coins25", "median", "coins75");
  out += line;
  for (auto& [id, g] : groups.items()) {
    std::snprintf(line, sizeof line, "%-8s %5d  %8s %8s %8s   %7s %7s %7s\n", id.c_str(), g["runs"].get<int>(),
                  fmt(g["score"]["p25"]).c_str(), fmt(g["score"]["median"]).c_str(), fmt(g["score"]["p75"]).c_str(),
                  fmt(g["coins"]["p25"]).c_str(), fmt(g["coins"]["median"]).c_str(), fmt(g["coins"]["p75"]).c_str());
    out += line;
  }
}

}  // namespace

// A line without "ok" counts as failed. Failed runs appear only in the counts, so they don't drag
// down the quartiles or the payout.
json batch_summary(const std::vector<json>& runs) {
  std::vector<json> ok;
  int failed = 0;
  for (const json& r : runs) {
    if (r.value("ok", false))
      ok.push_back(r);
    else
      ++failed;
  }
  std::vector<double> payouts;
  for (const json& r : ok) payouts.push_back(r["coins"].get<double>());
  std::sort(payouts.begin(), payouts.end());
  // One median over all successful runs, whatever their vehicle or map, is the payout that every
  // shop entry is measured against.
  const double payout = quantile(payouts, 0.5);
  controll_shopCar cars;
  controll_shopChar riders;
  controll_shopItem items;
  controll_shopmap maps;
  json s;
  s["runs"] = runs.size();
  s["ok"] = ok.size();
  s["failed"] = failed;
  s["median_payout"] = payout;
  s["per_vehicle"] = group_by(ok, "vehicle");
  s["per_map"] = group_by(ok, "map");
  s["runs_to_afford"] = {{"vehicles", shop_entries(cars, payout)},
                         {"riders", shop_entries(riders, payout)},
                         {"items", shop_entries(items, payout)},
                         {"maps", shop_entries(maps, payout)}};
  return s;
}

// Reads the object batch_summary builds, so the key names must match there and here.
std::string summary_table(const json& s) {
  std::string out;
  char line[200];
  std::snprintf(line, sizeof line, "%d runs, %d ended, %d failed; median payout %s coins\n\n", s["runs"].get<int>(),
                s["ok"].get<int>(), s["failed"].get<int>(), fmt(s["median_payout"]).c_str());
  out += line;
  table_of(out, s["per_vehicle"], "vehicle");
  out += "\n";
  table_of(out, s["per_map"], "map");
  out += "\nruns to afford at the median payout\n";
  for (const char* shop : {"vehicles", "riders", "items", "maps"}) {
    std::string row = std::string(shop) + ":";
    for (const json& e : s["runs_to_afford"][shop]) {
      // Free entries need no runs and are left out. The others print as entry=runs, so entry 2
      // costing 100 at a median of 30 shows as 2=4, or as 2=never when the payout is 0.
      if (e["price"].get<int>() <= 0) continue;
      row += " " + std::to_string(e["entry"].get<int>()) + "=" + (e["runs"].is_null() ? "never" : fmt(e["runs"]));
    }
    out += row + "\n";
  }
  return out;
}

}  // namespace bc::app
