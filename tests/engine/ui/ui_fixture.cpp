/*
 * Empties the SDL event queue by flushing the full range of event types.
 */
#include "ui_fixture.h"

#include <SDL.h>

namespace bc::test {
void UiTest::SDL_FlushEvents_all() { SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT); }
}  // namespace bc::test
