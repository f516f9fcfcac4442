#pragma once
// A read-only XML document as a flat map from attribute paths ("language/@lang",
// "campaign/chapter0/@name") to their texts in the ANSI code page. Keys start below the outermost
// element, whose own attributes are keyed by its name. Elements whose name ends in "." are
// numbered per parent ("item.00001", "item.00002"); elements without attributes give no key.
#include <map>
#include <memory>
#include <string>

namespace varok::gleam {

class XmlAttributesReader {
 public:
  XmlAttributesReader();
  // Loads at once; the result is not reported.
  explicit XmlAttributesReader(const char* path);

  // Clears the map and reads the file; false only when it cannot be opened. A damaged file keeps
  // the keys read before the damage; the damage is reported (error log and standard error) with
  // the file and the line unless `report_damage` is false, and error() keeps that text.
  bool load(const std::string& path, bool report_damage = true);
  // The file last loaded, as given.
  const std::string& path() const { return m_path; }
  // Empty unless the last load stopped at damage in its file.
  const std::string& error() const { return m_error; }

  bool exists(const char* key) const;
  bool exists(const std::string& key) const;
  // The text of the key, or the empty text / `missing` when there is none.
  std::string value(const std::string& key) const;
  std::string value(const std::string& key, const std::string& missing) const;

  // The key's text as a float (0, or `fallback`, when the key is missing); a present text that
  // is not a number raises std::domain_error "Cannot convert value to float".
  float float_value(const std::string& key) const { return float_value_or(key, 0); }
  float float_value_or(const std::string& key, float fallback) const;

  // Every key with its text, in key order. Each key is built whole here, so this costs what the
  // keys' texts add up to, which can be many times the file: for going through all keys.
  std::map<std::string, std::string> values() const;

 private:
  // Each element's path is kept once, its keys pointing at it, so that memory follows the file's
  // size and not its depth times its attributes.
  struct Store;

  std::shared_ptr<const Store> m_store;
  std::string m_path;
  std::string m_error;
};

}  // namespace varok::gleam
