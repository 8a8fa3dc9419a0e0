#pragma once
/// Registers the replay room's component types (once per process).
void register_replay_types();
