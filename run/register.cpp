#include "run/register.h"

#include "engine/core/layers.h"
#include "engine/core/types.h"
#include "run/Loading.h"

void register_run_types() {
  bc::layers::define(8, "boxTuong");
  bc::types().add<Loading>("Loading");
}
