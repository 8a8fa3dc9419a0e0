#include "run/register.h"

#include "engine/core/layers.h"
#include "engine/core/types.h"
#include "run/Loading.h"
#include "run/PoolsControll.h"

void register_run_types() {
  bc::layers::define(8, "boxTuong");
  bc::types().add<Loading>("Loading");
  bc::types().add<PoolsControll>("PoolsControll").field("poolPrefs", &PoolsControll::poolPrefs);
  bc::types().add<Pool>("Pool");
}
