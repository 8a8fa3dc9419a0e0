#include <gtest/gtest.h>

#include "engine/core/layers.h"

namespace bc {
namespace {

// Layers 29..31 are free in the game and the defaults; each test names them back to nothing.
class Layers : public ::testing::Test {
 protected:
  void TearDown() override {
    for (int i = 29; i < 32; ++i) layers::define(i, "");
  }
};

TEST_F(Layers, KeptMaskFollowsRenamedLayers) {
  layers::define(30, "probe");
  layers::NamedMask probe{"probe"};
  EXPECT_EQ(probe.get(), 1u << 30);
  layers::define(30, "");
  layers::define(29, "probe");
  EXPECT_EQ(probe.get(), 1u << 29);
}

TEST_F(Layers, KeptMaskOfUnknownNameMatchesOnceItIsNamed) {
  layers::NamedMask later{"later", "Default"};
  EXPECT_EQ(later.get(), 1u << 0);
  layers::define(31, "later");
  EXPECT_EQ(later.get(), (1u << 31) | 1u);
  EXPECT_EQ(later.get(), layers::mask({"later", "Default"}));
}

}  // namespace
}  // namespace bc
