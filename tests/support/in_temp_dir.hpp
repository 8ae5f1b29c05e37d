#pragma once
// A test fixture whose body runs in a fresh temporary current directory, the one the game's file services
// use.

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/run_game.hpp"

namespace ri3::test {

class InTempDir : public ::testing::Test {
 protected:
  void SetUp() override {
    old_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_.path());
  }
  void TearDown() override { std::filesystem::current_path(old_); }
  TempDir dir_;
  std::filesystem::path old_;
};

}  // namespace ri3::test
