#pragma once
// Registers the vehicle, rider and bystander components and their data fields.

/// Once per process, before loading data; later calls do nothing.
void register_actors_types();
