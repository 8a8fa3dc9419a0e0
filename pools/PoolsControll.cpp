/*
 * Hands out objects by template path and takes them back for reuse. GetObjectPool finds or creates
 * the Pool for a path, which activates its oldest idle object or makes one; Repool finds the owner
 * by asking the pools which of them handed the object out. That record, lstPoolActive, is not
 * trimmed on return, because a later Repool needs it. Until awake has set instance, requests get
 * unpooled copies and returned objects are destroyed.
 */
#include "pools/PoolsControll.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/world.h"

namespace {
// "a/b/shot" gives "shot"; a path without a slash is returned whole.
std::string template_name(const bc::TemplateRef& t) {
  auto slash = t.path.find_last_of('/');
  return slash == std::string::npos ? t.path : t.path.substr(slash + 1);
}
}  // namespace

bc::GameObject* Pool::CreateObject() {
  bc::GameObject* o = world().instantiate(objectPref, transform().position(), bc::Quat::identity(), &transform());
  if (!o) return nullptr;
  ++made_;
  ++PoolsControll::objects_made;
  o->set_active(false);
  lstPoolInActive.emplace_back(o);
  return o;
}

// made_ counts every object made, including those in use: after 5, Reserve(12) makes 7 more, and a
// second Reserve(12) makes none. A failed creation ends the loop, which would otherwise never
// finish.
void Pool::Reserve(int count) {
  while (made_ < count)
    if (!CreateObject()) return;
}

bc::GameObject* Pool::GetObject() {
  // Objects destroyed while idle leave empty references; dropping them first means front() below
  // yields a live object.
  std::erase_if(lstPoolInActive, [](const bc::Ref<bc::GameObject>& r) { return !r; });
  if (lstPoolInActive.empty() && !CreateObject()) return nullptr;
  bc::GameObject* o = lstPoolInActive.front().get();
  lstPoolInActive.erase(lstPoolInActive.begin());
  // A reused object is already in the record, so the check keeps one entry per object.
  if (!IsContain(o)) lstPoolActive.emplace_back(o);
  o->set_active(true);
  return o;
}

void Pool::Repool(bc::GameObject* ob) {
  ob->set_active(false);
  // An object can be returned twice, such as a bullet that hits and then leaves the view. A second
  // idle entry would let two requests receive the same object.
  bool idle = std::any_of(lstPoolInActive.begin(), lstPoolInActive.end(),
                          [ob](const bc::Ref<bc::GameObject>& r) { return r.get() == ob; });
  if (!idle) lstPoolInActive.emplace_back(ob);
}

bool Pool::IsContain(const bc::GameObject* ob) const {
  return std::any_of(lstPoolActive.begin(), lstPoolActive.end(),
                     [ob](const bc::Ref<bc::GameObject>& r) { return r.get() == ob; });
}

void PoolsControll::awake() {
  instance = this;
  CreatePool();
}

void PoolsControll::CreatePool() {
  for (const auto& t : poolPrefs) {
    if (poolDiction.count(t.path)) {
      // A template listed twice cannot get a second pool; set-up stops here.
      bc::log::error("PoolsControll: template \"@", t.path,
                     "\" is listed twice in poolPrefs; the later templates get no pool now");
      return;
    }
    CreatePool(t);
  }
}

Pool* PoolsControll::CreatePool(const bc::TemplateRef& t) {
  if (t.empty()) return nullptr;
  bc::GameObject* holder = world().create_object("Pool_" + template_name(t), &transform());
  auto* pool = holder->add_component<Pool>();
  pool->objectPref = t;
  poolDiction[t.path] = pool;
  // The map is sorted by path, so this list keeps the creation order that GetPools searches in.
  creation_order_.emplace_back(pool);
  return pool;
}

bc::GameObject* PoolsControll::GetObjectPool(const bc::TemplateRef& ob) {
  bc::World& w = bc::World::current();
  if (PoolsControll* reg = instance.get()) {
    auto it = reg->poolDiction.find(ob.path);
    // A template missing from poolPrefs gets its pool on first request. If the recorded pool has
    // been destroyed, pool is null and the unpooled copy below is used.
    Pool* pool = it != reg->poolDiction.end() ? it->second.get() : reg->CreatePool(ob);
    if (pool)
      if (bc::GameObject* o = pool->GetObject()) return o;
  }
  // This copy is in no pool's record, so Repool will destroy it instead of keeping it.
  ++objects_made;
  return w.instantiate(ob, bc::Vec3{}, bc::Quat::identity());
}

void PoolsControll::Reserve(const bc::TemplateRef& ob, int count) {
  PoolsControll* reg = instance.get();
  if (!reg || ob.empty()) return;
  auto it = reg->poolDiction.find(ob.path);
  if (Pool* pool = it != reg->poolDiction.end() ? it->second.get() : reg->CreatePool(ob)) pool->Reserve(count);
}

Pool* PoolsControll::GetPools(const bc::GameObject* ob) const {
  for (const auto& p : creation_order_)
    if (p && p->IsContain(ob)) return p.get();
  return nullptr;
}

void PoolsControll::Repool(bc::GameObject* ob) {
  if (!ob) return;
  Pool* pool = instance ? instance->GetPools(ob) : nullptr;
  if (!pool) {
    bc::World::current().destroy(ob);
    return;
  }
  pool->Repool(ob);
}
