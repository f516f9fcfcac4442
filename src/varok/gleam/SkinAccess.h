#pragma once
// The skin look-ups that controls and screens make: positions and sizes of element paths, typed
// values, image resources and shared images by file, and resource groups. The skins install
// themselves here; without one every look-up answers its default, so controls stay at the
// origin with no size and no images.
#include <cstdint>
#include <memory>
#include <string>

#include "framework/graphics/Color.h"
#include "src/varok/Bounded.h"
#include "src/varok/math/Rect.h"
#include "src/varok/math/Vector.h"

namespace Gleam {
class Font;
class Image;
}  // namespace Gleam

namespace varok::gleam {

class AnimationData;

class SkinAccess {
 public:
  SkinAccess() = default;
  SkinAccess(const SkinAccess&) = delete;
  SkinAccess& operator=(const SkinAccess&) = delete;
  virtual ~SkinAccess() = default;

  // (0, 0) when missing or unreadable.
  virtual math::Point2<int> position(const std::string& /*path*/) { return {}; }
  virtual math::Dimensions2 dimensions(const std::string& /*path*/) { return {}; }
  virtual bool value_exist(const std::string& /*path*/, const std::string& /*attribute*/) { return false; }
  virtual std::string string(const std::string& /*path*/, const std::string& /*attribute*/,
                             const std::string& fallback) {
    return fallback;
  }
  virtual bool bool_value(const std::string& /*path*/, const std::string& /*attribute*/, bool fallback) {
    return fallback;
  }
  virtual float float_value_or(const std::string& /*path*/, const std::string& /*attribute*/, float fallback) {
    return fallback;
  }
  // Numbers with two ends: a missing value gives the fallback; a value outside the range, or a
  // text that is no number, is reported once with the skin's file and key and clamped into the
  // range (no number: the fallback). Integers are read as integers. Here the text comes through
  // value_exist and string, so every skin, a test's included, reads numbers as the real one does.
  virtual int int_value_in(const std::string& path, const std::string& attribute, int fallback, Range<int> range);
  virtual float float_value_in(const std::string& path, const std::string& attribute, float fallback,
                               Range<float> range);
  // Two numbers "x; y" with two ends each, read and reported as the numbers above are: a missing
  // value gives the fallback, a text that is no pair the fallback with a report, a number outside
  // its range its nearer end (NaN the low end) with a report.
  virtual math::Point2<int> int_pair_in(const std::string& path, const std::string& attribute,
                                        math::Point2<int> fallback, Range<int> x_range, Range<int> y_range);
  virtual math::Vector2<float> float_pair_in(const std::string& path, const std::string& attribute,
                                             math::Vector2<float> fallback, Range<float> x_range,
                                             Range<float> y_range);
  math::Point2<int> int_pair_in(const std::string& path, const std::string& attribute, math::Point2<int> fallback,
                                Range<int> range) {
    return int_pair_in(path, attribute, fallback, range, range);
  }
  math::Vector2<float> float_pair_in(const std::string& path, const std::string& attribute,
                                     math::Vector2<float> fallback, Range<float> range) {
    return float_pair_in(path, attribute, fallback, range, range);
  }
  // A colour "r; g; b" (opaque) or "r; g; b; a" in the attribute, each channel kept to a byte as
  // the numbers above are (numbers past the fourth dropped); missing, or no colour: opaque black.
  Gleam::Color color_in(const std::string& path, const std::string& attribute);
  // The file path in the attribute "path" of the element.
  virtual std::string path(const std::string& /*path*/) { return {}; }
  // The image resource of an id, owned by the resource manager; null when missing.
  virtual Gleam::Image* find_image(const std::string& /*id*/) { return nullptr; }
  // The image of a file, shared; empty when it cannot be loaded.
  virtual std::shared_ptr<Gleam::Image> get_image_ptr(const std::string& /*file*/, bool /*no_cache*/) { return {}; }
  // The image named by the attribute "path" of the element; empty when it cannot be loaded.
  virtual std::shared_ptr<Gleam::Image> image_at(const std::string& /*path*/) { return {}; }
  // Forgets the images loaded by file, so that the next request reads the file again.
  virtual void clear_image_cache() {}
  virtual void load_resources(const std::string& /*group*/) {}
  virtual void unload_resources(const std::string& /*group*/) {}

  // Throws the skin's cast error ("Attempt to read incorrect value of parameter ...") when the
  // value is missing or no number.
  virtual float float_value(const std::string& path, const std::string& attribute);
  virtual int int_value_or(const std::string& /*path*/, const std::string& /*attribute*/, int fallback) {
    return fallback;
  }
  // Opaque black when missing.
  virtual Gleam::Color color(const std::string& /*path*/) { return Gleam::Color(0, 0, 0, 255); }
  // The frame layout of an image, shared; empty when the image has none.
  virtual std::shared_ptr<AnimationData> animation_data(const Gleam::Image& /*image*/) { return {}; }
  // The font resource of an id; null when missing.
  virtual Gleam::Font* find_font(const std::string& /*id*/) { return nullptr; }
  // Throws "Font resource not found: <id>" when missing.
  virtual Gleam::Font* font(const std::string& id);
  // The font named by the attribute "id" of the element; null for no id, an error for a named
  // font that is missing.
  virtual Gleam::Font* font_at(const std::string& /*path*/) { return nullptr; }
  // The language text of a key; the key itself when there is none.
  virtual std::u16string text(const std::string& key) const;
  virtual bool text_exist(const std::string& /*key*/) const { return false; }

 protected:
  // The file that reports of values outside their ranges name.
  virtual std::string value_file() const { return "the skin"; }
};

// The language skin and the common skin.
SkinAccess& skin_access();
SkinAccess& common_skin_access();
// Null goes back to the empty skin.
void set_skin_access(SkinAccess* skin);
void set_common_skin_access(SkinAccess* skin);
// How many skins have been installed: a number cached from a skin is read again once it changes
// (a program started again in one process reads its new skins).
uint64_t skin_installations();

}  // namespace varok::gleam
