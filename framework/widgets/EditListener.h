#pragma once
// What an edit field asks and tells its owner. The three filters are asked on every edit and
// default to accepting; the owner refuses what it must not take.
#include <string>

namespace Gleam {

class EditListener {
 public:
  virtual ~EditListener() = default;

  // Return was pressed.
  virtual void OnEditText(int /*id*/, const std::u16string& /*text*/) {}
  // A key that is not a letter (letters come again as characters).
  virtual bool AcceptsKey(int /*id*/, int /*virtualKey*/) { return true; }
  virtual bool AcceptsChar(int /*id*/, char16_t /*character*/) { return true; }
  // The whole text as the edit would leave it; refusing undoes the edit.
  virtual bool AcceptsText(int /*id*/, const std::u16string& /*text*/) { return true; }
};

}  // namespace Gleam
