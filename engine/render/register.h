#pragma once
// Registers the render room's components with their data fields (once per process):
// Camera, SpriteRenderer, ParticleSystem, VirtualCamera, CameraConfiner2D.
namespace bc {

void register_render_types();

}  // namespace bc
