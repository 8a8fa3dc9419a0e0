#pragma once
/// Registers the run room's component types and the game's layer names.
void register_run_types();
