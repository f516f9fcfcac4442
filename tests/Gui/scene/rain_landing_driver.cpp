// Lands the drops of seeded rains on a mask of two pixels and prints how many fell on each:
//   rain_landing_driver <alpha_a> <alpha_b> <seeds> <drops per seed>
// one line "<count on a> <count on b>".
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "Gui/scene/RainDrawer.h"
#include "framework/graphics/MemoryImage.h"
#include "logic/PresentationData.h"
#include "platform/Random.h"
#include "support/CheckDriver.h"

VAROK_CHECK_DRIVER(rain_landing_driver) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: rain_landing_driver <alpha_a> <alpha_b> <seeds> <drops per seed>\n");
    return 2;
  }
  const auto alpha_a = static_cast<uint32_t>(std::atoi(argv[1]));
  const auto alpha_b = static_cast<uint32_t>(std::atoi(argv[2]));
  const int seeds = std::atoi(argv[3]);
  const int per_seed = std::atoi(argv[4]);
  auto mask = std::make_shared<Gleam::MemoryImage>();
  mask->CreateBlank(2, 1);
  mask->GetBits()[0] = alpha_a << 24;
  mask->GetBits()[1] = alpha_b << 24;
  auto data = std::make_shared<varok::game::logic::PresentationData>();
  data->out_type = varok::game::logic::presentation_data::out_rain;
  data->rain_data.angle_interval = {1.2f, 1.9f};
  data->rain_data.num_per_sec = static_cast<float>(per_seed);
  long on_a = 0;
  long on_b = 0;
  for (int seed = 1; seed <= seeds; ++seed) {
    platform::srand(static_cast<unsigned>(seed));
    varok::game::gui::RainDrawer rain(mask, {0.f, 100.f}, data, "objects");
    rain.update(1.0f);
    for (const auto& drop : rain.drops()) (drop->landing_point.x == 0 ? on_a : on_b) += 1;
  }
  std::printf("%ld %ld\n", on_a, on_b);
  return 0;
}
