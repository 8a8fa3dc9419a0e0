#pragma once
// The shops' pictures, drawn from the real templates: each vehicle with the rider in use in
// its first mount position, each rider alone, each hazard item. The copies are kept in an
// inactive holder, so they never wake, move or draw in the scene; the shop's picture
// elements (RendererView) draw them.
#include <vector>

#include "engine/core/component.h"

namespace bc {
class RendererView;
}

class shop_previews : public bc::Component {
 public:
  /// Picture elements and the catalogue entry each shows.
  std::vector<bc::Ref<bc::RendererView>> vehicle_views;
  std::vector<int> view_vehicle;
  std::vector<bc::Ref<bc::RendererView>> rider_views;
  std::vector<int> view_rider;
  std::vector<bc::Ref<bc::RendererView>> item_views;
  std::vector<int> view_item;

  void awake() override;

 private:
  bc::GameObject* vehicle_with_rider(int vehicle, int rider);
  bc::GameObject* rider_alone(int rider);
  bc::GameObject* item(int item);
  bc::GameObject* store_ = nullptr;
};
