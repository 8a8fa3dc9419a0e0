#pragma once
/// Registers the progression room's component types.
void register_progression_types();
