// Scoring: damage draws and scores of every kind, and the in-run score line.
#include <string>

#include "engine/core/random.h"
#include "engine/ui/text.h"
#include "run/controll_game.h"

// Picks the range by a and keeps the draw in scoreBone, where addscoreall(0) later finds it. The
// reset comes before the index check, so an a outside 0 to 8 leaves scoreBone at 0 and adds
// nothing.
void controll_game::addscoreDame(int a) {
  if (!scoring_open()) return;
  scoreBone = 0;
  struct Range {
    int lo, hi;  // inclusive
  };
  static constexpr Range kDamage[] = {{51, 99},   {101, 199}, {201, 399}, {1, 75},   {101, 199},
                                      {101, 199}, {101, 199}, {101, 199}, {101, 199}};
  if (a < 0 || a > 8) return;
  const Range& r = kDamage[a];
  // The upper bound of range is exclusive, hence the + 1: a = 0 calls range(51, 100) and can draw
  // 51 to 99.
  scoreBone = bc::random::range(r.lo, r.hi + 1);
  scoreDame += scoreBone;
}

void controll_game::addscoreall(int a) {
  if (!scoring_open()) return;
  auto draw = [](int lo, int hi) { return bc::random::range(lo, hi + 1); };
  switch (a) {
    // Adds the last damage draw, so addscoreDame must run first; a second call without a new draw
    // adds the same value again.
    case 0:
      scoreInGame += scoreBone;
      break;
    case 1: {
      int s = draw(75, 500);
      scoreBay += s;
      scoreInGame += s;
      break;
    }
    case 2: {
      int s = draw(150, 300);
      scoreQuay += s;
      scoreInGame += s;
      break;
    }
    case 3: {
      int s = draw(100, 300);
      scoreVoXUong += s;
      scoreInGame += s;
      break;
    }
    case 4: {
      int s = draw(75, 799);
      scorexevo += s;
      scoreInGame += s;
      fixHingeNew(1500);
      break;
    }
    default:
      break;
  }
  if (bc::Text* t = txtScoreingame.get()) t->text = "Score :" + std::to_string(scoreInGame);
}
