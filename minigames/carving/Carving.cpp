/*
 * Runs a puzzle in which the player copies a pattern by stamping it into a tablet with several
 * instruments. create loads and checks the pictures and collects each instrument's marks; a press
 * then records a stamp for the chosen instrument, thins the upper layer and darkens the shadow
 * layer. is_finished compares the recorded stamps with the marks, so the look of the layers has no
 * say in winning. draw shows the layers and also hides or shows the system cursor. Until create
 * has run, presses and drawing do nothing.
 */
#include "minigames/carving/Carving.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "Core/ImagesCache.h"
#include "Core/MiniGamesXml.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "minigames/carving/CarvedPointIndex.h"
#include "minigames/carving/CarvingSettings.h"
#include "src/varok/Error.h"
#include "src/varok/Profiler.h"
#include "src/varok/gleam/Config.h"
#include "src/varok/gleam/Sound.h"
#include "src/varok/gleam/gui/ImageTextPushButton.h"

namespace varok::carving {

namespace {

// The untouched shadow layer. Stamps only lower its channels, so it has to start at the highest
// value.
constexpr uint32_t kWhite = 0xFFFFFFFFu;
// A pixel of the marks' picture above this alpha is a mark.
constexpr uint32_t kMarkAlphaAbove = 100;
// Also bounds the pairwise distance check in create: 256 marks make 32640 pairs for one
// instrument.
constexpr size_t kMarksMax = 256;
constexpr const char* kStampSound = "data//sound//game//carving//stamp";

// Shares the same picture rather than copying it, so writes to its bits change the loaded one.
// Null when the image is null or of another type.
std::shared_ptr<Gleam::MemoryImage> memory_image(const std::shared_ptr<Gleam::Image>& image) {
  return std::dynamic_pointer_cast<Gleam::MemoryImage>(image);
}

bool same_size(const Gleam::Image& a, const Gleam::Image& b) {
  return a.Width() == b.Width() && a.Height() == b.Height();
}

std::string size_text(const Gleam::Image& image) {
  return std::to_string(image.Width()) + "x" + std::to_string(image.Height());
}

// The shift binds before the mask: 0xFF203040 with shift 8 gives 0x30.
uint32_t channel(uint32_t argb, int shift) { return argb >> shift & 0xFFu; }

}  // namespace

// The state behind Carving. It points back to its owner because stamping and the completion test
// need the tablet's rectangle and the marks' scale, which Carving computes.
struct Carving::Impl {
  Carving* owner = nullptr;
  game::lib::ImagesCache resources;
  std::shared_ptr<CarvingSettings> settings;
  std::vector<std::shared_ptr<gleam::ImageTextPushButton>> buttons;
  int instrument = 0;
  std::shared_ptr<Gleam::MemoryImage> layer_upper;
  std::shared_ptr<Gleam::MemoryImage> layer_lower;
  std::shared_ptr<Gleam::MemoryImage> layer_shadow;
  std::function<void(const std::string&)> sound_player;
  // The upper layer as loaded, for a fresh tablet.
  std::vector<uint32_t> upper_as_loaded;
  std::shared_ptr<Gleam::Image> original;
  // Parallel to marks, with one slot per instrument. Stamps are kept in tablet coordinates, marks
  // in those of the pattern picture.
  std::vector<CarvedPointIndex> carved;
  std::vector<std::vector<Point2I>> marks;
  // The game hid the system cursor over the tablet.
  bool hid_cursor = false;

  Point2I cursor() const { return settings && settings->mouse_position ? settings->mouse_position() : Point2I{}; }
  bool valid_instrument() const { return instrument >= 0 && static_cast<size_t>(instrument) < carved.size(); }
  // hid_cursor changes only when this call really switches the cursor. If something else had
  // already hidden it, the flag stays false and the destructor leaves the cursor alone.
  void show_cursor(bool show) {
    if (!settings || !settings->system_cursor_shown || !settings->show_system_cursor) return;
    if (settings->system_cursor_shown() == show) return;
    settings->show_system_cursor(show);
    hid_cursor = !show;
  }
  std::shared_ptr<Gleam::MemoryImage> instrument_picture(size_t n, const char* name) {
    return memory_image(resources.image(settings->instrument_path(n, name)));
  }
  void stamp(const Point2I& at);
  bool is_complete() const;
};

// Expects a point inside the tablet, in window coordinates, and a valid instrument;
// on_select_press checks both. The stamp is recorded first and painted afterwards.
void Carving::Impl::stamp(const Point2I& at) {
  const size_t n = static_cast<size_t>(instrument);
  const Point2I on_tablet = at - settings->layers_pos;
  // A second press on the same pixel with the same instrument is ignored. Counted again, it would
  // push the stamps past the number of marks.
  if (!carved[n].query(math::Rect2<int>(on_tablet.x, on_tablet.y, on_tablet.x + 1, on_tablet.y + 1)).empty()) return;
  // The size before insertion is the stamp's number, so numbers run 0, 1, 2 without gaps and serve
  // as node indices in the matching.
  carved[n].insert(math::Rect2<int>(on_tablet.x, on_tablet.y, on_tablet.x + 1, on_tablet.y + 1),
                   static_cast<int32_t>(carved[n].size()));
  const std::shared_ptr<Gleam::MemoryImage> mask = instrument_picture(n, "/mark_mask");
  const std::shared_ptr<Gleam::MemoryImage> shadow = instrument_picture(n, "/mark_shadow");
  if (!mask || !shadow || !same_size(*mask, *shadow)) {
    // The stamp counts; only its look is missing.
    expect_failed("mark_mask && mark_shadow && image_size(*mark_mask) == image_size(*mark_shadow)");
  } else {
    Gleam::MemoryImage& upper = *layer_upper;
    Gleam::MemoryImage& shade = *layer_shadow;
    const int width = upper.Width();
    const math::Rect2<int> tablet = owner->tablet();
    // The mask is centred on the press with whole-number halves: 5 pixels wide at x 100, it covers
    // 98 to 102.
    const Point2I corner = at - Point2I{mask->Width() / 2, mask->Height() / 2};
    // Clipping to the tablet keeps both indices below inside their pictures when a stamp hangs
    // over the edge.
    const int left = std::max(tablet.left, corner.x);
    const int top = std::max(tablet.top, corner.y);
    const int right = std::min(tablet.right, corner.x + mask->Width());
    const int bottom = std::min(tablet.bottom, corner.y + mask->Height());
    uint32_t* upper_bits = upper.GetBits();
    uint32_t* shade_bits = shade.GetBits();
    const uint32_t* mask_bits = mask->GetBits();
    const uint32_t* shadow_bits = shadow->GetBits();
    bool upper_changed = false;
    bool shade_changed = false;
    for (int y = top; y < bottom; ++y)
      for (int x = left; x < right; ++x) {
        // One index serves both layers, since create makes the shadow layer the size of the upper
        // one.
        const auto layer_at = static_cast<size_t>((y - settings->layers_pos.y) * width + (x - settings->layers_pos.x));
        const auto stamp_at = static_cast<size_t>((y - corner.y) * mask->Width() + (x - corner.x));
        const uint32_t w = mask_bits[stamp_at] >> 24;
        uint32_t& pixel = upper_bits[layer_at];
        // The mask's alpha sets a ceiling for the layer's alpha. With a mask alpha of 55 the
        // ceiling is 200: a pixel at 230 drops to 200, one at 120 stays. Overlapping stamps
        // therefore do not add up.
        if (w > 0 && (pixel >> 24) > 255 - w) {
          pixel = (pixel & 0x00FFFFFFu) | (255 - w) << 24;
          upper_changed = true;
        }
        const uint32_t s = shadow_bits[stamp_at];
        uint32_t& d = shade_bits[layer_at];
        // Keeps the darker value of each channel separately: 200, 90, 255 under a shadow of 120,
        // 150, 255 becomes 120, 90, 255. The layer's own alpha is kept and the shadow's is not
        // read.
        if (channel(s, 16) < channel(d, 16) || channel(s, 8) < channel(d, 8) || channel(s, 0) < channel(d, 0)) {
          d = (d & 0xFF000000u) | std::min(channel(s, 16), channel(d, 16)) << 16 |
              std::min(channel(s, 8), channel(d, 8)) << 8 | std::min(channel(s, 0), channel(d, 0));
          shade_changed = true;
        }
      }
    if (upper_changed) upper.MarkBitsChanged();
    if (shade_changed) shade.MarkBitsChanged();
  }
  if (sound_player)
    sound_player(kStampSound);
  else
    gleam::play_sound(kStampSound, false, true);
  // Runs after the stamp is recorded, and also when its pictures were missing.
  if (settings->on_event) settings->on_event();
}

// Compares the counts of all instruments before any matching, which costs far more. One stamp too
// many keeps the board unfinished until restore_tablet clears the stamps.
bool Carving::Impl::is_complete() const {
  const math::Vector2<float> scale = owner->mark_scale();
  for (size_t i = 0; i < carved.size(); ++i)
    if (marks[i].size() != carved[i].size()) return false;
  for (size_t i = 0; i < carved.size(); ++i)
    if (!marks_carved(marks[i], carved[i], scale, settings->error_dist_max)) return false;
  return true;
}

Carving::Carving() : m(std::make_unique<Impl>()) { m->owner = this; }

Carving::~Carving() {
  // Otherwise the system cursor would stay hidden after the game is gone.
  if (m->hid_cursor) m->show_cursor(true);
}

// Drops the settings only. That is enough to switch off presses, drawing and is_finished; the
// pictures, marks and stamps stay until create replaces them.
void Carving::clear() { m->settings.reset(); }

// Settings of another type, or none, leave the game without settings. Unusable pictures or values
// raise an error that carries the key and the value at fault. The steps build on each other:
// layers, then marks, then the distance between marks, and the reset last.
void Carving::create(std::shared_ptr<gleam::MiniGameSettingsBase> given,
                     std::shared_ptr<gleam::MiniGamePrecomputeDataBase> /*precomputed*/) {
  ProfileBlock profile("Carving::create()");
  clear();
  m->settings = std::dynamic_pointer_cast<CarvingSettings>(given);
  if (!VAROK_EXPECT(m->settings)) return;
  const CarvingSettings& s = *m->settings;
  using game::gui::MiniGameSettingsError;
  const std::string dir_key = s.key + "/@graphics_dir";
  m->original = m->resources.image(s.original_path());
  if (!m->original)
    throw MiniGameSettingsError("The pattern picture " + s.original_path() + " cannot be loaded", dir_key, s.graphics_dir);
  // The tablet is the upper layer: without it there is nothing to carve or to size it by.
  m->layer_upper = memory_image(m->resources.image(s.layer_upper_path()));
  m->layer_lower = memory_image(m->resources.image(s.layer_lower_path()));
  const std::string upper_key = s.key + "/@layer_upper_relative_path";
  const std::string lower_key = s.key + "/@layer_lower_relative_path";
  if (!m->layer_upper)
    throw MiniGameSettingsError("The upper layer cannot be loaded", upper_key, s.layer_upper_relative_path);
  if (!m->layer_lower)
    throw MiniGameSettingsError("The lower layer cannot be loaded", lower_key, s.layer_lower_relative_path);
  // Both layers are drawn at the same corner, and the lower one shows where stamps thin the upper
  // one, so they have to cover each other exactly.
  if (!same_size(*m->layer_upper, *m->layer_lower))
    throw MiniGameSettingsError("The lower layer is " + size_text(*m->layer_lower) + ", the upper " +
                                    size_text(*m->layer_upper),
                                lower_key, s.layer_lower_relative_path);
  // The tablet the player carves and the pattern the player copies lie in the window.
  game::gui::require_picture(m->original.get(), 1, s.original_path(), dir_key, s.graphics_dir);
  game::gui::require_picture(m->layer_upper.get(), 1, s.layer_upper_path(), upper_key, s.layer_upper_relative_path);
  const auto window_box = [](Point2I at, const Gleam::Image& picture) {
    return math::Rect2<float>{static_cast<float>(at.x), static_cast<float>(at.y),
                              static_cast<float>(at.x + picture.Width()), static_cast<float>(at.y + picture.Height())};
  };
  const auto text = [](Point2I at) { return std::to_string(at.x) + ";" + std::to_string(at.y); };
  game::gui::require_in_window(window_box(s.layers_pos, *m->layer_upper), "The tablet", s.key + "/@layers_pos",
                               text(s.layers_pos));
  game::gui::require_in_window(window_box(s.original_pos, *m->original), "The pattern", s.key + "/@original_pos",
                               text(s.original_pos));
  // Copied before any stamp of this board, because stamping writes into these same bits.
  const uint32_t* bits = m->layer_upper->GetBits();
  m->upper_as_loaded.assign(bits, bits + static_cast<size_t>(m->layer_upper->Width()) * m->layer_upper->Height());
  // Its pixels get their starting white from restore_tablet at the end.
  m->layer_shadow = std::make_shared<Gleam::MemoryImage>(nullptr);
  m->layer_shadow->CreateBlank(m->layer_upper->Width(), m->layer_upper->Height());

  m->carved.assign(s.instruments.size(), CarvedPointIndex());
  m->marks.assign(s.instruments.size(), {});
  for (size_t n = 0; n < s.instruments.size(); ++n) {
    const std::shared_ptr<Gleam::MemoryImage> picture = memory_image(m->resources.image(s.marks_path(n), true));
    // Without marks an instrument has nothing to carve, and a pattern of no marks at all would be
    // complete before the first stamp.
    if (!picture)
      throw MiniGameSettingsError("The marks picture " + s.marks_path(n) + " cannot be loaded", dir_key, s.graphics_dir);
    // Its marks lie on the pattern where the player sees them.
    game::gui::require_same_size(*picture, *m->original, "The marks picture " + s.marks_path(n) + " and the pattern",
                                 dir_key, s.graphics_dir);
    const uint32_t* pixels = picture->GetBits();
    // Every pixel above the threshold is a mark of its own, so an opaque block of 2 by 2 asks for
    // four stamps. Alpha 100 is not a mark, 101 is.
    for (int x = 0; x < picture->Width(); ++x)
      for (int y = 0; y < picture->Height(); ++y)
        if ((pixels[static_cast<size_t>(y) * static_cast<size_t>(picture->Width()) + static_cast<size_t>(x)] >> 24) >
            kMarkAlphaAbove) {
          // Each mark is a click of the player's: a picture of more is no pattern anyone carves.
          if (m->marks[n].size() == kMarksMax)
            throw MiniGameSettingsError("The marks picture " + s.marks_path(n) + " has more than " +
                                            std::to_string(kMarksMax) + " marks",
                                        dir_key, s.graphics_dir);
          m->marks[n].push_back({x, y});
        }
    if (m->marks[n].empty())
      throw MiniGameSettingsError("The marks picture " + s.marks_path(n) + " has no opaque pixel to carve", dir_key,
                                  s.graphics_dir);
  }
  // A stamp tells one mark from the next: within the reach of its own, never of two.
  const math::Vector2<float> scale = mark_scale();
  // Stays infinite when no instrument has two marks, as there is then no pair to confuse.
  float nearest = INFINITY;
  // Only marks of the same instrument are compared, since stamps of different instruments are
  // never matched together. The larger of the two axis distances counts because the reach is a
  // box: at scale 2, marks (10,10) and (13,11) are 6 apart.
  for (const auto& marks : m->marks)
    for (size_t i = 0; i < marks.size(); ++i)
      for (size_t j = i + 1; j < marks.size(); ++j)
        nearest = std::min(nearest, std::max(std::fabs(static_cast<float>(marks[i].x - marks[j].x) * scale.x),
                                             std::fabs(static_cast<float>(marks[i].y - marks[j].y) * scale.y)));
  game::gui::require_tolerance(s.error_dist_max, nearest, "The reach of a stamp", s.key + "/@error_dist_max",
                               std::to_string(s.error_dist_max));
  restore_tablet();
}

// Brings back the uncarved look and forgets all stamps, but keeps the marks. The bits are written
// into the existing pictures, so pointers handed out by layer_upper and layer_shadow stay good.
void Carving::restore_tablet() {
  if (!m->layer_upper) return;
  std::copy(m->upper_as_loaded.begin(), m->upper_as_loaded.end(), m->layer_upper->GetBits());
  m->layer_upper->MarkBitsChanged();
  std::fill_n(m->layer_shadow->GetBits(), m->upper_as_loaded.size(), kWhite);
  m->layer_shadow->MarkBitsChanged();
  for (CarvedPointIndex& index : m->carved) index.clear();
  // The choice survives a reset and a new board. If instrument 4 was chosen and the new board has
  // three, it becomes 2.
  m->instrument = std::clamp(m->instrument, 0, static_cast<int>(m->carved.size()) - 1);
}

// Needs the settings from create; without them no button is made.
void Carving::make_instruments_ui(gleam::Control& parent, const std::string& skin_path) {
  if (!m->settings) return;
  for (size_t n = 0; n < m->settings->instruments.size(); ++n) {
    auto button = std::make_shared<gleam::ImageTextPushButton>(parent, skin_path + "/instrument_" + std::to_string(n));
    // The handler holds a plain pointer to this object, so the buttons must not be clicked after
    // it is destroyed.
    button->set_on_click([this, n] { select_instrument(static_cast<int>(n)); });
    // The order matters: the position in this array is the state number given to the button.
    const char* states[] = {"/button-normal", "/button-active", "/button-selected"};
    for (int state = 0; state < 3; ++state)
      if (const std::shared_ptr<Gleam::Image> picture = m->resources.image(m->settings->instrument_path(n, states[state])))
        button->set_state_image(picture.get(), state);
    m->buttons.push_back(std::move(button));
  }
}

// Stored unchecked. With a number out of range, presses are ignored and draw leaves out the
// instrument's cursor and mask.
void Carving::select_instrument(int n) { m->instrument = n; }

// Maps a mark from the pattern to the tablet. A pattern of 200x100 and a tablet of 400x300 give 2
// and 3, so mark (10,10) lands at (20,30).
math::Vector2<float> Carving::mark_scale() const {
  if (!m->layer_upper || !m->original) return {1, 1};
  // An empty pattern picture scales by the tablet itself rather than divide by 0.
  return {static_cast<float>(m->layer_upper->Width()) / static_cast<float>(std::max(1, m->original->Width())),
          static_cast<float>(m->layer_upper->Height()) / static_cast<float>(std::max(1, m->original->Height()))};
}

// In window coordinates: a layer of 300x200 placed at (50,40) gives 50, 40, 350, 240. The stamping
// loops stop before the right and bottom edges.
math::Rect2<int> Carving::tablet() const {
  if (!m->settings || !m->layer_upper) return {};
  const Point2I& at = m->settings->layers_pos;
  return {at.x, at.y, at.x + m->layer_upper->Width(), at.y + m->layer_upper->Height()};
}

void Carving::on_update(float /*dt*/) { ProfileBlock profile("Carving::on_update()"); }

void Carving::on_select_press() {
  if (!m->settings || !m->layer_upper) return;
  const Point2I at = m->cursor();
  if (!tablet().contains(at) || !m->valid_instrument()) return;
  m->stamp(at);
}

// Worked out afresh on each call. The check matters before create: with no instruments held,
// is_complete has nothing to fail on and would return true.
bool Carving::is_finished() {
  if (!m->settings || !m->layer_upper) return false;
  return m->is_complete();
}

void Carving::draw(Gleam::Graphics& g) {
  if (!m->settings || !m->layer_upper) return;
  const CarvingSettings& s = *m->settings;
  if (const std::shared_ptr<Gleam::Image> background = m->resources.image(s.background_path()))
    g.DrawImage(background.get(), 0, 0);
  g.DrawImage(m->original.get(), s.original_pos.x, s.original_pos.y);
  g.DrawImage(m->layer_lower.get(), s.layers_pos.x, s.layers_pos.y);
  g.DrawImage(m->layer_upper.get(), s.layers_pos.x, s.layers_pos.y);
  // The mode is saved here and put back after the shadow and after the debug marks, so later
  // drawing is not affected.
  const int mode = g.GetDrawMode();
  g.SetDrawMode(2);
  g.DrawImage(m->layer_shadow.get(), s.layers_pos.x, s.layers_pos.y);
  g.SetDrawMode(mode);

  if (gleam::app_config().get<bool>("debug/@cheating", false)) {
    const float sx = mark_scale().x;
    const float sy = mark_scale().y;
    const Gleam::Color colours[] = {Gleam::Color(255, 0, 0), Gleam::Color(0, 255, 0), Gleam::Color(0, 0, 255)};
    g.SetDrawMode(1);
    for (size_t n = 0; n < m->marks.size(); ++n) {
      // Colours repeat after three instruments, so instrument 3 is red like instrument 0.
      g.SetColor(colours[n % 3]);
      for (const Point2I& p : m->marks[n]) {
        // No scale is needed on the pattern, because create requires the marks picture to have its
        // size. Only the place on the tablet is scaled.
        const Point2I a = s.original_pos + p;
        const Point2I b = s.layers_pos + Point2I{static_cast<int>(static_cast<float>(p.x) * sx),
                                                 static_cast<int>(static_cast<float>(p.y) * sy)};
        g.DrawLine(a.x, a.y, a.x, a.y);
        g.DrawLine(b.x, b.y, b.x, b.y);
      }
    }
    g.SetDrawMode(mode);
  }

  const Point2I at = m->cursor();
  // Without an is_top_screen callback the game counts as being on top.
  const bool over = (!s.is_top_screen || s.is_top_screen()) && tablet().contains(at);
  if (!over) {
    // Has to come before the return, or the cursor would stay hidden once it leaves the tablet.
    m->show_cursor(true);
    return;
  }
  m->show_cursor(false);
  if (!m->valid_instrument()) return;
  const auto n = static_cast<size_t>(m->instrument);
  if (const std::shared_ptr<Gleam::Image> cursor = m->resources.image(s.instrument_path(n, "/cursor"))) {
    // The shift is the point inside the cursor picture that lies on the pointer: at (100,80) with
    // shift (5,7) the picture starts at (95,73).
    const Point2I corner = at - s.instruments[n].cursor_shift;
    g.DrawImage(cursor.get(), corner.x, corner.y);
  }
  // Uses the same halves as stamp, so the preview lies where a press would carve.
  if (const std::shared_ptr<Gleam::MemoryImage> mask = m->instrument_picture(n, "/mark_mask"))
    g.DrawImage(mask.get(), at.x - mask->Width() / 2, at.y - mask->Height() / 2);
}

// The player replaces the default sound call; an empty function brings the default back.
void Carving::set_sound_player(std::function<void(const std::string&)> player) {
  m->sound_player = std::move(player);
}

// Null before create and after clear. The caller does not own the result.
const CarvingSettings* Carving::settings() const { return m->settings.get(); }
int Carving::instrument() const { return m->instrument; }
Gleam::MemoryImage* Carving::layer_upper() const { return m->layer_upper.get(); }
Gleam::MemoryImage* Carving::layer_lower() const { return m->layer_lower.get(); }
Gleam::MemoryImage* Carving::layer_shadow() const { return m->layer_shadow.get(); }
// An instrument number out of range throws std::out_of_range, as it does in marks.
const CarvedPointIndex& Carving::carved(size_t instrument) const { return m->carved.at(instrument); }
const std::vector<Point2I>& Carving::marks(size_t instrument) const { return m->marks.at(instrument); }
const std::vector<std::shared_ptr<gleam::ImageTextPushButton>>& Carving::buttons() const { return m->buttons; }

}  // namespace varok::carving
