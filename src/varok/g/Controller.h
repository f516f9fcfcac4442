#pragma once
// Controllers drive one property of one object over time: each turns the caller's global time
// into a local time (speed, offset, a range and a loop mode) and writes its key frames' value
// at that time into its target. Controlled objects hold a list of them.
#include <cstdint>
#include <limits>
#include <list>

#include "src/varok/PtrRefs.h"
#include "src/varok/Stream.h"
#include "src/varok/g/Interpolators.h"

namespace varok::g {

class Controller : public io::Object {
 public:
  static constexpr uint16_t marker = 0xFF02;
  enum LoopMode : uint32_t { clamp = 0, repeat = 1, ping_pong = 2 };

  Controller() = default;
  // The target becomes its copy within the running deep copy.
  Controller(const Controller& other);
  Controller& operator=(const Controller&) = delete;

  // The controller part; kinds write and read theirs after it.
  void write(io::OStream& out) const override;
  void read(io::IStream& in) override;

  virtual void apply(float global_time) = 0;
  virtual bool query_flag() const { return false; }

  // The local time for the global time (the last one unchanged while disabled).
  float map_time(float global_time);

  io::Object* target() const { return m_target; }
  void set_target(io::Object* target) { m_target = target; }
  bool enabled() const { return m_enabled; }
  void set_enabled(bool enabled) { m_enabled = enabled; }
  bool drop() const { return m_drop; }
  void set_drop(bool drop) { m_drop = drop; }
  uint32_t loop_mode() const { return m_loop_mode; }
  void set_loop_mode(uint32_t mode) { m_loop_mode = mode; }
  float range_start() const { return m_range_start; }
  float range_end() const { return m_range_end; }
  void set_range_start(float start) { m_range_start = start; }
  void set_range_end(float end) { m_range_end = end; }
  float offset() const { return m_offset; }
  float speed() const { return m_speed; }
  void set_timing(float speed, float offset) {
    m_speed = speed;
    m_offset = offset;
  }
  float local_time() const { return m_local_time; }

 private:
  io::Object* m_target = nullptr;
  bool m_enabled = true;
  bool m_drop = false;
  uint32_t m_loop_mode = repeat;
  float m_range_start = 0;
  float m_range_end = std::numeric_limits<float>::infinity();
  float m_offset = 0;
  float m_speed = 1.0f;
  float m_local_time = 0;
};

template <class V>
class LinearController;

// A float property driven by a linear curve, shared with the other controllers of its stream.
template <>
class LinearController<float> : public Controller {
 public:
  using Curve = LinearFloatInterpolator;

  LinearController() = default;
  // Shares the curve.
  LinearController(const LinearController& other) = default;

  void write(io::OStream& out) const override;
  void read(io::IStream& in) override;
  void apply(float global_time) override;
  virtual void set_value(const float& value) = 0;

  const PtrRefsHandle<Curve>& interpolator() const { return m_interpolator; }
  void set_interpolator(PtrRefsHandle<Curve> curve) { m_interpolator = std::move(curve); }
  float default_value() const { return m_default_value; }
  void set_default_value(float value) { m_default_value = value; }
  float key_range_start() const { return m_key_range_start; }
  float key_range_end() const { return m_key_range_end; }
  // The controller's range becomes the curve's stored range (an empty one without a curve).
  void update_range();

 private:
  PtrRefsHandle<Curve> m_interpolator;
  float m_default_value = 0;
  float m_key_range_start = 0;
  float m_key_range_end = 1.0f;
};

// Hands the value to a member function of its target, which must be a C.
template <class C, class V, void (C::*Method)(V)>
class MethodLinearController final : public LinearController<float> {
 public:
  void set_value(const float& value) override {
    if (C* target = dynamic_cast<C*>(this->target())) (target->*Method)(value);
  }
};

class ControlledObjMixin {
 public:
  using Entry = PtrRefsHandle<Controller>;
  using List = std::list<Entry>;

  ControlledObjMixin() = default;
  ControlledObjMixin(const ControlledObjMixin&) = delete;
  ControlledObjMixin& operator=(const ControlledObjMixin&) = delete;
  virtual void remove_controller(const Controller* controller);
  virtual ~ControlledObjMixin() = default;

  const List& controllers() const { return m_controllers; }
  // At the front; the controller's target becomes the owner.
  List::iterator add_controller(Entry controller, io::Object* owner);
  // Front to back; a dropped controller leaves the list on the way.
  void apply_controllers(float global_time, io::Object* owner);
  // u32 count, then each controller as an object record.
  void write_controllers(io::OStream& out) const;
  // Appends in stream order.
  void read_controllers(io::IStream& in);

 protected:
  // The copies of the other's controllers, for the owner (so in the reverse order).
  void copy_controllers(const ControlledObjMixin& other, io::Object* owner);

 private:
  List m_controllers;
};

class ControlledObj : public io::Object, public ControlledObjMixin {
 public:
  ControlledObj() = default;
  ControlledObj(const ControlledObj& other);

  void write(io::OStream& out) const override { write_controllers(out); }
  void read(io::IStream& in) override { read_controllers(in); }
  virtual List::iterator add_controller(Entry controller) {
    return ControlledObjMixin::add_controller(std::move(controller), this);
  }
  virtual void apply_controllers(float global_time) { ControlledObjMixin::apply_controllers(global_time, this); }
};

}  // namespace varok::g
