#pragma once
// Registers the hazard components and the map's marker holder and item slots.
void register_hazards_types();
