#include "minigames/pipe_move/PipeMovePrecomputeData.h"

#include <algorithm>
#include <map>
#include <string>
#include <tuple>

#include "Core/MiniGamesMasks.h"
#include "Core/MiniGamesXml.h"
#include "framework/graphics/MemoryImage.h"
#include "minigames/pipe_move/PipeMoveSettings.h"
#include "src/varok/Error.h"
#include "src/varok/Profiler.h"
#include "src/varok/gleam/SkinAccess.h"

namespace varok::pipe_move {

namespace {

std::shared_ptr<Gleam::MemoryImage> load_memory_picture(const std::string& file) {
  return std::dynamic_pointer_cast<Gleam::MemoryImage>(gleam::skin_access().get_image_ptr(file, false));
}

std::string size_text(const Gleam::Image& image) {
  return std::to_string(image.Width()) + "x" + std::to_string(image.Height());
}

bool same_size(const Gleam::Image& a, const Gleam::Image& b) {
  return a.Width() == b.Width() && a.Height() == b.Height();
}

int sign(int v) { return (v > 0) - (v < 0); }

std::string point_text(Point2I p) { return std::to_string(p.x) + ";" + std::to_string(p.y); }

// A mark as the joint it lines, in screen pixels: where it starts and ends, where it faces, and
// its colour. Two marks are partners when one's joint is the other's seen from across it.
struct Joint {
  Point2I start, end, normal;
  uint32_t colour;
  auto tie() const { return std::tuple(start.x, start.y, end.x, end.y, normal.x, normal.y, colour); }
  bool operator<(const Joint& other) const { return tie() < other.tie(); }
};

uint32_t colour_key(const Gleam::Color& c) {
  return static_cast<uint32_t>(c.alpha & 0xFF) << 24 | static_cast<uint32_t>(c.red & 0xFF) << 16 |
         static_cast<uint32_t>(c.green & 0xFF) << 8 | static_cast<uint32_t>(c.blue & 0xFF);
}

Joint joint_of(Point2I at, const ConnectionMark& mark) {
  return {at + mark.start, at + mark.end, mark.normal, colour_key(mark.color)};
}

// The partner's joint: one pixel further along the normal, facing back, of the same colour and
// length.
Joint across(Point2I at, const ConnectionMark& mark) {
  return {at + mark.start + mark.normal, at + mark.end + mark.normal, {-mark.normal.x, -mark.normal.y},
          colour_key(mark.color)};
}

}  // namespace

bool is_begin_colour(const Gleam::Color& colour) { return colour == Gleam::Color(255, 255, 255, 255); }

bool is_end_colour(const Gleam::Color& colour) { return colour == Gleam::Color(0, 0, 0, 255); }

FinderElementConnections::FinderElementConnections(const std::shared_ptr<Gleam::MemoryImage>& element_image,
                                                   Point2I position,
                                                   const std::shared_ptr<Gleam::MemoryImage>& marking_mask)
    : m_position(position) {
  ProfileBlock profile("FinderElementConnections::FinderElementConnections()");
  if (!element_image) {
    expect_failed("m_element_image");
    return;
  }
  if (!marking_mask) return;
  m_width = element_image->Width();
  m_height = element_image->Height();
  m_element = element_image->GetBits();
  m_mask_width = marking_mask->Width();
  m_mask_height = marking_mask->Height();
  m_mask = marking_mask->GetBits();
  if (m_element == nullptr || m_mask == nullptr) return;
  m_visited.assign(static_cast<size_t>(m_width) * static_cast<size_t>(m_height), false);
  for (int x = 0; x < m_width; ++x)
    for (int y = 0; y < m_height; ++y) {
      const Point2I p{x, y};
      if (!m_visited[static_cast<size_t>(y) * static_cast<size_t>(m_width) + static_cast<size_t>(x)] && solid(p) &&
          (mark_at(p) >> 24) != 0)
        flood(p);
    }
}

bool FinderElementConnections::solid(Point2I p) const {
  if (p.x < 0 || p.y < 0 || p.x >= m_width || p.y >= m_height) return false;
  return (m_element[static_cast<size_t>(p.y) * static_cast<size_t>(m_width) + static_cast<size_t>(p.x)] >> 24) != 0;
}

uint32_t FinderElementConnections::mark_at(Point2I p) const {
  const Point2I at = m_position + p;
  if (at.x < 0 || at.y < 0 || at.x >= m_mask_width || at.y >= m_mask_height) return 0;
  return m_mask[static_cast<size_t>(at.y) * static_cast<size_t>(m_mask_width) + static_cast<size_t>(at.x)];
}

void FinderElementConnections::flood(Point2I from) {
  const uint32_t colour = mark_at(from);
  const auto visit = [this](Point2I p) {
    m_visited[static_cast<size_t>(p.y) * static_cast<size_t>(m_width) + static_cast<size_t>(p.x)] = true;
    m_queue.push_back(p);
  };
  int left = from.x, top = from.y, right = from.x, bottom = from.y;
  m_queue.clear();
  visit(from);
  // The queue only grows; `next` walks it, so every pixel is taken once.
  for (size_t next = 0; next < m_queue.size(); ++next) {
    const Point2I p = m_queue[next];
    for (const Point2I step : {Point2I{-1, 0}, Point2I{1, 0}, Point2I{0, -1}, Point2I{0, 1}}) {
      const Point2I n = p + step;
      if (!solid(n) || m_visited[static_cast<size_t>(n.y) * static_cast<size_t>(m_width) + static_cast<size_t>(n.x)] ||
          mark_at(n) != colour)
        continue;
      visit(n);
      left = std::min(left, n.x);
      right = std::max(right, n.x);
      top = std::min(top, n.y);
      bottom = std::max(bottom, n.y);
    }
  }
  const Point2I size{right - left + 1, bottom - top + 1};
  if (!((size.x == 1) ^ (size.y == 1))) expect_failed("(connection_size.x() == 1) ^ (connection_size.y() == 1)");

  ConnectionMark first, second;
  if (size.x < size.y) {
    first = {{left, top}, {left, bottom}, {-1, 0}, Gleam::Color(colour)};
    second = {{right, top}, {right, bottom}, {1, 0}, Gleam::Color(colour)};
  } else {
    first = {{left, top}, {right, top}, {0, -1}, Gleam::Color(colour)};
    second = {{left, bottom}, {right, bottom}, {0, 1}, Gleam::Color(colour)};
  }
  // The line lines the edge whose outer neighbours are all outside the piece.
  const int n0 = solid_count(first.start, first.end, first.normal);
  const int n1 = solid_count(second.start, second.end, second.normal);
  if (!((n0 == 0) ^ (n1 == 0))) expect_failed("(n0 == 0) ^ (n1 == 0)");
  m_connections.push_back(n0 < n1 ? first : second);
}

int FinderElementConnections::solid_count(Point2I start, Point2I end, Point2I shift) const {
  const Point2I step{sign(end.x - start.x), sign(end.y - start.y)};
  int count = 0;
  for (Point2I p = start;; p = p + step) {
    if (solid(p + shift)) ++count;
    if (p == end) break;
  }
  return count;
}

void PipeMovePrecomputeData::fail(const std::string& message, const std::string& key, const std::string& value) {
  if (!m_fault) m_fault.emplace(message, key, value);
}

void PipeMovePrecomputeData::load(gleam::MiniGameSettingsBase& given) {
  ProfileBlock profile("PipeMovePrecomputeData::load()");
  auto* settings = dynamic_cast<PipeMoveSettings*>(&given);
  if (settings == nullptr) {
    expect_failed("settings");
    return;
  }
  const std::string& key = settings->key;
  const std::string& dir = settings->graphics_dir;
  background = gleam::skin_access().get_image_ptr(dir + "/background", false);
  const std::string pipe_key = key + "/@pipe_relative_path";
  const std::string cutting_key = key + "/@cutting_mask_relative_path";
  const std::string marking_key = key + "/@marking_mask_relative_path";
  const std::shared_ptr<Gleam::MemoryImage> pipe = load_memory_picture(dir + "/" + settings->pipe_relative_path);
  const std::shared_ptr<Gleam::MemoryImage> cutting =
      load_memory_picture(dir + "/" + settings->cutting_mask_relative_path);
  const std::shared_ptr<Gleam::MemoryImage> marking =
      load_memory_picture(dir + "/" + settings->marking_mask_relative_path);
  if (!pipe || !cutting || !marking) {
    expect_failed("pipe && cutting_mask && marking_mask");
    // The cut needs all three; a game without pieces could never be tested.
    if (!pipe) fail("The pipe picture cannot be loaded", pipe_key, settings->pipe_relative_path);
    if (!cutting) fail("The cutting mask cannot be loaded", cutting_key, settings->cutting_mask_relative_path);
    fail("The marking mask cannot be loaded", marking_key, settings->marking_mask_relative_path);
    return;
  }
  if (!same_size(*pipe, *cutting))
    fail("The cutting mask is " + size_text(*cutting) + ", the pipe picture " + size_text(*pipe), cutting_key,
         settings->cutting_mask_relative_path);
  if (!same_size(*pipe, *marking))
    fail("The marking mask is " + size_text(*marking) + ", the pipe picture " + size_text(*pipe), marking_key,
         settings->marking_mask_relative_path);
  if (m_fault) return;
  // The fixed pieces lie where the picture puts them on the screen: a picture past the window
  // would put them, or the loose pieces' places, beyond the player's reach.
  try {
    game::gui::require_picture(pipe.get(), 1, dir + "/" + settings->pipe_relative_path, pipe_key,
                               settings->pipe_relative_path);
  } catch (const game::gui::MiniGameSettingsError& e) {
    fail(e.what(), e.key(), e.value());
    return;
  }
  if (game::gui::mask_regions_up_to(*cutting, max_pieces) > max_pieces) {
    fail("The cutting mask has more than " + std::to_string(max_pieces) + " regions", cutting_key,
         settings->cutting_mask_relative_path);
    return;
  }

  const game::lib::ImageCutterByMask cutter(pipe, cutting, settings->element_shadow_alpha);
  templates.reserve(cutter.pieces().size());
  for (const game::lib::ImagePiece& piece : cutter.pieces()) {
    const FinderElementConnections finder(piece.image, piece.pos, marking);
    templates.push_back({piece, finder.connections()});
  }

  // Without its fixed ends the network has nowhere to start or to lead.
  const auto has = [this](bool (*colour)(const Gleam::Color&)) {
    return std::any_of(templates.begin(), templates.end(), [colour](const auto& t) { return colour(t.piece.color); });
  };
  if (!has(is_begin_colour))
    fail("The cutting mask has no opaque white region for the begin piece", cutting_key,
         settings->cutting_mask_relative_path);
  if (!has(is_end_colour))
    fail("The cutting mask has no opaque black region for the end piece", cutting_key,
         settings->cutting_mask_relative_path);
  // A begin piece without a mark has no open joint: the test valve would find its network whole
  // with every loose piece untouched.
  for (const ElementTemplate& t : templates)
    if (is_begin_colour(t.piece.color) && t.marks.empty())
      fail("The begin piece has no marking line to lead the network on", marking_key,
           settings->marking_mask_relative_path);
  // A mark without its partner is a connection that nothing can ever close. The marks are found
  // by their joints, each piece's own kept apart (a piece never partners itself).
  std::multimap<Joint, size_t> owners;
  for (size_t i = 0; i < templates.size(); ++i)
    for (const ConnectionMark& mark : templates[i].marks) owners.emplace(joint_of(templates[i].piece.pos, mark), i);
  for (size_t i = 0; i < templates.size() && !m_fault; ++i)
    for (const ConnectionMark& mark : templates[i].marks) {
      const auto [first, last] = owners.equal_range(across(templates[i].piece.pos, mark));
      if (std::any_of(first, last, [i](const auto& entry) { return entry.second != i; })) continue;
      const Point2I at = templates[i].piece.pos + mark.start;
      fail("A marking line at " + point_text(at) + " has no partner across its joint", marking_key,
           settings->marking_mask_relative_path);
      break;
    }
  // Only a loose piece laid in its place closes the joints about it: a joint between the begin and
  // the end piece stays open for ever.
  const auto fixed = [this](size_t i) {
    return is_begin_colour(templates[i].piece.color) || is_end_colour(templates[i].piece.color);
  };
  for (size_t i = 0; i < templates.size() && !m_fault; ++i) {
    if (!fixed(i)) continue;
    for (const ConnectionMark& mark : templates[i].marks) {
      const auto [first, last] = owners.equal_range(across(templates[i].piece.pos, mark));
      if (!std::any_of(first, last, [&](const auto& entry) { return entry.second != i && fixed(entry.second); }))
        continue;
      fail("The begin and the end piece meet at " + point_text(templates[i].piece.pos + mark.start) +
               ", a joint no loose piece can close",
           cutting_key, settings->cutting_mask_relative_path);
      break;
    }
  }
}

}  // namespace varok::pipe_move
