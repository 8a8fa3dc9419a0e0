#pragma once
// Whether the machine has a network connection beyond the loopback: an interface that is up
// and not loopback. Cheap enough to ask once a frame (cached for a second).
namespace bc::net {

enum class Reachability { NotReachable, Reachable };

[[nodiscard]] Reachability internet_reachability();

/// Forces the answer (tests); cleared by clear_reachability_override().
void set_reachability_override(Reachability r);
void clear_reachability_override();

}  // namespace bc::net
