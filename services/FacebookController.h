#pragma once
// Login and link sharing through the installed social provider. Results reach only the log;
// nothing in the game depends on them.
#include "engine/core/component.h"
#include "engine/sdk/social.h"

namespace ZelvatMobileAds {

class FacebookController : public bc::Component {
 public:
  void awake() override;

  void Login();
  void OnLogin(const bc::sdk::LoginResult& result);
  void Share();
  void OnShare(const bc::sdk::ShareResult& result);
};

}  // namespace ZelvatMobileAds
