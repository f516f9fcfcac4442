#pragma once
// Small answers about level objects' pictures that the scene, the task list and the editor share:
// how a picture is mirrored, turned and fitted into a panel, where its anchor lies, the random
// off-screen point of a flight and the data folder every XML path starts from.
#include <array>
#include <memory>
#include <optional>
#include <string>

#include "logic/ObjDrawingParams.h"
#include "src/varok/math/Rect.h"

namespace Gleam {
class Color;
class Font;
class Graphics;
class Image;
class MemoryImage;
}

namespace varok::gleam {
class AnimationData;
class BasicSpot;
}

namespace varok::game::logic {
class Game;
struct PresentationData;
}

namespace varok::game::gui {

using SizeI = math::Point2<int>;

// The drawing position of a point of a plane in a level window: the plane's offset and the
// window's are added; an index the level does not have adds nothing.
logic::Vector2F obj_plane_position_by_index(const logic::Game& game, int window, int plane, const logic::Vector2F& pos);
logic::Vector2F obj_plane_position(const logic::Game& game, const logic::Position& position);
// Where a shadow picture is drawn: the shadow's junction point, mirrored with the shadow's quad,
// is placed at the object's drawing position plus the extra offset.
logic::Vector2F obj_image_position(const logic::Game& game, const logic::Position& position, Gleam::MemoryImage& image,
                                   const std::string& shadow_name, const logic::Vector2F& offset);

// Swaps the pixels in place; with both flags a half turn. The display data of the image are
// left as they were, so this serves images that were just made or loaded.
void mirror_image_in_place(Gleam::MemoryImage& image, bool horizontal, bool vertical);

// A mirrored copy; the image itself stays as it is.
std::shared_ptr<Gleam::MemoryImage> mirrored_copy(Gleam::MemoryImage& image, bool horizontal, bool vertical);

// The whole pixel size of a w x h picture turned by the angle (radians), with room for the
// fraction the turn's sums may add.
SizeI rotated_size(int w, int h, float angle);

// The size of a w x h picture fitted into the maximum size less the border on every side, never
// enlarged and keeping its aspect; none when no pixel of it would fit.
std::optional<SizeI> fitted_size(int w, int h, const SizeI& max_size, int border);
// The picture itself when it fits as it is, a stretched copy when it must shrink, null when it
// cannot fit at all.
std::shared_ptr<Gleam::MemoryImage> fit_image(const std::shared_ptr<Gleam::MemoryImage>& image,
                                              const SizeI& max_size, int border);

// A new w x h picture holding the whole image stretched over it.
std::shared_ptr<Gleam::MemoryImage> stretched_copy(Gleam::MemoryImage& image, int w, int h);

// Frame width and height, then the junction point as a fraction of them: the size and anchor of
// an image quad. Zeros when the frames have no size.
std::array<float, 4> obj_image_scale(const gleam::AnimationData& frames, const logic::PresentationData& data);

// A uniform point on the top, right or bottom edge of the 1024 x 768 screen grown by half the
// size: an object of that size centred there lies just outside the screen.
logic::Vector2F random_point_in_half_box(const logic::Vector2F& size);

// The folder every data path starts from, with forward slashes, parent steps folded, a trailing
// slash and a leading "." made absolute; the case is kept, since the file lookup ignores it.
void set_data_path_prefix(const std::string& path);
const std::string& data_path_prefix();
std::string prefix_with_data_dir(const std::string& path);
// The same normalisation, current directory given.
std::string normalized_data_path(const std::string& path, const std::string& current_dir);

// Draws the image's four corners pushed together so that they fill the rectangle; nothing when
// the image is smaller than the rectangle either way.
void draw_image_corners(Gleam::Graphics& g, Gleam::MemoryImage& image, const math::Rect2<int>& rect);

class ObjDrawer;
class PresentationDrawer;
struct PresentationPicture;
// The presentation drawn alone into a new picture of its box's size.
std::shared_ptr<Gleam::MemoryImage> render_presentation_image(const PresentationDrawer& drawer);
// The drawer's current presentation drawn alone; null (and reported) without one.
std::shared_ptr<Gleam::MemoryImage> obj_image(const ObjDrawer& drawer);
// Where the drawer's current presentation has its top-left; (0, 0), reported, before the first
// update or without a presentation.
logic::Vector2F obj_draw_position(const ObjDrawer& drawer);
// The quad size and anchor of a presentation's picture (obj_image_scale) into `out`; false, with
// `out` untouched, for kinds without a picture or a picture that cannot be loaded.
bool load_obj_image(const logic::PresentationData& data, const PresentationPicture& picture, std::array<float, 4>& out);

// The image at the position with sub-pixel placement, through a copy of the context clipped to
// the rectangle; the context itself is left as it was.
void draw_image_into(Gleam::Graphics& g, const math::Rect2<int>& clip, Gleam::Image& image, const logic::Vector2F& pos);
// The text in the font and colour at the position, through a copy of the context clipped to the
// rectangle.
void draw_text_clipped(Gleam::Graphics& g, const std::u16string& text, const math::Point2<int>& pos, Gleam::Font* font,
                       const Gleam::Color& colour, const math::Rect2<int>& clip);
// A new picture exactly the size of the text as a string spot draws it, holding it.
std::shared_ptr<Gleam::MemoryImage> render_text_image(Gleam::Font* font, const std::u16string& text,
                                                      const Gleam::Color& colour);
// A new clear picture of the size (at least one pixel each way) with the spot drawn into it once.
std::shared_ptr<Gleam::MemoryImage> render_spot_image(gleam::BasicSpot& spot, math::Dimensions2 size);

math::Rect2<float> rect_from_pos_size_f(const logic::Vector2F& pos, const logic::Vector2F& size);
logic::Vector2F rect_size_f(const math::Rect2<float>& rect);
math::Rect2<int> whole_image_rect(Gleam::MemoryImage& image);
float cos_float(float angle);

}  // namespace varok::game::gui
