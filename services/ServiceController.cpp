/*
 * Turns the service's asynchronous answers into settings applied on the main thread. The first
 * instance wires the bridge's lookups and starts the dependency check, whose completion leaves its
 * outcome in the shared inbox. The per-frame step picks that up, starts the fetch, and later
 * copies the parsed record out and hands it to the advert and cross-promotion controllers. When
 * the fetched text cannot be mapped, the same application step runs on a local JSON resource
 * instead.
 */
#include "services/ServiceController.h"

#include "engine/core/log.h"
#include "engine/core/resources.h"
#include "engine/core/world.h"
#include "engine/sdk/services.h"
#include "engine/storage/json_record.h"
#include "services/AdmobController.h"
#include "services/CommunityController.h"
#include "services/CrossPromotionController.h"
#include "services/FacebookController.h"

namespace ZelvatMobileAds {
namespace {

using bc::sdk::DependencyStatus;
using bc::sdk::FetchFailureReason;
using bc::sdk::LastFetchStatus;
using bc::sdk::TaskEnd;

/// The fetch completion; may run on a worker thread, so it touches only the inbox and the log.
void on_fetch_done(bc::sdk::RemoteConfig& rc, const std::shared_ptr<ServiceController::Inbox>& inbox,
                   const std::string& key, TaskEnd end) {
  // The task end only chooses a log line; what happens next depends on the last fetch status read
  // below. A canceled task whose latest status is Success therefore still goes on to activate and
  // parse.
  if (end == TaskEnd::Canceled)
    bc::log::info("Fetch canceled.");
  else if (end == TaskEnd::Faulted)
    bc::log::info("Fetch encountered an error.");
  else
    bc::log::info("Fetch completed successfully!");

  const bc::sdk::FetchInfo info = rc.info();
  // Pending and Failure return without raising a flag, so the main thread applies nothing and the
  // current settings stay as they are.
  switch (info.last_fetch_status) {
    case LastFetchStatus::Pending:
      bc::log::info("Latest Fetch call still pending.");
      return;
    case LastFetchStatus::Failure:
      if (info.last_fetch_failure_reason == FetchFailureReason::Throttled)
        bc::log::info("Fetch throttled until ", info.throttled_end_time);
      else if (info.last_fetch_failure_reason == FetchFailureReason::Error)
        bc::log::info("Fetch failed for unknown reason");
      return;
    case LastFetchStatus::Success:
      break;
  }
  // Activation comes before the read, so that the lookup can return the value just fetched.
  rc.activate();
  try {
    const std::string text = rc.get_string(key);
    bc::log::info(text);
    // Parsing goes into a local record, so text that fails to map never leaves a half-filled
    // record in the inbox. The throw sends that failure to the handler below, which asks for the
    // local copy.
    FileData record;
    std::string error;
    if (!bc::map_json_text(text, record, key, &error)) throw bc::sdk::RemoteConfigError(error);
    {
      std::lock_guard lock(inbox->mutex);
      inbox->record = std::move(record);
    }
    // Raised only after the lock is released and the record is complete; the release store pairs
    // with the acquiring exchange in update().
    inbox->loaded.store(true, std::memory_order_release);
  } catch (const bc::sdk::RemoteConfigError& e) {
    bc::log::error(e.what());
    inbox->want_local.store(true, std::memory_order_release);
  }
}

}  // namespace

void ServiceController::awake() {
  // A duplicate leaves before it touches the facade or starts a second check. The other callbacks
  // compare against the instance again, so a duplicate does nothing there either.
  if (instance && instance.get() != this) {
    world().destroy(&game_object());
    return;
  }
  instance = this;
  world().dont_destroy_on_load(&game_object());
  connect_facade();
  bc::sdk::RemoteConfig* rc = bc::sdk::services().remote_config.get();
  if (!rc) {
    // With no service object the result is posted through the inbox as well, so update() handles
    // this case on the same path as a finished check.
    inbox_->dependency_status = static_cast<int>(DependencyStatus::UnavailableMissing);
    inbox_->dependency_done = true;
    return;
  }
  check_started_ = true;
  // The callback holds the inbox rather than this component, so it can finish after the component
  // is gone. The status is stored before the done flag, because update() reads it as soon as it
  // sees the flag.
  rc->check_and_fix_dependencies([inbox = inbox_](DependencyStatus status) {
    inbox->dependency_status.store(static_cast<int>(status), std::memory_order_release);
    inbox->dependency_done.store(true, std::memory_order_release);
  });
}

void ServiceController::connect_facade() {
  using Zelvat::Bridge::BridgeController;
  // The lookups find the hub anew on each call and return null when there is no hub or no such
  // child, so they hold no pointer that could go stale.
  BridgeController::find_adverts = []() -> Zelvat::Bridge::AdvertProvider* {
    ServiceController* hub = instance.get();
    AdmobController* ads = hub ? hub->Admob() : nullptr;
    return ads ? &ads->bridge_side() : nullptr;
  };
  BridgeController::find_community = []() -> Zelvat::Bridge::CommunityLinks* {
    ServiceController* hub = instance.get();
    return hub ? hub->Communnity() : nullptr;
  };
  BridgeController::track_event = [](std::string_view name) {
    if (auto* a = bc::sdk::services().analytics.get()) a->log_event(name);
  };
}

void ServiceController::start() {
  if (instance.get() != this) return;
  // A target of 60 frames a second: the desktop frame loop paces itself by vsync; nothing to ask.
}

void ServiceController::update() {
  if (instance.get() != this) return;
  // Each exchange clears its flag while reading it, so one completion is acted on once and not
  // again in the next frame.
  if (inbox_->dependency_done.exchange(false, std::memory_order_acq_rel))
    on_dependencies(static_cast<DependencyStatus>(dependencyStatus()));
  if (inbox_->want_local.exchange(false, std::memory_order_acq_rel)) LoadJsonLocal("jsonData");
  if (inbox_->loaded.exchange(false, std::memory_order_acq_rel)) {
    {
      // The lock covers only the copy. SetUpAds() then works from s3Data, so a worker thread never
      // waits for the controllers.
      std::lock_guard lock(inbox_->mutex);
      s3Data = inbox_->record;
    }
    bc::log::info("thanh cong roi");
    SetUpAds(s3Data);
  }
}

void ServiceController::on_destroy() {
  // A rejected duplicate must not unplug the facade or cancel the fetch that belongs to the
  // surviving instance.
  if (instance.get() != this) return;
  Zelvat::Bridge::BridgeController::find_adverts = nullptr;
  Zelvat::Bridge::BridgeController::find_community = nullptr;
  Zelvat::Bridge::BridgeController::track_event = nullptr;
  if (auto* rc = bc::sdk::services().remote_config.get()) rc->cancel();
}

void ServiceController::on_dependencies(DependencyStatus status) {
  if (status != DependencyStatus::Available) {
    const std::string line = bc::log::concat("Could not resolve all dependencies of the remote configuration service: ",
                                             static_cast<int>(status));
    // A build with no endpoint set is a choice, not a fault: keep the report's error list for faults.
    if (status == DependencyStatus::UnavailableMissing) {
      bc::log::info(line);
      bc::log::info(kNoEndpointLine);
    } else
      bc::log::error(line);
    return;
  }
  if (auto* a = bc::sdk::services().analytics.get()) a->log_app_open();
  FetchDataAsync();
}

void ServiceController::FetchDataAsync() {
  bc::sdk::RemoteConfig* rc = bc::sdk::services().remote_config.get();
  // The flag is never reset, so a component starts one fetch at most.
  if (!rc || fetch_started_) return;
  fetch_started_ = true;
  bc::log::info("Fetching data...");
  // The key is copied into the callback, so the worker does not read a member of this component.
  rc->fetch(0, [rc, inbox = inbox_, key = remoteConfigString](TaskEnd end) { on_fetch_done(*rc, inbox, key, end); });
}

void ServiceController::LoadJsonLocal(const std::string& fileName) {
  auto record = bc::load_record<FileData>(fileName);
  // On failure s3Data and the controllers keep their previous values.
  if (!record) return;  // the loader said why
  s3Data = *record;
  SetUpAds(s3Data);
}

void ServiceController::SetUpAds(const FileData& r) {
  ischeckS3 = true;
  // Either controller may be absent; its share is then skipped and the rest of the record still
  // applies.
  if (AdmobController* ads = Admob()) ads->SetAdsData(static_cast<float>(r.timeIntersitialDefault), r.firstTime);
  levelAllowADS = r.LevelAllowADS;
  if (auto* cp = Zelvat::CrossPromotion::CrossPromotionController::instance.get())
    cp->SetUrl(r.iconUrl, r.bannerUrl, r.videoUrl, r.androidApp, r.iosApp, r.startShowVideo, r.endgameShowVideo,
               r.menuShowIcon, r.endgameShowIcon, r.settingShowBanner, r.endgameShowBanner, r.enableCrossPromotion);
}

AdmobController* ServiceController::Admob() const {
  return game_object().get_component_in_children<AdmobController>(true);
}
CommunityController* ServiceController::Communnity() const {
  return game_object().get_component_in_children<CommunityController>(true);
}
FacebookController* ServiceController::Facebook() const {
  return game_object().get_component_in_children<FacebookController>(true);
}

}  // namespace ZelvatMobileAds
