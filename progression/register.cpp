#include "progression/register.h"

#include "engine/core/types.h"
#include "engine/ui/text.h"
#include "progression/LoadingRun.h"
#include "progression/Scrpit_Coin.h"

void register_progression_types() {
  bc::types().add<LoadingRun>("LoadingRun").method("LoadLevel", &LoadingRun::LoadLevel);
  bc::types().add<Scrpit_Coin>("Scrpit_Coin").field("thisText", &Scrpit_Coin::thisText);
}
