#pragma once
// A free camera rig: pans its object when the pointer nears a screen edge or the movement axes
// are used, and moves it vertically with the mouse wheel. No game code calls it; it acts through
// its frame update on the object it sits on.
#include "engine/core/component.h"
#include "engine/core/math.h"

class CameraController : public bc::Component {
 public:
  float horizontalScrollArea = 10, verticalScrollArea = 10;    // pixels of the edge bands
  float horizontalScrollSpeed = 10, verticalScrollSpeed = 10;  // units per second
  bool MoveEnabled = true, ZoomEnabled = true, CombinedMovement = true;
  bc::Vec2 mousePos{};
  float xMove = 0, yMove = 0, zMove = 0;
  bc::Vec3 moveVector{};

  /// Panning, wheel and combined movement all on or all off.
  void EnableControls(bool _enable);
  /// One frame's movement: x and z at horizontalScrollSpeed, y at verticalScrollSpeed, in
  /// scaled seconds, in world space.
  void MoveMe(float x, float y, float z);

  void update() override;
};
