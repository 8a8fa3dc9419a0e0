#pragma once
/// Registers the presentation room's component types.
void register_presentation_types();
