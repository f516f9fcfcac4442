#include "src/varok/g/Controller.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include "src/varok/AbstractFactory.h"
#include "src/varok/Bounded.h"
#include "src/varok/Error.h"

namespace varok::g {

namespace {

void fail(io::IStream& in, const char* text) {
  TextualErrorInfo info(text);
  in.set_state(io::Stream::failbit, &info);
}

// Controllers are stored with a null target; a target object that the stream makes here would
// belong to nobody, so the stream keeps it until it ends and the target stays empty.
io::Object* read_target(io::IStream& in) {
  bool fresh = false;
  io::Object* object = io::read_ptr<io::Object>(in, nullptr, &fresh);
  if (object && fresh) {
    in.object_map().insert(std::shared_ptr<io::Object>(object));
    return nullptr;
  }
  return object;
}

}  // namespace

Controller::Controller(const Controller& other)
    : io::Object(other),
      m_enabled(other.m_enabled),
      m_drop(other.m_drop),
      m_loop_mode(other.m_loop_mode),
      m_range_start(other.m_range_start),
      m_range_end(other.m_range_end),
      m_offset(other.m_offset),
      m_speed(other.m_speed),
      m_local_time(other.m_local_time) {
  // Only a target already copied by the running deep copy is taken: a copy made here would have
  // no owner, and the controlled object sets the target before each application anyway.
  CopyContext* context = current_copy_context();
  if (other.m_target && context) {
    AbstractFactory* factory = nullptr;
    void* copy = context->find_copy(full_address(other.m_target), &factory);
    m_target = copy && factory ? factory->as_object(copy) : nullptr;
  }
}

void Controller::write(io::OStream& out) const {
  out.write_u16(marker);
  out.write_bool(m_enabled);
  out.write_bool(m_drop);
  out.write_u32(0);
  out.write_u32(m_loop_mode);
  out.write_f32(m_range_start).write_f32(m_range_end).write_f32(m_offset).write_f32(m_speed);
}

namespace {

// Seconds of an asset's controller: a clip plays within an hour, and a track without keys keeps
// 100000 s as its start (no key yet), so that much is in; a range may also end never (+inf).
constexpr Range<float> controller_times{0.0f, 100000.0f};
// An offset shifts a clip by at most an hour either way; a speed plays it at most a hundred times
// faster, either way (0 holds it).
constexpr Range<float> controller_offsets{-3600.0f, 3600.0f};
constexpr Range<float> controller_speeds{-100.0f, 100.0f};

void fail_controller(io::IStream& in, const std::string& text) {
  TextualErrorInfo info(text.c_str());
  in.set_state(io::Stream::failbit, &info);
}

}  // namespace

void Controller::read(io::IStream& in) {
  uint16_t m = in.read_u16();
  if (!in.ok()) return;
  if (m < 0xFF00) {
    in.seek_data(-2, 1);
    m = 0xFF00;
  }
  if (m == 0xFF00) {
    const uint32_t enabled = in.read_u32();
    if (!in.ok()) return;
    m_enabled = enabled != 0;
    m_target = read_target(in);
    return;
  }
  const bool enabled = in.read_bool();
  if (!in.ok()) return;
  m_enabled = enabled;
  m_drop = m >= 0xFF02 ? in.read_bool() : false;
  if (!in.ok()) return;
  m_target = read_target(in);
  if (!in.ok()) return;
  const uint32_t loop_mode = in.read_u32();
  // An asset's clip plays within its ends: a time far out (or NaN) would loop for ever or freeze.
  // A controller with no keys to play keeps the largest float as its start, as it writes it.
  const float start = in.read_f32();
  if (in.ok() && start != std::numeric_limits<float>::max() && !controller_times.contains(start))
    fail_controller(in, "controller range start " + std::to_string(start) + " is outside " +
                            range_text(controller_times) + " and is not the keyless start");
  const float end = in.read_f32();
  if (in.ok() && end != std::numeric_limits<float>::infinity() && !controller_times.contains(end))
    fail_controller(in, "controller range end " + std::to_string(end) + " is outside " +
                            range_text(controller_times) + " and is not the endless +inf");
  const float offset = in.read_f32_in(controller_offsets, "controller time offset");
  const float speed = in.read_f32_in(controller_speeds, "controller speed");
  if (!in.ok()) return;
  m_loop_mode = loop_mode;
  m_range_start = start;
  m_range_end = end;
  m_offset = offset;
  m_speed = speed;
}

float Controller::map_time(float global_time) {
  if (!m_enabled) return m_local_time;
  m_local_time = global_time * m_speed + m_offset;
  if (m_loop_mode != clamp && m_range_end != std::numeric_limits<float>::infinity()) {
    const float d = m_range_end - m_range_start;
    if (d <= 0) {
      m_local_time = m_range_start;
    } else {
      const float w = (m_local_time - m_range_start) / d;
      const float f = std::floor(w);
      const float r = w - f;
      // The parity is taken in floating point: a long play over a short range passes more
      // loops than an int holds.
      const bool backwards = m_loop_mode != repeat && std::fmod(f, 2.0f) != 0;
      m_local_time = backwards ? m_range_end - r * d : m_range_start + r * d;
    }
  } else {
    if (m_local_time < m_range_start) m_local_time = m_range_start;
    if (m_local_time > m_range_end) m_local_time = m_range_end;
  }
  return m_local_time;
}

void LinearController<float>::write(io::OStream& out) const {
  Controller::write(out);
  out.write_u8(0);
  io::write_value(out, m_interpolator);
  out.write_f32(m_default_value);
}

void LinearController<float>::read(io::IStream& in) {
  Controller::read(in);
  if (!in.ok()) return;
  in.read_u8();
  if (!in.ok()) return;
  io::read_value(in, m_interpolator);
  if (!in.ok()) return;
  const float value = in.read_f32_in(curve_values, "controller default value");
  if (!in.ok()) return;
  m_default_value = value;
  update_range();
}

void LinearController<float>::update_range() {
  m_key_range_start = std::numeric_limits<float>::max();
  m_key_range_end = 0;
  if (m_interpolator) {
    m_key_range_start = std::min(m_key_range_start, m_interpolator->range_start());
    m_key_range_end = std::max(m_key_range_end, m_interpolator->range_end());
  }
  set_range_start(m_key_range_start);
  set_range_end(m_key_range_end);
}

void LinearController<float>::apply(float global_time) {
  if (!enabled()) return;
  const float t = map_time(global_time);
  set_value(m_interpolator ? m_interpolator->value(t) : m_default_value);
}

void ControlledObjMixin::remove_controller(const Controller* controller) {
  auto at = std::find_if(m_controllers.begin(), m_controllers.end(),
                         [controller](const Entry& e) { return e.get() == controller; });
  if (at != m_controllers.end()) m_controllers.erase(at);
}

ControlledObjMixin::List::iterator ControlledObjMixin::add_controller(Entry controller, io::Object* owner) {
  if (controller) controller->set_target(owner);
  m_controllers.push_front(std::move(controller));
  return m_controllers.begin();
}

void ControlledObjMixin::apply_controllers(float global_time, io::Object* owner) {
  for (auto at = m_controllers.begin(); at != m_controllers.end();) {
    Controller* controller = at->get();
    if (!controller) {
      ++at;
    } else if (controller->drop()) {
      at = m_controllers.erase(at);
    } else {
      controller->set_target(owner);
      controller->apply(global_time);
      ++at;
    }
  }
}

void ControlledObjMixin::write_controllers(io::OStream& out) const {
  out.write_u32(static_cast<uint32_t>(m_controllers.size()));
  for (const Entry& entry : m_controllers) {
    if (!out.ok()) return;
    io::write_ptr<Controller>(out, entry.get());
  }
}

void ControlledObjMixin::read_controllers(io::IStream& in) {
  const int32_t n = in.read_i32();
  if (!in.ok() || n <= 0) return;
  // Each entry takes at least its 4-byte key.
  const int64_t left = in.bytes_left();
  if (left >= 0 && static_cast<int64_t>(n) * 4 > left) {
    fail(in, "controller list: the count exceeds the bytes left");
    return;
  }
  for (int32_t i = 0; i < n; ++i) {
    bool fresh = false;
    Controller* controller = io::read_ptr<Controller>(in, nullptr, &fresh);
    if (controller && fresh) {
      Entry entry(controller);
      in.note_shared_block(full_address(controller), entry.refs());
      m_controllers.push_back(std::move(entry));
    } else if (controller) {
      // Listed again: it shares the count of its first holder, or it belongs to something else.
      PtrRefs* block = in.shared_block_of(full_address(controller));
      if (!block) {
        fail(in, "controller list: a controller that another object owns");
        return;
      }
      m_controllers.emplace_back(controller, block);
    } else {
      m_controllers.emplace_back();
    }
    if (!in.ok()) return;
  }
}

void ControlledObjMixin::copy_controllers(const ControlledObjMixin& other, io::Object* owner) {
  for (const Entry& entry : other.m_controllers) add_controller(clone_shared(entry), owner);
}

ControlledObj::ControlledObj(const ControlledObj& other) : io::Object(other), ControlledObjMixin() {
  copy_controllers(other, this);
}

}  // namespace varok::g
