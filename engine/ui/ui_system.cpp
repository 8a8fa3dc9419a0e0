#include "engine/ui/ui_system.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <typeinfo>
#include <utility>
#include <vector>

#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/input/input_system.h"
#include "engine/render/camera.h"
#include "engine/render/render_system.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/focus.h"
#include "engine/ui/fit_inside.h"
#include "engine/ui/graphic.h"
#include "engine/ui/grid_layout.h"
#include "engine/ui/image.h"
#include "engine/ui/markup.h"
#include "engine/ui/renderer_view.h"
#include "engine/ui/slider.h"
#include "engine/ui/tap_label.h"
#include "engine/ui/text.h"
#include "engine/ui/text_layout.h"
#include "engine/ui/ui_painter.h"

namespace bc {
namespace {

// The kinds of component the layout asks every object about. Most objects carry none of them:
// one pass over the components tells which are there, and only those are looked up. The part
// kinds are final classes, so comparing exact types finds what a search by kind would.
enum LayoutKind : unsigned {
  kGroupKind = 1,
  kButtonKind = 2,
  kGridKind = 4,
  kRectKind = 8,
  kFitKind = 16,
  kGraphicKind = 32,  // drawn: derives from Graphic
};

unsigned classify(const Component& c, const std::type_info& t) {
  unsigned kind = t == typeid(UIRect)        ? kRectKind
                  : t == typeid(Button)      ? kButtonKind
                  : t == typeid(CanvasGroup) ? kGroupKind
                  : t == typeid(GridLayout)  ? kGridKind
                  : t == typeid(FitInside)   ? kFitKind
                                             : 0u;
  if (dynamic_cast<const Graphic*>(&c) != nullptr) kind |= kGraphicKind;
  return kind;
}

// A type's kind depends on the type alone: worked out once per type, then found by the address
// of its type_info (a handful of types make up a UI), through a small table hashed by that
// address in front of the list of every type seen.
unsigned kind_of(const Component& c) {
  const std::type_info& t = typeid(c);
  struct Slot {
    const std::type_info* type = nullptr;
    unsigned kind = 0;
  };
  thread_local std::array<Slot, 64> slots;
  Slot& slot = slots[(reinterpret_cast<uintptr_t>(&t) >> 4) & (slots.size() - 1)];
  if (slot.type == &t) return slot.kind;
  thread_local std::vector<std::pair<const std::type_info*, unsigned>> known;
  auto it = std::find_if(known.begin(), known.end(), [&](const auto& k) { return k.first == &t; });
  if (it == known.end()) it = known.insert(known.end(), {&t, classify(c, t)});
  slot = {&t, it->second};
  return it->second;
}

unsigned layout_kinds(const GameObject& o) {
  unsigned kinds = 0;
  for (const auto& comp : o.components()) kinds |= kind_of(*comp);
  return kinds;
}

template <class T>
T* part_of(const GameObject& o, unsigned kinds, LayoutKind kind) {
  return (kinds & kind) != 0 ? o.get_component<T>() : nullptr;
}

// The buttons of an object active in the hierarchy and of its active children, depth first, in
// the order get_components_in_children lists them, without a list per level.
void buttons_under(const GameObject& o, std::vector<Button*>& out) {
  if ((layout_kinds(o) & kButtonKind) != 0)
    for (Button* b : o.get_components<Button>()) out.push_back(b);
  for (GameObject* child : o.transform().children())
    if (child->active_self()) buttons_under(*child, out);
}

}  // namespace

std::optional<Vec2> ScreenMap::inverse(Vec2 q) const {
  float det = Vec2::cross(ex, ey);
  if (std::fabs(det) < 1e-12f) return std::nullopt;
  Vec2 d = q - origin;
  return Vec2{Vec2::cross(d, ey) / det, Vec2::cross(ex, d) / det};
}

UISystem::UISystem() : painter_(std::make_unique<UiPainter>()) { ui::clear_overlay_labels(); }
UISystem::~UISystem() = default;

Vec2 UISystem::screen_size() const {
  if (screen_source_) {
    Vec2 s = screen_source_();
    if (s.x > 0 && s.y > 0) return s;
  }
  return screen_size_;
}

void UISystem::connect(InputSystem& input) {
  input.set_ui_locator([this](std::string_view path) { return locate(path); });
  input.set_label_locator([this](std::string_view label, int index) { return locate_label(label, index); });
  input.set_screen_size(screen_size());
}

void UISystem::attach(RenderSystem& rs) {
  attached_ = true;
  painter_->set_target(&rs);
  // A window shows text from its first frame: the fonts are made ready before it.
  if (!rs.headless()) fonts::warm();
  RenderSystem* r = &rs;
  set_screen_source([r] {
    ScreenSize s = r->screen_size();
    return Vec2{static_cast<float>(s.width), static_cast<float>(s.height)};
  });
  set_camera_source([]() -> std::optional<CameraView> {
    Camera* cam = Camera::main();
    if (!cam || cam->pixels_per_unit() <= 0) return std::nullopt;
    ScreenSize s = cam->screen_size();
    Vec3 centre = cam->screen_to_world({s.width * 0.5f, s.height * 0.5f});
    centre.z = cam->transform().position().z;
    return CameraView{centre, 1.0f / cam->pixels_per_unit()};
  });
  // The renderer may outlive this system: its callbacks check that it is still here.
  std::weak_ptr<bool> alive = alive_;
  rs.add_overlay_pass(0, [this, alive] {
    if (alive.expired()) return;
    layout();
    draw_canvases();
  });
  rs.set_debug_text_drawer([this, alive](int x, int y, std::string_view text, Color c) {
    if (alive.expired()) return;
    painter_->draw_label({x, y, std::string(text), c, 14, 0});
  });
}

// --- Layout --------------------------------------------------------------------------------

void UISystem::set_solo_canvas(Canvas* c) { solo_ = c; }
Canvas* UISystem::solo_canvas() const { return solo_.get(); }

void UISystem::layout() {
  nodes_.clear();
  // Placements of an earlier pass stay in the table (no allocation per object and pass) but no
  // longer count; the table is swept when they outnumber the live ones.
  if (placements_.size() > 2 * placed_last_pass_ + 64)
    std::erase_if(placements_, [this](const auto& e) { return e.second.pass != layout_pass_; });
  ++layout_pass_;
  placed_last_pass_ = 0;
  World* w = World::current_or_null();
  if (!w) return;
  // Root canvases: no canvas above them. Nested ones are laid out as part of their root.
  std::vector<Canvas*> roots;
  if (Canvas* solo = solo_.get(); solo && solo->enabled() && solo->game_object().active_in_hierarchy()) {
    lay_out_canvas(*solo, screen_size());
    return;
  }
  for (Canvas* c : Canvas::live(*w)) {
    bool nested = false;
    for (Transform* p = c->transform().parent(); p && !nested; p = p->parent())
      nested = p->game_object().get_component<Canvas>() != nullptr;
    if (!nested) roots.push_back(c);
  }
  std::stable_sort(roots.begin(), roots.end(), [](Canvas* a, Canvas* b) { return a->sort_order < b->sort_order; });
  Vec2 screen = screen_size();
  for (Canvas* c : roots) lay_out_canvas(*c, screen);
}

void UISystem::lay_out_canvas(Canvas& c, Vec2 screen) {
  float s = c.scale_for(screen);
  Vec2 size = {screen.x / s, screen.y / s};
  c.scale_ = s;
  c.size_ = size;
  c.screen_ = screen;
  Transform& t = c.transform();
  std::optional<CameraView> view;
  if (c.render_mode == "camera" && camera_source_) view = camera_source_();
  t.set_rotation(Quat::identity());
  if (view) {
    t.set_position(view->center + Vec3{0, 0, c.plane_distance});
    float k = s * view->units_per_pixel;
    t.set_local_scale({k, k, k});
  } else {
    t.set_position({screen.x * 0.5f, screen.y * 0.5f, 0});
    t.set_local_scale({s, s, 1});
  }
  LocalRect rect{{-size.x * 0.5f, -size.y * 0.5f}, size};
  walk(c.game_object(), layout_kinds(c.game_object()), nullptr, rect, {1, true, true}, c, screen, s);
}

void UISystem::walk(GameObject& o, unsigned kinds, const MapChain* above, const LocalRect& rect, Walk w, Canvas& c,
                    Vec2 screen, float scale) {
  if (auto* g = part_of<CanvasGroup>(o, kinds, kGroupKind); g && g->enabled()) {
    if (g->ignore_parent_groups) w = {1, true, true};
    w.alpha *= g->alpha;
    w.interactable = w.interactable && g->interactable;
    w.blocks = w.blocks && g->blocks_raycasts;
  }
  // Object space -> canvas space (composed below the canvas, so large world offsets of the
  // canvas itself cost no precision) -> pixels from the top left. Each object's own map is worked
  // out once, when it is reached, and handed down: nothing in the pass moves an object after its
  // children are reached, so its descendants compose the same maps as if each read them again.
  const bool is_canvas = &o.transform() == &c.transform();
  MapChain here{{}, above};
  if (!is_canvas) {
    const Transform& t = o.transform();
    Vec3 sc = t.local_scale();
    Quat q = t.local_rotation();
    Vec3 ax = q * Vec3{sc.x, 0, 0}, ay = q * Vec3{0, sc.y, 0};
    Vec3 lp = t.local_position();
    here.local = {{lp.x, lp.y}, {ax.x, ax.y}, {ay.x, ay.y}};
  }
  const MapChain* chain = is_canvas ? nullptr : &here;
  ScreenMap to_canvas{{0, 0}, {1, 0}, {0, 1}};
  for (const MapChain* m = chain; m; m = m->up) {
    const ScreenMap& local = m->local;
    to_canvas = {local.apply(to_canvas.origin), local.ex * to_canvas.ex.x + local.ey * to_canvas.ex.y,
                 local.ex * to_canvas.ey.x + local.ey * to_canvas.ey.y};
  }
  Vec2 half = c.size() * 0.5f;
  ScreenMap map;
  map.origin = {(to_canvas.origin.x + half.x) * scale, screen.y - (to_canvas.origin.y + half.y) * scale};
  map.ex = {to_canvas.ex.x * scale, -to_canvas.ex.y * scale};
  map.ey = {to_canvas.ey.x * scale, -to_canvas.ey.y * scale};
  placements_[&o] = {{map, rect}, layout_pass_};
  ++placed_last_pass_;

  if ((kinds & kGraphicKind) != 0)
    for (const auto& comp : o.components()) {
      if ((kind_of(*comp) & kGraphicKind) == 0) continue;
      auto* g = static_cast<Graphic*>(comp.get());
      if (g->enabled()) nodes_.push_back({Ref<Graphic>(g), map, rect, w.alpha, w.blocks, scale});
    }
  if (auto* b = part_of<Button>(o, kinds, kButtonKind)) {
    b->set_group_interactable(w.interactable);
    b->update_tint();
  }
  if (auto* grid = part_of<GridLayout>(o, kinds, kGridKind); grid && grid->enabled()) grid->arrange(rect);
  for (GameObject* child : o.transform().children()) {
    if (!child->active_self() || child->destroying()) continue;
    LocalRect child_rect{};
    const unsigned child_kinds = layout_kinds(*child);
    if (auto* r = part_of<UIRect>(*child, child_kinds, kRectKind); r && r->enabled()) {
      if (auto* fit = part_of<FitInside>(*child, child_kinds, kFitKind); fit && fit->enabled()) fit->fit(rect);
      r->lay_out(rect);
      child_rect = r->rect();
    }
    walk(*child, child_kinds, chain, child_rect, w, c, screen, scale);
  }
}

std::optional<UISystem::Placement> UISystem::placement(const GameObject& o) const {
  auto it = placements_.find(&o);
  if (it == placements_.end() || it->second.pass != layout_pass_) return std::nullopt;
  return it->second.placement;
}

std::optional<Vec2> UISystem::locate(std::string_view path) {
  World* w = World::current_or_null();
  if (!w) return std::nullopt;
  layout();
  GameObject* o = w->find(path);
  if (!o || !o->active_in_hierarchy()) return std::nullopt;
  auto p = placement(*o);
  if (!p) return std::nullopt;
  return p->map.apply(p->rect.center());
}

namespace {

std::string path_of(const GameObject& o) {
  std::string p = o.name;
  for (const Transform* t = o.transform().parent(); t; t = t->parent()) p = t->game_object().name + "/" + p;
  return p;
}

// The screen box around a placed rectangle (its corners through the map).
nlohmann::json screen_box(const ScreenMap& m, const LocalRect& r) {
  Vec2 corners[4] = {m.apply(r.min), m.apply(r.min + Vec2{r.size.x, 0}), m.apply(r.min + Vec2{0, r.size.y}),
                     m.apply(r.min + r.size)};
  Vec2 lo = corners[0], hi = corners[0];
  for (const Vec2& c : corners) {
    lo = {std::min(lo.x, c.x), std::min(lo.y, c.y)};
    hi = {std::max(hi.x, c.x), std::max(hi.y, c.y)};
  }
  return nlohmann::json::array(
      {std::lround(lo.x), std::lround(lo.y), std::lround(hi.x - lo.x), std::lround(hi.y - lo.y)});
}

}  // namespace

std::optional<Vec2> UISystem::locate_label(std::string_view label, int index) {
  layout();
  // Texts a tap at their centre reaches come first: a shop's BACK before the BACK of the view
  // it covers. Covered ones follow, so every shown text can still be named by its index.
  std::vector<Vec2> reached, covered;
  for (const Node& n : nodes_) {
    auto* txt = dynamic_cast<Text*>(n.graphic.get());
    if (!txt || !txt->is_active_and_enabled() || n.alpha * txt->shown_color().a <= 0) continue;
    if (strip_color_markup(txt->text) != label) continue;
    const Vec2 at = n.map.apply(n.rect.center());
    (handler_for(raycast(at)) == handler_for(txt) ? reached : covered).push_back(at);
  }
  int seen = 0;
  for (const auto* list : {&reached, &covered})
    for (const Vec2& at : *list)
      if (seen++ == index) return at;
  // Then the labelled scene objects, after every text.
  for (const TapTarget& t : tap_labels())
    if (t.label == label && seen++ == index) return t.at;
  return std::nullopt;
}

std::vector<UISystem::TapTarget> UISystem::tap_labels() const {
  std::vector<TapTarget> out;
  World* w = World::current_or_null();
  std::optional<CameraView> view = camera_source_ ? camera_source_() : std::nullopt;
  // Under a modal panel no tap reaches the scene.
  if (!w || !view || view->units_per_pixel <= 0 || modal_active()) return out;
  const Vec2 screen = screen_size();
  for (TapLabel* t : TapLabel::shown(*w)) {
    if (t->label.empty()) continue;
    const Vec3 p = t->transform().position();
    const Vec2 at{screen.x * 0.5f + (p.x - view->center.x) / view->units_per_pixel,
                  screen.y * 0.5f - (p.y - view->center.y) / view->units_per_pixel};
    if (at.x < 0 || at.y < 0 || at.x > screen.x || at.y > screen.y) continue;  // off screen
    out.push_back({t->label, at, path_of(t->game_object())});
  }
  return out;
}

nlohmann::json UISystem::visible_report() {
  layout();
  nlohmann::json texts = nlohmann::json::array(), controls = nlohmann::json::array();
  for (const Node& n : nodes_) {
    auto* txt = dynamic_cast<Text*>(n.graphic.get());
    if (!txt || !txt->is_active_and_enabled() || n.alpha * txt->shown_color().a <= 0) continue;
    std::string plain = strip_color_markup(txt->text);
    if (plain.empty()) continue;
    texts.push_back({{"text", plain}, {"path", path_of(txt->game_object())}, {"rect", screen_box(n.map, n.rect)}});
  }
  // Controls in draw order: the first node of each button's object or subtree.
  std::vector<const Button*> done;
  for (const Node& n : nodes_) {
    Graphic* g = n.graphic.get();
    if (!g || !g->is_active_and_enabled()) continue;
    Button* b = handler_for(g);
    if (!b || std::find(done.begin(), done.end(), b) != done.end()) continue;
    done.push_back(b);
    std::string label;
    for (Text* t : b->game_object().get_components_in_children<Text>())
      if (t->is_active_and_enabled() && !(label = strip_color_markup(t->text)).empty()) break;
    auto p = placement(b->game_object());
    controls.push_back({{"label", label},
                        {"path", path_of(b->game_object())},
                        {"rect", p ? screen_box(p->map, p->rect) : nlohmann::json::array()},
                        {"interactable", b->effectively_interactable()}});
  }
  for (const TapTarget& t : tap_labels())
    controls.push_back({{"label", t.label},
                        {"path", t.path},
                        {"rect", nlohmann::json::array({std::lround(t.at.x), std::lround(t.at.y), 0, 0})},
                        {"interactable", true}});
  return {{"texts", texts}, {"controls", controls}};
}

// --- Pointer -------------------------------------------------------------------------------

Graphic* UISystem::raycast(Vec2 screen) const {
  for (auto it = nodes_.rbegin(); it != nodes_.rend(); ++it) {
    Graphic* g = it->graphic.get();
    if (!g || !it->blocks || !g->raycast_target || !g->is_active_and_enabled()) continue;
    auto local = it->map.inverse(screen);
    if (local && it->rect.contains(*local)) return g;
  }
  return nullptr;
}

Button* UISystem::handler_for(Graphic* hit) const {
  if (!hit) return nullptr;
  for (GameObject* o = &hit->game_object(); o;
       o = o->transform().parent() ? &o->transform().parent()->game_object() : nullptr) {
    if (auto* b = o->get_component<Button>(); b && b->is_active_and_enabled()) return b;
    if (o->get_component<Canvas>()) break;
  }
  return nullptr;
}

float UISystem::drawn_alpha(const Graphic& g) const {
  for (const Node& n : nodes_)
    if (n.graphic.get() == &g) return n.alpha * g.shown_color().a;
  return 0.0f;
}

bool UISystem::modal_active() const {
  World* w = World::current_or_null();
  return w && UIBlocker::any_active(*w);
}

void UISystem::pointer_events() {
  presses_.clear();
  World* w = World::current_or_null();
  InputSystem* input = w ? w->system<InputSystem>() : nullptr;
  if (!input) return;
  navigate_focus();
  const auto& events = input->state().pointer_events();
  if (events.empty()) return;
  layout();
  for (const PointerEvent& e : events) {
    if (e.type == PointerEvent::Type::Down) {
      Button* b = handler_for(raycast(e.position));
      presses_.push_back({e.position, b != nullptr});
      if (Button* old = pressed_.get()) old->pointer_up();  // a lost release
      pressed_ = b;
      if (b) b->pointer_down();
      drag_slider(e.position);
    } else if (e.type == PointerEvent::Type::Move) {
      drag_slider(e.position);
    } else if (e.type == PointerEvent::Type::Up) {
      Button* b = pressed_.get();
      pressed_.reset();
      if (!b) continue;
      bool was_held = b->held();
      b->pointer_up();
      // A click needs the release over the button that took the press.
      if (was_held && handler_for(raycast(e.position)) == b) b->click();
      layout();  // a click may have opened or closed panels
    }
  }
}

void UISystem::drag_slider(Vec2 screen) {
  Button* b = pressed_.get();
  if (!b || !b->held()) return;
  auto* slider = b->game_object().get_component<Slider>();
  if (!slider || !slider->is_active_and_enabled()) return;
  auto p = placement(b->game_object());
  if (!p) return;
  auto local = p->map.inverse(screen);
  if (!local || p->rect.size.x <= 0) return;
  slider->set_fraction((local->x - p->rect.min.x) / p->rect.size.x);
}

// --- Drawing -------------------------------------------------------------------------------

void UISystem::render() {
  // With a renderer, layout and drawing happen in its overlay pass.
  if (!attached_) layout();
}

void UISystem::draw_canvases() {
  if (!painter_->has_target()) return;
  painter_->begin();
  for (const Node& n : nodes_) {
    Graphic* g = n.graphic.get();
    if (!g || !g->is_active_and_enabled()) continue;
    Color c = g->shown_color();
    c.a *= n.alpha;
    if (c.a <= 0) continue;
    if (auto* img = dynamic_cast<Image*>(g))
      painter_->draw_image(*img, n.map, n.rect, c);
    else if (auto* txt = dynamic_cast<Text*>(g))
      painter_->draw_text(*txt, n.map, n.rect, c, n.pixels_per_unit);
    else if (auto* rv = dynamic_cast<RendererView*>(g))
      painter_->draw_renderers(*rv, n.map, n.rect, c);
  }
  draw_focus_ring();
  for (const ui::OverlayLabel& l : ui::overlay_labels()) painter_->draw_label(l);
  painter_->end();
}

// --- Focus ---------------------------------------------------------------------------------

namespace {

// Whether a button is among the scope's buttons (its object the scope's, or under it through
// active objects only, as buttons_under finds them).
bool in_scope(const Button& b, const FocusScope& scope) {
  const GameObject* root = &scope.game_object();
  for (const GameObject* o = &b.game_object(); o != root;) {
    const Transform* up = o->transform().parent();
    if (!o->active_self() || !up) return false;
    o = &up->game_object();
  }
  return root->active_in_hierarchy();
}

}  // namespace

std::optional<Vec2> UISystem::focus_centre(const Button& b) const {
  if (!b.is_active_and_enabled() || !b.effectively_interactable()) return std::nullopt;
  auto p = placement(b.game_object());
  if (!p) return std::nullopt;
  // Only what a tap at its centre would reach: a button under another (a lock over a shop
  // entry) or under a panel is not a place for the focus.
  const Vec2 centre = p->map.apply(p->rect.center());
  if (handler_for(raycast(centre)) != &b) return std::nullopt;
  return centre;
}

void UISystem::navigate_focus() {
  World* w = World::current_or_null();
  FocusScope* scope = w ? FocusScope::current(*w) : nullptr;
  if (!scope) {
    focused_.reset();
    return;
  }
  layout();
  // The scope's buttons the focus may go to, made only when a choice among them is asked for:
  // most frames keep the focus where it is and no key moves it.
  std::vector<FocusCandidate<Button>> candidates;
  bool listed = false;
  auto candidate_list = [&]() -> const std::vector<FocusCandidate<Button>>& {
    if (listed) return candidates;
    listed = true;
    std::vector<Button*> buttons;
    if (scope->game_object().active_in_hierarchy()) buttons_under(scope->game_object(), buttons);
    for (Button* b : buttons)
      if (const std::optional<Vec2> centre = focus_centre(*b)) candidates.push_back({b, *centre});
    return candidates;
  };
  auto is_candidate = [&](const Button* b) { return b && in_scope(*b, *scope) && focus_centre(*b).has_value(); };
  if (!is_candidate(focused_.get())) {
    Button* start = is_candidate(scope->first.get()) ? scope->first.get() : nullptr;
    if (!start && !candidate_list().empty()) {
      // The top-left one, reading order.
      auto top_left = std::min_element(candidates.begin(), candidates.end(), [](const auto& a, const auto& b) {
        return a.centre.y + a.centre.x * 0.25f < b.centre.y + b.centre.x * 0.25f;
      });
      start = top_left->item;
    }
    focused_ = start;
  }
  Button* f = focused_.get();
  if (!f) return;

  struct Way {
    Key key;
    PadButton pad;
    FocusMove move;
  };
  constexpr Way kWays[] = {{Key::Up, PadButton::DpadUp, FocusMove::Up},
                           {Key::Down, PadButton::DpadDown, FocusMove::Down},
                           {Key::Left, PadButton::DpadLeft, FocusMove::Left},
                           {Key::Right, PadButton::DpadRight, FocusMove::Right}};
  for (const Way& way : kWays) {
    if (!Input::key_pressed(way.key) && !Input::pad_pressed(way.pad)) continue;
    // Sideways on a slider changes its value; at its end, and up or down, the focus moves on.
    auto* slider = f->game_object().get_component<Slider>();
    if (slider && slider->is_active_and_enabled() && (way.move == FocusMove::Left || way.move == FocusMove::Right)) {
      const int before = slider->value();
      slider->step_by(way.move == FocusMove::Right ? 1 : -1);
      if (slider->value() != before) return;
    }
    auto from = placement(f->game_object());
    if (!from) break;
    if (Button* next = next_focus(from->map.apply(from->rect.center()), way.move, candidate_list())) focused_ = next;
    return;
  }
  if (Input::key_pressed(Key::Return) || Input::pad_pressed(PadButton::A)) {
    f->click();
    layout();  // the click may have opened or closed panels
  } else if (Input::key_pressed(Key::Escape) || Input::pad_pressed(PadButton::B)) {
    Button* back = scope->back.get();
    if (back && back->is_active_and_enabled() && back->effectively_interactable()) {
      back->click();
      layout();
    }
  }
}

bool UISystem::focus_ring_shown() const { return focused_ && Input::last_device() != InputDevice::Pointer; }

void UISystem::draw_focus_ring() {
  if (!focus_ring_shown()) return;
  auto p = placement(focused_->game_object());
  if (!p) return;
  // Four bars just outside the button's rectangle, in canvas units.
  static Image bar;
  bar.shape = ImageShape::Rect;
  const Color ring{1.0f, 0.88f, 0.3f, 1};
  const float gap = 8, width = 8;
  const LocalRect r = p->rect;
  const float x0 = r.min.x - gap - width, y0 = r.min.y - gap - width;
  const float w = r.size.x + 2 * (gap + width), h = r.size.y + 2 * (gap + width);
  const LocalRect bars[] = {{{x0, y0}, {w, width}},
                            {{x0, y0 + h - width}, {w, width}},
                            {{x0, y0}, {width, h}},
                            {{x0 + w - width, y0}, {width, h}}};
  for (const LocalRect& b : bars) painter_->draw_image(bar, p->map, b, ring);
}

// --- Overlay labels ------------------------------------------------------------------------

namespace ui {
namespace {
std::vector<OverlayLabel>& labels() {
  static std::vector<OverlayLabel> v;
  return v;
}
uint64_t frame_now() {
  World* w = World::current_or_null();
  return w ? w->frame_count() : 0;
}
}  // namespace

void overlay_label(int x, int y, std::string_view text, Color colour, int font_size) {
  uint64_t f = frame_now();
  auto& v = labels();
  std::erase_if(v, [f](const OverlayLabel& l) { return l.frame != f; });
  v.push_back({x, y, std::string(text), colour, font_size, f});
}

void clear_overlay_labels() { labels().clear(); }

std::vector<OverlayLabel> overlay_labels() {
  uint64_t f = frame_now();
  std::vector<OverlayLabel> out;
  for (const OverlayLabel& l : labels())
    if (l.frame == f) out.push_back(l);
  return out;
}
}  // namespace ui

}  // namespace bc
