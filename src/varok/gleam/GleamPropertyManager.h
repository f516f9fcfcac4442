#pragma once
// The property stores of the look values (the common store and the language store), kept in
// properties files of the data folder, and the registry through which holders find them.
//
// A properties file is XML in windows-1251: one element per group path, its properties as
// attributes, numbered elements ("item.") counted per path on reading. Its top-level elements
// stand side by side as the skins name them; when that would not make one well-formed document
// (no element, several, or a lone "root" that is no group of its own) they are wrapped in one
// "root" element, which reading takes away again.
//
// Saving writes the new text through the atomic writer, reads the written file back to check
// that it gives the same groups and values, keeps the previous file as ".bak" and then renames
// the new one over the target, so the target is never missing or half written. Numbered groups
// keep their numbers: empty elements stand for the missing ones. A group whose path would read
// back as another ("item." alone) is not saved. A file that already holds the same text is not
// rewritten. Reading a value registers it in its store without marking the store modified (see
// GleamPropertyHolder), so a run that only reads never writes the data folder.
#include <map>
#include <memory>
#include <string>

#include "src/varok/PropertyManager.h"

namespace varok::gleam {

class GleamPropertyManager : public properties::PropertyManager {
 public:
  GleamPropertyManager();
  // Saves when modified; a failed save has been shown and logged, and the store goes.
  ~GleamPropertyManager() override;

  // Through load_xml and save_xml, so that the base's load_file and save_if_modified read and
  // write properties files.
  bool load(const std::string& path) override;
  void save(const std::string& path) override;

  // Reads the file into the store. A missing file adds nothing and is not an error. A file that
  // exists but cannot be opened or parsed throws std::runtime_error naming the file and the
  // fault, after the store has been made read-only, so that it can never be saved over the file.
  void load_xml(const std::string& path);
  // Writes every group (see above). Any failure (the temporary file cannot be made, written,
  // read back, or renamed over the target) shows "Properties was not saved: " with the file
  // name, logs the reason and throws std::runtime_error; the target and its backup stay as
  // they were.
  void save_xml(const std::string& path);

  // The file text that save_xml writes for the store.
  std::string to_xml() const;
  // Reads properties-file text into the store (the groups it adds are merged as load_xml
  // merges them). False, with the reason in `error`, for text that is not a whole document.
  bool read_xml(const std::string& bytes, const std::string& name, std::string& error);

  // Group path, then property name, then text.
  using GroupValues = std::map<std::string, std::map<std::string, std::string>>;
  // Whether the text, read as a properties file, gives exactly these groups and values. A save
  // asks it of its temporary file before that may replace the target: comparing texts alone
  // would miss a path that reads back as another. False, with the reason in `error` when the
  // text is no whole document (empty when it only reads back otherwise).
  static bool reads_back_as(const std::string& bytes, const std::string& name, const GroupValues& groups,
                            std::string& error);
};

using GleamPropertyManagerPtr = std::shared_ptr<GleamPropertyManager>;
// Stores by identifier, in identifier order.
using PropertyManagerRegistry = std::map<std::string, GleamPropertyManagerPtr>;

inline constexpr const char* common_property_manager_id = "common_property_manager_id";
inline constexpr const char* lang_property_manager_id = "lang_property_manager_id";

std::unique_ptr<PropertyManagerRegistry> init_property_manager_registry();
// Publishes the application's registry, or null; the caller keeps it alive while published.
void set_property_managers(PropertyManagerRegistry* registry);
PropertyManagerRegistry* property_managers();

// Creates a store, registers it under the identifier (releasing a store registered there, which
// saves itself when modified and nothing else holds it) and loads the file into it (an empty
// name loads nothing). A file that cannot be read leaves the store registered, empty and
// read-only, and passes the failure on.
GleamPropertyManagerPtr create_property_manager(PropertyManagerRegistry& registry, const std::string& id,
                                                const std::string& file_name);
// Removes the entry; the store goes (saving itself when modified) when nothing else holds it.
void remove_property_manager(PropertyManagerRegistry& registry, const std::string& id);
GleamPropertyManager* find_property_manager(const PropertyManagerRegistry& registry, const std::string& id);

// The same on the published registry: creating without one throws std::logic_error, the others
// do nothing or give null.
GleamPropertyManagerPtr create_property_manager(const std::string& id, const std::string& file_name);
void remove_property_manager(const std::string& id);
GleamPropertyManager* find_property_manager(const std::string& id);

// Null while no registry is published or the store is absent.
GleamPropertyManager* common_property_manager();
GleamPropertyManager* lang_property_manager();

}  // namespace varok::gleam
