/*
 * Writes the countdown digits into one text and, at 0, has the controller show the end of the run,
 * even if the text is missing.
 */
#include "run/txtendgame.h"

#include "engine/ui/text.h"
#include "run/controll_game.h"

namespace {
void show(bc::Ref<bc::Text>& t, const char* s) {
  if (t) t->text = s;
}
}  // namespace

void txtendgame::num3() { show(objTxt, "3"); }
void txtendgame::num2() { show(objTxt, "2"); }
void txtendgame::num1() { show(objTxt, "1"); }

void txtendgame::num0() {
  show(objTxt, "0");
  if (controll_game* run = controll_game::instance.get()) run->showEndgame();
}
