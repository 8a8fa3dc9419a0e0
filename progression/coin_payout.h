#pragma once
// The payout effect of the home screen and the map shop: five pooled coins fly from a panel to
// the balance, and the amount is added one second of real time later.
#include "engine/core/component.h"
#include "engine/core/template_ref.h"

/// Five coins from the pools at `panel` (a UI object: its screen centre seen through the main
/// camera) plus a random offset in [-3, 3] on x and y, landing on `landing`.
void fly_five_coins(bc::GameObject* panel, const bc::TemplateRef& coin, const bc::Ref<bc::GameObject>& landing);

/// Waits `seconds` of real time, adds `amount` to the wallet (or the store when there is
/// none), hides `panel` and plays the coin sound.
bc::Routine pay_after(float seconds, int amount, bc::Ref<bc::GameObject> panel);
