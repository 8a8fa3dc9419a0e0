#pragma once
// Cross promotion of the maker's other games: the switches, the video and package lists and
// the downloaded icon and banner, with the downloads behind them. Lives for the process.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/live.h"
#include "engine/core/routine.h"

namespace Zelvat::CrossPromotion {

class CrossPromotionController : public bc::Component {
 public:
  static inline bc::Ref<CrossPromotionController> instance;

  std::string iconURL, bannerURL, videoURL;
  std::vector<std::string> videoURLList, AndroidAppPackageList, IOSAppIdList;
  std::string AndroidAppPackage, IOSAppID;
  /// Downloaded pictures, as image names the UI draws ("runtime:..."); empty: none.
  std::string appIcon, appBanner;
  bool EnableCrossPromotion = false;
  int indexVideoOnList = 0;

  // The stored switches: 1 is on.
  [[nodiscard]] static int EnableVideoOnStart();
  static void EnableVideoOnStart(int v);
  [[nodiscard]] static int EnableVideoOnEndgame();
  static void EnableVideoOnEndgame(int v);
  [[nodiscard]] static int EnableIconOnMenu();
  static void EnableIconOnMenu(int v);
  [[nodiscard]] static int EnableIconOnEndgame();
  static void EnableIconOnEndgame(int v);
  [[nodiscard]] static int EnableBannerOnSetting();
  static void EnableBannerOnSetting(int v);
  [[nodiscard]] static int EnableBannerOnEndGame();
  static void EnableBannerOnEndGame(int v);

  void awake() override;
  /// Gives each scene a cross-promotion panel when the scene has none of its own.
  void update() override;

  void SetUrl(const std::string& icon, const std::string& banner, const std::string& videoList,
              const std::string& androidList, const std::string& iosList, int startVideo, int endVideo, int menuIcon,
              int endIcon, int settingBanner, int endgameBanner, int enable);
  /// Picks a video at random; the store package of the same index goes with it.
  std::string GetVideoURL();
  /// Downloads and decodes a picture (4 MiB, 2048 x 2048 at most) into a texture that starts
  /// as 1 x 1; the callback gets the texture's name, whatever the download gave.
  void GetImage(const std::string& url, std::function<void(const std::string&)> callback);
  void GetText(const std::string& url, std::function<void(const std::string&)> callback);
  /// The video's file in the cache folder, downloaded when not there yet; the callback gets an
  /// empty path when the address has no usable file name or the download failed.
  void GetVideo(const std::string& url, std::function<void(const std::string&)> callback);
  /// Whether an app with that package is installed: there are none on the desktop.
  [[nodiscard]] bool CheckAppInstallation(const std::string& bundleId) const;

  /// The store's app-details page of the picked package; empty when none is picked.
  [[nodiscard]] std::string store_link() const;

  /// Where GetVideo keeps its files.
  [[nodiscard]] static std::filesystem::path cache_folder();
  /// The cache file name for a video address: the part after the last "/", without a query,
  /// in a safe character set; nullopt for names that are empty, "." or "..".
  [[nodiscard]] static std::optional<std::string> cache_name(std::string_view url);

 private:
  bc::Routine loadFileFromURL(std::string url, std::size_t max_bytes,
                              std::function<void(const std::string& body, bool ok)> callback);
  int images_made_ = 0;
};

}  // namespace Zelvat::CrossPromotion
