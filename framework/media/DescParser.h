#pragma once
// The descriptor language's machinery: values (single texts and nested lists), the reader that
// cuts a descriptor file into commands, the tokenizer that splits a command into values, the
// table of named defines and the conversions the command handlers use. The parser knows no
// command itself; a subclass carries each one out in ExecuteCommand.
//
// All text is wide (UTF-16 code units).
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Gleam {

class DataElement {
 public:
  explicit DataElement(bool list) : isList(list) {}
  DataElement(const DataElement&) = default;
  DataElement& operator=(const DataElement&) = delete;
  virtual ~DataElement();
  // A new, independent copy.
  virtual DataElement* Clone() const = 0;

  const bool isList;
};

class SingleDataElementW : public DataElement {
 public:
  SingleDataElementW() : DataElement(false) {}
  explicit SingleDataElementW(std::u16string text) : DataElement(false), value(std::move(text)) {}
  SingleDataElementW(const SingleDataElementW& other) = default;
  DataElement* Clone() const override;

  // The token as cut: quotes kept, escapes resolved.
  std::u16string value;
};

class ListDataElement : public DataElement {
 public:
  ListDataElement() : DataElement(true) {}
  ListDataElement(const ListDataElement& other);
  ~ListDataElement() override;
  DataElement* Clone() const override;
  // Deletes its own elements and takes clones of the other's.
  void CopyFrom(const ListDataElement& other);
  void Clear();

  // Owned.
  std::vector<DataElement*> elements;
};

class DescParserW {
 public:
  // A semicolon outside quotes ends a command.
  static constexpr int kSemicolonEndsCommand = 1;

  DescParserW() = default;
  DescParserW(const DescParserW&) = delete;
  DescParserW& operator=(const DescParserW&) = delete;
  virtual ~DescParserW();

  // Stores the message and returns false.
  virtual bool ReportError(const std::u16string& message);
  // None when the name is not defined. The parser keeps the value.
  virtual DataElement* FindDefine(const std::u16string& name);
  // Element 0 of the list is the command name; false stops the file.
  virtual bool ExecuteCommand(ListDataElement& values) = 0;

  // False when the file cannot be opened (no message) or a command fails.
  bool ReadDescriptorFile(const std::string& path);
  bool ParseCommandText(const std::u16string& text);
  bool Tokenize(const std::u16string& text, ListDataElement& destination, bool expectListEnd);
  bool Tokenize(const std::u16string& text, ListDataElement& destination, bool expectListEnd, size_t& position);

  static bool IsLiteral(const std::u16string& text);
  static std::u16string StripQuotes(const std::u16string& text);
  bool ExpandList(const ListDataElement& source, ListDataElement& destination);
  static std::u16string FormatElement(const DataElement& value);
  bool ResolveString(const DataElement& value, std::u16string& out);
  bool ResolveList(const DataElement& value, ListDataElement& out);
  // What ResolveList would give, without the copy where there is no need for one: the value
  // itself when expanding it changes nothing, the define it names, or `storage` filled by
  // expansion. Null where ResolveList fails. Valid while the value and the defines are.
  const ListDataElement* ResolveListView(const DataElement& value, ListDataElement& storage);
  bool ResolveStringList(const DataElement& value, std::vector<std::u16string>& out);
  bool ResolveIntList(const DataElement& value, std::vector<int>& out);
  bool ResolveDoubleList(const DataElement& value, std::vector<double>& out);

  // Replaces any define of that (upper-cased) name; takes the value.
  void SetDefine(const std::u16string& name, std::unique_ptr<DataElement> value);
  void RemoveDefine(const std::u16string& name);

  // Deeper lists are refused: a damaged file must not exhaust the stack.
  static constexpr int kMaxListDepth = 256;
  // Defines copied into defines grow geometrically, a few bytes a line. Every element that
  // expansion and resolution copy out of defines counts against an allowance of this many
  // elements, plus kExpansionPerChar for every character of command text parsed; beyond it the
  // command fails with "Defines Expand Too Far".
  static constexpr uint64_t kExpansionBase = uint64_t{1} << 16;
  static constexpr uint64_t kExpansionPerChar = 64;
  // Counts the elements of `value` against the allowance; false, with the message reported,
  // when they do not fit.
  bool ChargeExpansion(const DataElement& value);

  int flags = kSemicolonEndsCommand;
  std::u16string errorText;
  // 1-based line on which the command being assembled began; 0 outside a file read.
  int commandLineNumber = 0;
  std::u16string commandText;
  // Keyed by the upper-cased name; values owned.
  std::map<std::u16string, std::unique_ptr<DataElement>> defines;

 private:
  // The list define a value names, its elements charged against the allowance; null where
  // there is no such define (reported) or it is not a list.
  const ListDataElement* NamedListDefine(const std::u16string& name);
  template <typename Number>
  bool ResolveNumberList(const DataElement& value, std::vector<Number>& out,
                         bool (*convert)(const std::u16string&, Number&));
  template <typename Number>
  bool ResolveNumberListByTexts(const DataElement& value, std::vector<Number>& out,
                                bool (*convert)(const std::u16string&, Number&));

  int listDepth = 0;
  uint64_t textParsed = 0;
  uint64_t elementsExpanded = 0;
};

}  // namespace Gleam
