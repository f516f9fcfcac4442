/*
 * Turns the alpha of a mask into a weighted table of landing points and runs the rain over it. The
 * constructor builds the table and the darkening curve and starts the first rainy period. Each
 * update then moves the rain timer, the darkening, the spawning of new drops and the drops in
 * flight, in that order, and draw collects what is visible into one batch. The darkening is
 * optional: until create_darkening has made one, its step does nothing.
 */
#include "Gui/scene/RainDrawer.h"

#include <cmath>
#include <limits>

#include "framework/graphics/MemoryImage.h"
#include "logic/PresentationData.h"
#include "platform/Random.h"
#include "src/varok/Error.h"

namespace varok::game::gui {

float rand_float(float a, float b) {
  return a + (b - a) * static_cast<float>(platform::rand()) / static_cast<float>(platform::kRandMax);
}

// The high part is drawn in its own statement so that the order of the two draws is fixed and a
// seed replays it. Draws of 2 and 5 give 2 * 32767 + 5 = 65539.
uint32_t rand_32() {
  const auto high = static_cast<uint32_t>(platform::rand());
  return high * 32767u + static_cast<uint32_t>(platform::rand());
}

const char* RainDrawer::darkening_state_name(int state) {
  static const char* const names[] = {"darking_not_exists", "darking_increasing", "darking_animation",
                                      "darking_decreasing"};
  return state >= 0 && state < 4 ? names[state] : "";
}

RainDrawer::RainDrawer(std::shared_ptr<Gleam::MemoryImage> landing_mask, const math::Vector2<float>& position,
                       logic::PresentationDataPtr presentation_data, std::string objects_images_folder)
    : m_landing_mask(std::move(landing_mask)),
      m_origin(position),
      m_presentation_data(std::move(presentation_data)),
      m_images_folder(std::move(objects_images_folder)) {
  VAROK_EXPECT(m_presentation_data);
  if (!m_landing_mask) {
    expect_failed("landing_mask");
  } else {
    const uint64_t width = m_landing_mask->Width();
    const uint64_t height = m_landing_mask->Height();
    // 255 is the largest alpha, so the product bounds the running total below, which has to stay
    // under what rand_32 can reach. A mask of 1024 by 768 gives 200540160, well under 1073709056.
    // The sizes are 64-bit so that the product itself does not wrap.
    if (width * height * 255 >= rand_32_max()) {
      expect_failed("landing_mask->GetWidth() * landing_mask->GetHeight() * 255 < rand_32_max()");
    }
    const uint32_t* bits = m_landing_mask->GetBits();
    uint32_t total = 0;
    const int ox = static_cast<int>(std::trunc(position.x));
    const int oy = static_cast<int>(std::trunc(position.y));
    for (uint64_t x = 0; x < width; ++x) {
      for (uint64_t y = 0; y < height; ++y) {
        const uint32_t alpha = bits[y * width + x] >> 24;
        // A transparent pixel would leave the total unchanged and overwrite the point stored under
        // the same key, so it has to be skipped.
        if (alpha == 0) continue;
        total += alpha;
        // The key is the sum of alphas up to and including this pixel, so the gap to the key
        // before it is the pixel's share of the draws.
        m_landing_points[total] = {static_cast<int>(x) + ox, static_cast<int>(y) + oy};
      }
    }
  }
  VAROK_EXPECT(!m_landing_points.empty());
  if (m_presentation_data) {
    const logic::presentation_data::RainData& rain = m_presentation_data->rain_data;
    if (rain.darkening_animation_data.size() >= 2) {
      // The map sorts the keys by time, so the data may list them in any order; of two keys with
      // the same time the later one stays.
      for (const g::ValueKey& key : rain.darkening_animation_data) m_curve[key.time] = key.value;
      const float time_min = m_curve.begin()->first;
      const float time_max = m_curve.rbegin()->first;
      VAROK_EXPECT(time_min == 0 && time_max > time_min);
      m_curve_start = time_min;
      m_curve_end = time_max;
    }
    m_drop_image = picture(rain.drop_image_path);
    m_landing_image = picture(rain.drop_landing_image_path);
  }
  // Fewer than two keys in the data, or no data, give a constant curve one second long, so the
  // playback still has a length to wrap on.
  if (m_curve.empty()) {
    m_curve = {{0.f, 1.f}, {1.f, 1.f}};
    m_curve_start = 0;
    m_curve_end = 1;
  }
  set_raining(true);
}

// The result is null when the picture is missing or is no MemoryImage; spawning and drawing both
// check for that.
std::shared_ptr<Gleam::MemoryImage> RainDrawer::picture(const std::string& key_value) {
  auto image = std::dynamic_pointer_cast<Gleam::MemoryImage>(m_resources.image(m_images_folder + "/" + key_value));
  VAROK_EXPECT(image);
  return image;
}

void RainDrawer::set_raining(bool raining) {
  m_raining = raining;
  if (!m_presentation_data) {
    m_switch_timer = std::numeric_limits<float>::infinity();
    return;
  }
  const logic::presentation_data::RainData& rain = m_presentation_data->rain_data;
  if (raining) {
    const logic::Vector2F range = rain.raining_time_interval;
    // The interval 0..0 means rain without end: infinity less any frame time stays infinity, so
    // update never reaches the switch.
    m_switch_timer = range.x == 0 && range.y == 0 ? std::numeric_limits<float>::infinity()
                                                   : rand_float(range.x, range.y);
  } else {
    m_switch_timer = rand_float(rain.between_rainings_time_interval.x, rain.between_rainings_time_interval.y);
  }
}

math::Point2<int> RainDrawer::landing_point_of(uint32_t weight) const {
  // The first key above the weight owns it. With keys 10 and 40, weights 0 to 9 give the first
  // point and 10 to 39 the second; 40 is past the end and gives a default point.
  auto it = m_landing_points.upper_bound(weight);
  return it == m_landing_points.end() ? math::Point2<int>{} : it->second;
}

void RainDrawer::create_darkening() {
  if (!m_presentation_data || m_presentation_data->rain_data.darkening_image_path.empty()) return;
  m_darkening = std::make_shared<lighting::Darkening>(m_presentation_data->rain_data.darkening_image_path);
  m_darkening->set_alpha(0);
}

void RainDrawer::drop_darkening() {
  m_darkening.reset();
  m_darkening_state = darking_not_exists;
}

// The state follows m_raining, and both fades start from the present alpha, so rain that stops
// halfway through the fade-in does not make the picture jump.
void RainDrawer::darkening_step(float dt) {
  if (!m_darkening) return;
  if (m_raining && (m_darkening_state == darking_not_exists || m_darkening_state == darking_decreasing)) {
    m_darkening_state = darking_increasing;
  } else if (!m_raining && (m_darkening_state == darking_increasing || m_darkening_state == darking_animation)) {
    m_darkening_state = darking_decreasing;
  }
  const float speed = m_presentation_data ? m_presentation_data->rain_data.darkening_increasing_decreasing_speed : 1.f;
  // Moves the alpha by at most dt * speed and takes the target exactly once it is within one step:
  // with a step of 0.1 and target 1, 0.5 becomes 0.6 and 0.95 becomes 1. Arriving also restarts
  // the curve's clock.
  auto approach = [&](float target, int arrived) {
    const float s = dt * speed;
    const float now = m_darkening->alpha();
    if (std::fabs(now - target) > s) {
      m_darkening->set_alpha(now + (target > now ? s : -s));
    } else {
      m_darkening->set_alpha(target);
      m_darkening_state = arrived;
      m_darkening_time = 0;
    }
  };
  if (m_darkening_state == darking_increasing) {
    // The fade-in aims at the curve's first value, so the playback takes over without a jump.
    approach(curve_value(m_curve, m_curve_start), darking_animation);
  } else if (m_darkening_state == darking_animation) {
    m_darkening_time += dt;
    // The curve repeats: with a length of 4, second 9 reads the curve at 1. The remainder counts
    // from 0, which is why the curve is expected to start there.
    m_darkening->set_alpha(curve_value(m_curve, std::fmod(m_darkening_time, m_curve_end - m_curve_start)));
  } else if (m_darkening_state == darking_decreasing) {
    approach(0.f, darking_not_exists);
  }
}

// Needs the presentation data and at least one landing point; update checks both before calling.
void RainDrawer::spawn_drop() {
  const logic::presentation_data::RainData& rain = m_presentation_data->rain_data;
  auto drop = std::make_shared<Drop>();
  // The remainder is below the largest key, as landing_point_of requires.
  const uint32_t w = rand_32() % m_landing_points.rbegin()->first;
  const math::Point2<int> landing = landing_point_of(w);
  drop->landing_point = landing;
  drop->angle = rand_float(rain.angle_interval.x, rain.angle_interval.y);
  drop->direction = {std::cos(drop->angle), std::sin(drop->angle)};
  drop->speed = rand_float(rain.speed_interval.x, rain.speed_interval.y);
  const float sine = std::sin(drop->angle);
  const bool lands_at_once = sine == 0;
  // A level fall would never reach its landing point and would start at infinity.
  if (lands_at_once) expect_failed("sin(angle) != 0");
  // The distance along the slanted line that covers the landing point's height: y = 300 with a
  // sine of 0.5 gives 600. The start lies a further picture height back, so after the whole fall
  // the drop's position is still that height short of the landing point, leaving room for the
  // picture ahead of it.
  drop->fall_length = lands_at_once ? 0.f : static_cast<float>(landing.y) / sine;
  const float h = m_drop_image ? static_cast<float>(m_drop_image->Height()) : 0.f;
  drop->start = {static_cast<float>(landing.x) - drop->direction.x * (h + drop->fall_length),
                 static_cast<float>(landing.y) - drop->direction.y * (h + drop->fall_length)};
  if (m_landing_image) {
    drop->landing_animation.set_image(m_landing_image.get());
    drop->landing_animation.set_play_time(rain.drop_landing_animation_time);
  }
  drop->landing_animation.set_loop(false);
  drop->landing_animation.set_position(
      {landing.x - rain.drop_landing_animation_center.x, landing.y - rain.drop_landing_animation_center.y});
  if (lands_at_once) {
    // The update starts the splash only when a falling drop arrives, so a drop that begins in the
    // landing state has to start it here.
    drop->state = Drop::landing;
    drop->landing_animation.play();
  }
  m_drops.push_back(std::move(drop));
}

void RainDrawer::update(float dt) {
  m_switch_timer -= dt;
  // Switching comes first, so the darkening and the spawning of this same update already see the
  // new period.
  if (m_switch_timer <= 0) set_raining(!m_raining);
  darkening_step(dt);
  if (m_raining && m_presentation_data && VAROK_EXPECT(!m_landing_points.empty())) {
    m_accumulator += dt * m_presentation_data->rain_data.num_per_sec;
    // Only whole drops are spawned and the fraction is carried over: 40 per second at 0.016 s adds
    // 0.64, so the first frame spawns none and the second, at 1.28, spawns one and keeps 0.28.
    const float whole = std::trunc(m_accumulator);
    for (int i = 0; i < static_cast<int>(whole); ++i) spawn_drop();
    m_accumulator -= whole;
  }
  const float acceleration = m_presentation_data ? m_presentation_data->rain_data.acceleration : 0.f;
  for (auto it = m_drops.begin(); it != m_drops.end();) {
    Drop& drop = **it;
    if (drop.state == Drop::falling) {
      drop.speed += dt * acceleration;
      drop.travelled += dt * drop.speed;
      if (drop.travelled >= drop.fall_length) {
        drop.state = Drop::landing;
        // The splash sits at the landing point set at spawning, so overshooting the fall length
        // does not shift it. It first advances in the next update.
        drop.landing_animation.play();
      }
      ++it;
      continue;
    }
    drop.landing_animation.update(dt);
    if (!drop.landing_animation.is_playing()) {
      it = m_drops.erase(it);
    } else {
      ++it;
    }
  }
}

void RainDrawer::draw(Gleam::Graphics& g) {
  m_batch.clear();
  m_batch.reserve(m_drops.size());
  for (const std::shared_ptr<Drop>& drop : m_drops) {
    QuadItem item;
    if (drop->state == Drop::falling) {
      if (!m_drop_image) continue;
      const float w = static_cast<float>(m_drop_image->Width());
      const math::Vector2<float> at = drop->position();
      item.image = m_drop_image.get();
      item.right = w;
      item.bottom = static_cast<float>(m_drop_image->Height());
      item.position = {at.x - w / 2, at.y};
      // The picture hangs from the middle of its top edge, which is the drop's position. It is
      // stored upright, so a quarter turn is taken off the angle: a drop falling straight down is
      // not turned.
      item.rotation_centre = {w / 2, 0.f};
      item.angle = drop->angle - 1.5707964f;
    } else {
      if (drop->landing_animation.image() == nullptr) continue;
      item_from_spot(item, drop->landing_animation);
    }
    m_batch.add(item);
  }
  m_batch.draw(g);
}

}  // namespace varok::game::gui
