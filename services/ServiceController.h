#pragma once
// The service hub: lives for the whole process (the first one created wins), carries the
// advertising, community and social controllers as children, checks the remote-configuration
// service, fetches the record under "mobile_ads_android" and applies it on the main thread.
// The service's completions may run on a worker thread: they only fill the inbox (the record,
// then the flag), which the per-frame step reads.
#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "engine/core/component.h"
#include "engine/core/live.h"
#include "engine/sdk/remote_config.h"
#include "services/FileData.h"

namespace ZelvatMobileAds {

class AdmobController;
class CommunityController;
class FacebookController;

class ServiceController : public bc::Component {
 public:
  static inline bc::Ref<ServiceController> instance;
  /// Follows the dependency line when no endpoint is set, so a reader sees that this is normal.
  static constexpr const char* kNoEndpointLine =
      "remote configuration: no endpoint set (services.json, BONECRASH_CONFIG_URL or --config-url), "
      "using the shipped settings";

  FileData s3Data;
  bool ischeckS3 = false;
  std::string remoteConfigString = "mobile_ads_android";
  int levelAllowADS = 0;

  /// Hand-off flag: a record was read off the main thread and waits to be applied.
  [[nodiscard]] bool isloadDataComplete() const { return inbox_->loaded.load(std::memory_order_acquire); }
  /// Outcome of the dependency check; 7 (unavailable for another reason) until it completes.
  [[nodiscard]] int dependencyStatus() const { return inbox_->dependency_status.load(std::memory_order_acquire); }

  void awake() override;
  void start() override;
  void update() override;
  void on_destroy() override;

  [[nodiscard]] AdmobController* Admob() const;
  [[nodiscard]] CommunityController* Communnity() const;
  [[nodiscard]] FacebookController* Facebook() const;

  /// Maps the text resource onto a record and applies it (main thread only).
  void LoadJsonLocal(const std::string& fileName);
  void SetUpAds(const FileData& record);

  /// Shared with the service's completions, which may outlive this component.
  struct Inbox {
    std::mutex mutex;
    FileData record;  // written before `loaded` is set
    std::atomic<bool> loaded{false};
    std::atomic<bool> want_local{false};  // the remote value could not be used
    std::atomic<bool> dependency_done{false};
    std::atomic<int> dependency_status{static_cast<int>(bc::sdk::DependencyStatus::UnavailableOther)};
  };

 private:
  void on_dependencies(bc::sdk::DependencyStatus status);
  void FetchDataAsync();
  /// Plugs the advertising controller, the community links and analytics into the facade.
  static void connect_facade();
  bool check_started_ = false;
  bool fetch_started_ = false;

  std::shared_ptr<Inbox> inbox_ = std::make_shared<Inbox>();
};

}  // namespace ZelvatMobileAds
