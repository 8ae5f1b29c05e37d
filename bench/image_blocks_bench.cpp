// Drawing a 68x90 bank block (the size of the face parts) in the modes the scenes use.
// Reports time_per_pixel: e.g. "250p" is 0.25 ns per pixel.
#include <benchmark/benchmark.h>

#include <memory>
#include <random>

#include "core/game.hpp"
#include "core/host.hpp"
#include "gfx/image_files.hpp"

namespace {

class BenchHost : public ri3::Host {
 public:
  std::int32_t ReadTimeOfDay() override { return 0; }
  void Wait(std::uint32_t) override {}
  std::int16_t MouseReset(std::int16_t& buttons) override {
    buttons = 2;
    return -1;
  }
  ri3::MouseState ReadMouse() override { return {}; }
  std::string DetectAdapter() override { return "VGA"; }
  void Trace(std::string_view, std::string_view) override {}
  void SceneEnded(std::string_view) override {}
};

constexpr int kWidth = 68, kHeight = 90;

void DrawBlock(benchmark::State& state, int mode) {
  BenchHost host;
  auto game = std::make_unique<ri3::Game>();
  game->host = &host;
  game->display.EnterGraphicsMode();
  // A bank of one slot (0..3172, 0..1) holding a block of random colours; the screen random too.
  ri3::SpriteBank bank(3172, 1);
  auto bytes = bank.bytes();
  std::mt19937 random(7);
  for (auto& b : bytes) b = static_cast<std::uint8_t>(random());
  bytes[0] = kWidth, bytes[1] = 0, bytes[2] = kHeight, bytes[3] = 0;
  for (int y = 0; y < ri3::kScreenHeight; ++y)
    for (int x = 0; x < ri3::kScreenWidth; ++x) game->display.SetPixel(x, y, static_cast<int>(random() & 15));
  for (auto _ : state) {
    ri3::DrawBankBlock(*game, 286, 179, 0, bank, mode);
    benchmark::DoNotOptimize(game->display.pixels().data());
    benchmark::ClobberMemory();
  }
  const double pixels = static_cast<double>(kWidth) * kHeight;
  state.counters["time_per_pixel"] =
      benchmark::Counter(pixels, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_DrawBlockCopy(benchmark::State& state) {
  DrawBlock(state, ri3::DrawMode::kCopy);
}
void BM_DrawBlockAnd(benchmark::State& state) {
  DrawBlock(state, ri3::DrawMode::kAnd);
}
void BM_DrawBlockXor(benchmark::State& state) {
  DrawBlock(state, ri3::DrawMode::kXor);
}
BENCHMARK(BM_DrawBlockCopy);
BENCHMARK(BM_DrawBlockAnd);
BENCHMARK(BM_DrawBlockXor);

}  // namespace
