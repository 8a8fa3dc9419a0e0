#include "progression/register.h"

#include "engine/core/types.h"
#include "progression/LoadingRun.h"

void register_progression_types() {
  bc::types().add<LoadingRun>("LoadingRun").method("LoadLevel", &LoadingRun::LoadLevel);
}
