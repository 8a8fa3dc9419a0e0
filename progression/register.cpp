#include "progression/register.h"

#include "engine/core/types.h"
#include "engine/ui/text.h"
#include "progression/Click_main.h"
#include "progression/LoadingRun.h"
#include "progression/controll_home.h"
#include "progression/Scrpit_Coin.h"

void register_progression_types() {
  bc::types().add<LoadingRun>("LoadingRun").method("LoadLevel", &LoadingRun::LoadLevel);
  bc::types()
      .add<Click_main>("Click_main")
      .method("clickedThis", &Click_main::clickedThis)
      .method("outThis", &Click_main::outThis)
      .method("play_game", &Click_main::play_game)
      .method("clickmainHome", &Click_main::clickmainHome)
      .method("clickEndGame", &Click_main::clickEndGame)
      .method("clickPorops", &Click_main::clickPorops)
      .method("soundClick", &Click_main::soundClick);
  bc::types().add<controll_home>("controll_home").field("txtCoin", &controll_home::txtCoin);
  bc::types().add<Scrpit_Coin>("Scrpit_Coin").field("thisText", &Scrpit_Coin::thisText);
}
