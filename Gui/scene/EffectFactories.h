#pragma once
// Game events turned into ready effects: stars along the outline of an object's picture (and,
// for an opening object, inside it) wrapped in the renderer that fits the event. The caller adds
// what it gets to its scene, except the brush take, which adds itself.
#include <memory>
#include <string>
#include <vector>

#include "Core/ImageContours.h"
#include "Gui/scene/EffectRenderers.h"
#include "Gui/scene/StarPlacement.h"
#include "logic/ObjDrawingParams.h"
#include "src/varok/math/Rect.h"

namespace varok::game::gui {

class DisappearanceByBrushWithContourRenderer;
class ObjRenderer;
class TakeObjEffectContourAndAlpha;
class TextRenderer;

namespace effect_levels {
inline constexpr int32_t contour_stars = 500'000'000;
inline constexpr int32_t tip = 510'000'000;
inline constexpr int32_t take_obj = 520'000'000;
inline constexpr int32_t open_obj = 530'000'000;
}  // namespace effect_levels

// One sampled point of an outline: where it lies (origin added), how far along its contour and
// how long that contour is.
struct OutlinePoint {
  math::Vector2<float> position;
  float distance = 0.f;
  float length = 0.f;
};

// The most stars an effect's outline, or an opening object's inside, is given: each is a renderer
// of its own for a second or so.
inline constexpr unsigned max_effect_stars = 1000;

// The larger of the interval and the total length over the most stars wanted.
float outline_step(float total_length, float interval, float max_count);
// Points every step along every contour of the visible pixels, from each contour's start: a
// contour shorter than the step still gets one.
std::vector<OutlinePoint> sample_outline(Gleam::MemoryImage& image, float factor, const lib::TraceArea& area,
                                         math::Vector2<float> origin, float interval, float max_count);
// The number of stars inside an opening object: the rate per pixel of its picture, at most
// max_effect_stars.
int inside_stars_count(float rate, int width, int height);
// "menu/game/pop_up_score" of the language skin with "%score%" replaced; "+<score>!" without it.
std::u16string pop_up_score_text(int score);
// Where a pop-up made at `at`, covering `text` there, rises without crossing `keep_clear`: at once
// when its rise misses it, else beside it (to the left, or to the right at the screen's edge;
// where neither fits, at once).
math::Vector2<float> pop_up_clear_of(const math::Rect2<int>& keep_clear, math::Vector2<float> at,
                                     const math::Rect2<int>& text, int screen_width);
// The score's pop-up text in the common skin's font "pop_up_score" and colour
// "menu/game/text_colors/pop_up_score", rising from the point, added to the play field's scene
// (beside the head-up display's score when it would rise over it).
std::shared_ptr<TextRenderer> pop_up_score(SceneHost& desktop, int score, math::Vector2<float> position);

std::shared_ptr<TakeObjEffectContourAndAlpha> effect_take_obj(SceneHost& desktop, ObjRenderer& obj_renderer);
std::shared_ptr<DisappearanceByBrushWithContourRenderer> effect_take_obj_brush(SceneHost& desktop,
                                                                               ObjRenderer& obj_renderer,
                                                                               const std::string& skin_path);
// The stars of an opening object, following it; the callback runs when they are gone.
std::shared_ptr<OpenObjRenderer> effect_open_obj(SceneHost& desktop, Gleam::MemoryImage& image,
                                                 math::Vector2<float> origin, const logic::Position& drawing_params,
                                                 std::function<void()> on_done);
// Stars along the outline as the skin element's values ask, at the drawing level; no stars when
// the values are wrong.
std::shared_ptr<EffectRendererSimple> effect_contour_stars(SceneHost& desktop, Gleam::MemoryImage& image,
                                                           const lib::TraceArea& area, float factor,
                                                           math::Vector2<float> origin, const std::string& skin_path,
                                                           int32_t level = effect_levels::contour_stars);
// Stars that fly from the object's outline to where it would be 1.75 times as large, following
// the object; null when the renderer or its picture is gone.
std::shared_ptr<TipStarsByContourRenderer> effect_tip_stars(SceneHost& desktop,
                                                            const std::weak_ptr<ObjRenderer>& obj_renderer,
                                                            float factor);

// A bought trophy fading in at its place over one second with stars along its picture's outline.
std::shared_ptr<TrophyAppearRenderer> effect_trophy_appear(logic::GamePacketSender* sender,
                                                           const TrophyActionParams& params,
                                                           const std::shared_ptr<Gleam::MemoryImage>& image,
                                                           math::Point2<int> position, int32_t level);

}  // namespace varok::game::gui
