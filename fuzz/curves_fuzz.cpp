// Reads arbitrary bytes with the controller, interpolator and cubic-key readers. The first byte
// picks the reader (and, in its high bit, whether failures throw); the rest is its input. Reading
// must end normally or in the stream's failure, without a crash, a leak, a hang or a huge
// allocation, and what was read must evaluate.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "src/varok/AbstractFactory.h"
#include "src/varok/MemBuf.h"
#include "src/varok/g/Controller.h"
#include "src/varok/g/CubicInterpolator.h"
#include "src/varok/g/CurveKeys.h"
#include "src/varok/g/TransformationController.h"

namespace {

using namespace varok;

class Lamp final : public g::ControlledObj {
 public:
  void set_brightness(float value) { brightness = value; }
  float brightness = 0;
};
using Dimmer = g::MethodLinearController<Lamp, float, &Lamp::set_brightness>;
// The names of the tests' classes, so that their streams seed this target.
Factory<Lamp> lamp_factory("class varok::g::Lamp");
Factory<Dimmer> dimmer_factory(
    "class varok::g::MethodLinearController<class varok::g::Lamp,float,&varok::g::Lamp::set_brightness>");

// One body kind: read it, and when that worked, evaluate it.
template <class Body>
void read_body(const std::string& bytes, uint32_t mask) {
  io::MemBuf buffer;
  buffer.sputn(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  buffer.pubseekpos(0, std::ios_base::in);
  io::IStream in(&buffer);
  in.set_exceptions(mask);
  Body body;
  try {
    body.read(in);
  } catch (const Exception&) {
    return;
  }
  if (!in.ok()) return;
  body.exercise();
}

struct Interpolators {
  g::LinearFloatInterpolator linear;
  g::DiscreteQuaternionInterpolator discrete;
  void read(io::IStream& in) {
    linear.read(in);
    if (in.ok()) discrete.read(in);
  }
  void exercise() {
    linear.value(0.5f);
    discrete.value(0.5f);
  }
};

struct Transformations {
  g::TransformationController linear;
  g::DiscreteTransformationController discrete;
  void read(io::IStream& in) {
    linear.read(in);
    if (in.ok()) discrete.read(in);
  }
  void exercise() {
    linear.apply(1.5f);
    discrete.apply(1.5f);
  }
};

struct Curve {
  g::CubicVector2Interpolator curve;
  g::CurveKeys keys;
  void read(io::IStream& in) {
    curve.read(in);
    if (in.ok()) io::read_interpolators(in, keys);
  }
  void exercise() { curve.value(0.5f); }
};

// A controlled object with its controllers as object records.
struct Controlled {
  std::unique_ptr<Lamp> lamp;
  void read(io::IStream& in) { lamp.reset(io::read_ptr<Lamp>(in)); }
  void exercise() {
    if (lamp) lamp->apply_controllers(2.5f);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint32_t mask = (data[0] & 0x80) ? io::Stream::default_exceptions : 0;
  const std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  switch (data[0] & 3) {
    case 0:
      read_body<Interpolators>(bytes, mask);
      break;
    case 1:
      read_body<Transformations>(bytes, mask);
      break;
    case 2:
      read_body<Curve>(bytes, mask);
      break;
    default:
      read_body<Controlled>(bytes, mask);
      break;
  }
  return 0;
}
