/*
 * Lays a darkening picture over the play field and cuts light out of it. Level setup, game
 * actions, added darkenings and light spots mark the composite dirty, while moved or flickering
 * lights are found by comparing them with what was last drawn. Each draw() rebuilds the composite
 * if needed, copies it to add the torch at the cursor, and then puts one of the two on the screen.
 * The same steps run over mesh vertices, over blended pictures, or in software, where light clears
 * the alpha of single pixels.
 */
#include "Gui/scene/Lighting.h"

#include <algorithm>
#include <functional>

#include "Core/ImagesCache.h"
#include "Gui/scene/DrawingByMesh.h"
#include "Gui/scene/GameAppAccess.h"
#include "Gui/scene/SceneHost.h"
#include "Gui/scene/ObjImageUtils.h"
#include "framework/graphics/DDImage.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "Gui/scene/ObjRenderer.h"
#include "logic/Game.h"
#include "logic/GameAction.h"
#include "logic/GamePacketSender.h"
#include "logic/LightSourcePresentationData.h"
#include "logic/MaterialObj.h"
#include "logic/ObjsDataManager.h"
#include "logic/PresentationData.h"
#include "logic/Shape.h"
#include "logic/LevelDarkening.h"
#include "src/varok/Error.h"
#include "src/varok/gleam/Config.h"
#include "src/varok/gleam/Control.h"
#include "src/varok/gleam/InputEvents.h"
#include "src/varok/gleam/SkinAccess.h"

namespace varok::game::gui {

namespace {

// A brightness of 0 to 255 at and above which the software path cuts the light.
gleam::ConfigValueReadOnly<int> software_lighting_color_threshold("Lighting/@software_lighting_color_threshold", 30,
                                                                  Range<int>{0, 255});

// Indices into level_darkening_image. The hardware picture is replaced with each level; the
// software one is loaded once and then shared by the levels.
constexpr int kHardware = 0;
constexpr int kSoftware = 1;
constexpr int kKeyDarkening = 68;
const Gleam::Color kWhite(255, 255, 255, 255);

// Process-wide: the debug key hides the darkening of every play field.
bool g_darkening_shown = true;

math::Dimensions2 image_size(const Gleam::Image& image) {
  return {image.Width(), image.Height()};
}

bool darkening_cheating() { return gleam::app_config().get<bool>("debug/@cheating", false); }

// Takes the debug key over the play field; with cheating off the key is left to others.
class DebugKeyControl : public gleam::Control {
 public:
  DebugKeyControl(gleam::Control& parent, std::function<void(int)> on_key)
      : gleam::Control(parent, std::string()), m_on_key(std::move(on_key)) {}
  // Accepting the event is what keeps it from other controls, so the cheating switch is tested
  // here, before process_event() runs.
  void accept_event(gleam::CaptureResult& result, const gleam::events::Event& event) override {
    result.set(key(event) == kKeyDarkening && darkening_cheating());
  }
  void process_event(gleam::ProcessResult& result, const gleam::events::Event& event) override {
    m_on_key(key(event));
    result.set(true);
  }

 private:
  // Other events and auto-repeated presses become 0, which does not match the debug key, so
  // holding the key down toggles the darkening once instead of flickering it.
  static int key(const gleam::events::Event& event) {
    const auto* press = dynamic_cast<const gleam::KeyPressEvent*>(&event);
    return press == nullptr || press->repeat() ? 0 : static_cast<int>(press->key());
  }
  std::function<void(int)> m_on_key;
};

}  // namespace

namespace lighting {

// Flips the three colour bytes and makes every pixel opaque whatever its alpha was: 0x80102030
// becomes 0xFFEFDFCF. apply_darkening() uses the result to weaken a darkening.
std::shared_ptr<Gleam::MemoryImage> inverted_image(Gleam::MemoryImage& source) {
  auto inverted = std::make_shared<Gleam::DDImage>();
  const int w = source.Width();
  const int h = source.Height();
  inverted->CreateBlank(w, h);
  const uint32_t* from = source.GetBits();
  uint32_t* to = inverted->GetBits();
  for (size_t i = 0, n = static_cast<size_t>(w) * static_cast<size_t>(h); i < n; ++i) {
    to[i] = 0xFF000000u | (~from[i] & 0x00FFFFFFu);
  }
  inverted->MarkBitsChanged();
  return inverted;
}

// Clears the alpha of each destination pixel that lies under a bright enough light pixel and
// leaves its colour alone. The edge of the light is therefore hard: a pixel is either cut or
// untouched. The light may hang over any border, since the loops cover just the overlap of the two
// pictures.
void cut_light_software(Gleam::MemoryImage& dest, Gleam::MemoryImage& light, math::Point2<int> pos, bool mirror_x,
                        bool mirror_y, int threshold) {
  const int x0 = std::max(pos.x, 0);
  const int x1 = std::min(pos.x + light.CellWidth(), dest.CellWidth());
  const int y0 = std::max(pos.y, 0);
  const int y1 = std::min(pos.y + light.CellHeight(), dest.CellHeight());
  // A light wholly outside the destination ends here, before any pixel is touched or the picture
  // is marked as changed.
  if (x1 <= x0 || y1 <= y0) return;
  uint32_t* d = dest.GetBits();
  const uint32_t* l = light.GetBits();
  const size_t dest_width = static_cast<size_t>(dest.Width());
  const size_t light_width = static_cast<size_t>(light.Width());
  for (int y = y0; y < y1; ++y) {
    const int ly = mirror_y ? light.Height() - 1 - (y - pos.y) : y - pos.y;
    const uint32_t* light_row = l + static_cast<size_t>(ly) * light_width;
    uint32_t* dest_row = d + static_cast<size_t>(y) * dest_width;
    for (int x = x0; x < x1; ++x) {
      // Mirroring reads the row from its far end: for a light 100 wide placed at x 10, column 10
      // of the destination takes light column 99.
      const int lx = mirror_x ? light.Width() - 1 - (x - pos.x) : x - pos.x;
      const uint32_t s = light_row[lx];
      // The plain average of red, green and blue: 60, 30 and 0 give 30, which just meets a
      // threshold of 30 and is cut.
      const int brightness = static_cast<int>(((s >> 16) & 0xFF) + ((s >> 8) & 0xFF) + (s & 0xFF)) / 3;
      if (brightness >= threshold) dest_row[x] &= 0x00FFFFFFu;
    }
  }
  // The pixels were written directly through GetBits(), so the picture has to be told that its
  // contents differ.
  dest.MarkBitsChanged();
}

bool torch_enabled(bool level_has_darkening_image, bool paused, bool named_level, bool holds_torch) {
  return level_has_darkening_image && !paused && named_level && holds_torch;
}

// Splits an intensity into drawing passes, because one pass cannot go beyond a colour value of
// 255. An intensity of 2.5 gives 255, 255 and 127, the fraction being truncated; zero or less
// gives no pass at all.
std::vector<int> light_passes(float intensity) {
  std::vector<int> passes;
  for (float remaining = intensity; remaining > 0;) {
    if (remaining >= 1) {
      passes.push_back(255);
      remaining -= 1;
    } else {
      passes.push_back(static_cast<int>(remaining * 255));
      remaining = 0;
    }
  }
  return passes;
}

}  // namespace lighting

struct Lighting::Impl {
  Lighting* owner;
  SceneHost* desktop;
  lib::ImagesCache cache;
  bool software = false;
  // Weak, so that a darkening ends with its owner; users lock each entry and skip the dead ones,
  // and draw() removes them.
  std::vector<std::weak_ptr<lighting::Darkening>> darkenings;
  std::shared_ptr<Gleam::Image> level_darkening_image[2];
  bool software_image_loaded = false;
  logic::LevelDarkening params;
  std::shared_ptr<Gleam::MemoryImage> composite;
  std::shared_ptr<Gleam::MemoryImage> composite_torch;
  math::Point2<int> torch_position{0, 0};
  // Asks the next draw() for a rebuild; setters raise it rather than rebuilding themselves, so
  // several changes within a frame cost one rebuild.
  bool dirty = false;
  bool draw_by_mesh = true;
  DrawingByMesh mesh;
  // One entry for each known light object, with the position and intensity used at the last
  // rebuild. lights_changed() compares against them, so apply_lights() must keep them up to date.
  std::vector<lighting::LightObjEntry> snapshot;
  std::vector<math::Point2<int>> spots;
  int rebuilds = 0;
  int torches = 0;
  logic::GamePacketClient client;
  std::unique_ptr<DebugKeyControl> key_control;
  // Read once per level: the configuration stays as it is while a level runs, and these are asked
  // with every frame and every light.
  const bool darkening_disabled = gleam::app_config().get<bool>("debug/@darkening_disable", false);
  const int software_threshold = software_lighting_color_threshold.value();

  Impl(Lighting* lighting, SceneHost* field) : owner(lighting), desktop(field) {
    draw_by_mesh = gleam::common_skin_access().bool_value("menu/game/Lighting", "draw_by_mesh", true);
  }

  // The answer can change between frames, since draw() sets the software flag again each time; a
  // change of that flag forces a rebuild, so the newly chosen target gets filled.
  bool mesh_path() const { return draw_by_mesh && !software; }

  Gleam::MemoryImage* target(int index) const { return index == 0 ? composite.get() : composite_torch.get(); }

  // The picture drawn into a composite (0) or the torch composite (1); on the mesh path it goes
  // into that mesh's vertices instead.
  void draw_into(int index, Gleam::Image* image, math::Point2<int> pos, const Gleam::Color& colour, bool mirrored,
                 int draw_mode) {
    if (image == nullptr) return;
    if (mesh_path() && dynamic_cast<Gleam::MemoryImage*>(image)) {
      mesh.draw_light(index, image, pos, colour, mirrored, draw_mode);
      return;
    }
    Gleam::MemoryImage* dest = target(index);
    if (dest == nullptr) return;
    draw_visible_part(*dest, image, pos, colour, mirrored, draw_mode);
  }

  // Clips the picture to the destination and draws the rest. A picture 100 wide at x -20 is drawn
  // at 0 from source column 20 with a width of 80. The inner std::max keeps the source size at 0
  // instead of negative when nothing overlaps.
  static void draw_visible_part(Gleam::MemoryImage& dest, Gleam::Image* image, math::Point2<int> pos,
                                const Gleam::Color& colour, bool mirrored, int draw_mode) {
    const int x0 = std::max(pos.x, 0);
    const int x1 = std::min(pos.x + image->Width(), dest.Width());
    const int y0 = std::max(pos.y, 0);
    const int y1 = std::min(pos.y + image->Height(), dest.Height());
    const Gleam::Rect source(x0 - pos.x, y0 - pos.y, std::max(x1, x0) - x0, std::max(y1, y0) - y0);
    if (mirrored) {
      dest.DrawImageMirrored(image, x0, y0, source, colour, draw_mode);
    } else {
      dest.DrawImage(image, x0, y0, source, colour, draw_mode);
    }
  }

  // The level's own picture is enough by itself; otherwise some living darkening must have an
  // alpha other than 0, so one that has faded out fully no longer counts.
  bool has_darkening() const {
    if (level_darkening_image[kHardware]) return true;
    return std::any_of(darkenings.begin(), darkenings.end(), [](const std::weak_ptr<lighting::Darkening>& weak) {
      const std::shared_ptr<lighting::Darkening> d = weak.lock();
      return d && d->alpha() != 0;
    });
  }

  // Makes both composites in the size of the play field. The checks report a darkening picture of
  // another size but do not stop the creation; apply_darkening() later refuses a picture that does
  // not fit.
  void create_images() {
    const math::Dimensions2 size = desktop->control().dimensions();
    const std::shared_ptr<Gleam::Image>& soft = level_darkening_image[kSoftware];
    const std::shared_ptr<Gleam::Image>& hard = level_darkening_image[kHardware];
    if (!soft) {
      expect_failed("level_darkening_image[software]");
    } else if (!(image_size(*soft) == size)) {
      expect_failed("image_size(*level_darkening_image[software]) == self.m_game_desktop.dimensions().vector()");
    }
    if (hard && !(image_size(*hard) == size)) {
      expect_failed(
          "!level_darkening_image[hardware] || image_size(*level_darkening_image[hardware]) == "
          "self.m_game_desktop.dimensions().vector()");
    }
    for (std::shared_ptr<Gleam::MemoryImage>* image : {&composite, &composite_torch}) {
      *image = std::make_shared<Gleam::MemoryImage>();
      (*image)->CreateBlank(size.width, size.height);
      (*image)->ForceAlphaFlags(true, true);
    }
  }

  // Puts one darkening into the composite. The first picture of a rebuild replaces what was there,
  // and later ones are combined with it through another draw mode, so callers must pass `first`
  // exactly for the first one drawn. An alpha of 0 draws nothing.
  void apply_darkening(Gleam::Image* darkening, Gleam::Image* darkening_invert, float alpha, bool mirrored,
                       bool first) {
    if (alpha == 0) return;
    if (!(image_size(*composite) == image_size(*darkening))) {
      expect_failed("image_size(lighting) == image_size(darkening)");
      return;
    }
    // Above 1 the picture itself is made darker: an alpha of 2 gives a grey of 127. Up to 1 it is
    // drawn in full white, and the second pass below does the weakening.
    const int c = alpha >= 1 ? static_cast<int>(255 / alpha) : 255;
    // In software the previous rebuild has left holes in the alpha, so the old contents are wiped
    // before the first picture goes in.
    if (first && software) composite->ClearAll();
    draw_into(0, darkening, {0, 0}, Gleam::Color(c, c, c, 255), mirrored, first ? 0 : 2);
    if (alpha < 1) {
      if (darkening_invert) {
        // The inverted picture is drawn with the strength that is missing to 1: an alpha of 0.25
        // gives 191.
        draw_into(0, darkening_invert, {0, 0}, Gleam::Color(255, 255, 255, static_cast<int>((1 - alpha) * 255)),
                  mirrored, 1);
      } else {
        expect_failed("(&darkening_invert) != 0");
      }
    }
  }

  // Makes the inverted picture once and keeps it in the cache under the name with "-invert" added,
  // so a fading darkening does not invert its pixels again at every rebuild. The result is null
  // for a picture without accessible pixels; apply_darkening() complains about that when its alpha
  // is below 1.
  std::shared_ptr<Gleam::Image> inverted_of(const std::string& name, Gleam::Image& image) {
    const std::string inverted_name = name + "-invert";
    if (cache.has_image(inverted_name)) {
      if (std::shared_ptr<Gleam::Image> kept = cache.image(inverted_name)) return kept;
    }
    auto* memory = dynamic_cast<Gleam::MemoryImage*>(&image);
    if (!memory) return nullptr;
    std::shared_ptr<Gleam::MemoryImage> inverted = lighting::inverted_image(*memory);
    // add_image() is given no name, so the picture has to carry its own before it goes into the
    // cache.
    inverted->filePath = inverted_name;
    cache.add_image(inverted);
    return inverted;
  }

  // Draws the darkenings first and then the object lights and light spots, because light is taken
  // out of the finished darkness; a darkening drawn later would cover it again.
  void rebuild() {
    dirty = false;
    ++rebuilds;
    if (!has_darkening()) return;
    bool drawn = false;
    if (level_darkening_image[kHardware]) {
      // In software the common darkening stands in for the level's own picture.
      Gleam::Image* image = level_darkening_image[software ? kSoftware : kHardware].get();
      // With an alpha of 1 the inverted picture is not used, so the same picture can fill both
      // parameters.
      if (image) apply_darkening(image, image, 1.0f, params.reflection_hor, true);
      drawn = true;
    }
    if (!software) {
      for (const std::weak_ptr<lighting::Darkening>& weak : darkenings) {
        const std::shared_ptr<lighting::Darkening> darkening = weak.lock();
        if (!darkening) continue;
        const std::shared_ptr<Gleam::Image> image = cache.image(darkening->image_name(), false, 1);
        if (!image) {
          expect_failed("darkening_image");
        } else {
          const std::shared_ptr<Gleam::Image> inverted = inverted_of(darkening->image_name(), *image);
          apply_darkening(image.get(), inverted.get(), darkening->alpha(), darkening->mirrored, !drawn);
          drawn = true;
        }
        // Cleared even when the picture could not be found, or lights_changed() would ask for a
        // rebuild in every frame.
        darkening->changed = false;
      }
    } else {
      // Software draws no presentation darkening; what it noted is seen all the same, or every
      // later frame would rebuild.
      for (const std::weak_ptr<lighting::Darkening>& weak : darkenings) {
        if (const std::shared_ptr<lighting::Darkening> darkening = weak.lock()) darkening->changed = false;
      }
    }
    if (drawn) {
      apply_lights();
      apply_light_spots();
    } else {
      // Reached, for one, in software when there are presentation darkenings but no level picture;
      // clearing keeps an older composite from showing.
      composite->ClearAll();
    }
  }

  std::shared_ptr<Gleam::MemoryImage> light_spot_image() {
    return std::dynamic_pointer_cast<Gleam::MemoryImage>(
        cache.image(prefix_with_data_dir("gui//images//LightSource"), false, 0));
  }

  // Gives the top left corner that puts the light's middle at the point: a light 101 wide centred
  // on x 200 starts at 150, as the half is rounded down.
  static math::Point2<int> centred(const Gleam::Image& light, math::Point2<int> at) {
    return {at.x - light.CellWidth() / 2, at.y - light.CellHeight() / 2};
  }

  // Starts from a copy of the composite and adds the torch's light there. The composite itself
  // keeps the fixed lights without the torch, so moving the cursor costs one copy and one light
  // instead of a rebuild.
  void apply_torch(math::Point2<int> cursor) {
    // Remembered for draw(), which skips this work while the cursor rests at the same point and
    // nothing was rebuilt.
    torch_position = cursor;
    ++torches;
    if (mesh_path()) {
      mesh.copy_darkening(1, 0);
    } else if (software) {
      composite_torch->SetBits(composite->GetBits(), composite->Width(), composite->Height(), false);
    } else {
      composite_torch->DrawImage(composite.get(), 0, 0, composite->CellRect(0), kWhite, 0);
    }
    const std::shared_ptr<Gleam::MemoryImage> light = light_spot_image();
    if (!light) {
      expect_failed("light_source");
      return;
    }
    const math::Point2<int> pos = centred(*light, cursor);
    if (software) {
      lighting::cut_light_software(*composite_torch, *light, pos, false, false, software_threshold);
    } else {
      draw_into(1, light.get(), pos, kWhite, false, 1);
    }
  }

  // Runs after the darkenings and object lights are in the composite. Spots have no intensity of
  // their own: each is cut in full around its point.
  void apply_light_spots() {
    if (spots.empty()) return;
    const std::shared_ptr<Gleam::MemoryImage> light = light_spot_image();
    if (!light) return;
    for (const math::Point2<int>& spot : spots) {
      const math::Point2<int> pos = centred(*light, spot);
      if (software) {
        lighting::cut_light_software(*composite, *light, pos, false, false, software_threshold);
      } else if (draw_by_mesh) {
        mesh.draw_light(0, light.get(), pos, kWhite, false, 1);
      } else {
        draw_visible_part(*composite, light.get(), pos, kWhite, false, 1);
      }
    }
  }

  // --- Light sources ---
  void apply_lights();
  bool lights_changed();
  std::shared_ptr<logic::LightSourcePresentationData> light_data(const logic::PresentationData& presentation) const;
  std::string light_image_path(logic::MaterialObj& obj, const logic::PresentationData& presentation) const;
  std::shared_ptr<Gleam::MemoryImage> light_image(logic::MaterialObj& obj,
                                                  const logic::PresentationData& presentation);
  math::Vector2<float> light_fire_point(const logic::LightSourcePresentationData& data, logic::MaterialObj& obj,
                                        const logic::PresentationData& presentation) const;
  math::Point2<int> light_position(logic::MaterialObj& obj, const logic::PresentationData& presentation);

  // While the darkening is hidden or absent this returns before touching any state, so a pending
  // dirty flag survives and is served when drawing resumes. Otherwise it finds out what has
  // changed, brings the composites up to date and draws one of them.
  void draw(Gleam::Graphics& g) {
    if (darkening_disabled || !g_darkening_shown || !has_darkening()) {
      return;
    }
    // Going from the back keeps the indices still to be visited valid while entries are erased.
    for (size_t i = darkenings.size(); i-- > 0;) {
      if (darkenings[i].expired()) darkenings.erase(darkenings.begin() + static_cast<std::ptrdiff_t>(i));
    }
    const bool torch = owner->torch_enabled();
    const math::Point2<int> cursor = desktop->cursor_pos();
    const bool need_images = !(composite && composite_torch);
    const bool software_now = !app_3d_enabled();
    // The flag must be compared before it is overwritten below; switching between 3D and software
    // leaves the composites filled for the wrong path.
    const bool rebuild_now = dirty || software_now != software || lights_changed();
    // A rebuild makes the torch copy stale, so the torch is applied again even if the cursor has
    // not moved.
    const bool torch_moved = torch && (rebuild_now || !(cursor == torch_position));
    software = software_now;
    // Must come before the rebuild and the torch, which both work on these pictures.
    if (need_images) create_images();
    if (rebuild_now) rebuild();
    if (torch_moved) apply_torch(cursor);
    if (mesh_path()) {
      mesh.draw(g, torch ? 1 : 0);
      return;
    }
    Gleam::MemoryImage* image = torch ? composite_torch.get() : composite.get();
    if (!image) return;
    if (software) {
      g.DrawImage(image, 0, 0);
    } else {
      // The graphics context is shared with whatever is drawn next, so its draw mode is put back
      // afterwards.
      const int previous = g.GetDrawMode();
      g.SetDrawMode(2);
      g.DrawImage(image, 0, 0);
      g.SetDrawMode(previous);
    }
  }
};

Lighting::Lighting(SceneHost& desktop) : m(std::make_unique<Impl>(this, &desktop)) {
  // The callback holds a bare pointer to this object; the control belongs to Impl and is therefore
  // destroyed together with the Lighting it calls.
  m->key_control = std::make_unique<DebugKeyControl>(desktop.control(), [this](int key) { on_key_press(key); });
}
Lighting::~Lighting() = default;

// Takes over a level's darkening settings. An empty image path means a level without a darkening
// picture of its own, and the setup ends early. Otherwise the shared software picture is loaded
// the first time it is needed, and the mesh is sized from it, which is why both pictures are
// checked for equal size.
void Lighting::init_level(const logic::LevelDarkening& darkening) {
  m->params = darkening;
  const std::string path = m->params.image_path();
  m->level_darkening_image[kHardware] = path.empty() ? nullptr : gleam::skin_access().get_image_ptr(path, true);
  m->dirty = true;
  const std::shared_ptr<Gleam::Image>& hard = m->level_darkening_image[kHardware];
  if (!hard) return;
  if (!m->software_image_loaded) {
    m->level_darkening_image[kSoftware] =
        gleam::skin_access().get_image_ptr("data//Gui//Images//darkening_software", true);
    m->software_image_loaded = true;
  }
  m->software = !app_3d_enabled();
  const std::shared_ptr<Gleam::Image>& soft = m->level_darkening_image[kSoftware];
  if (m->draw_by_mesh && soft) {
    m->mesh.setup({0, 0, soft->Width(), soft->Height()}, DrawingByMesh::skin_mesh_step());
  }
  if (!soft) {
    expect_failed("m.level_darkening_image[software]");
  } else {
    if (soft->Width() != hard->Width()) {
      expect_failed("m.level_darkening_image[software]->GetWidth() == m.level_darkening_image[hardware]->GetWidth()");
    }
    if (soft->Height() != hard->Height()) {
      expect_failed(
          "m.level_darkening_image[software]->GetHeight() == m.level_darkening_image[hardware]->GetHeight()");
    }
  }
}

void Lighting::draw(Gleam::Graphics& g) { m->draw(g); }

// Dropping the old subscriptions first means that a second call neither handles an action twice
// nor keeps listening to the former bus. A null bus just disconnects.
void Lighting::subscribe(logic::GamePacketSender* bus) {
  m->client.disconnect_all();
  if (!bus) return;
  m->client.set_sender(bus);
  m->client.subscribe(logic::game_action_light_source_change, [this](logic::GameAction& action) {
    if (const auto data = action.data<logic::GameActionLightSourceChange>()) on_light_source_changed(data->obj);
  });
  m->client.subscribe(logic::game_action_objs_created, [this](logic::GameAction&) { on_level_objs_created(); });
}

void Lighting::add_darkening(std::weak_ptr<lighting::Darkening> darkening) {
  m->darkenings.push_back(std::move(darkening));
  m->dirty = true;
}

void Lighting::on_key_press(int key_code) {
  // Tested again because this method can also be called without the key control in between.
  if (key_code == kKeyDarkening && darkening_cheating()) {
    g_darkening_shown = !g_darkening_shown;
  }
}

bool Lighting::darkening_shown() { return g_darkening_shown; }

bool Lighting::has_darkening() const { return m->has_darkening(); }

// It asks for the level's own darkening picture, so darkenings added by presentations do not bring
// out the torch by themselves. The level must also be a named one, the game must not be paused,
// and the torch must be among the player's items.
bool Lighting::torch_enabled() const {
  const logic::Game& game = m->desktop->game();
  return lighting::torch_enabled(static_cast<bool>(m->level_darkening_image[kHardware]), game.is_paused(),
                                 m->desktop->is_named_level(), game.has_item("torch"));
}

bool Lighting::lights_changed() { return m->lights_changed(); }

void Lighting::add_light_spot(math::Point2<int> point) {
  m->spots.push_back(point);
  m->dirty = true;
}

// Removes one entry, so a point added twice needs two removals. An unknown point changes nothing
// but still costs a rebuild.
void Lighting::remove_light_spot(math::Point2<int> point) {
  auto it = std::find(m->spots.begin(), m->spots.end(), point);
  if (it != m->spots.end()) m->spots.erase(it);
  m->dirty = true;
}

Gleam::MemoryImage* Lighting::composite() const { return m->composite.get(); }
Gleam::MemoryImage* Lighting::composite_torch() const { return m->composite_torch.get(); }
bool Lighting::software() const { return m->software; }
bool Lighting::draw_by_mesh() const { return m->draw_by_mesh; }
DrawingByMesh& Lighting::mesh() { return m->mesh; }
const std::vector<lighting::LightObjEntry>& Lighting::light_objects() const { return m->snapshot; }
const std::vector<math::Point2<int>>& Lighting::light_spots() const { return m->spots; }
const std::vector<std::weak_ptr<lighting::Darkening>>& Lighting::darkenings() const { return m->darkenings; }
bool Lighting::dirty() const { return m->dirty; }
int Lighting::rebuild_count() const { return m->rebuilds; }
int Lighting::torch_count() const { return m->torches; }

// Gives the renderer's light state, which light_fire_point() uses as an index into the light's
// animations; -1 for a missing renderer fails its range check.
int obj_renderer_int_value(const SceneHost& desktop, const logic::Obj& obj) {
  const std::shared_ptr<ObjRenderer> renderer = desktop.renderer_of(obj);
  if (!renderer) {
    expect_failed("obj_renderer");
    return -1;
  }
  return obj_renderer_light_state(*renderer);
}

// The result feeds light_passes(), so the 0 for a missing renderer means that no light is drawn on
// the hardware paths.
float control_obj_renderer_value(const SceneHost& desktop, const logic::Obj& obj) {
  const std::shared_ptr<ObjRenderer> renderer = desktop.renderer_of(obj);
  if (!renderer) {
    expect_failed("obj_renderer");
    return 0;
  }
  return obj_renderer_light_intensity(*renderer);
}

// Null when the presentation has no light source or the data manager does not know its id. A
// result that is not null therefore also proves that presentation.light_source is set.
std::shared_ptr<logic::LightSourcePresentationData> Lighting::Impl::light_data(
    const logic::PresentationData& presentation) const {
  const logic::ObjsDataManager& manager = desktop->game().objs_data_manager();
  if (!presentation.light_source || !manager.light_source_exists(presentation.light_source->presentation_id)) {
    return nullptr;
  }
  return manager.light_source(presentation.light_source->presentation_id);
}

// A light file set on the object itself wins over the default picture of its presentation's light
// source.
std::string Lighting::Impl::light_image_path(logic::MaterialObj& obj, const logic::PresentationData& presentation) const {
  const std::string& own = obj.position().light_file_name();
  if (!own.empty()) return prefix_with_data_dir("gui/lightings/" + own);
  const std::shared_ptr<logic::LightSourcePresentationData> data = light_data(presentation);
  return prefix_with_data_dir("gui/lightings/" + (data ? data->lighting_image_default : std::string()));
}

std::shared_ptr<Gleam::MemoryImage> Lighting::Impl::light_image(logic::MaterialObj& obj,
                                                                const logic::PresentationData& presentation) {
  return std::dynamic_pointer_cast<Gleam::MemoryImage>(cache.image(light_image_path(obj, presentation), false, 0));
}

// Finds the screen point for the light's centre: the object's fire point, moved by the scaled
// distance from the animation's junction to the light's default centre. With a centre at (60, 60),
// a junction at (50, 40) and a scale of 0.5, a fire point at (300, 200) gives (305, 210). The
// caller must have checked presentation.light_source, as light_position() does through
// light_data().
math::Vector2<float> Lighting::Impl::light_fire_point(const logic::LightSourcePresentationData& data,
                                                      logic::MaterialObj& obj,
                                                      const logic::PresentationData& presentation) const {
  const int index = obj_renderer_int_value(*desktop, obj);
  if (index < 0 || static_cast<size_t>(index) >= data.light_source_animations.size()) return {0, 0};
  const math::Vector2<float> junction = data.light_source_animations[static_cast<size_t>(index)].junction_point;
  const float scale = obj.position().image.scale;
  const math::Vector2<float> d{(data.lighting_default_center_pos.x - junction.x) * scale,
                               (data.lighting_default_center_pos.y - junction.y) * scale};
  const math::Vector2<float> fire = presentation.light_source->fire_point;
  const math::Vector2<float> f = obj.shape() ? obj.shape()->texture_point_to_screen(fire) : fire;
  return {f.x + d.x, f.y + d.y};
}

math::Point2<int> Lighting::Impl::light_position(logic::MaterialObj& obj, const logic::PresentationData& presentation) {
  // A light file of the object's own covers the whole play field.
  if (!obj.position().light_file_name().empty()) return {0, 0};
  const std::shared_ptr<logic::LightSourcePresentationData> data = light_data(presentation);
  if (!data || data->lighting_default_center_absent) return {0, 0};
  const std::shared_ptr<Gleam::MemoryImage> light = light_image(obj, presentation);
  if (!light) return {0, 0};
  const math::Vector2<float> p = light_fire_point(*data, obj, presentation);
  // The point is cut to whole pixels before the half size is taken off: 305.7 with a light 100
  // wide gives 255.
  return {static_cast<int>(p.x) - light->CellWidth() / 2, static_cast<int>(p.y) - light->CellHeight() / 2};
}

// Compares the lights as they are now with the snapshot from the last rebuild, without changing
// either. The exact comparison of intensities works because the snapshot stores the very value the
// renderer gave.
bool Lighting::Impl::lights_changed() {
  for (const std::weak_ptr<lighting::Darkening>& weak : darkenings) {
    const std::shared_ptr<lighting::Darkening> darkening = weak.lock();
    if (darkening && darkening->changed) return true;
  }
  const logic::ObjsDataManager& manager = desktop->game().objs_data_manager();
  for (const lighting::LightObjEntry& entry : snapshot) {
    const std::shared_ptr<logic::MaterialObj> obj = std::dynamic_pointer_cast<logic::MaterialObj>(entry.obj.lock());
    if (obj && obj->light_on()) {
      const StrDup name = obj->presentation_curr_name();
      if (!manager.presentation_exists(name)) continue;
      const logic::PresentationDataPtr presentation = manager.presentation(name);
      if (!(light_position(*obj, *presentation) == entry.position)) return true;
      if (control_obj_renderer_value(*desktop, *obj) != entry.intensity) return true;
    } else if (entry.intensity > 0) {
      return true;
    }
  }
  return false;
}

// Takes every lit object's light out of the composite and records the position and intensity used,
// which is what lights_changed() compares with in later frames.
void Lighting::Impl::apply_lights() {
  const logic::ObjsDataManager& manager = desktop->game().objs_data_manager();
  for (lighting::LightObjEntry& entry : snapshot) {
    const std::shared_ptr<logic::MaterialObj> obj = std::dynamic_pointer_cast<logic::MaterialObj>(entry.obj.lock());
    if (!obj || !obj->light_on()) {
      // A light that is off or whose object is gone is stored as 0, so lights_changed() reports
      // its going out once and not in every later frame.
      entry.intensity = 0;
      continue;
    }
    const StrDup name = obj->presentation_curr_name();
    if (!manager.presentation_exists(name)) continue;
    const logic::PresentationDataPtr presentation = manager.presentation(name);
    const std::shared_ptr<Gleam::MemoryImage> light = light_image(*obj, *presentation);
    if (!light) {
      expect_failed("light_source");
      continue;
    }
    entry.position = light_position(*obj, *presentation);
    entry.intensity = control_obj_renderer_value(*desktop, *obj);
    const logic::ObjDrawingParams& quad = obj->position().light;
    if (software) {
      // Software has no partial light, so the intensity plays no part in the cut; the hardware
      // branch repeats the picture instead, for example with greys of 255 and 127 for an intensity
      // of 1.5.
      lighting::cut_light_software(*composite, *light, entry.position, quad.mirror_x, quad.mirror_y, software_threshold);
    } else {
      for (int c : lighting::light_passes(entry.intensity)) {
        draw_into(0, light.get(), entry.position, Gleam::Color(c, c, c, 255), quad.mirror_x, 1);
      }
    }
  }
}

// Starts the snapshot afresh from the objects whose current presentation has a light source.
// Position and intensity begin at zero and get their real values in the rebuild that the dirty
// flag requests.
void Lighting::on_level_objs_created() {
  m->snapshot.clear();
  logic::Game& game = m->desktop->game();
  const logic::ObjsDataManager& manager = game.objs_data_manager();
  for (const std::shared_ptr<logic::Obj>& obj : game.objs()) {
    const auto material = std::dynamic_pointer_cast<logic::MaterialObj>(obj);
    if (!material) continue;
    const StrDup name = material->presentation_curr_name();
    if (manager.presentation_exists(name) && manager.presentation(name)->light_source) {
      m->snapshot.push_back({obj, {0, 0}, 0});
    }
  }
  m->dirty = true;
}

// An object may get its light after the level's objects were listed, so one that is not yet known
// joins the snapshot here. The search keeps an object from being entered twice, which would draw
// its light twice.
void Lighting::on_light_source_changed(const std::weak_ptr<logic::MaterialObj>& obj) {
  const std::shared_ptr<logic::MaterialObj> target = obj.lock();
  const bool known = std::any_of(m->snapshot.begin(), m->snapshot.end(), [&target](const lighting::LightObjEntry& e) {
    const std::shared_ptr<logic::Obj> alive = e.obj.lock();
    return alive && alive.get() == target.get();
  });
  if (!known) m->snapshot.push_back({std::weak_ptr<logic::Obj>(target), {0, 0}, 0});
  m->dirty = true;
}

}  // namespace varok::game::gui
