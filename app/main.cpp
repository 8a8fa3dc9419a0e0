#include <cstdio>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/options.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  std::string error;
  auto options = bc::app::parse_options(args, error);
  if (!options) {
    std::fprintf(stderr, "bonecrash: %s\n\n%s", error.c_str(), bc::app::usage().c_str());
    return 2;
  }
  if (options->help) {
    std::fputs(bc::app::usage().c_str(), stdout);
    return 0;
  }
  return bc::app::run(*options);
}
