#pragma once
// An ordered set of distinct text keys (byte-wise order) that presentations, places, group task
// lists and the keys-mode generator share.
#include <memory>
#include <set>
#include <string>

namespace varok::io {
class IStream;
class OStream;
}  // namespace varok::io

namespace varok::game::logic {

class ObjKeys {
 public:
  using Set = std::set<std::string>;

  ObjKeys();
  ObjKeys(const ObjKeys& other);
  ObjKeys& operator=(const ObjKeys& other);
  ObjKeys(ObjKeys&&) noexcept;
  ObjKeys& operator=(ObjKeys&&) noexcept;
  ~ObjKeys();

  void add(const std::string& key);
  bool has(const std::string& key) const;
  // Whether every key of the other set is in this one (true for an empty other set).
  bool contains(const ObjKeys& other) const;
  bool operator==(const ObjKeys& other) const;
  void clear();
  bool empty() const { return m_keys->empty(); }
  size_t size() const { return m_keys->size(); }
  const Set& keys() const { return *m_keys; }

  // The stream body: version byte 0, then the count and the texts (write_body / read_body).
  void write(io::OStream& out) const;
  void read(io::IStream& in);
  // Without the version byte (the campaign's records use this form).
  void write_body(io::OStream& out) const;
  void read_body(io::IStream& in);

  // "Dumping keys..." and one key per line on the log category "Logic.KeysHolder".
  void dump() const;

 private:
  std::unique_ptr<Set> m_keys;
};

}  // namespace varok::game::logic
