// SDL for the whole test program, shut down at its end so that nothing it holds is left behind.
// Sound goes to SDL's dummy driver unless the run names another: no sound device is needed.

#include "desktop/SdlSession.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace {

class SdlEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    session_ = std::make_unique<desktop::SdlSession>(false);
    ASSERT_TRUE(session_->ok()) << session_->error();
  }
  void TearDown() override { session_.reset(); }

 private:
  std::unique_ptr<desktop::SdlSession> session_;
};

[[maybe_unused]] ::testing::Environment* const kSdl = ::testing::AddGlobalTestEnvironment(new SdlEnvironment);

}  // namespace
