/*
 * Implements Social for a desktop without accounts: sharing means putting text on the clipboard.
 * The factory passes in a clipboard function or falls back to SDL's; share_link joins the content,
 * calls it and hands its error text to the callback, which runs before share_link returns.
 */
#include <SDL.h>

#include "engine/sdk/social.h"

namespace bc::sdk {
namespace {

// An empty result means success; other text becomes the share's error.
std::string sdl_clipboard(const std::string& text) {
  // SDL's clipboard belongs to its video subsystem, which may not be running.
  if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return "no clipboard without a window";
  if (SDL_SetClipboardText(text.c_str()) != 0) return SDL_GetError();
  return {};
}

class DesktopSocial : public Social {
 public:
  // An empty function is replaced here, so share_link can call clipboard_ without a test.
  explicit DesktopSocial(std::function<std::string(const std::string&)> clipboard)
      : clipboard_(clipboard ? std::move(clipboard) : sdl_clipboard) {}

  [[nodiscard]] bool is_initialized() const override { return initialized_; }
  void init() override { initialized_ = true; }
  void activate_app() override {}
  void login_with_publish_permissions(std::function<void(const LoginResult&)> done) override {
    if (done) done(LoginResult{true, {}});  // no accounts on the desktop
  }
  [[nodiscard]] bool is_logged_in() const override { return false; }
  [[nodiscard]] std::string user_id() const override { return {}; }
  void share_link(const ShareContent& c, std::function<void(const ShareResult&)> done) override {
    std::string text = c.title;
    // Empty parts leave no blank lines: title A, no quote, description B and url C give A, B and C
    // on three lines, and without a title the text starts at B.
    for (const std::string* part : {&c.quote, &c.description, &c.url})
      if (!part->empty()) text += (text.empty() ? "" : "\n") + *part;
    ShareResult r;
    r.error = clipboard_(text);
    if (done) done(r);
  }

 private:
  std::function<std::string(const std::string&)> clipboard_;
  bool initialized_ = false;
};

}  // namespace

std::unique_ptr<Social> make_desktop_social(std::function<std::string(const std::string&)> clipboard) {
  return std::make_unique<DesktopSocial>(std::move(clipboard));
}

}  // namespace bc::sdk
