/*
 * Plays the shaded face scene: it darkens and clears the screen, draws the two bands, fades in
 * under palette scheme 4, plays a short animation and then draws the face. The face is 60 screen
 * rows, each the front half of a circle seen from above, with a half-width read from FACE.DAT. For
 * each angle across a row, ProfileOffset gives the horizontal place and AngleColour the shade.
 */
#include "scenes/shaded_face.hpp"

#include <cmath>
#include <random>
#include <string>

#include "core/display.hpp"
#include "core/errors.hpp"
#include "core/files.hpp"
#include "core/game.hpp"
#include "gfx/image_files.hpp"
#include "gfx/palette_effects.hpp"
#include "gfx/palette_schemes.hpp"
#include "gfx/waits.hpp"

namespace ri3 {

int ChooseBandVariant(std::uint32_t secondsSinceMidnight) {
  // The seed alone decides the result, so two runs within the same second of the day get the same
  // band.
  std::mt19937 generator(secondsSinceMidnight);
  // The top bit of a 32-bit draw: exactly even, and the same on every standard library.
  return 1 + static_cast<int>(generator() >> 31);
}

// With width 100, angle 30 gives 50 and angle -90 gives -100; the sign puts negative angles left
// of the centre.
int ProfileOffset(int width, int angle) {
  return static_cast<int>(std::nearbyint(width * std::sin(angle * 3.1415926 / 180)));
}

int AngleColour(int angle) {
  if (angle <= -60) return 14;
  if (angle <= -45) return 13;
  if (angle <= 44) return 12;
  if (angle <= 59) return 11;
  return 10;
}

void DrawProfileRow(Display& display, int row, int width) {
  for (int angle = -90; angle <= 90; ++angle)
    display.SetPixel(kFaceCentreX + ProfileOffset(width, angle), kFaceTopY + row, AngleColour(angle));
}

namespace {

// FACE.DAT holds 61 lines of a few characters each; this allows each 256 and is read no further.
constexpr std::size_t kFaceFileBytes = 61 * (256 + 2);

void DrawDecorativeBands(Game& game) {
  SpriteBank band(kBandBank);
  LoadSpriteBank(game, kBandBank.name, band);
  const int variant = ChooseBandVariant(static_cast<std::uint32_t>(game.host->ReadTimeOfDay()));
  DrawBankBlock(game, 0, 1, variant, band, DrawMode::kCopy);
  DrawBankBlock(game, 0, 452, variant, band, DrawMode::kCopy);
}

// Eight pictures of 40 ms each. The closing box is 208 by 61 pixels, exactly the size of a bank
// block, so it wipes the last picture and nothing else.
void PlayOpeningAnimation(Game& game) {
  SpriteBank first(kOpeningFirst), second(kOpeningSecond);
  LoadSpriteBank(game, kOpeningFirst.name, first);
  LoadSpriteBank(game, kOpeningSecond.name, second);
  for (const SpriteBank* bank : {&first, &second}) {
    for (int slot = 1; slot <= 4; ++slot) {
      DrawBankBlock(game, 80, 50, slot, *bank, DrawMode::kCopy);
      WaitMicroseconds(game, 30000);
      WaitMicroseconds(game, 10000);
    }
  }
  game.display.FilledBox(80, 50, 287, 110, 0);
}

// A profile value is read into a 16-bit integer, rounded like every number the game reads.
int ReadProfileValue(TextReader& reader, int row) {
  const double value = std::nearbyint(reader.ReadNumber());
  // Written as a negated range test so that NaN, which fails every comparison, is refused too. The
  // check follows the rounding: 32767.4 passes as 32767, 32767.5 becomes 32768 and is refused.
  if (!(value >= -32768 && value <= 32767))
    throw GameError(ErrorKind::BadDataFile, std::string(kFaceFileName) + ": value " + std::to_string(value) +
                                                " on row " + std::to_string(row) +
                                                " is not a 16-bit integer");
  return static_cast<int>(value);
}

}  // namespace

void RunShadedFaceScene(Game& game) {
  // Fading out first hides the clearing, the bands and the palette change until the fade-in.
  FadeOut(game, 30000);
  game.display.FilledBox(0, 0, 640, 480, 0);
  DrawDecorativeBands(game);
  SetPaletteScheme(game, 4);
  FadeIn(game, 30000);
  PlayOpeningAnimation(game);

  // The whole profile is read before the first row is drawn, so a bad file leaves no partial face.
  const FaceProfile profile = ReadFaceProfile(game);
  for (int row = 1; row <= kProfileRows; ++row)
    DrawProfileRow(game.display, row, profile[static_cast<std::size_t>(row - 1)]);
}

FaceProfile ReadFaceProfile(Game& game) {
  TextReader reader(std::string(kFaceFileName),
                    ReadFileIn(game, game.folders.face, kFaceFileName, kFaceFileBytes));
  FaceProfile profile{};
  for (int row = 1; row <= kProfileRows; ++row)
    profile[static_cast<std::size_t>(row - 1)] = ReadProfileValue(reader, row);
  return profile;
}

}  // namespace ri3
