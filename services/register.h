#pragma once
/// Registers the service layer's component types.
void register_services_types();
