#pragma once
// The drawer of one level object: one presentation drawer per presentation the object has shown,
// the current one, and the position it is drawn at. Switching back to an earlier presentation
// finds its pictures prepared. The hit shapes it makes read it and must not outlive it.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "Gui/scene/PresentationDrawer.h"
#include "src/varok/Strings.h"

namespace Gleam {
class Graphics;
}

namespace varok::game::logic {
class Shape;
}

namespace varok::game::gui {

// The loaded picture of a presentation and its frames; both empty when it cannot be loaded.
struct PresentationPicture {
  std::shared_ptr<Gleam::MemoryImage> image;
  std::shared_ptr<gleam::AnimationData> frames;
};

// A shadow picture with its top-left at the position, at the fraction of a pixel, turned by the
// params' angle and scaled by their scale about its centre, in the context's colour and tint.
void draw_shadow_picture(Gleam::Graphics& g, Gleam::MemoryImage* image, const logic::ObjDrawingParams& params,
                         const logic::Vector2F& pos);

class ObjDrawer {
 public:
  struct Host {
    // The presentation of an id, empty when the objects data lack it.
    std::function<logic::PresentationDataPtr(StrDup)> presentation;
    std::function<PresentationPicture(const logic::PresentationData&)> picture;
    // The level's play time in seconds.
    std::function<float()> game_time;
    // The shadow picture of a name, empty when the objects data know no such shadow.
    std::function<std::shared_ptr<Gleam::MemoryImage>(const std::string&)> shadow;
    // The a3d model of a placed-animation presentation, empty when it cannot be loaded.
    std::function<std::shared_ptr<gleam::a3d::Animation>(const logic::PresentationData&)> animation;
    // The drawer of the level object of that name, null when there is none: objects whose frames
    // follow another's read its strip.
    std::function<ObjDrawer*(const std::string&)> drawer_of;
  };

  ObjDrawer() = default;
  explicit ObjDrawer(Host host) : m_host(std::move(host)) {}

  // Makes the presentation of the id current, built for the params, and moves it on by dt. An
  // unknown id leaves the object undrawn until a known one comes.
  void update(StrDup presentation_id, const logic::Vector2F& pos, const logic::ObjDrawingParams& params, float dt);
  // The same with the object's compound parts state; without it every part counts as shown.
  void update(StrDup presentation_id, const logic::Vector2F& pos, const logic::ObjDrawingParams& params,
              const PartsState& parts, float dt);
  // The current presentation and, with the flag, its selection contour over it.
  void draw(Gleam::Graphics& g, bool draw_contour = false) const;
  // The object with, by the flag, its selection contour; its renderer draws the light source
  // below and above it.
  void draw_with_light(Gleam::Graphics& g, bool draw_contour) const;
  // Takes the shadow of the name for the params; the picture is fetched again only when either
  // changed. An unknown name leaves the object without a shadow.
  void update_shadow(std::string_view name, const logic::ObjDrawingParams& params, float dt = 0.f);
  // The shadow picture with its top-left at the position, when there is one, at the fraction of a
  // pixel, turned by the params' angle and scaled by their scale about its centre.
  void draw_shadow(Gleam::Graphics& g, const logic::Vector2F& pos) const;
  const std::shared_ptr<Gleam::MemoryImage>& shadow_image() const { return m_shadow_image; }
  // The params the shadow was made for: its angle and scale place it.
  const logic::ObjDrawingParams& shadow_params() const { return m_shadow_params; }

  void add_presentation_drawer(StrDup id, std::shared_ptr<PresentationDrawer> drawer);
  std::shared_ptr<PresentationDrawer> presentation_drawer(StrDup id) const;
  void reset_presentations();
  // The presentations and the shadow built anew from their pictures at the next update.
  void clear_caches();

  std::map<StrDup, std::shared_ptr<PresentationDrawer>, StrDupSequenceLess> presentations;
  std::shared_ptr<PresentationDrawer> m_presentation_last;
  logic::Vector2F position;
  bool position_inited = false;

  // The top-left of the current presentation's cache; (0, 0) without one.
  logic::Vector2F draw_position() const;
  std::shared_ptr<logic::Shape> make_shape();

 private:
  void update(StrDup presentation_id, const logic::Vector2F& pos, const logic::ObjDrawingParams& params,
              const PartsState* parts, float dt);
  void restart_strip(PresentationDrawer& current);
  // Hands this strip's frame and play state to the object the presentation follows.
  void synchronize_frames(const PresentationDrawer& current);

  Host m_host;
  std::string m_shadow_name;
  logic::ObjDrawingParams m_shadow_params;
  std::shared_ptr<Gleam::MemoryImage> m_shadow_image;
};

}  // namespace varok::game::gui
