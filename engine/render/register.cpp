/*
 * Enters the five render components in the type table under the names data uses for them. Each add
 * opens a builder and the chained calls attach member pointers to string keys, so renaming a key
 * breaks the data that uses it. The two renderers share their sorting fields through one helper. A
 * static flag makes repeat calls return at once.
 */
#include "engine/render/register.h"

#include "engine/core/types.h"
#include "engine/render/camera.h"
#include "engine/render/particle_system.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/virtual_camera.h"

namespace bc {

namespace {
// Adds the fields of the Renderer base to a derived type's builder and hands the builder back, so
// the caller goes on chaining its own fields.
template <class T>
TypeBuilder<T>& renderer_fields(TypeBuilder<T>& b) {
  return b.field("sorting_layer", &Renderer::sorting_layer).field("order_in_layer", &Renderer::order_in_layer);
}
}  // namespace

void register_render_types() {
  static bool done = false;
  if (done) return;
  // Set before the work, so a nested call that arrives while the table is being filled returns as
  // well.
  done = true;

  types()
      .add<Camera>("Camera")
      .field("orthographic_size", &Camera::orthographic_size)
      .field("background_color", &Camera::background_color)
      .field("depth", &Camera::depth);

  // The builder needs a name here, since renderer_fields takes it by non-const reference.
  auto sprite = types().add<SpriteRenderer>("SpriteRenderer");
  renderer_fields(sprite)
      .field("shape", &SpriteRenderer::shape)
      .field("size", &SpriteRenderer::size)
      .field("pivot", &SpriteRenderer::pivot)
      .field("color", &SpriteRenderer::color)
      .field("corner_radius", &SpriteRenderer::corner_radius)
      .field("points", &SpriteRenderer::points)
      .field("line_width", &SpriteRenderer::line_width)
      .field("outline_color", &SpriteRenderer::outline_color)
      .field("outline_width", &SpriteRenderer::outline_width)
      .field("image", &SpriteRenderer::image)
      .field("flip_x", &SpriteRenderer::flip_x)
      .field("flip_y", &SpriteRenderer::flip_y);

  // The ranges, bursts and enums among these fields are read by the FieldCodec specializations in
  // particle_system.h. play and clear, which take no arguments, are the only methods registered.
  auto particles = types().add<ParticleSystem>("ParticleSystem");
  renderer_fields(particles)
      .field("duration", &ParticleSystem::duration)
      .field("looping", &ParticleSystem::looping)
      .field("play_on_awake", &ParticleSystem::play_on_awake)
      .field("max_particles", &ParticleSystem::max_particles)
      .field("start_lifetime", &ParticleSystem::start_lifetime)
      .field("start_speed", &ParticleSystem::start_speed)
      .field("start_size", &ParticleSystem::start_size)
      .field("start_color", &ParticleSystem::start_color)
      .field("gravity_modifier", &ParticleSystem::gravity_modifier)
      .field("simulation_space", &ParticleSystem::simulation_space)
      .field("rate_over_time", &ParticleSystem::rate_over_time)
      .field("bursts", &ParticleSystem::bursts)
      .field("shape", &ParticleSystem::shape)
      .field("radius", &ParticleSystem::radius)
      .field("angle", &ParticleSystem::angle)
      .field("direction", &ParticleSystem::direction)
      .field("color_over_lifetime", &ParticleSystem::color_over_lifetime)
      .field("size_over_lifetime", &ParticleSystem::size_over_lifetime)
      .field("particle_shape", &ParticleSystem::particle_shape)
      .method("play", &ParticleSystem::play)
      .method("clear", &ParticleSystem::clear);

  types()
      .add<VirtualCamera>("VirtualCamera")
      .field("follow", &VirtualCamera::follow)
      .field("look_at", &VirtualCamera::look_at)
      .field("orthographic_size", &VirtualCamera::orthographic_size)
      .field("damping", &VirtualCamera::damping)
      .field("offset", &VirtualCamera::offset)
      .field("priority", &VirtualCamera::priority);

  types()
      .add<CameraConfiner2D>("CameraConfiner2D")
      .field("points", &CameraConfiner2D::points)
      .field("bounding_object", &CameraConfiner2D::bounding_object);
}

}  // namespace bc
