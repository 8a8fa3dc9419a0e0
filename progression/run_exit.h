#pragma once
// Leaving a run. The screens end a run without knowing the rooms above them: the run hub and
// the actors add, when their types are registered, what a left or restarted run must stop
// and clear.
#include <functional>

namespace run_exit {

/// Adds the stop of the run in progress (engine sound off, the vehicle counted as dead).
void on_stop(std::function<void()> stop);
/// Adds the clearing of a run-wide flag back to its start value.
void on_clear(std::function<void()> clear);

/// Runs every stop, in the order added.
void stop_run();
/// Runs every clear, in the order added.
void clear_flags();

}  // namespace run_exit
