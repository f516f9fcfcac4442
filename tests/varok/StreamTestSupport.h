#pragma once
// Persisted classes and byte helpers shared by the object-stream tests.
#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "src/varok/AbstractFactory.h"
#include "src/varok/MemBuf.h"
#include "src/varok/PtrRefs.h"
#include "src/varok/Stream.h"

namespace varok::test {

using Bytes = std::vector<unsigned char>;

inline Bytes operator+(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}
inline Bytes u32le(uint32_t v) {
  return Bytes{static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8),
               static_cast<unsigned char>(v >> 16), static_cast<unsigned char>(v >> 24)};
}
inline Bytes text(const std::string& s) { return Bytes(s.begin(), s.end()); }
// uint32 length, then the characters.
inline Bytes name_record(const std::string& s) { return u32le(static_cast<uint32_t>(s.size())) + text(s); }
inline const Bytes& header_bytes() {
  static const Bytes bytes = text("varok::io::Stream") + Bytes{0x02, 0x00, 0x00, 0x00};
  return bytes;
}

// What the action's stream failure says, or "<no failure>" where it throws none.
inline std::string failure_text(const std::function<void()>& action) {
  try {
    action();
  } catch (const io::Failure& e) {
    return e.what();
  }
  return "<no failure>";
}

inline Bytes contents(const io::MemBuf& buffer) {
  return Bytes(buffer.data(), buffer.data() + buffer.size());
}
inline void fill(io::MemBuf& buffer, const Bytes& bytes) {
  buffer.sputn(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  buffer.pubseekpos(0, std::ios_base::in);
}

// Counts live instances so that tests see leaks and double deletes as numbers too.
template <class T>
struct Counted {
  static inline int live = 0;
  Counted() { ++live; }
  Counted(const Counted&) { ++live; }
  Counted& operator=(const Counted&) = default;
  ~Counted() { --live; }
};

// A body of five bytes: version 0 and a uint32.
class GoldenStaticItem : public io::Object, public Counted<GoldenStaticItem> {
 public:
  uint32_t value = 0;
  void write(io::OStream& out) const override { out.write_u8(0).write_u32(value); }
  void read(io::IStream& in) override {
    in.read_u8();
    value = in.read_u32();
  }
};
inline Factory<GoldenStaticItem> golden_static_item_factory("class varok::test::GoldenStaticItem");

// Holds values of every stored kind and links of every kind.
class Node : public io::Object, public Counted<Node> {
 public:
  std::string name;
  std::u16string title;
  std::vector<int32_t> values;
  std::map<std::string, float> weights;
  std::vector<PtrRefsHandle<Node>> children;
  PtrRefsHandle<Node> next;
  Node* parent = nullptr;  // not owned
  std::shared_ptr<GoldenStaticItem> item;
  bool flag = false;
  double ratio = 0.0;

  void write(io::OStream& out) const override {
    out.write_u8(1);
    out.write_string(name);
    out.write_wstring(title);
    io::write_value(out, values);
    io::write_value(out, weights);
    io::write_value(out, children);
    io::write_value(out, next);
    io::write_ptr(out, parent);
    io::write_value(out, item);
    out << flag << ratio;
  }
  void read(io::IStream& in) override {
    in.read_u8();
    in.read_string(name);
    in.read_wstring(title);
    io::read_value(in, values);
    io::read_value(in, weights);
    io::read_value(in, children);
    io::read_value(in, next);
    parent = io::read_ptr<Node>(in);
    io::read_value(in, item);
    in >> flag >> ratio;
  }
};
inline Factory<Node> node_factory("class varok::test::Node");

// Holds a counted handle to itself, then a tail; a stream cut after the handle fails the read
// of an object that its own reference already holds.
class SelfHolder : public io::Object, public Counted<SelfHolder> {
 public:
  PtrRefsHandle<SelfHolder> self;
  uint32_t tail = 0;
  void write(io::OStream& out) const override {
    io::write_value(out, self);
    out.write_u32(tail);
  }
  void read(io::IStream& in) override {
    io::read_value(in, self);
    tail = in.read_u32();
  }
};
inline Factory<SelfHolder> self_holder_factory("struct varok::test::SelfHolder");

// Writes eight bytes and reads four.
class ShortReader : public io::Object, public Counted<ShortReader> {
 public:
  void write(io::OStream& out) const override { out.write_u32(1).write_u32(2); }
  void read(io::IStream& in) override { in.read_u32(); }
};
inline Factory<ShortReader> short_reader_factory("class varok::test::ShortReader");

// Writes one byte and reads four.
class LongReader : public io::Object, public Counted<LongReader> {
 public:
  void write(io::OStream& out) const override { out.write_u8(7); }
  void read(io::IStream& in) override { in.read_u32(); }
};
inline Factory<LongReader> long_reader_factory("class varok::test::LongReader");

// A template instance, named as the stream knows it.
template <class T>
class Holder : public io::Object, public Counted<Holder<T>> {
 public:
  T value{};
  void write(io::OStream& out) const override {
    out.write_u8(0);
    io::write_value(out, value);
  }
  void read(io::IStream& in) override {
    in.read_u8();
    io::read_value(in, value);
  }
};
inline Factory<Holder<float>> holder_float_factory("class varok::test::Holder<float>");
inline Factory<Holder<std::vector<std::string>>> holder_strings_factory(
    "class varok::test::Holder<class std::vector<class std::basic_string<char> > >");

// Writes `count` bytes of a body; the stream calls it unknown when no factory is registered.
class Unregistered : public io::Object {
 public:
  void write(io::OStream& out) const override { out.write_u32(0xDDCCBBAAu); }
  void read(io::IStream& in) override { in.read_u32(); }
};
inline TypeNameRegistration<Unregistered> unregistered_name("class varok::test::Unregistered");

// Writes into a fresh MemBuf (with header unless `raw`) and returns the bytes.
template <class Write>
Bytes write_stream(Write&& write, bool header = true) {
  io::MemBuf buffer;
  io::OStream out(&buffer);
  if (header) out.write_header();
  write(out);
  return contents(buffer);
}

}  // namespace varok::test
