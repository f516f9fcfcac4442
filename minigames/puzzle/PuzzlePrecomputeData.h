#pragma once
// What the jigsaw prepares before its screen opens: the back picture and the pieces cut from the
// picture along the one-coloured regions of its mask. The load may run on the screen-data
// loader's thread: it decodes and cuts into memory only, and the pieces' textures are made when
// the game first draws them, on the main thread. It never throws: what keeps the data from
// making a game is kept as its fault, which the game raises when it is created.
#include <memory>
#include <optional>
#include <vector>

#include "Core/MiniGamesXml.h"
#include "logic/MaskImage.h"
#include "src/varok/gleam/MiniGamePrecomputeData.h"

namespace Gleam {
class MemoryImage;
}

namespace varok::puzzle {

class PuzzleSettings;

class PuzzlePrecomputeData : public gleam::MiniGamePrecomputeDataBase {
 public:
  // The three pictures through the skin's image cache, then the cut. Faults: a picture, mask or
  // back that does not load, a mask or back of another size than the picture, a picture that
  // does not lie inside the scatter area, and a mask whose regions are all opaque black (no
  // piece to move). Settings of another kind are only noted.
  void load(gleam::MiniGameSettingsBase& settings) override;

  // Pieces a player can sort on one table; a mask of more regions is refused before the cut.
  static constexpr size_t max_pieces = 1024;

  const std::optional<game::gui::MiniGameSettingsError>& fault() const { return m_fault; }

  std::shared_ptr<Gleam::MemoryImage> back;
  // In the order the cutter met their regions, column by column.
  std::vector<game::lib::ImagePiece> pieces;

 private:
  void fail(const std::string& message, const std::string& key, const std::string& value);

  std::optional<game::gui::MiniGameSettingsError> m_fault;
};

// The colour of the regions that lie in place from the start.
bool is_fixed_piece_colour(const Gleam::Color& colour);

}  // namespace varok::puzzle
