/*
 * Changes the sorting layer once, at start; an object without a renderer is left as it is.
 */
#include "hazards/layer_no_particle.h"

#include "engine/render/renderer.h"

void layer_no_particle::start() {
  if (auto* r = game_object().get_component<bc::Renderer>()) r->sorting_layer = "video";
}
