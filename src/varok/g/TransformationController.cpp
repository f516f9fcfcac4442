/*
 * Turns three optional curves (position, rotation, scale) into one matrix for a given time, and
 * stores and loads the controllers that do so. A missing curve is replaced by its default value.
 * Applying a controller maps the global time to curve time and leaves the matrix in the stored
 * result. Loading takes the base class part, then the curves, then the fields; that order matters
 * because the key range is derived from the curves once the fields are in.
 */
#include "src/varok/g/TransformationController.h"

#include <algorithm>
#include <memory>

#include "src/varok/math/Matrix3.h"

namespace varok::g {

namespace {

void write_vector3(io::OStream& out, const math::Vector3& v) { write_key_value(out, v); }

void write_matrix(io::OStream& out, const math::Matrix4& m) {
  for (int i = 0; i < 16; ++i) out.write_f32(m[static_cast<size_t>(i)]);
}

// Every element is held to the curve value range, which also keeps NaN and infinity out of the
// base matrix and its inversion.
void read_matrix(io::IStream& in, math::Matrix4& m) {
  for (int i = 0; i < 16; ++i) m[static_cast<size_t>(i)] = in.read_f32_in(curve_values, "transformation matrix");
}

// A curve read only to be dropped lives on until the stream ends: a later record of the same
// stream may still refer to it.
template <class T>
void read_and_drop(io::IStream& in) {
  PtrRefsHandle<T> curve;
  io::read_value(in, curve);
  if (!curve) return;
  in.object_map().insert(std::shared_ptr<void>(curve.get(), [keep = curve](void*) mutable { keep.reset(); }));
}

}  // namespace

// The inverse is computed again from the other's base; the two matrices must always belong
// together.
template <class V, class Q>
BasicTransformationController<V, Q>::BasicTransformationController(const BasicTransformationController& other)
    : Controller(other),
      position_keys(other.position_keys),
      rotation_keys(other.rotation_keys),
      scale_keys(other.scale_keys),
      default_position(other.default_position),
      default_rotation(other.default_rotation),
      default_scale(other.default_scale),
      m_key_range_start(other.m_key_range_start),
      m_key_range_end(other.m_key_range_end),
      m_result(other.m_result),
      m_base(other.m_base),
      m_inverse_base(other.m_base.inverse()) {}

template <class V, class Q>
void BasicTransformationController<V, Q>::set_base_matrix(const math::Matrix4& base) {
  m_base = base;
  m_inverse_base = base.inverse();
}

// While disabled, the stored result keeps the matrix of the last evaluation.
template <class V, class Q>
void BasicTransformationController<V, Q>::apply(float global_time) {
  if (!enabled()) return;
  transformation_at(map_time(global_time), m_result);
}

// The steps run in a fixed order: inverse base, scale, rotation, translation, then the base where
// the controller type asks for it. Matrix products do not commute, so swapping two steps changes
// the result.
template <class V, class Q>
void BasicTransformationController<V, Q>::transformation_at(float t, math::Matrix4& destination) const {
  const math::Vector3 position = position_keys ? position_keys->value(t) : default_position;
  // Stored rotation components are only range-checked, so a key need not have unit length;
  // normalizing keeps its length from scaling the matrix.
  const math::Quaternion rotation = rotation_keys ? rotation_keys->value(t).normalized() : default_rotation;
  const math::Vector3 scale = scale_keys ? scale_keys->value(t) : default_scale;
  math::Matrix4 m = m_inverse_base;
  m.scale_by({scale.x, scale.y, scale.z, 1.0f});
  // The conjugate's row-vector matrix: the keys turn the other way round than their own matrix.
  m.multiply_block(rotation.conjugate().rotation_matrix());
  m.translate_by(position);
  if constexpr (applies_base) m.multiply(m_base);
  destination = m;
}

// Takes the span that covers all present curves: ranges 0 to 2 and 1 to 5 give 0 to 5. Without
// curves the start stays 100000 and the end 0, an inverted range. A keyless curve's start, the
// largest float, loses to 100000 and so does not move it. Call this again after a curve is
// exchanged.
template <class V, class Q>
void BasicTransformationController<V, Q>::update_range() {
  float start = 100000.0f;
  float end = 0;
  const auto widen = [&](const auto& curve) {
    if (!curve) return;
    start = std::min(start, curve->range_start());
    end = std::max(end, curve->range_end());
  };
  widen(position_keys);
  widen(rotation_keys);
  widen(scale_keys);
  m_key_range_start = start;
  m_key_range_end = end;
  set_range_start(start);
  set_range_end(end);
}

// The order is the stored form: the two readers below take the curves first and then the fields
// exactly as they are written here.
template <class V, class Q>
void BasicTransformationController<V, Q>::write_curves_and_fields(io::OStream& out) const {
  io::write_value(out, position_keys);
  io::write_value(out, rotation_keys);
  io::write_value(out, scale_keys);
  write_vector3(out, default_position);
  write_key_value(out, default_rotation);
  write_vector3(out, default_scale);
  write_matrix(out, m_base);
}

template <class V, class Q>
void BasicTransformationController<V, Q>::read_curves(io::IStream& in) {
  io::read_value(in, position_keys);
  if (!in.ok()) return;
  io::read_value(in, rotation_keys);
  if (!in.ok()) return;
  io::read_value(in, scale_keys);
}

// Everything is read into locals first, so a failure leaves defaults, base and range as they were;
// curves read before it stay replaced.
template <class V, class Q>
void BasicTransformationController<V, Q>::read_fields(io::IStream& in) {
  math::Vector3 position;
  math::Quaternion rotation;
  math::Vector3 scale;
  math::Matrix4 base;
  read_key_value(in, position);
  read_key_value(in, rotation);
  read_key_value(in, scale);
  read_matrix(in, base);
  if (!in.ok()) return;
  default_position = position;
  default_rotation = rotation;
  default_scale = scale;
  set_base_matrix(base);
  update_range();
}

template class BasicTransformationController<LinearVector3Interpolator, LinearQuaternionInterpolator>;
template class BasicTransformationController<DiscreteVector3Interpolator, DiscreteQuaternionInterpolator>;

void TransformationController::write(io::OStream& out) const {
  Controller::write(out);
  out.write_i32(marker);
  write_curves_and_fields(out);
}

void TransformationController::read(io::IStream& in) {
  Controller::read(in);
  if (!in.ok()) return;
  int32_t m = in.read_i32();
  if (!in.ok()) return;
  // An unknown value means that the data has no marker and these four bytes already belong to the
  // first curve, so the stream steps back over them.
  if (m != -256 && m != -255 && m != marker) {
    in.seek_data(-4, 1);
    m = -256;
  }
  read_curves(in);
  if (!in.ok()) return;
  // This form carries three more curves between the used ones and the fields. They must be read,
  // though unused here, or the fields would be taken from the wrong place.
  if (m == -255) {
    read_and_drop<DiscreteVector3Interpolator>(in);
    if (!in.ok()) return;
    read_and_drop<DiscreteQuaternionInterpolator>(in);
    if (!in.ok()) return;
    read_and_drop<DiscreteVector3Interpolator>(in);
    if (!in.ok()) return;
  }
  read_fields(in);
}

void DiscreteTransformationController::write(io::OStream& out) const {
  Controller::write(out);
  out.write_i32(0);
  write_curves_and_fields(out);
}

void DiscreteTransformationController::read(io::IStream& in) {
  Controller::read(in);
  if (!in.ok()) return;
  // The number is read only to move past it; no form is chosen by its value, unlike in the linear
  // controller.
  in.read_i32();
  if (!in.ok()) return;
  read_curves(in);
  if (!in.ok()) return;
  read_fields(in);
}

}  // namespace varok::g
