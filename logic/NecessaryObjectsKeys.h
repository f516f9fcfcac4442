#pragma once
// The generator of the play mode by_keys: groups of objects that share keys. Each group's objects
// go first into the fixed places that already hold objects of the group, then spread evenly over
// the group's candidates in free places; the rest of the markup is filled as usual.
#include <cstdint>
#include <string>
#include <vector>

#include "logic/NecessaryObjects.h"
#include "logic/ObjKeys.h"

namespace varok::game::logic {

struct KeysGroup {
  std::string title_key;
  ObjKeys keys;
  int32_t num = 0;
};

class NecessaryObjectsKeys : public NecessaryObjects {
 public:
  static constexpr const char* type_name = "class varok::game::logic::NecessaryObjectsKeys";

  // The base body; u8 0; u32 count; each group: u8 0, title key, u32 num, keys.
  void write(io::OStream& out) const override;
  void read(io::IStream& in) override;

  bool check_marking(Game& game, const Places& places) override;
  NecessaryObjectsResult& generate_objs(NecessaryObjectsResult& result, Game& game, Places places,
                                        float random_filling_percentage, float not_everpresent_percentage) override;
  bool is_data_correct(const ObjsDataManager& manager) override;
  void write_xml(gleam::xml::NodeList& document, const std::string& path) const override;
  // The base attributes, then every child "group" with "title_key", "num" and key0, key1 ...
  void read_xml(const gleam::xml::NodeList& document, const std::string& path) override;

  std::vector<KeysGroup> groups;
};

// The "group" children of the node (title_key, num, key0, key1 ...), in document order; a group
// without title_key or num is skipped. Persons read their groups task lists the same way.
std::vector<KeysGroup> read_keys_groups(const gleam::xml::Node& node);

// The generator's own kinds throw on write_xml: only the titles kind has an XML writer.
[[noreturn]] void throw_not_implemented();

}  // namespace varok::game::logic
