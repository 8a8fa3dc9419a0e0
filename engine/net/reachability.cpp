/*
 * Answers from the override if one is set, else from an interface query whose result is kept for a
 * second. Clearing the override uncovers that kept answer, which may be stale enough to trigger a
 * new query.
 */
#include "engine/net/reachability.h"

#include <ifaddrs.h>
#include <net/if.h>

#include <chrono>
#include <optional>

namespace bc::net {
namespace {

std::optional<Reachability>& override_value() {
  static std::optional<Reachability> v;
  return v;
}

Reachability ask_system() {
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return Reachability::NotReachable;
  bool up = false;
  for (ifaddrs* i = list; i; i = i->ifa_next)
    if (i->ifa_addr && (i->ifa_flags & IFF_UP) && (i->ifa_flags & IFF_RUNNING) && !(i->ifa_flags & IFF_LOOPBACK))
      up = true;
  freeifaddrs(list);
  return up ? Reachability::Reachable : Reachability::NotReachable;
}

}  // namespace

Reachability internet_reachability() {
  if (override_value()) return *override_value();
  using Clock = std::chrono::steady_clock;
  static Clock::time_point asked{};
  static Reachability last = Reachability::NotReachable;
  const auto now = Clock::now();
  // A zero time point means no query has run yet. After one at 10.0 s, a call at 10.5 s reuses
  // last and one at 11.2 s asks again.
  if (asked == Clock::time_point{} || now - asked > std::chrono::seconds(1)) {
    last = ask_system();
    asked = now;
  }
  return last;
}

void set_reachability_override(Reachability r) { override_value() = r; }
void clear_reachability_override() { override_value().reset(); }

}  // namespace bc::net
