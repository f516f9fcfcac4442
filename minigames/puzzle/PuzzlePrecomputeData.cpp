/*
 * Loads the jigsaw's back, picture and mask, checks them against each other and the settings, and
 * cuts the picture into pieces that are checked in turn. Each problem goes through fail, which
 * keeps the first, and the cut is reached only when none was found. The caller must look at the
 * fault before using the pieces, since some checks come after the cut and leave the list filled.
 */
#include "minigames/puzzle/PuzzlePrecomputeData.h"

#include <algorithm>
#include <string>

#include "Core/MiniGamesMasks.h"
#include "Core/MiniGamesXml.h"
#include "framework/graphics/MemoryImage.h"
#include "minigames/puzzle/Puzzle.h"
#include "minigames/puzzle/PuzzleSettings.h"
#include "src/varok/Error.h"
#include "src/varok/Profiler.h"
#include "src/varok/gleam/SkinAccess.h"

namespace varok::puzzle {

namespace {

std::shared_ptr<Gleam::MemoryImage> load_picture(const std::string& file) {
  // An image that is not a MemoryImage becomes null here, so load treats it like one that could
  // not be loaded.
  return std::dynamic_pointer_cast<Gleam::MemoryImage>(gleam::skin_access().get_image_ptr(file, false));
}

std::string size_text(const Gleam::Image& image) {
  return std::to_string(image.Width()) + "x" + std::to_string(image.Height());
}

bool same_size(const Gleam::Image& a, const Gleam::Image& b) {
  return a.Width() == b.Width() && a.Height() == b.Height();
}

}  // namespace

// Shared by load and Puzzle::create, so the pieces checked here as movable are the same ones that
// the game leaves free.
bool is_fixed_piece_colour(const Gleam::Color& colour) { return colour == Gleam::Color(0, 0, 0, 255); }

void PuzzlePrecomputeData::fail(const std::string& message, const std::string& key, const std::string& value) {
  // The first fault stays and later ones are dropped, so the order of the checks decides which one
  // is reported. Nothing clears it: a new load needs a new object.
  if (!m_fault) m_fault.emplace(message, key, value);
}

void PuzzlePrecomputeData::load(gleam::MiniGameSettingsBase& given) {
  ProfileBlock profile("PuzzlePrecomputeData::load()");
  auto* settings = dynamic_cast<PuzzleSettings*>(&given);
  // Leaves no fault, no back and no pieces behind.
  if (settings == nullptr) {
    expect_failed("settings");
    return;
  }
  const std::string& key = settings->key;
  back = load_picture(settings->back_fname);
  if (!back) {
    expect_failed(("Could not load: " + settings->back_fname).c_str());
    // The game lays its pieces out around the back: without it there is no layout.
    fail("The back picture cannot be loaded", key + "/@back_fname", settings->back_fname);
  }
  const std::shared_ptr<Gleam::MemoryImage> image = load_picture(settings->image_fname);
  const std::shared_ptr<Gleam::MemoryImage> mask = load_picture(settings->mask_fname);
  if (!image || !mask) {
    expect_failed("image && cutting_mask");
    // Without pieces the puzzle would count as solved at once.
    if (!image) fail("The picture cannot be loaded", key + "/@image_fname", settings->image_fname);
    // Also runs when only the picture is missing; the fault is then already set and this call
    // changes nothing.
    fail("The cutting mask cannot be loaded", key + "/@mask_fname", settings->mask_fname);
    return;
  }
  if (!same_size(*image, *mask))
    fail("The cutting mask is " + size_text(*mask) + ", the picture " + size_text(*image), key + "/@mask_fname",
         settings->mask_fname);
  if (back && !same_size(*image, *back))
    fail("The back picture is " + size_text(*back) + ", the picture " + size_text(*image), key + "/@back_fname",
         settings->back_fname);
  if (back) {
    // Pieces scatter around the picture inside the area: it must lie wholly within it.
    const Point2I& at = settings->image_pos;
    const Point2I& area = settings->screen_size;
    // Widened before adding, so a large position cannot overflow. A picture 500 wide at x 300 just
    // fits an area of 800; at 301 it is refused.
    if (at.x < 0 || at.y < 0 || static_cast<long long>(at.x) + back->Width() > area.x ||
        static_cast<long long>(at.y) + back->Height() > area.y)
      fail("The picture (" + size_text(*back) + ") does not lie inside the screen size " + std::to_string(area.x) +
               "x" + std::to_string(area.y),
           key + "/@image_pos", std::to_string(at.x) + ";" + std::to_string(at.y));
  }
  // The checks above run on after a fault; from here on the work needs pictures that match.
  if (m_fault) return;
  // Asked before the cut, so a mask with too many regions never reaches the cutter.
  if (game::gui::mask_regions_up_to(*mask, max_pieces) > max_pieces) {
    fail("The cutting mask has more than " + std::to_string(max_pieces) + " regions", key + "/@mask_fname",
         settings->mask_fname);
    return;
  }

  try {
    game::gui::require_picture(image.get(), 1, settings->image_fname, key + "/@image_fname", settings->image_fname);
  } catch (const game::gui::MiniGameSettingsError& e) {
    // Keeps the thrown error's own key and value, so create can raise it later as it was.
    fail(e.what(), e.key(), e.value());
    return;
  }
  game::lib::ImageCutterByMask cutter(image, mask, static_cast<int>(settings->shadow_alpha));
  pieces = cutter.pieces();
  // A piece is taken by a pixel the press can see: one of nothing but faint pixels could never be
  // moved.
  for (const game::lib::ImagePiece& piece : pieces) {
    // Fixed pieces are never grabbed and may be as faint as they like.
    if (is_fixed_piece_colour(piece.color) || !piece.image) continue;
    const uint32_t* bits = piece.image->GetBits();
    const size_t count = static_cast<size_t>(piece.image->Width()) * static_cast<size_t>(piece.image->Height());
    // The same threshold as in Piece::hit: a piece whose strongest alpha is 9 is refused, while a
    // single pixel of 10 is enough. The two must change together.
    if (std::none_of(bits, bits + count, [](uint32_t pixel) { return (pixel >> 24) > Piece::hit_alpha_above; })) {
      fail("The piece at " + std::to_string(piece.pos.x) + ";" + std::to_string(piece.pos.y) +
               " has no pixel to take it by",
           key + "/@image_fname", settings->image_fname);
      return;
    }
  }
  // Holds for an empty list too, so a cut that yields no pieces is also a fault. Either way the
  // game would otherwise be finished as soon as it was created.
  if (std::all_of(pieces.begin(), pieces.end(), [](const auto& piece) { return is_fixed_piece_colour(piece.color); }))
    fail("The cutting mask has no piece to move (all its regions are opaque black)", key + "/@mask_fname",
         settings->mask_fname);
}

}  // namespace varok::puzzle
