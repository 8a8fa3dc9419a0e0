/*
 * Adds both pool types to the type registry; poolPrefs is the one field exposed, since the pools
 * themselves are built at run time.
 */
#include "pools/register.h"

#include "engine/core/types.h"
#include "pools/PoolsControll.h"

void register_pools_types() {
  bc::types().add<PoolsControll>("PoolsControll").field("poolPrefs", &PoolsControll::poolPrefs);
  bc::types().add<Pool>("Pool");
}
