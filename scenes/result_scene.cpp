/*
 * Runs the whole result scene: the face is composed and graded, then an animation loops beside it
 * until a mouse button is down. After that the colours climb to white, the credit screen is drawn
 * and fades in, and sixteen lines are typed before the emblem lights up. The steps share the
 * display and game.currentPalette, each starting from what the one before left there, so their
 * order matters. The credit texts are checked at compile time because the typing cuts them into
 * two-byte pieces.
 */
#include "scenes/result_scene.hpp"

#include <iterator>
#include <utility>

#include "core/game.hpp"
#include "gfx/image_files.hpp"
#include "gfx/palette.hpp"
#include "gfx/palette_effects.hpp"
#include "gfx/waits.hpp"
#include "input/mouse.hpp"
#include "scenes/face_composition.hpp"
#include "scenes/face_evaluation.hpp"
#include "text/johab.hpp"
#include "text/text_drawing.hpp"

namespace ri3 {

namespace {

// Names and club are the makers of this version; every syllable stays on an odd byte.
constexpr auto kCredit1 = "    <<< Qolmaven >>>"_johab;
constexpr auto kCredit3 = "--- 1. STAFF ---"_johab;
constexpr auto kCredit4 = "  Director ............ 문가람"_johab;
constexpr auto kCredit5 = "  Graphics ............ 채이솔"_johab;
constexpr auto kCredit6 = "  Programming ......... 서하늘"_johab;
constexpr auto kCredit7 = "  Testing ............. 도윤재"_johab;
constexpr auto kCredit8 = "  Special Thanks ...... 한별우, 은하수  동호회"_johab;
constexpr auto kCredit9 = "                        그리고, 도움을  주신  모든  분들께"_johab;
constexpr auto kCredit10 = "                        감사  드립니다."_johab;
constexpr auto kCredit12 = "--- 2. LAST ---"_johab;
constexpr auto kCredit13 = "  안녕하세요. 문가람입니다."_johab;
// Doubled spaces keep the alignment: the first word fills bytes 3 to 6, the spaces 7 and 8, and
// the next word starts at 9. A single space would put it on byte 8 and fail the check below.
constexpr auto kCredit14 = "  비록  게임이라고  하긴  뭐한  게임이지만"_johab;
constexpr auto kCredit15 = "  그래도, 재미있게  즐겨주세요."_johab;
constexpr auto kCredit16 = "  그럼. 감사합니다."_johab;

constexpr std::array<std::string_view, 16> kCredits = {
    kCredit1.view(),
    "",
    kCredit3.view(),
    kCredit4.view(),
    kCredit5.view(),
    kCredit6.view(),
    kCredit7.view(),
    kCredit8.view(),
    kCredit9.view(),
    kCredit10.view(),
    "",
    kCredit12.view(),
    kCredit13.view(),
    kCredit14.view(),
    kCredit15.view(),
    kCredit16.view(),
};

constexpr bool AllOnOddBytes() {
  for (const std::string_view line : kCredits)
    if (!SyllablesOnOddBytes(line)) return false;
  return true;
}
static_assert(AllOnOddBytes(), "a credit line has a syllable on an even byte");
static_assert(!SyllablesOnOddBytes(" \x88\x61"), "the alignment check must catch a misplaced syllable");

// One cycle of the loop: every frame forward, then back.
constexpr std::size_t kLoopFrames =
    2 * (kLoopBanks[0].lastSlot + kLoopBanks[1].lastSlot + kLoopBanks[2].lastSlot + kLoopBanks[3].lastSlot);
// The four banks hold 23 frames together, shown once forward and once back.
static_assert(kLoopFrames == 46);

// Two bytes of the text from byte position `from` (counted from 1), or what is left of it.
std::string_view Piece(std::string_view text, int from) {
  const auto start = static_cast<std::size_t>(from - 1);
  // Past the end the result is empty; without this test substr would throw for a start beyond the
  // size.
  if (start >= text.size()) return {};
  return text.substr(start, 2);
}

void LayCirclePicture(Game& game) {
  SpriteBank circle(kCircleBank);
  LoadSpriteBank(game, kCircleBank.name, circle);
  // Slot 1 is the mask and slot 2 the sprite, so the And must come before the Xor.
  DrawBankBlock(game, 276, 180, 1, circle, DrawMode::kAnd);
  DrawBankBlock(game, 276, 180, 2, circle, DrawMode::kXor);
}

// Every colour climbs to white while circles close in on the face.
void WhiteOut(Game& game) {
  Palette& p = game.currentPalette;
  for (int step = 1; step <= 63; ++step) {
    // The radius shrinks by 7 a step, from 441 down to 7, while the wait below grows from 0.1 to
    // 6.3 ms, so the closing slows towards the end.
    game.display.Circle(317, 220, (64 - step) * 7, 15);
    for (std::size_t i = 0; i < 16; ++i) {
      RaiseTowardsWhite(p.red[i]);
      RaiseTowardsWhite(p.green[i]);
      RaiseTowardsWhite(p.blue[i]);
      SetColour(game, static_cast<int>(i), p.red[i], p.green[i], p.blue[i], true);
    }
    WaitMicroseconds(game, 100 * step);
  }
}

// Everything is drawn while the palette is still white from WhiteOut, so the frames only come into
// sight as the fade brings the new colours in.
void ShowCreditScreen(Game& game) {
  Display& d = game.display;
  d.FilledBox(0, 0, 639, 479, 0);
  d.Box(0, 0, 639, 479, 11);
  d.Box(4, 4, 635, 475, 12);
  d.Box(7, 7, 632, 472, 13);
  d.Box(9, 9, 630, 470, 14);
  for (const IndexedColour& c : kCreditColours)
    SetTargetColour(game, c.index, c.colour.red, c.colour.green, c.colour.blue);
  FadeToTarget(game, 30000);
}

}  // namespace

const std::array<std::string_view, 16>& CreditLines() {
  return kCredits;
}

void PlayResultLoop(Game& game) {
  // All four banks are loaded before the loop, so no file is read between frames. The cycle keeps
  // pointers to these locals, which must outlive it.
  SpriteBank ani3(kLoopBanks[0]), ani4(kLoopBanks[1]), ani5(kLoopBanks[2]), ani6(kLoopBanks[3]);
  LoadSpriteBank(game, kLoopBanks[0].name, ani3);
  LoadSpriteBank(game, kLoopBanks[1].name, ani4);
  LoadSpriteBank(game, kLoopBanks[2].name, ani5);
  LoadSpriteBank(game, kLoopBanks[3].name, ani6);

  struct Frame {
    const SpriteBank* bank;
    int slot, step;
  };
  // One cycle: forward through the four banks, then back through them, the turning frame shown twice.
  std::array<Frame, kLoopFrames> cycle{};
  std::size_t n = 0;
  const std::pair<const SpriteBank*, int> forward[] = {{&ani3, kLoopBanks[0].lastSlot},
                                                       {&ani4, kLoopBanks[1].lastSlot},
                                                       {&ani5, kLoopBanks[2].lastSlot},
                                                       {&ani6, kLoopBanks[3].lastSlot}};
  for (const auto& [bank, slots] : forward)
    for (int slot = 1; slot <= slots; ++slot) cycle[n++] = {bank, slot, +1};
  for (auto it = std::rbegin(forward); it != std::rend(forward); ++it)
    for (int slot = it->second; slot >= 1; --slot) cycle[n++] = {it->first, slot, -1};

  // The steps of a cycle cancel out, so the picture does not drift: h climbs from 0 to 23 and
  // returns to 0. Frame 1 is drawn at column 500 going forward and at 501 coming back.
  int h = 0;
  for (;;) {
    for (const Frame& frame : cycle) {
      DrawBankBlock(game, 500 + h, 340, frame.slot, *frame.bank, DrawMode::kCopy);
      h += frame.step;
      // Checked after each drawing, so at least one frame is shown even if a button is already
      // down; the release is not waited for.
      if (MouseRead(game).buttons != 0) return;
      WaitMicroseconds(game, 30000);
    }
  }
}

// Types the text two bytes at a time at 8 pixels a byte, redrawing earlier pieces in lower colours
// as it moves on. Piece r sits at 8 * r + 80, so the piece two bytes back is at 8 * r + 64, and so
// on. An empty line draws no text but still takes its waits and blinks the cursor.
void TypeCreditLine(Game& game, int n, std::string_view text) {
  const int length = static_cast<int>(text.size());
  const int y = 25 * n + 20;
  const bool trail = n != 1;
  const bool longTrail = trail && n != 3 && n != 12;  // the headings stop cooling at colour 3
  // The six extra positions let the last piece cool as well: in a 16-byte line with the full trail
  // it is typed at r = 15 and turns to colours 3, 2 and 1 at 17, 19 and 21.
  for (int r = 1; r <= length + 6; r += 2) {
    if (r < length) {
      // The shadow, a pixel right and down, goes first so that the text lies over it.
      DrawText(game, 8 * r + 81, y + 1, Piece(text, r), 6, -1);
      DrawText(game, 8 * r + 80, y, Piece(text, r), 4, -1);
    }
    if (trail) {
      if (r > 1) DrawText(game, 8 * r + 64, y, Piece(text, r - 2), 3, -1);
      if (longTrail) {
        if (r > 3) DrawText(game, 8 * r + 48, y, Piece(text, r - 4), 2, -1);
        if (r > 5) DrawText(game, 8 * r + 32, y, Piece(text, r - 6), 1, -1);
      }
    }
    WaitMicroseconds(game, 10000);
  }
  for (int blink = 0; blink < 3; ++blink) {
    // The cursor stands where the next piece would go, at 8 * (length + 1) + 80. Drawing it again
    // in colour 0, the screen's background, wipes it, so none is left after the last blink.
    DrawText(game, 8 * length + 88, y, "_", 3, -1);
    WaitMicroseconds(game, 30000);
    WaitMicroseconds(game, 30000);
    DrawText(game, 8 * length + 88, y, "_", 0, -1);
    WaitMicroseconds(game, 30000);
    WaitMicroseconds(game, 30000);
  }
}

void RunResultAnimation(Game& game) {
  PlayResultLoop(game);
  LayCirclePicture(game);
  WhiteOut(game);
  ShowCreditScreen(game);
  for (int n = 1; n <= 16; ++n) TypeCreditLine(game, n, kCredits[static_cast<std::size_t>(n - 1)]);
  DrawPictureFile(game, 425, 435, kEmblem.name, DrawMode::kCopy);
  // The emblem is already drawn; only its palette entry changes here, climbing in equal red, green
  // and blue from nearly black to white in about 1.9 seconds.
  for (int v = 1; v <= 63; ++v) {
    SetColour(game, kEmblemColour, v, v, v, true);
    WaitMicroseconds(game, 30000);
  }
  WaitSeconds(game, 5);
}

void RunResultScene(Game& game) {
  ComposeFace(game);
  EvaluateFace(game);
  RunResultAnimation(game);
}

}  // namespace ri3
