/*
 * Drives the social provider held by the services: awake starts it, while Login and Share send a
 * request whose answer comes back through OnLogin and OnShare. These three look the provider up
 * first and return quietly when none is installed.
 */
#include "services/FacebookController.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/sdk/services.h"
#include "engine/storage/pref_store.h"
#include "content/pref_keys.h"

namespace ZelvatMobileAds {
namespace {

bc::sdk::Social* social() { return bc::sdk::services().social.get(); }

/// The best score over every map, for the shared text.
int best_score() {
  // A map without a stored score reads as 0, so 0 is also the result when nothing was played.
  // Stored scores of 120, 0 and 450 give 450.
  int best = 0;
  for (int map = 0; map < kMapCount; ++map)
    best = std::max(best,
                    bc::PrefStore::instance().get_int(std::string(PrefKeys::Save_bestScore) + std::to_string(map), 0));
  return best;
}

}  // namespace

void FacebookController::awake() {
  bc::sdk::Social* s = social();
  if (!s) return;
  // The provider belongs to the services, not to this component, so it may already be initialized
  // when awake runs.
  if (s->is_initialized())
    s->activate_app();
  else
    s->init();
}

void FacebookController::Login() {
  bc::sdk::Social* s = social();
  if (!s) return;
  // The answer may arrive after this component is gone; the Ref then gives null and the answer is
  // dropped.
  bc::Ref<FacebookController> self(this);
  s->login_with_publish_permissions([self](const bc::sdk::LoginResult& r) {
    if (FacebookController* c = self.get()) c->OnLogin(r);
  });
}

void FacebookController::OnLogin(const bc::sdk::LoginResult&) {
  bc::sdk::Social* s = social();
  // The provider's own login state decides, not the result passed in.
  if (s && s->is_logged_in())
    bc::log::info(s->user_id());
  else
    bc::log::info("Canceled Login");
}

void FacebookController::Share() {
  bc::sdk::Social* s = social();
  if (!s) return;
  bc::sdk::ShareContent c;
  c.url = bc::sdk::services().settings.share_link;
  c.title = "Zelvat Page messeage";
  c.description = "Here a link to website";
  c.quote = "My best crash in Bonecrash: " + std::to_string(best_score()) + " points";
  bc::Ref<FacebookController> self(this);
  s->share_link(c, [self](const bc::sdk::ShareResult& r) {
    if (FacebookController* f = self.get()) f->OnShare(r);
  });
}

void FacebookController::OnShare(const bc::sdk::ShareResult& r) {
  // A cancelled share ends here too, even when its error text is empty. Success may come without a
  // post id, hence the separate case.
  if (r.cancelled || !r.error.empty())
    bc::log::info("Share link Error: ", r.error);
  else if (r.post_id.empty())
    bc::log::info("Share succeed");
  else
    bc::log::info(r.post_id);
}

}  // namespace ZelvatMobileAds
