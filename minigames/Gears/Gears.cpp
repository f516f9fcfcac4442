#include "minigames/Gears/Gears.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <unordered_map>
#include <utility>

#include "Core/MiniGamesXml.h"
#include "framework/graphics/Color.h"
#include "framework/graphics/Font.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/Image.h"
#include "framework/graphics/MemoryImage.h"
#include "logic/Mover1D.h"
#include "minigames/Gears/Gear.h"
#include "minigames/Gears/GearsSettings.h"
#include "src/varok/Error.h"
#include "src/varok/Profiler.h"
#include "src/varok/gleam/Config.h"
#include "src/varok/gleam/SkinAccess.h"
#include "src/varok/gleam/Sound.h"

namespace varok::gears {

namespace {

constexpr const char* kRotationSound = "data//sound//game//gears//gears_rotation";

// Black at alpha 150 within the outer radius of the picture's centre: a kind's shadow when its
// picture is missing.
std::shared_ptr<Gleam::Image> shadow_disc(float outer_radius) {
  const int side = 2 * static_cast<int>(outer_radius) + 2;
  auto image = std::make_shared<Gleam::MemoryImage>(nullptr);
  image->CreateBlank(side, side);
  uint32_t* bits = image->GetBits();
  const float c = static_cast<float>(side) * 0.5f;
  for (int j = 0; j < side; ++j)
    for (int i = 0; i < side; ++i) {
      const float dx = static_cast<float>(i) - c, dy = static_cast<float>(j) - c;
      bits[j * side + i] = dx * dx + dy * dy <= outer_radius * outer_radius ? 0x96000000u : 0;
    }
  image->MarkBitsChanged();
  return image;
}

}  // namespace

struct Gears::Impl {
  int mode = 0;
  bool show_teeth = false;
  std::shared_ptr<GearsSettings> settings;
  std::vector<std::shared_ptr<Gear>> gears;
  std::vector<GearPoint> points;
  // One picture and one shadow per kind, shared by the gears of that kind.
  std::vector<std::shared_ptr<Gleam::Image>> gear_images;
  std::vector<std::shared_ptr<Gleam::Image>> gear_shadows;
  // The gear under the mouse as the frame's updates began.
  std::shared_ptr<Gear> hovered;
  std::shared_ptr<Gleam::Image> axis_image;
  std::shared_ptr<Gleam::Image> axis_busy_image;
  int rotation_sound = -1;
  std::shared_ptr<Gleam::Image> border_image;
  std::shared_ptr<Gleam::Image> cover_image;
  game::lib::Mover1D cover_mover;

  // The axles by square cells as wide as two gears of the largest kind side by side: whatever
  // meshes with a gear on an axle, or stands too near it, stands in its cell or the eight about
  // it. Searching every axle for each gear's neighbours made frames of seconds at the caps.
  float cell = 1;
  std::unordered_map<int64_t, std::vector<size_t>> index;
  static int64_t cell_key(int64_t x, int64_t y) {
    return static_cast<int64_t>((static_cast<uint64_t>(x) << 32) ^ (static_cast<uint64_t>(y) & 0xFFFFFFFFu));
  }
  int64_t cell_of(float v) const { return static_cast<int64_t>(std::floor(v / cell)); }
  void index_points() {
    index.clear();
    float largest = 1;
    for (unsigned k = 0; k < settings->gear_kinds.size(); ++k) largest = std::max(largest, settings->outer_radius(k));
    cell = 2 * largest + settings->tooth_h + 1;
    for (size_t i = 0; i < points.size(); ++i)
      index[cell_key(cell_of(points[i].position.x), cell_of(points[i].position.y))].push_back(i);
  }
  // Each axle near the place (and some farther), in no order.
  template <class Visit>
  void near(Vector2F at, Visit visit) const {
    const int64_t x = cell_of(at.x), y = cell_of(at.y);
    for (int64_t dy = -1; dy <= 1; ++dy)
      for (int64_t dx = -1; dx <= 1; ++dx) {
        const auto it = index.find(cell_key(x + dx, y + dy));
        if (it == index.end()) continue;
        for (size_t i : it->second) visit(i);
      }
  }
};

Gears::Gears() : m(std::make_unique<Impl>()) {}

Gears::~Gears() {
  if (m->rotation_sound > 0) gleam::release_sound(m->rotation_sound);
}

void Gears::clear() {
  m->settings.reset();
  m->gears.clear();
  m->gear_images.clear();
  m->gear_shadows.clear();
  m->hovered.reset();
}

void Gears::create(std::shared_ptr<gleam::MiniGameSettingsBase> base,
                   std::shared_ptr<gleam::MiniGamePrecomputeDataBase> /*precomputed*/) {
  ProfileBlock profile("Gears::create()");
  auto settings = std::dynamic_pointer_cast<GearsSettings>(base);
  clear();
  m->points.clear();
  if (!settings) return;
  m->settings = settings;
  const GearsSettings& s = *settings;
  for (const Vector2F& p : s.points) m->points.push_back({p, {}});
  m->index_points();

  // A board whose gears or axles cannot be seen cannot be played: a settings error, so that the
  // action stays open and the program goes on.
  gleam::SkinAccess& skin = gleam::skin_access();
  for (unsigned k = 0; k < s.gear_kinds.size(); ++k) {
    const std::string path = s.gears_images_dir + "/" + s.gear_kinds[k].image;
    std::shared_ptr<Gleam::Image> image = skin.get_image_ptr(path, true);
    if (!image)
      throw game::gui::MiniGameSettingsError("Could not load image: " + path,
                                             s.key + "/gears/gear" + std::to_string(k) + "/@image",
                                             s.gear_kinds[k].image);
    m->gear_images.push_back(std::move(image));
    std::shared_ptr<Gleam::Image> shadow = skin.get_image_ptr(path + "_shadow", true);
    m->gear_shadows.push_back(shadow ? std::move(shadow) : shadow_disc(s.outer_radius(k)));
  }

  auto put_on = [this](unsigned kind, unsigned point) {
    auto gear = std::make_shared<Gear>(*this, kind);
    m->points[point].occupant = gear;
    gear->put_attached(m->points[point].position);
    m->gears.push_back(std::move(gear));
  };
  put_on(s.start_gear, s.start_point);
  put_on(s.finish_gear, s.finish_point);
  // One axle for both ends, or a finish gear that meshes with the start's where they stand, is a
  // board won before the first gear is placed.
  if (s.start_point == s.finish_point || connected(s.start_point, s.finish_point, false))
    throw game::gui::MiniGameSettingsError("The finish gear turns with the start's before any gear is placed",
                                           s.key + "/ends/finish/@point", std::to_string(s.finish_point));

  std::vector<unsigned> kinds;
  unsigned total = 0;
  for (unsigned k = 0; k < s.gear_kinds.size(); ++k)
    if (s.gear_nums[k] != 0) {
      kinds.push_back(k);
      total += s.gear_nums[k];
    }
  std::stable_sort(kinds.begin(), kinds.end(),
                   [&s](unsigned a, unsigned b) { return s.outer_radius(a) < s.outer_radius(b); });
  if (!kinds.empty()) {
    const float smallest = s.outer_radius(kinds.front()), largest = s.outer_radius(kinds.back());
    const float x = static_cast<float>(s.field_left + s.field_right) * 0.5f;
    float y = static_cast<float>(s.field_top) + smallest;
    const float height = static_cast<float>(s.field_bottom - s.field_top);
    const float step = (height - smallest - largest) / static_cast<float>(std::max(1u, total - 1));
    for (unsigned k : kinds)
      for (unsigned i = 0; i < s.gear_nums[k]; ++i) {
        auto gear = std::make_shared<Gear>(*this, k);
        gear->set_free_at({x, y});
        m->gears.push_back(std::move(gear));
        y += step;
      }
  }

  for (const char* name : {"/axis", "/axis_busy"}) {
    const std::string path = s.gears_images_dir + name;
    auto image = skin.get_image_ptr(path, false);
    if (!image)
      throw game::gui::MiniGameSettingsError("Could not load image: " + path, s.key + "/@gears_images_dir",
                                             s.gears_images_dir);
    (name[5] == '\0' ? m->axis_image : m->axis_busy_image) = image;
  }

  m->rotation_sound = gleam::play_sound(kRotationSound, true, true);
  m->border_image = s.game_field_border.empty() ? nullptr : skin.get_image_ptr(s.game_field_border, true);
  m->cover_image = skin.get_image_ptr(s.gears_images_dir + "/cover", true);
  if ((m->cover_image != nullptr) != s.cover_params.inited)
    expect_failed("!((m_image.get() != NULL) ^ settings().cover_params.inited)");
  if (s.cover_params.inited) m->cover_mover.start(0, 1, s.cover_params.move_params);
}

void Gears::require_playable() const {
  if (!m->settings) return;
  const GearsSettings& s = *m->settings;
  using game::gui::MiniGameSettingsError;
  // The axles and the tray lie where the player lays and takes the gears.
  for (size_t n = 0; n < s.points.size(); ++n)
    game::gui::require_in_window({s.points[n].x, s.points[n].y, s.points[n].x, s.points[n].y}, "An axle",
                                 s.key + "/points/@point" + std::to_string(n), "");
  game::gui::require_in_window({static_cast<float>(s.field_left), static_cast<float>(s.field_top),
                                static_cast<float>(s.field_right), static_cast<float>(s.field_bottom)},
                               "The tray", s.key + "/game_field/@max", "");
  // A gear is taken by its hub, where the player sees it.
  for (unsigned k = 0; k < s.gear_kinds.size(); ++k) {
    const std::string key = s.key + "/gears/gear" + std::to_string(k) + "/@image";
    Gleam::Image* image = m->gear_images[k].get();
    game::gui::require_picture(image, 1, s.gears_images_dir + "/" + s.gear_kinds[k].image, key, s.gear_kinds[k].image);
    if (image->GetPixel(image->Width() / 2, image->Height() / 2).alpha <= 249)
      throw MiniGameSettingsError("A gear's picture is clear at its hub, where it is taken", key, s.gear_kinds[k].image);
  }
  // The tray's gears lie in the window, none over the next, where the player takes each alone.
  const Gear* above = nullptr;
  for (const std::shared_ptr<Gear>& gear : m->gears) {
    if (gear->state() != Gear::free_state) continue;
    const float r = s.outer_radius(gear->kind());
    game::gui::require_in_window({gear->position().x - r, gear->position().y - r, gear->position().x + r,
                                  gear->position().y + r},
                                 "A gear in the tray", s.key + "/game_field/@max", "");
    if (above != nullptr && (gear->position() - above->position()).length() < r + s.outer_radius(above->kind()))
      throw MiniGameSettingsError("The tray is too short for its gears: they lie over each other",
                                  s.key + "/game_field/@max", "");
    above = gear.get();
  }
  // A gear let go near an axle lands on that axle alone.
  float nearest = INFINITY;
  for (size_t i = 0; i < m->points.size(); ++i)
    for (size_t j = i + 1; j < m->points.size(); ++j)
      nearest = std::min(nearest, (m->points[i].position - m->points[j].position).length());
  game::gui::require_tolerance(s.attach_distance, nearest, "The attach distance", s.key + "/gear_attach/@distance",
                               std::to_string(s.attach_distance));
  if (chain_plan().empty())
    throw MiniGameSettingsError("No chain of the tray's gears over the axles links the start to the finish",
                                s.key + "/gears/gear0/@num", std::to_string(s.gear_nums.empty() ? 0 : s.gear_nums[0]));
}

const GearsSettings& Gears::settings() const { return *m->settings; }

std::shared_ptr<Gleam::Image> Gears::gear_image(unsigned kind) const {
  return kind < m->gear_images.size() ? m->gear_images[kind] : nullptr;
}

std::shared_ptr<Gleam::Image> Gears::gear_shadow(unsigned kind) const {
  return kind < m->gear_shadows.size() ? m->gear_shadows[kind] : nullptr;
}

Vector2F Gears::mouse_point() const {
  if (!m->settings || !m->settings->mouse_position) return {};
  const math::Point2<int> p = m->settings->mouse_position();
  return {static_cast<float>(p.x), static_cast<float>(p.y)};
}

const std::vector<std::shared_ptr<Gear>>& Gears::gears() const { return m->gears; }
const std::vector<GearPoint>& Gears::points() const { return m->points; }
int Gears::rotation_sound() const { return m->rotation_sound; }

void Gears::set_mode(int mode) { m->mode = mode; }
int Gears::mode() const { return m->mode; }
void Gears::toggle_teeth() { m->show_teeth = !m->show_teeth; }
bool Gears::show_teeth() const { return m->show_teeth; }

bool Gears::write_points(const std::string& file_name) const {
  if (!m->settings) return false;
  std::vector<Vector2F> points;
  for (const GearPoint& p : m->points) points.push_back(p.position);
  return write_gears_points_document(file_name, gears_points_document(points, *m->settings));
}

int Gears::point_of(const Gear& gear) const {
  if (gear.state() != Gear::attaching && gear.state() != Gear::attached) return -1;
  for (size_t i = 0; i < m->points.size(); ++i)
    if (m->points[i].occupant.lock().get() == &gear) return static_cast<int>(i);
  return -1;
}

bool Gears::on_end_point(const Gear& gear) const {
  const int p = point_of(gear);
  return p >= 0 && (static_cast<unsigned>(p) == m->settings->start_point ||
                    static_cast<unsigned>(p) == m->settings->finish_point);
}

bool Gears::point_pair_meshes(size_t i, size_t j, bool attached_only) const {
  if (i == j) return false;
  const std::shared_ptr<Gear> a = m->points[i].occupant.lock(), b = m->points[j].occupant.lock();
  if (!a || !b) return false;
  if (attached_only && (a->state() != Gear::attached || b->state() != Gear::attached)) return false;
  const GearsSettings& s = *m->settings;
  return gears_mesh(s.base_radius(a->kind()), s.base_radius(b->kind()), s.tooth_h,
                    (m->points[i].position - m->points[j].position).length_squared());
}

std::vector<size_t> Gears::neighbour_points(size_t i, bool attached_only) const {
  std::vector<size_t> out;
  m->near(m->points[i].position, [&](size_t j) {
    if (point_pair_meshes(i, j, attached_only)) out.push_back(j);
  });
  // In the points' order, as the search over every axle found them.
  std::sort(out.begin(), out.end());
  return out;
}

std::vector<std::shared_ptr<Gear>> Gears::neighbours(const Gear& gear, bool attached_only) const {
  std::vector<std::shared_ptr<Gear>> out;
  const int p = point_of(gear);
  if (p < 0) return out;
  for (size_t j : neighbour_points(static_cast<size_t>(p), attached_only)) out.push_back(m->points[j].occupant.lock());
  return out;
}

bool Gears::connected(size_t from, size_t to, bool attached_only) const {
  if (from == to) return true;
  if (from >= m->points.size() || to >= m->points.size()) return false;
  std::vector<bool> visited(m->points.size());
  std::vector<size_t> stack{from};
  visited[from] = true;
  while (!stack.empty()) {
    const size_t p = stack.back();
    stack.pop_back();
    if (p == to) return true;
    for (size_t j : neighbour_points(p, attached_only))
      if (!visited[j]) {
        visited[j] = true;
        stack.push_back(j);
      }
  }
  return false;
}

std::vector<std::pair<size_t, unsigned>> Gears::chain_plan() const {
  if (!m->settings) return {};
  const GearsSettings& s = *m->settings;
  const std::vector<GearPoint>& points = m->points;
  std::vector<int> kind_at(points.size(), -1);
  std::vector<unsigned> left(s.gear_kinds.size(), 0);
  for (const std::shared_ptr<Gear>& gear : m->gears)
    if (gear->state() == Gear::free_state && gear->kind() < left.size()) ++left[gear->kind()];
  for (size_t i = 0; i < points.size(); ++i)
    if (const std::shared_ptr<Gear> gear = points[i].occupant.lock()) kind_at[i] = static_cast<int>(gear->kind());
  // The gears the start turns, and the tail of the chain laid from it.
  std::vector<char> chain(points.size(), 0);
  for (size_t i = 0; i < points.size(); ++i)
    chain[i] = kind_at[i] >= 0 && connected(s.start_point, i, false) ? 1 : 0;
  std::vector<std::pair<size_t, unsigned>> plan;
  int budget = 20000;
  const std::function<bool(size_t)> lay = [&](size_t tail) -> bool {
    bool found = false;
    m->near(points[tail].position, [&](size_t q) {
      if (found || kind_at[q] >= 0 || --budget < 0) return;
      for (unsigned k = 0; k < left.size() && !found; ++k) {
        if (left[k] == 0) continue;
        const float base = s.base_radius(k), outer = s.outer_radius(k);
        if (!gears_mesh(base, s.base_radius(static_cast<unsigned>(kind_at[tail])), s.tooth_h,
                        (points[q].position - points[tail].position).length_squared()))
          continue;
        bool room = true, finish = false;
        int joined = 0;
        m->near(points[q].position, [&](size_t j) {
          if (j == q) return;
          const float d2 = (points[j].position - points[q].position).length_squared();
          if (d2 < outer * outer) room = false;
          if (kind_at[j] < 0) return;
          const float other = s.base_radius(static_cast<unsigned>(kind_at[j]));
          if (d2 < (base + other + s.tooth_h) * (base + other + s.tooth_h)) room = false;
          if (!gears_mesh(base, other, s.tooth_h, d2)) return;
          if (chain[j] != 0) ++joined;
          if (j == s.finish_point) finish = true;
        });
        if (!room || joined != 1) continue;
        plan.emplace_back(q, k);
        if (finish) {
          found = true;
          return;
        }
        kind_at[q] = static_cast<int>(k);
        chain[q] = 1;
        --left[k];
        found = lay(q);
        ++left[k];
        chain[q] = 0;
        kind_at[q] = -1;
        if (!found) plan.pop_back();
      }
    });
    return found;
  };
  for (size_t i = 0; i < points.size(); ++i)
    if (chain[i] != 0 && lay(i)) return plan;
  return {};
}

bool Gears::is_driven(const Gear& gear) const {
  const int p = point_of(gear);
  return gear.state() == Gear::attached && m->settings->start_speed != 0 && p >= 0 &&
         connected(static_cast<size_t>(p), m->settings->start_point, true);
}

int Gears::snap_point(const Gear& gear) const {
  const GearsSettings& s = *m->settings;
  const float outer = s.outer_radius(gear.kind());
  const float base = s.base_radius(gear.kind());
  const float reach2 = s.attach_distance * s.attach_distance;
  for (size_t at = 0; at < m->points.size(); ++at) {
    const GearPoint& point = m->points[at];
    if (point.occupant.lock()) continue;
    if ((gear.position() - point.position).length_squared() > reach2 &&
        (gear.shadow_position() - point.position).length_squared() > reach2)
      continue;
    bool room = true;
    std::vector<size_t> meshing;
    m->near(point.position, [&](size_t j) {
      if (j == at || !room) return;
      const float d2 = (m->points[j].position - point.position).length_squared();
      if (d2 < outer * outer) room = false;
      const std::shared_ptr<Gear> occupant = m->points[j].occupant.lock();
      if (!occupant) return;
      const float apart = base + s.base_radius(occupant->kind()) + s.tooth_h;
      if (d2 < apart * apart) room = false;
      if (gears_mesh(base, s.base_radius(occupant->kind()), s.tooth_h, d2)) meshing.push_back(j);
    });
    if (!room) continue;
    std::sort(meshing.begin(), meshing.end());
    // A gear meshing with two gears already joined would close a ring, which could never turn.
    bool ring = false;
    for (size_t k = 0; k < meshing.size() && !ring; ++k)
      for (size_t l = k + 1; l < meshing.size() && !ring; ++l) ring = connected(meshing[k], meshing[l], false);
    if (!ring) return static_cast<int>(at);
  }
  return -1;
}

int Gears::nearest_free_point(const Gear& gear) const {
  int best = -1;
  float best_d2 = std::numeric_limits<float>::infinity();
  for (size_t i = 0; i < m->points.size(); ++i) {
    if (m->points[i].occupant.lock()) continue;
    const float d2 = (m->points[i].position - gear.position()).length_squared();
    if (d2 < best_d2) {
      best_d2 = d2;
      best = static_cast<int>(i);
    }
  }
  return best;
}

std::shared_ptr<Gear> Gears::gear_at_mouse() const {
  const Vector2F mouse = mouse_point();
  for (auto it = m->gears.rbegin(); it != m->gears.rend(); ++it)
    if ((*it)->state() == Gear::free_state && (*it)->hit(mouse)) return *it;
  for (auto it = m->gears.rbegin(); it != m->gears.rend(); ++it)
    if ((*it)->state() != Gear::free_state && (*it)->hit(mouse)) return *it;
  return {};
}

const Gear* Gears::hovered_gear() const { return m->hovered.get(); }

void Gears::attach(Gear& gear) {
  const int s = snap_point(gear);
  if (s < 0) return;
  GearPoint& point = m->points[static_cast<size_t>(s)];
  point.occupant = gear.weak_from_this();
  gear.start_attach(point.position);
  if (m->settings->on_attach) m->settings->on_attach();
}

void Gears::detach(Gear& gear) {
  const int p = point_of(gear);
  if (p >= 0) m->points[static_cast<size_t>(p)].occupant.reset();
  gear.start_detach();
}

bool Gears::is_finished() {
  if (!m->settings) return false;
  return connected(m->settings->start_point, m->settings->finish_point, false);
}

void Gears::on_update(float dt) {
  ProfileBlock profile("Gears::on_update()");
  if (!m->settings) return;
  // A copy: a gear's update never adds or removes gears, but the list stays safe to walk.
  const std::vector<std::shared_ptr<Gear>> gears = m->gears;
  // Asked once for all the gears: each hit test turns the mouse into every gear's picture.
  m->hovered = gear_at_mouse();
  for (const std::shared_ptr<Gear>& gear : gears) gear->update(dt);
  const std::shared_ptr<Gear> start = m->points[m->settings->start_point].occupant.lock();
  if (start && m->settings->start_speed != 0) start->rotate_by(m->settings->start_speed * dt);
  m->cover_mover.update(dt);
}

void Gears::on_select_press() {
  if (!m->settings) return;
  if (const std::shared_ptr<Gear> gear = gear_at_mouse()) gear->pick_up();
  if (m->mode == 1) prune_free_points();
}

void Gears::on_select_release() {
  if (!m->settings) return;
  for (const std::shared_ptr<Gear>& gear : m->gears) {
    if (!gear->held()) continue;
    if (m->mode == 1 && snap_point(*gear) < 0) {
      m->points.push_back({gear->position(), {}});
      m->index_points();
    }
    gear->release();
    break;
  }
}

// The start and finish keep naming their points as the points behind them move up.
void Gears::prune_free_points() {
  GearsSettings& s = *m->settings;
  size_t i = 0;
  while (i < m->points.size()) {
    if (m->points[i].occupant.lock() || i == s.start_point || i == s.finish_point) {
      ++i;
      continue;
    }
    const size_t last = m->points.size() - 1;
    if (s.start_point == last) s.start_point = static_cast<unsigned>(i);
    if (s.finish_point == last) s.finish_point = static_cast<unsigned>(i);
    m->points[i] = std::move(m->points[last]);
    m->points.pop_back();
  }
  m->index_points();
}

void Gears::draw(Gleam::Graphics& g) {
  if (!m->settings) return;
  std::vector<bool> busy(m->points.size());
  for (const std::shared_ptr<Gear>& gear : m->gears) {
    const int s = snap_point(*gear);
    if (s >= 0) busy[static_cast<size_t>(s)] = true;
  }
  for (size_t i = 0; i < m->points.size(); ++i) {
    Gleam::Image* image = (m->points[i].occupant.lock() || busy[i]) ? m->axis_busy_image.get() : m->axis_image.get();
    if (image == nullptr) continue;
    g.DrawImageSubpixel(image, m->points[i].position.x - static_cast<float>(image->Width()) * 0.5f,
                        m->points[i].position.y - static_cast<float>(image->Height()) * 0.5f);
  }
  for (const auto& gear : m->gears)
    if (gear->state() != Gear::free_state) gear->draw_shadow(g);
  for (const auto& gear : m->gears)
    if (gear->state() != Gear::free_state) gear->draw(g);
  if (m->border_image) g.DrawImage(m->border_image.get(), 0, 0);
  for (const auto& gear : m->gears)
    if (gear->state() == Gear::free_state) {
      gear->draw_shadow(g);
      gear->draw(g);
    }
  if (m->cover_image && !m->cover_mover.finished()) {
    const GearsCoverParams& c = m->settings->cover_params;
    const float v = m->cover_mover.value();
    g.DrawImageSubpixel(m->cover_image.get(),
                        static_cast<float>(c.pos_src.x) + static_cast<float>(c.pos_dst.x - c.pos_src.x) * v,
                        static_cast<float>(c.pos_src.y) + static_cast<float>(c.pos_dst.y - c.pos_src.y) * v);
  }
  // Last, over the board's border, which would hide it: the mode is for the developer to see.
  if (gleam::app_config().get<bool>("debug/@cheating", false)) {
    if (Gleam::Font* font = gleam::skin_access().find_font("DebugFont")) {
      g.SetFont(font);
      g.SetColor(Gleam::Color(255, 255, 255, 255));
      g.DrawString(m->mode == 0 ? u"play" : u"edit", 0, font->GetHeight());
    }
  }
}

}  // namespace varok::gears
