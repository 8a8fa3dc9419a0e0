#include "engine/core/transform.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"

namespace bc {

Transform* Transform::parent() const { return parent_ ? &parent_->transform() : nullptr; }

Vec3 Transform::position() const {
  return parent_ ? parent_->transform().transform_point(local_position_) : local_position_;
}

void Transform::set_position(Vec3 p) {
  local_position_ = parent_ ? parent_->transform().inverse_transform_point(p) : p;
}

Quat Transform::rotation() const {
  return parent_ ? (parent_->transform().rotation() * local_rotation_).normalized() : local_rotation_;
}

void Transform::set_rotation(Quat q) {
  local_rotation_ = parent_ ? (parent_->transform().rotation().inverse() * q).normalized() : q.normalized();
}

Vec3 Transform::lossy_scale() const {
  return parent_ ? Vec3::scale(parent_->transform().lossy_scale(), local_scale_) : local_scale_;
}

Vec3 Transform::transform_point(Vec3 local) const {
  return position() + rotation() * Vec3::scale(lossy_scale(), local);
}

Vec3 Transform::inverse_transform_point(Vec3 world) const {
  Vec3 s = lossy_scale();
  Vec3 d = rotation().inverse() * (world - position());
  auto safe = [](float v, float k) { return k != 0 ? v / k : 0.0f; };
  return {safe(d.x, s.x), safe(d.y, s.y), safe(d.z, s.z)};
}

void Transform::set_parent(Transform* new_parent, bool world_position_stays) {
  GameObject* np = new_parent ? &new_parent->game_object() : nullptr;
  if (np == parent_) return;
  for (Transform* t = new_parent; t; t = t->parent()) {
    if (t == this) {
      log::error("set_parent: \"", owner_->name, "\" cannot become a child of its own descendant");
      return;
    }
  }
  bool was_active = owner_->active_in_hierarchy();
  Vec3 wp = position();
  Quat wr = rotation();
  Vec3 ws = lossy_scale();
  if (parent_) std::erase(parent_->transform().children_, owner_);
  parent_ = np;
  if (np) {
    np->transform().children_.push_back(owner_);
    owner_->persistent_ = false;
  }
  if (world_position_stays) {
    set_position(wp);
    set_rotation(wr);
    if (np) {
      Vec3 ps = np->transform().lossy_scale();
      auto safe = [](float v, float k) { return k != 0 ? v / k : v; };
      local_scale_ = {safe(ws.x, ps.x), safe(ws.y, ps.y), safe(ws.z, ps.z)};
    } else {
      local_scale_ = ws;
    }
  }
  owner_->world().object_activation_changed(*owner_, was_active);
}

Transform* Transform::root() {
  Transform* t = this;
  while (t->parent()) t = t->parent();
  return t;
}

Transform* Transform::child(int index) const {
  if (index < 0 || index >= static_cast<int>(children_.size())) {
    log::error("child: \"", owner_->name, "\" has ", children_.size(), " children; index ", index, " is out of range");
    return nullptr;
  }
  return &children_[static_cast<size_t>(index)]->transform();
}

Transform* Transform::find(std::string_view path) const {
  const Transform* cur = this;
  while (!path.empty()) {
    auto slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    const Transform* next = nullptr;
    for (GameObject* c : cur->children_) {
      if (c->name == part && !c->destroying()) {
        next = &c->transform();
        break;
      }
    }
    if (!next) return nullptr;
    cur = next;
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
  }
  return const_cast<Transform*>(cur);
}

int Transform::sibling_index() const {
  if (!parent_) return 0;
  const auto& s = parent_->transform().children_;
  return static_cast<int>(std::find(s.begin(), s.end(), owner_) - s.begin());
}

void Transform::set_sibling_index(int index) {
  if (!parent_) return;
  auto& s = parent_->transform().children_;
  std::erase(s, owner_);
  index = std::clamp(index, 0, static_cast<int>(s.size()));
  s.insert(s.begin() + index, owner_);
}

bool Transform::is_child_of(const Transform& other) const {
  for (const Transform* t = this; t; t = t->parent())
    if (t == &other) return true;
  return false;
}

}  // namespace bc
