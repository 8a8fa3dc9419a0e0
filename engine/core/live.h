#pragma once
// Liveness of engine objects. Every GameObject and Component holds a slot in one process-wide
// table; a slot's generation changes when its object is freed, so a Ref<T> to a freed object
// reads as empty and never dereferences freed memory.
#include <cstddef>
#include <cstdint>

namespace bc {

struct LiveId {
  uint32_t slot = 0;  // 0: none
  uint32_t generation = 0;
  constexpr bool operator==(const LiveId&) const = default;
};

namespace live {
[[nodiscard]] LiveId acquire();
void release(LiveId id);

namespace detail {
// Where the table's generations are now: read inline by every Ref check, moved by acquire.
struct Generations {
  const uint32_t* data = nullptr;
  uint32_t size = 0;
};
inline constinit Generations generations{};
}  // namespace detail

[[nodiscard]] inline bool alive(LiveId id) {
  const detail::Generations& g = detail::generations;
  return id.slot != 0 && id.slot < g.size && g.data[id.slot] == id.generation;
}
}  // namespace live

/// Base of everything a Ref can point at.
class Object {
 public:
  Object() : live_id_(live::acquire()) {}
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;
  virtual ~Object() { live::release(live_id_); }
  [[nodiscard]] LiveId live_id() const { return live_id_; }

 private:
  LiveId live_id_;
};

/// A checked weak reference: empty once the object it names has been freed (after the end of
/// the frame in which it was destroyed), like the reference engine's destroyed objects.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}                                                                // NOLINT
  Ref(T* p) : ptr_(p), id_(p ? static_cast<const Object*>(p)->live_id() : LiveId{}) {}  // NOLINT
  template <class U>
  Ref(const Ref<U>& o) : Ref(static_cast<T*>(o.get())) {}  // NOLINT

  [[nodiscard]] T* get() const { return (ptr_ && live::alive(id_)) ? ptr_ : nullptr; }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  void reset() {
    ptr_ = nullptr;
    id_ = {};
  }

  friend bool operator==(const Ref& a, const Ref& b) { return a.get() == b.get(); }
  friend bool operator==(const Ref& a, std::nullptr_t) { return a.get() == nullptr; }
  friend bool operator==(const Ref& a, const T* b) { return a.get() == b; }

 private:
  T* ptr_ = nullptr;
  LiveId id_{};
};

/// True while o is a live object: false for null and for a freed object.
template <class T>
[[nodiscard]] bool is_alive(const Ref<T>& r) {
  return r.get() != nullptr;
}

}  // namespace bc
