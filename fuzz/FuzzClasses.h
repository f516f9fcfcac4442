#pragma once
// Persisted classes of the object-stream fuzz target and its seed writer: sharing through
// counted handles and shared pointers, containers, strings, nested and polymorphic objects and
// raw blocks. Ownership is only ever through handles; plain pointers never own, so a damaged
// stream can leave objects unowned but never owned twice. Every instance is tracked, so that
// the target can free what a damaged stream left behind.
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "src/varok/AbstractFactory.h"
#include "src/varok/Allocator.h"
#include "src/varok/PtrRefs.h"
#include "src/varok/Stream.h"

namespace varok::fuzz {

class Tracked : public io::Object {
 public:
  Tracked() { live().insert(this); }
  Tracked(const Tracked&) = delete;
  Tracked& operator=(const Tracked&) = delete;
  ~Tracked() override { live().erase(this); }

  static std::set<Tracked*>& live() {
    static std::set<Tracked*> objects;
    return objects;
  }
  // Lets go of every handle the object holds. Releasing may destroy the object itself, so the
  // handles are moved out first and released after the last use of the object.
  virtual void drop_links() {}
};
inline TypeNameRegistration<Tracked> tracked_name("class varok::fuzz::Tracked");

class Leaf : public Tracked {
 public:
  uint32_t value = 0;
  std::string label;

  void write(io::OStream& out) const override {
    out.write_u8(1).write_u32(value).write_string(label);
  }
  void read(io::IStream& in) override {
    uint8_t version = in.read_u8();
    value = in.read_u32();
    if (version >= 1) in.read_string(label);
  }
};
inline Factory<Leaf> leaf_factory("class varok::fuzz::Leaf");

// Owns the raw block it read first; a back-reference only points at one.
class Blob : public Tracked {
 public:
  std::vector<uint8_t> data;  // what is written
  void* block = nullptr;      // what was read
  bool owns_block = false;

  ~Blob() override {
    if (owns_block) Allocator::free(block);
  }
  void write(io::OStream& out) const override {
    out.write_u8(0);
    out.write_shared_block(data.data(), static_cast<uint32_t>(data.size()), "unsigned char");
  }
  void read(io::IStream& in) override {
    in.read_u8();
    io::IStream::BlockRead info;
    block = in.read_shared_block(nullptr, &info);
    owns_block = block && info.fresh;
  }
};
inline Factory<Blob> blob_factory("class varok::fuzz::Blob");

class Node : public Tracked {
 public:
  uint8_t version = 2;
  std::string name;
  std::u16string title;
  std::vector<int32_t> values;
  std::map<std::string, float> weights;
  std::list<std::string> tags;
  std::set<uint16_t> ids;
  std::vector<PtrRefsHandle<Node>> children;
  PtrRefsHandle<Node> next;
  PtrRefsHandle<Tracked> any;
  Node* parent = nullptr;  // not owned
  std::shared_ptr<Leaf> leaf;
  std::weak_ptr<Leaf> seen;
  Tracked* extra = nullptr;  // not owned; version 2 and later

  void write(io::OStream& out) const override {
    out.write_u8(version);
    out.write_string(name);
    out.write_wstring(title);
    io::write_value(out, values);
    io::write_value(out, weights);
    io::write_value(out, tags);
    io::write_value(out, ids);
    io::write_value(out, children);
    io::write_value(out, next);
    io::write_value(out, any);
    io::write_ptr(out, parent);
    io::write_value(out, leaf);
    io::write_value(out, seen);
    if (version >= 2) io::write_ptr(out, extra);
  }
  void read(io::IStream& in) override {
    version = in.read_u8();
    in.read_string(name);
    in.read_wstring(title);
    io::read_value(in, values);
    io::read_value(in, weights);
    io::read_value(in, tags);
    io::read_value(in, ids);
    io::read_value(in, children);
    io::read_value(in, next);
    io::read_value(in, any);
    parent = io::read_ptr<Node>(in);
    io::read_value(in, leaf);
    io::read_value(in, seen);
    if (version >= 2) extra = io::read_ptr<Tracked>(in);
  }
  void drop_links() override {
    auto dropped_children = std::move(children);
    auto dropped_next = std::move(next);
    auto dropped_any = std::move(any);
    auto dropped_leaf = std::move(leaf);
    children.clear();
  }
};
inline Factory<Node> node_factory("class varok::fuzz::Node");

// What the target reads after the header: a command byte, then the value it names.
namespace command {
constexpr uint8_t handles = 0;      // std::vector<PtrRefsHandle<Tracked>>
constexpr uint8_t shared_leaf = 1;  // std::shared_ptr<Leaf>
constexpr uint8_t weak_leaf = 2;    // std::weak_ptr<Leaf>
constexpr uint8_t object = 3;       // a plain object record (not owned)
constexpr uint8_t block = 4;        // a raw block record
constexpr uint8_t given_leaf = 5;   // an object record read with the Leaf factory
constexpr uint8_t count = 6;
}  // namespace command

// The first byte of an input chooses how it is read.
namespace mode {
constexpr uint8_t blind_buffer = 1;   // a buffer that cannot tell its size, not a MemBuf
constexpr uint8_t no_exceptions = 2;  // exception mask 0
constexpr uint8_t skip_unknown = 4;   // exception mask without the object-error bit
}  // namespace mode

}  // namespace varok::fuzz
