#pragma once
// The social network as the game's social controller expects of its SDK: initialisation,
// app activation, login with publishing rights, link sharing. The desktop provider has no
// login (every login ends cancelled) and shares by copying the text to the clipboard.
#include <functional>
#include <memory>
#include <string>

namespace bc::sdk {

struct LoginResult {
  bool cancelled = false;
  std::string error;
};

struct ShareContent {
  std::string url;
  std::string title;
  std::string description;
  std::string quote;  // extra text the player shares (the best score)
};

struct ShareResult {
  bool cancelled = false;
  std::string error;
  std::string post_id;
};

class Social {
 public:
  virtual ~Social() = default;
  [[nodiscard]] virtual bool is_initialized() const = 0;
  virtual void init() = 0;
  virtual void activate_app() = 0;
  virtual void login_with_publish_permissions(std::function<void(const LoginResult&)> done) = 0;
  [[nodiscard]] virtual bool is_logged_in() const = 0;
  /// The logged-in player's id from the current access token; empty when none.
  [[nodiscard]] virtual std::string user_id() const = 0;
  virtual void share_link(const ShareContent& content, std::function<void(const ShareResult&)> done) = 0;
};

/// The desktop provider. clipboard(text) puts text on the clipboard and returns an error text
/// (empty on success); by default the system clipboard through SDL.
[[nodiscard]] std::unique_ptr<Social> make_desktop_social(
    std::function<std::string(const std::string&)> clipboard = {});

}  // namespace bc::sdk
