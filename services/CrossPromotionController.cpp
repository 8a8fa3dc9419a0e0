/*
 * Holds the cross-promotion configuration and fetches what it points to. SetUrl stores the
 * switches in the preferences and the lists in memory, then starts the icon and banner downloads.
 * GetVideoURL picks a video together with its package, which store_link turns into a page address.
 * Image, text and video requests all run loadFileFromURL as a routine with their own size cap and
 * get the body through a callback; of these, only videos are kept on disk.
 */
#include "services/CrossPromotionController.h"

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/world.h"
#include "engine/net/http.h"
#include "engine/render/runtime_images.h"
#include "engine/sdk/services.h"
#include "engine/storage/data_folder.h"
#include "engine/storage/pref_store.h"
#include "content/pref_keys.h"
#include "services/controll_QCCheo.h"

namespace Zelvat::CrossPromotion {
namespace {

// Limits in bytes for one download: 4 << 20 is 4 MiB, 1 << 20 is 1 MiB and 64 << 20 is 64 MiB.
constexpr std::size_t kImageCap = 4u << 20;
constexpr std::size_t kTextCap = 1u << 20;
constexpr std::size_t kVideoCap = 64u << 20;

int get(std::string_view key) { return bc::PrefStore::instance().get_int(key, 0); }
void set(std::string_view key, int v) { bc::PrefStore::instance().set_int(key, v); }

/// Appends every piece between "-" separators, empty pieces included.
void append_split(const std::string& list, std::vector<std::string>& out) {
  // Without this return an empty text would add one empty entry. Inside a text, empty pieces
  // count: "a--b" gives "a", "" and "b", so later pieces keep the index by which GetVideoURL pairs
  // videos and packages.
  if (list.empty()) return;
  size_t from = 0;
  while (true) {
    const size_t dash = list.find('-', from);
    out.push_back(list.substr(from, dash == std::string::npos ? std::string::npos : dash - from));
    if (dash == std::string::npos) break;
    from = dash + 1;
  }
}

}  // namespace

// In these pairs the overload without an argument reads and the one with an argument stores. A
// switch never stored reads as 0, which is off.
int CrossPromotionController::EnableVideoOnStart() { return get(PrefKeys::EnableVideoOnStart); }
void CrossPromotionController::EnableVideoOnStart(int v) { set(PrefKeys::EnableVideoOnStart, v); }
int CrossPromotionController::EnableVideoOnEndgame() { return get(PrefKeys::EnableVideoOnEndgame); }
void CrossPromotionController::EnableVideoOnEndgame(int v) { set(PrefKeys::EnableVideoOnEndgame, v); }
int CrossPromotionController::EnableIconOnMenu() { return get(PrefKeys::EnableIconOnMenu); }
void CrossPromotionController::EnableIconOnMenu(int v) { set(PrefKeys::EnableIconOnMenu, v); }
int CrossPromotionController::EnableIconOnEndgame() { return get(PrefKeys::EnableIconOnEndgame); }
void CrossPromotionController::EnableIconOnEndgame(int v) { set(PrefKeys::EnableIconOnEndgame, v); }
int CrossPromotionController::EnableBannerOnSetting() { return get(PrefKeys::EnableBannerOnSetting); }
void CrossPromotionController::EnableBannerOnSetting(int v) { set(PrefKeys::EnableBannerOnSetting, v); }
int CrossPromotionController::EnableBannerOnEndGame() { return get(PrefKeys::EnableBannerOnEndGame); }
void CrossPromotionController::EnableBannerOnEndGame(int v) { set(PrefKeys::EnableBannerOnEndGame, v); }

void CrossPromotionController::awake() {
  if (instance && instance.get() != this) {
    world().destroy(&game_object());
    return;
  }
  instance = this;
  world().dont_destroy_on_load(&game_object());
}

void CrossPromotionController::update() {
  // Just the registered instance creates the object, and only while controll_QCCheo::instance is
  // empty; a duplicate on its way out adds none.
  if (instance.get() != this || controll_QCCheo::instance) return;
  world().create_object("controll_QCCheo")->add_component<controll_QCCheo>();
}

void CrossPromotionController::SetUrl(const std::string& icon, const std::string& banner, const std::string& videoList,
                                      const std::string& androidList, const std::string&, int startVideo, int endVideo,
                                      int menuIcon, int endIcon, int settingBanner, int endgameBanner, int enable) {
  EnableVideoOnStart(startVideo);
  EnableVideoOnEndgame(endVideo);
  EnableIconOnMenu(menuIcon);
  EnableIconOnEndgame(endIcon);
  EnableBannerOnSetting(settingBanner);
  EnableBannerOnEndGame(endgameBanner);
  // Exactly 1 turns it on; 0, 2 or a negative number leaves it off.
  EnableCrossPromotion = enable == 1;
  iconURL = icon;
  bannerURL = banner;
  // Both lists are split by the same rule, because piece n of one belongs to piece n of the other.
  append_split(videoList, videoURLList);
  append_split(androidList, AndroidAppPackageList);
  // The downloads end after this call has returned, so the callbacks hold a Ref and drop the name
  // if the controller is gone by then.
  bc::Ref<CrossPromotionController> self(this);
  GetImage(iconURL, [self](const std::string& tex) {
    if (auto* c = self.get()) c->appIcon = tex;
  });
  GetImage(bannerURL, [self](const std::string& tex) {
    if (auto* c = self.get()) c->appBanner = tex;
  });
}

std::string CrossPromotionController::GetVideoURL() {
  // With no list the current videoURL is returned, and the index and package stay as they were.
  if (videoURLList.empty()) return videoURL;
  // The result is used as an index at once, so the upper bound has to be exclusive: three videos
  // allow 0, 1 and 2.
  indexVideoOnList = bc::random::range(0, static_cast<int>(videoURLList.size()));
  videoURL = videoURLList[indexVideoOnList];
  const auto i = static_cast<size_t>(indexVideoOnList);
  // A package list shorter than the video list has no store page for this video.
  if (!AndroidAppPackageList.empty())
    AndroidAppPackage = i < AndroidAppPackageList.size() ? AndroidAppPackageList[i] : "";
  // The same pairing for the other id list; while that list is empty, IOSAppID keeps its value.
  if (!IOSAppIdList.empty()) IOSAppID = i < IOSAppIdList.size() ? IOSAppIdList[i] : "";
  return videoURL;
}

// Starts the transfer, suspends until it is done, then runs the callback once, also after a
// failure. The parameters are taken by value because the caller's arguments may be gone when the
// routine resumes. The callback must not be empty, since it is called without a test.
bc::Routine CrossPromotionController::loadFileFromURL(std::string url, std::size_t max_bytes,
                                                      std::function<void(const std::string&, bool)> callback) {
  bc::net::HttpRequest req;
  req.url = url;
  req.limits.max_body_bytes = max_bytes;
  // The test is strict: the 1 MiB text cap keeps the default timeout, while the image cap and the
  // video cap both get 120000 ms, two minutes.
  if (max_bytes > (1u << 20)) req.limits.total_timeout_ms = 120000;  // videos are large
  bc::net::TransferPtr t = bc::net::start(std::move(req));
  const bc::net::Transfer* pending = t.get();  // t keeps it alive for the whole routine
  co_await bc::wait_until([pending] { return pending->done(); });
  const bc::net::HttpResponse& r = t->response();
  // With error None the server did answer, so the status code explains the failure; otherwise the
  // transfer's own error text does.
  if (!r.ok())
    bc::log::info("cross promotion: download of ", url,
                  " failed: ", r.error == bc::net::HttpError::None ? "HTTP " + std::to_string(r.status) : r.error_text);
  callback(r.body, r.ok());
}

void CrossPromotionController::GetImage(const std::string& url, std::function<void(const std::string&)> callback) {
  if (url.empty()) return;
  // The counter gives each request its own name, so fetching the same address again does not
  // replace a picture already in use.
  const std::string name = std::string(bc::runtime_images::kPrefix) + "promo/" + std::to_string(++images_made_);
  // One opaque white pixel is registered before the download starts. The name is therefore valid
  // at once and stays valid if the download or the decoding fails; a good picture later replaces
  // the pixel under the same name.
  bc::runtime_images::Pixels one{1, 1, {255, 255, 255, 255}};
  bc::runtime_images::put(name, one);
  start_routine(loadFileFromURL(url, kImageCap, [name, url, callback](const std::string& body, bool ok) {
    if (ok) {
      std::string error;
      if (auto px = bc::runtime_images::decode(body, {}, &error))
        bc::runtime_images::put(name, std::move(*px));
      else
        bc::log::error("cross promotion: the image of ", url, " is refused: ", error);
    }
    if (callback) callback(name);
  }));
}

void CrossPromotionController::GetText(const std::string& url, std::function<void(const std::string&)> callback) {
  if (url.empty()) return;
  // The success flag is not passed on: the callback gets the body whatever the outcome.
  start_routine(loadFileFromURL(url, kTextCap, [callback](const std::string& body, bool) {
    if (callback) callback(body);
  }));
}

std::filesystem::path CrossPromotionController::cache_folder() { return bc::data_folder::path() / "promo_cache"; }

std::optional<std::string> CrossPromotionController::cache_name(std::string_view url) {
  std::string_view tail = url;
  // The query goes first because it may hold a slash itself: "v/my clip.mp4?r=x/y" is cut to "v/my
  // clip.mp4", then to "my clip.mp4", and the filter below drops the space to give "myclip.mp4".
  // Cutting at the slash first would leave "y".
  if (auto q = tail.find_first_of("?#"); q != std::string_view::npos) tail = tail.substr(0, q);
  if (auto slash = tail.find_last_of("/\\"); slash != std::string_view::npos) tail = tail.substr(slash + 1);
  std::string name;
  for (char ch : tail)
    if ((ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || ch == '.' || ch == '-' ||
        ch == '_')
      name += ch;
  // Names made only of dots are refused, since "." and ".." would mean the cache folder itself or
  // its parent.
  if (name.empty() || name.find_first_not_of('.') == std::string::npos) return std::nullopt;
  return name;
}

void CrossPromotionController::GetVideo(const std::string& url, std::function<void(const std::string&)> callback) {
  if (url.empty()) return;
  const auto name = cache_name(url);
  if (!name) {
    bc::log::error("cross promotion: the video address \"", url, "\" names no file to cache");
    if (callback) callback("");
    return;
  }
  const std::filesystem::path file = cache_folder() / *name;
  std::error_code ec;
  // The error_code form does not throw; if the check fails, the video is simply downloaded. On a
  // hit the callback runs before GetVideo returns, otherwise in a later step, so callers must cope
  // with both.
  if (std::filesystem::exists(file, ec)) {
    if (callback) callback(file.string());
    return;
  }
  // The file's mere existence counts as a finished download at the next call, so it must never
  // appear half written; hence the atomic write.
  start_routine(loadFileFromURL(url, kVideoCap, [file, callback](const std::string& body, bool ok) {
    // A failed download is not cached: the next call tries again.
    const bool kept = ok && bc::data_folder::write_file_atomic(file, body);
    if (callback) callback(kept ? file.string() : "");
  }));
}

bool CrossPromotionController::CheckAppInstallation(const std::string&) const { return false; }

std::string CrossPromotionController::store_link() const {
  if (AndroidAppPackage.empty()) return {};
  // Slashes at the end are stripped because the path appended below starts with one.
  std::string base = bc::sdk::services().settings.store_web;
  while (!base.empty() && base.back() == '/') base.pop_back();
  std::string id;
  for (char ch : AndroidAppPackage) {
    const bool plain =
        (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || ch == '.' || ch == '_';
    if (plain)
      id += ch;
    else {
      // Room for "%", two hex digits and the closing zero. The cast matters: a negative char would
      // widen to eight digits and be cut short. As an example, "&" becomes "%26" and so cannot
      // start a new query parameter.
      char buf[4];
      std::snprintf(buf, sizeof buf, "%%%02X", static_cast<unsigned char>(ch));
      id += buf;
    }
  }
  return base + "/store/apps/details?id=" + id;
}

}  // namespace Zelvat::CrossPromotion
