#pragma once
// Object pools: one per template. An object that has done its job is deactivated and kept;
// the next request for its template reuses it. The registry lives in each scene that pools.
#include <map>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/template_ref.h"

/// The return policy of a pooled object.
enum class PoolType { scripts = 0, hidden = 1 };

class Pool : public bc::Component {
 public:
  bc::TemplateRef objectPref;
  std::vector<bc::Ref<bc::GameObject>> lstPoolInActive;  // idle, oldest first
  std::vector<bc::Ref<bc::GameObject>> lstPoolActive;    // every object handed out, ever

  /// An active object of this pool: the oldest idle one, or a new one.
  bc::GameObject* GetObject();
  /// Makes an idle object (inactive, child of this pool's object).
  bc::GameObject* CreateObject();
  /// Deactivates ob and puts it in the idle list once.
  void Repool(bc::GameObject* ob);
  /// Makes idle objects until this pool has made count in all, so a run never waits on one.
  void Reserve(int count);
  [[nodiscard]] bool IsContain(const bc::GameObject* ob) const;

 private:
  int made_ = 0;
};

class PoolsControll : public bc::Component {
 public:
  /// The registry created last.
  static inline bc::Ref<PoolsControll> instance;

  std::vector<bc::TemplateRef> poolPrefs;
  std::map<std::string, bc::Ref<Pool>> poolDiction;  // template path -> pool

  void awake() override;

  /// An active object made from ob, reused when possible; never fails (an unpooled copy at the
  /// origin when the pools cannot serve).
  static bc::GameObject* GetObjectPool(const bc::TemplateRef& ob);
  /// Makes the pool of ob hold at least count objects made ahead (set-up, before the launch).
  static void Reserve(const bc::TemplateRef& ob, int count);
  /// Objects the pools have made (and unpooled copies), over the whole process.
  static inline uint64_t objects_made = 0;
  /// objects_made when the last run launched (the launch sets it).
  static inline uint64_t objects_made_at_launch = 0;
  /// Hands ob back to the pool that handed it out, or destroys it when none did.
  static void Repool(bc::GameObject* ob);
  /// The first pool, in creation order, whose handed-out record holds ob.
  [[nodiscard]] Pool* GetPools(const bc::GameObject* ob) const;

  void CreatePool();
  Pool* CreatePool(const bc::TemplateRef& t);

 private:
  std::vector<bc::Ref<Pool>> creation_order_;
};

/// Base of pooled components.
class CanPoolObject : public bc::Component {
 public:
  PoolType poolType = PoolType::scripts;
  /// Hands this component's object back to its pool.
  void RePool() { PoolsControll::Repool(&game_object()); }
  void on_became_invisible() override {
    if (poolType == PoolType::hidden) RePool();
  }
};
