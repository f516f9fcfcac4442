/*
 * Builds the star effects for taking, opening, hinting at and showing objects, and the score
 * pop-up. The outline effects take one path: the picture's contours are traced and sampled at even
 * steps, each point becomes a star placement, and the list goes to a renderer. Spacing, number,
 * life and motion come from ranged configuration keys or, for effect_contour_stars, from a skin
 * path. pop_up_score and effect_take_obj_brush add their renderer to the scene host themselves,
 * while the other factories only return theirs and leave adding it to the caller.
 */
#include "Gui/scene/EffectFactories.h"

#include <algorithm>
#include <numbers>
#include <optional>

#include "Gui/scene/SkinNumbers.h"
#include "Core/ImageUtils.h"
#include "Gui/scene/SceneHost.h"
#include "Gui/scene/ObjDisappearanceRenderers.h"
#include "Gui/scene/ObjDrawer.h"
#include "Gui/scene/ObjImageUtils.h"
#include "Gui/scene/ObjRenderer.h"
#include "Gui/scene/RandomUnit.h"
#include "Gui/scene/TextRenderer.h"
#include "framework/graphics/MemoryImage.h"
#include "logic/MaterialObj.h"
#include "src/varok/Error.h"
#include "src/varok/Strings.h"
#include "src/varok/gleam/Config.h"
#include "src/varok/gleam/ConfigKeys.h"
#include "src/varok/gleam/SkinAccess.h"

namespace varok::game::gui {

namespace {

using StarFloatKey = gleam::ConfigValueReadOnly<float>;
using StarCountKey = gleam::ConfigValueReadOnly<unsigned>;
// Pixels between stars along an outline: at least one. The most stars of an outline, which the
// step then keeps to on any length (a step of a ten-thousandth of a pixel would place millions).
constexpr Range<float> outline_star_interval{1.0f, 4096.0f};
constexpr Range<unsigned> outline_star_counts{1u, max_effect_stars};
// A share of 1 - k to 1 + k.
constexpr Range<float> star_dispersion{0.0f, 1.0f};
// Pixels per second, and per second squared, of a star's flight.
constexpr Range<float> star_flight_speed{0.0f, 20000.0f};
// Negative values are let in, so gravitation can also pull the stars up the screen.
constexpr Range<float> star_flight_acceleration{-20000.0f, 20000.0f};

StarFloatKey take_stars_interval("effect_take_obj/@stars_interval", 1.0f, outline_star_interval);
StarFloatKey take_star_life("effect_take_obj/@star_life_time", 1.0f, bounds::effect_seconds);
StarCountKey take_stars_max("effect_take_obj/@stars_num_max", 200u, outline_star_counts);
StarFloatKey open_stars_interval("effect_open_obj/@stars_interval", 1.0f, outline_star_interval);
StarCountKey open_stars_max("effect_open_obj/@stars_num_max", 200u, outline_star_counts);
StarFloatKey open_star_life("effect_open_obj/@star_life_time", 1.0f, bounds::effect_seconds);
// A dispersion is a share of the base value: 0.1 with a life of 1 second gives lives from 0.9 to
// 1.1 seconds.
StarFloatKey open_life_dispersion("effect_open_obj/@star_life_time_dispersion", 0.1f, star_dispersion);
StarFloatKey open_scale_dispersion("effect_open_obj/@star_scale_dispersion", 0.1f, star_dispersion);
StarFloatKey open_star_speed("effect_open_obj/@star_speed", 50.0f, star_flight_speed);
StarFloatKey open_speed_dispersion("effect_open_obj/@speed_dispersion", 0.4f, star_dispersion);
StarFloatKey open_friction("effect_open_obj/@friction", 0.0f, star_flight_speed);
StarFloatKey open_gravitation("effect_open_obj/@gravitation", 0.0f, star_flight_acceleration);
// The longest delay along a contour. With the default of 0 all the outline stars start together,
// 0.01 seconds in.
StarFloatKey open_contour_time("effect_open_obj/@stars_contour_time_creation", 0.0f, bounds::effect_seconds);
// Stars per pixel of the picture (the count is kept to max_effect_stars as well).
StarFloatKey open_inside_rate("effect_open_obj/@stars_inside_rate", 0.01f, bounds::unit);
// The inside stars start at random moments within this time, so the default of 0 starts them all
// at once.
StarFloatKey open_inside_time("effect_open_obj/@stars_inside_time_creation", 0.0f, bounds::effect_seconds);
StarFloatKey open_inside_life("effect_open_obj/@star_inside_life_time", 1.0f, bounds::effect_seconds);
StarFloatKey open_inside_life_dispersion("effect_open_obj/@star_inside_life_time_dispersion", 0.1f, star_dispersion);
StarFloatKey open_inside_scale_dispersion("effect_open_obj/@star_inside_scale_dispersion", 0.1f, star_dispersion);
StarFloatKey tip_stars_interval("effect_tip/@stars_interval", 1.0f, outline_star_interval);
StarFloatKey tip_star_life("effect_tip/@star_life_time", 1.0f, bounds::effect_seconds);
StarCountKey tip_stars_max("effect_tip/@stars_num_max", 200u, outline_star_counts);
// Declared with the others of the tip's stars; nothing reads them.
[[maybe_unused]] StarFloatKey tip_star_speed("effect_tip/@star_speed", 50.0f, star_flight_speed);
[[maybe_unused]] StarFloatKey tip_speed_dispersion("effect_tip/@speed_dispersion", 0.4f, star_dispersion);

float star_count_of(const StarCountKey& key) { return static_cast<float>(key.value()); }

// A uniform factor between 1 - k and 1 + k.
float dispersed(float k) { return 1.f - k + 2.f * k * rand_unit(); }

// A language-skin picture by key; the skin's resources own it.
std::shared_ptr<Gleam::MemoryImage> star_image(const std::string& key) {
  auto* image = dynamic_cast<Gleam::MemoryImage*>(gleam::skin_access().find_image(key));
  // The pointer shares an empty owner, so it neither counts references nor deletes the picture,
  // which must therefore outlive the stars that hold it. A missing picture, or one of another
  // type, gives null, and the stars are still placed.
  return image ? std::shared_ptr<Gleam::MemoryImage>(std::shared_ptr<void>(), image) : nullptr;
}

// The turn is random over a full circle so that neighbouring stars do not look alike. Start time,
// velocity, acceleration and scale keep their defaults unless the caller sets them afterwards.
StarPlacement star_at(math::Vector2<float> position, float life, const std::shared_ptr<Gleam::MemoryImage>& image) {
  StarPlacement star;
  star.position = position;
  star.life = life;
  star.angle = rand_unit() * 2.f * std::numbers::pi_v<float>;
  star.image = image;
  return star;
}

lib::TraceArea image_area(Gleam::MemoryImage& image) {
  return lib::whole_image_area({static_cast<int>(image.Width()), static_cast<int>(image.Height())});
}

}  // namespace

// The wished interval is widened when it would need too many stars: 1000 pixels at interval 2 with
// at most 200 stars gives a step of 5, while 300 pixels keep the step of 2. A max_count of 0 makes
// the whole length one step.
float outline_step(float total_length, float interval, float max_count) {
  return std::max(interval, max_count > 0.f ? total_length / max_count : total_length);
}

std::vector<OutlinePoint> sample_outline(Gleam::MemoryImage& image, float factor, const lib::TraceArea& area,
                                         math::Vector2<float> origin, float interval, float max_count) {
  lib::ImageContours contours;
  contours.trace(image, factor, area);
  float total = 0.f;
  for (size_t i = 0; i < contours.size(); ++i) total += contours.length(i);
  // One step is shared by all the contours, so long ones get more stars than short ones. Each
  // contour with a length still starts with a star at distance 0, so many short contours can
  // exceed max_count; max_effect_stars is the firm limit.
  const float step = outline_step(total, interval, max_count);
  std::vector<OutlinePoint> points;
  // Written as a negation so that a NaN step is turned away too. A step of 0 would pile stars on
  // one spot until the limit.
  if (!(step > 0.f)) return points;
  for (size_t i = 0; i < contours.size(); ++i) {
    const float length = contours.length(i);
    if (!(length > 0.f)) continue;
    // Multiples, not sums, of the step: a sum drifts and may add a star at the contour's end.
    // A picture of many specks has a contour for each: they share the same most stars.
    for (int k = 0; points.size() < max_effect_stars; ++k) {
      // A contour of 10 pixels with a step of 4 gets stars at 0, 4 and 8. The end itself is left
      // out, because on a closed contour it is the start again.
      const float d = static_cast<float>(k) * step;
      if (!(d < length)) break;
      // The distance and the contour's length travel with the point because effect_open_obj works
      // out start times from them.
      points.push_back({contours.point_at(i, d) + origin, d, length});
    }
  }
  return points;
}

int inside_stars_count(float rate, int width, int height) {
  // Multiplying as floats avoids integer overflow on large pictures: a rate of 0.01 on 200 by 100
  // pixels gives 200 stars.
  const float count = rate * static_cast<float>(height) * static_cast<float>(width);
  // (Also 0 for a NaN rate or a negative size.)
  if (!(count > 0)) return 0;
  // The limit is applied before the conversion, since turning a float too large for an int into
  // one is undefined.
  return static_cast<int>(std::min(count, static_cast<float>(max_effect_stars)));
}

std::u16string pop_up_score_text(int score) {
  const std::string key = "menu/game/pop_up_score";
  const std::u16string number = to_wide(std::to_string(score));
  // Without a skin text a score of 50 reads "+50!".
  if (!gleam::skin_access().text_exist(key)) return u"+" + number + u"!";
  std::u16string text = gleam::skin_access().text(key);
  const std::u16string tag = u"%score%";
  // The search resumes after the inserted number, so every tag is replaced and the new text is not
  // scanned again.
  for (size_t at = text.find(tag); at != std::u16string::npos; at = text.find(tag, at + number.size())) {
    text.replace(at, tag.size(), number);
  }
  return text;
}

// Moves the pop-up sideways only; its height never changes. The x of the position is taken as the
// middle of the text, which is why half the width is added or subtracted below.
math::Vector2<float> pop_up_clear_of(const math::Rect2<int>& keep_clear, math::Vector2<float> at,
                                     const math::Rect2<int>& text, int screen_width) {
  // An empty area to keep clear, or a text without width, leaves nothing to avoid.
  if (keep_clear.width() <= 0 || keep_clear.height() <= 0 || text.width() <= 0) return at;
  // The text's rectangle over its whole rise.
  const int rise = static_cast<int>(TextRenderer::rise_speed * TextRenderer::life_time) + 1;
  // The rectangle is stretched upwards by the whole rise, so a text that starts below the area but
  // would climb into it is moved as well.
  const math::Rect2<int> swept{text.left, text.top - rise, text.right, text.bottom};
  if (!math::Rect2<int>::intersects(swept, keep_clear)) return at;
  constexpr int kGap = 6;
  const float half = static_cast<float>(text.width()) / 2;
  // Before it rather than after it: a score's text grows to the right as its number does.
  const float left = static_cast<float>(keep_clear.left - kGap) - half;
  // For an area from x 100 to 200 and a text 40 wide the middle goes to 74 and the left edge to
  // 54, which fits. With the area starting at 30 the edge would be at -16, so the right side is
  // tried.
  if (left - half >= 0) return {left, at.y};
  const float right = static_cast<float>(keep_clear.right + kGap) + half;
  if (right + half <= static_cast<float>(screen_width)) return {right, at.y};
  // With no room on either side the text stays where it was asked for, even though it overlaps.
  return at;
}

std::shared_ptr<TextRenderer> pop_up_score(SceneHost& desktop, int score, math::Vector2<float> position) {
  gleam::SkinAccess& common = gleam::common_skin_access();
  const std::string colour_key = "menu/game/text_colors/pop_up_score";
  // A missing colour is only reported; the pop-up is still made with whatever the skin returns for
  // the key.
  if (!common.value_exist(colour_key, "color"))
    expect_failed("common_skin().value_exist(\"menu/game/text_colors/pop_up_score\", \"color\")");
  const Gleam::Color colour = common.color(colour_key);
  // A coin's arrival makes its pop-up while the coin goes: a missing font is reported rather than
  // thrown from there, and the text stays undrawn.
  Gleam::Font* font = common.find_font("pop_up_score");
  if (font == nullptr) expect_failed("Font resource not found: pop_up_score");
  // The text is built at the wished position first because its bounds are needed to decide whether
  // it has to move.
  auto text = std::make_shared<TextRenderer>(&desktop, std::vector<std::u16string>{pop_up_score_text(score)}, position,
                                             font, colour.red, colour.green, colour.blue, colour.alpha);
  // Coins land at the head-up display's score: a pop-up rising there would hide the score it adds
  // to, so it rises beside it.
  if (const std::optional<math::Rect2<int>> keep_clear = desktop.hud_score_rect()) {
    const math::Vector2<float> clear =
        pop_up_clear_of(*keep_clear, position, text->bounds(), gleam::config_keys::screen_lx.value());
    // A moved pop-up is built anew at the clear position and replaces the first one, which was not
    // yet added to the host, so only one is ever shown.
    if (clear.x != position.x || clear.y != position.y)
      text = std::make_shared<TextRenderer>(&desktop, std::vector<std::u16string>{pop_up_score_text(score)}, clear,
                                            font, colour.red, colour.green, colour.blue, colour.alpha);
  }
  desktop.add_renderer(text);
  return text;
}

std::shared_ptr<TakeObjEffectContourAndAlpha> effect_take_obj(SceneHost& desktop, ObjRenderer& obj_renderer) {
  const ObjDrawer& drawer = obj_renderer.drawer();
  const std::shared_ptr<Gleam::MemoryImage> image = obj_image(drawer);
  const logic::Vector2F origin = obj_draw_position(drawer);
  // The renderer holds its object weakly. If the object is gone, or is not a MaterialObj, default
  // drawing parameters are used.
  auto obj = std::dynamic_pointer_cast<logic::MaterialObj>(obj_renderer.obj().lock());
  const logic::Position params = obj ? obj->drawing_params() : logic::Position{};
  std::vector<StarPlacement> stars;
  // Without a picture there is no outline to trace, but the effect is still created, with no
  // stars.
  if (image) {
    const std::shared_ptr<Gleam::MemoryImage> star = star_image("effect_take_obj");
    const float life = take_star_life.value();
    for (const OutlinePoint& p :
         sample_outline(*image, filter_alpha(params.image), image_area(*image), origin,
                        take_stars_interval.value(),
                        star_count_of(take_stars_max))) {
      stars.push_back(star_at(p.position, life, star));
    }
  }
  return std::make_shared<TakeObjEffectContourAndAlpha>(&desktop, drawer, obj_renderer.shadow_draw_position(),
                                                        std::move(stars), params, effect_levels::take_obj);
}

std::shared_ptr<DisappearanceByBrushWithContourRenderer> effect_take_obj_brush(SceneHost& desktop,
                                                                               ObjRenderer& obj_renderer,
                                                                               const std::string& skin_path) {
  auto effect = std::make_shared<DisappearanceByBrushWithContourRenderer>(&desktop, obj_renderer, skin_path);
  // The effect is added to the host here, so a caller must not add the returned pointer again.
  desktop.add_renderer(effect);
  return effect;
}

std::shared_ptr<OpenObjRenderer> effect_open_obj(SceneHost& desktop, Gleam::MemoryImage& image,
                                                 math::Vector2<float> origin, const logic::Position& drawing_params,
                                                 std::function<void()> on_done) {
  const std::shared_ptr<Gleam::MemoryImage> moving = star_image("effect_open_obj__star_moving");
  const std::shared_ptr<Gleam::MemoryImage> inside = star_image("effect_open_obj__star_inside");
  std::vector<StarPlacement> stars;
  const float contour_time = open_contour_time.value();
  const float speed = open_star_speed.value();
  const float speed_k = open_speed_dispersion.value();
  const float friction = open_friction.value();
  const float gravitation = open_gravitation.value();
  const float life = open_star_life.value();
  const float life_k = open_life_dispersion.value();
  const float scale_k = open_scale_dispersion.value();
  for (const OutlinePoint& p : sample_outline(image, filter_alpha(drawing_params.image), image_area(image), origin,
                                              open_stars_interval.value(),
                                              star_count_of(open_stars_max))) {
    // Never 0, since sample_outline skips contours without length, so the division below is sound.
    // On a contour of 100 pixels with a contour time of 1 second, stars at 25 and 75 start at 0.51
    // seconds and the one at 50 starts at 1.01.
    const float half = p.length * 0.5f;
    const float nearer_end = half > p.distance ? p.distance : p.length - p.distance;
    // Stars near the middle of a contour start later.
    const float start = contour_time * (nearer_end / half) + 0.01f;
    // The angle lies between 0 and minus pi. As y grows downwards, the stars set off sideways or
    // up, never down.
    const float angle = rand_unit() * -std::numbers::pi_v<float>;
    const math::Vector2<float> direction{std::cos(angle), std::sin(angle)};
    const float v = speed * dispersed(speed_k);
    StarPlacement star = star_at(p.position, life * dispersed(life_k), moving);
    star.start_time = start;
    star.velocity = direction * v;
    // Both parts are constant over the flight: friction points against the starting direction,
    // whatever the star's later course, and gravitation acts along y alone.
    star.acceleration = direction * -friction + math::Vector2<float>{0.f, gravitation};
    star.scale = dispersed(scale_k);
    stars.push_back(star);
  }
  // A strip's frames lie one under another: the stars fill one frame.
  const int w = image.CellWidth();
  const int h = image.CellHeight();
  // The number follows the area of one frame, and inside_stars_count caps it, so a large picture
  // cannot flood the scene.
  const int count = inside_stars_count(open_inside_rate.value(), w, h);
  const float inside_time = open_inside_time.value();
  const float inside_life = open_inside_life.value();
  const float inside_life_k = open_inside_life_dispersion.value();
  const float inside_scale_k = open_inside_scale_dispersion.value();
  for (int i = 0; i < count; ++i) {
    // Positions are spread evenly over the frame's rectangle without looking at its alpha, so some
    // stars may appear over transparent parts.
    const float x = rand_unit() * static_cast<float>(w);
    const float y = rand_unit() * static_cast<float>(h);
    StarPlacement star = star_at(origin + math::Vector2<float>{x, y}, inside_life * dispersed(inside_life_k), inside);
    star.scale = dispersed(inside_scale_k);
    star.start_time = inside_time * rand_unit();
    stars.push_back(star);
  }
  // The stars follow the object's plane from where it stands now.
  const logic::Vector2F anchor = obj_plane_position(desktop.game(), drawing_params);
  // on_done is handed over to the renderer and is not called here.
  return std::make_shared<OpenObjRenderer>(&desktop, star_entries(stars), math::Vector2<float>{anchor.x, anchor.y},
                                           drawing_params, std::move(on_done), effect_levels::open_obj);
}

std::shared_ptr<EffectRendererSimple> effect_contour_stars(SceneHost& desktop, Gleam::MemoryImage& image,
                                                           const lib::TraceArea& area, float factor,
                                                           math::Vector2<float> origin, const std::string& skin_path,
                                                           int32_t level) {
  gleam::SkinAccess& skin = gleam::common_skin_access();
  const std::string path = skin.string(skin_path, "star_image_path", "");
  const int rows = skin.int_value_in(skin_path, "star_image_rows_num", 1, skin_range::frame_rows);
  // Pixels between stars along the outline, and the stars of one outline: each is drawn and moved
  // every frame.
  const float interval = skin.float_value_in(skin_path, "stars_interval_desired", 1.f, bounds::size_f);
  const float max_count = skin.float_value_in(skin_path, "stars_num_max", 100.f, Range<float>{0.f, 1000.f});
  const float life = skin.float_value_in(skin_path, "star_life_time", 1.f, bounds::effect_seconds);
  std::vector<StarPlacement> stars;
  // Bad settings, like a star picture that fails to load below, are reported and leave the list
  // empty. The caller still gets a renderer, never null.
  if (path.empty() || !(interval > 0) || max_count < 1 || life < 0) {
    expect_failed("!star_image_path.empty() && stars_interval_desired > 0 && stars_num_max >= 1 && star_life_time >= 0");
  } else if (auto star = std::dynamic_pointer_cast<Gleam::MemoryImage>(gleam::skin_access().get_image_ptr(path, false));
             !star) {
    expect_failed(("Не загрузилась картинка звездочки по пути star_image_path = " + path).c_str());
  } else {
    // The rows are set on the picture that the skin hands out, before any star refers to it.
    lib::set_rows(*star, rows);
    // The traced points are counted from the area's corner, so its offset is added to place them
    // on the whole picture.
    const math::Vector2<float> at = origin + math::Vector2<float>{static_cast<float>(area.offset.x),
                                                                  static_cast<float>(area.offset.y)};
    for (const OutlinePoint& p : sample_outline(image, factor, area, at, interval, max_count)) {
      stars.push_back(star_at(p.position, life, star));
    }
  }
  return std::make_shared<EffectRendererSimple>(&desktop, star_entries(stars), level);
}

std::shared_ptr<TipStarsByContourRenderer> effect_tip_stars(SceneHost& desktop,
                                                            const std::weak_ptr<ObjRenderer>& obj_renderer,
                                                            float factor) {
  // An object that has gone, or one without a picture, is reported and gives null, so the result
  // must be checked before it is added to the host.
  const std::shared_ptr<ObjRenderer> renderer = obj_renderer.lock();
  if (!renderer) {
    expect_failed("!obj_renderer.expired()");
    return nullptr;
  }
  const std::shared_ptr<Gleam::MemoryImage> image = obj_image(renderer->drawer());
  if (!image) {
    expect_failed("obj_image");
    return nullptr;
  }
  const logic::Vector2F position = obj_draw_position(renderer->drawer());
  const lib::TraceArea area = image_area(*image);
  const math::Vector2<float> o{static_cast<float>(area.offset.x), static_cast<float>(area.offset.y)};
  const math::Vector2<float> size{static_cast<float>(area.rect.width()), static_cast<float>(area.rect.height())};
  const float life = tip_star_life.value();
  const std::shared_ptr<Gleam::MemoryImage> star = star_image("effect_tip_star");
  std::vector<StarPlacement> stars;
  // The outline is traced with a zero origin, so the points stay relative to the picture and can
  // be scaled about its centre before the object's position is added.
  for (const OutlinePoint& p : sample_outline(*image, factor, area, {0.f, 0.f},
                                              tip_stars_interval.value(),
                                              star_count_of(tip_stars_max))) {
    // Where the point would be with the picture 1.75 times as large about its centre.
    const math::Vector2<float> target = position + o + (p.position - o) * 1.75f - size * 0.375f;
    StarPlacement s = star_at(position + p.position, life, star);
    // The speed covers the way to the target in exactly one life. In a picture 100 wide, a point
    // at x 0 has its target at -37.5, which over 2 seconds is -18.75 pixels per second, while one
    // at x 50 does not move sideways. A life of 0 gives no motion instead of a division by zero.
    s.velocity = (target - s.position) * (life > 0.f ? 1.f / life : 0.f);
    stars.push_back(s);
  }
  // The renderer receives the weak pointer and not the locked one, so the effect does not get a
  // share in keeping the object's renderer alive.
  return std::make_shared<TipStarsByContourRenderer>(&desktop, star_entries(stars), obj_renderer, effect_levels::tip);
}

// Uses the star picture, life, interval and star limit of the take effect, so changing those keys
// alters both. There is no scene host here; the renderer works with the packet sender and the
// given parameters.
std::shared_ptr<TrophyAppearRenderer> effect_trophy_appear(logic::GamePacketSender* sender,
                                                           const TrophyActionParams& params,
                                                           const std::shared_ptr<Gleam::MemoryImage>& image,
                                                           math::Point2<int> position, int32_t level) {
  std::vector<StarPlacement> stars;
  // A null picture gives no stars, and the null is passed on to the renderer along with the empty
  // list.
  if (image) {
    const std::shared_ptr<Gleam::MemoryImage> star = star_image("effect_take_obj");
    const float life = take_star_life.value();
    const math::Vector2<float> origin{static_cast<float>(position.x), static_cast<float>(position.y)};
    for (const OutlinePoint& p : sample_outline(*image, 0.f, image_area(*image), origin,
                                                take_stars_interval.value(),
                                                star_count_of(take_stars_max))) {
      stars.push_back(star_at(p.position, life, star));
    }
  }
  return std::make_shared<TrophyAppearRenderer>(sender, params, star_entries(stars), image, position, level, 0.f);
}

}  // namespace varok::game::gui
