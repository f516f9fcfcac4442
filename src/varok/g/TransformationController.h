#pragma once
// The placement of one object of an animation: a position, a rotation and a scale, each from key
// frames or from a fixed default, taken through the inverse of a base matrix. The linear kind
// blends its keys; the discrete kind steps through them and applies the base again at the end.
// Their owners hold and store them inline, so they have no factory.
#include <cstdint>

#include "src/varok/PtrRefs.h"
#include "src/varok/g/Controller.h"
#include "src/varok/g/Interpolators.h"
#include "src/varok/math/Matrix4.h"

namespace varok::g {

template <class Vector3Curve, class QuaternionCurve>
class BasicTransformationController : public Controller {
 public:
  BasicTransformationController() = default;
  // Shares the curves; the inverse base is computed anew.
  BasicTransformationController(const BasicTransformationController& other);

  void apply(float global_time) override;
  // The transformation at a local time; the controller is left as it was.
  void transformation_at(float t, math::Matrix4& destination) const;
  const math::Matrix4& base_matrix() const { return m_base; }
  void set_base_matrix(const math::Matrix4& base);
  const math::Matrix4& result() const { return m_result; }
  // The controller's range becomes the span of the held curves' stored ranges (100000 to 0
  // without any).
  void update_range();
  float key_range_start() const { return m_key_range_start; }
  float key_range_end() const { return m_key_range_end; }

  PtrRefsHandle<Vector3Curve> position_keys;
  PtrRefsHandle<QuaternionCurve> rotation_keys;
  PtrRefsHandle<Vector3Curve> scale_keys;
  math::Vector3 default_position;
  math::Quaternion default_rotation = math::Quaternion::identity();
  math::Vector3 default_scale{1, 1, 1};

 protected:
  void write_curves_and_fields(io::OStream& out) const;
  void read_curves(io::IStream& in);
  // The defaults and the base, then the inverse base and the range.
  void read_fields(io::IStream& in);

 private:
  static constexpr bool applies_base = std::is_same_v<Vector3Curve, DiscreteVector3Interpolator>;

  float m_key_range_start = 0;
  float m_key_range_end = 1.0f;
  math::Matrix4 m_result;
  math::Matrix4 m_base;
  math::Matrix4 m_inverse_base;
};

class TransformationController final
    : public BasicTransformationController<LinearVector3Interpolator, LinearQuaternionInterpolator> {
 public:
  static constexpr int32_t marker = -254;
  void write(io::OStream& out) const override;
  // Also the two older forms: without marker (-256), and -255, which carried three discrete
  // curves more that are dropped.
  void read(io::IStream& in) override;
};

class DiscreteTransformationController final
    : public BasicTransformationController<DiscreteVector3Interpolator, DiscreteQuaternionInterpolator> {
 public:
  void write(io::OStream& out) const override;
  void read(io::IStream& in) override;
};

extern template class BasicTransformationController<LinearVector3Interpolator, LinearQuaternionInterpolator>;
extern template class BasicTransformationController<DiscreteVector3Interpolator, DiscreteQuaternionInterpolator>;

}  // namespace varok::g
