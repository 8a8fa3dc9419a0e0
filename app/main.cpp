/*
 * Turns the arguments into options and hands control to either a batch or a single game, whose
 * result becomes the exit code. A bad command line exits with 2 and the usage text on stderr, help
 * exits with 0, and an exception that gets this far exits with 1.
 */
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/batch.h"
#include "app/options.h"

int main(int argc, char** argv) {
  // Nothing may end the game without a line that says why, and never with an abort.
  try {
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
    if (options->batch) return bc::app::run_batch(*options);
    return bc::app::run(*options);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bonecrash: stopped by an internal error: %s\n", e.what());
  } catch (...) {
    std::fprintf(stderr, "bonecrash: stopped by an internal error\n");
  }
  return 1;
}
