#pragma once
// Engine-internal: the SDL objects behind the RenderSystem, for the UI and text rooms. Game
// code never includes this. Everything here is valid while the RenderSystem lives; draw only
// from an overlay pass (the frame's render target is bound then).
#include <SDL.h>

#include <string_view>

#include "engine/render/draw_list.h"
#include "engine/render/render_system.h"

namespace bc::render_internal {

[[nodiscard]] SDL_Renderer* sdl_renderer(RenderSystem& rs);
/// Null when headless.
[[nodiscard]] SDL_Window* sdl_window(RenderSystem& rs);
/// Cached texture of a PNG resource (e.g. "sprites/coin"); null, with one error line, when
/// it cannot be loaded. Owned by the RenderSystem.
[[nodiscard]] SDL_Texture* texture(RenderSystem& rs, std::string_view resource_path);
/// Same texture by the id a DrawList batch carries.
[[nodiscard]] SDL_Texture* texture_by_id(RenderSystem& rs, int id);
/// The id for DrawList::quad; -1 when it cannot be loaded.
[[nodiscard]] int texture_id(RenderSystem& rs, std::string_view resource_path);
/// The texture lookup the scene's renderers draw with.
[[nodiscard]] TextureSource* texture_source(RenderSystem& rs);
/// Draws a DrawList now, batch by batch.
void submit(RenderSystem& rs, const DrawList& list);
/// Draws a textured quad (triangles {0, 1, 2, 0, 2, 3}) straight into the frame in memory
/// from `pixels`, the texture's ARGB content, when that gives SDL's own pixels (an upright copy,
/// see soft_raster::copy_quad); false when it must go through SDL_RenderGeometry.
[[nodiscard]] bool copy_quad(RenderSystem& rs, SDL_Texture* texture, const SDL_Surface* pixels,
                             const SDL_Vertex verts[4]);

}  // namespace bc::render_internal
