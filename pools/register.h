#pragma once
/// Registers the object pool component types.
void register_pools_types();
