#pragma once
// An ordered set of distinct text keys (byte-wise order), carried by presentations and places.
#include <set>
#include <string>

namespace varok::io {
class IStream;
class OStream;
}  // namespace varok::io

namespace varok::game::logic {

class ObjKeys {
 public:
  void add(const std::string& key) { m_keys.insert(key); }
  bool has(const std::string& key) const { return m_keys.count(key) != 0; }
  bool contains(const ObjKeys& other) const {
    for (const std::string& key : other.m_keys) {
      if (!has(key)) return false;
    }
    return true;
  }
  void clear() { m_keys.clear(); }
  bool empty() const { return m_keys.empty(); }
  size_t size() const { return m_keys.size(); }
  const std::set<std::string>& keys() const { return m_keys; }

  // u8 version 0, u32 count, each key as a string.
  void write(io::OStream& out) const;
  void read(io::IStream& in);

  friend bool operator==(const ObjKeys&, const ObjKeys&) = default;

 private:
  std::set<std::string> m_keys;
};

}  // namespace varok::game::logic
