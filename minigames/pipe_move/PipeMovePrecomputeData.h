#pragma once
// What the pipe move prepares before its screen opens: the background and the pieces cut from
// the pipe picture along the one-coloured regions of the cutting mask, each with the connection
// marks that the marking mask draws along its joints. The load may run on the screen-data
// loader's thread: it decodes, cuts and searches in memory only, and textures are made when the
// game first draws, on the main thread. It never throws: what keeps the data from making a game
// is kept as its fault, which the game raises when it is created.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Core/MiniGamesXml.h"
#include "logic/MaskImage.h"
#include "src/varok/gleam/MiniGamePrecomputeData.h"

namespace Gleam {
class Image;
class MemoryImage;
}  // namespace Gleam

namespace varok::pipe_move {

using Point2I = math::Point2<int>;

// In the piece's own pixels; start has the smaller coordinate, and the normal points out of the
// piece: (-1, 0), (1, 0), (0, -1) or (0, 1).
struct ConnectionMark {
  Point2I start;
  Point2I end;
  Point2I normal;
  Gleam::Color color;
  friend bool operator==(const ConnectionMark&, const ConnectionMark&) = default;
};

struct ElementTemplate {
  game::lib::ImagePiece piece;
  std::vector<ConnectionMark> marks;
};

// The marks of one piece: every 4-connected run of one marking colour over the piece's visible
// pixels, put on the side of the piece that it lines. A run that is not one pixel thick, or that
// has the piece on both sides or on neither, is noted ("EXPECT: ") and kept all the same.
class FinderElementConnections {
 public:
  // The marking mask's pixel of piece pixel p is at position + p.
  FinderElementConnections(const std::shared_ptr<Gleam::MemoryImage>& element_image, Point2I position,
                           const std::shared_ptr<Gleam::MemoryImage>& marking_mask);
  const std::vector<ConnectionMark>& connections() const { return m_connections; }

 private:
  bool solid(Point2I p) const;
  // The marking mask's pixel, or 0 (no mark) outside it.
  uint32_t mark_at(Point2I p) const;
  void flood(Point2I from);
  int solid_count(Point2I start, Point2I end, Point2I shift) const;

  const uint32_t* m_element = nullptr;
  int m_width = 0;
  int m_height = 0;
  const uint32_t* m_mask = nullptr;
  int m_mask_width = 0;
  int m_mask_height = 0;
  Point2I m_position;
  std::vector<bool> m_visited;
  std::vector<Point2I> m_queue;
  std::vector<ConnectionMark> m_connections;
};

class PipeMovePrecomputeData : public gleam::MiniGamePrecomputeDataBase {
 public:
  // The four pictures through the skin's image cache, the cut, then each piece's marks. Faults:
  // the pipe picture or a mask that does not load, a mask of another size than the picture, a
  // cutting mask without its opaque white begin or opaque black end region, and a mark that has
  // no partner of its colour and length across its joint, a begin piece without a mark (its
  // network would be whole before any move), and a cutting mask of more than max_pieces regions
  // (judged before the cut). Settings of another kind are only noted.
  void load(gleam::MiniGameSettingsBase& settings) override;

  // A board of pieces a player can sort on one screen; past it the cut alone costs seconds and
  // gigabytes.
  static constexpr size_t max_pieces = 1024;

  const std::optional<game::gui::MiniGameSettingsError>& fault() const { return m_fault; }

  // Drawn as it is, so it is not needed in memory; a missing one leaves the field bare.
  std::shared_ptr<Gleam::Image> background;
  // In the order the cutter met their regions, column by column.
  std::vector<ElementTemplate> templates;

 private:
  void fail(const std::string& message, const std::string& key, const std::string& value);

  std::optional<game::gui::MiniGameSettingsError> m_fault;
};

// The regions that lie in place from the start; all four channels count.
bool is_begin_colour(const Gleam::Color& colour);
bool is_end_colour(const Gleam::Color& colour);

}  // namespace varok::pipe_move
