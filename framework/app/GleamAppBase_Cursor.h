#pragma once
// What the application's cursor types show, and its own two monochrome cursors. The application
// object applies them (GleamAppBase::ApplyCursor); the pictures are ours, drawn in the tables of
// GleamAppBase_Cursor.cpp.
#include <array>
#include <cstdint>

namespace Gleam {

enum class CursorShape {
  Arrow,
  Hand,      // the application's pointing hand
  Dragging,  // the application's open hand
  IBeam,
  NoEntry,
  SizeAll,
  SizeNESW,
  SizeNS,
  SizeNWSE,
  SizeWE,
  Wait,
  None,  // no system cursor: the game draws its own
};

// Widgets and screens set the type by number (0 arrow, 1 hand, 2 dragging, 3 text beam ... 11 and
// 12 none); a number outside the table shows the arrow.
CursorShape CursorShapeForType(int type);

// A 32 x 32 cursor in the Windows monochrome form: rows of 4 bytes from the top, most significant
// bit leftmost; AND 1 with XOR 0 is transparent, AND 0 is black (XOR 0) or white (XOR 1).
struct MonochromeCursor {
  static constexpr int kSize = 32;
  static constexpr int kPlaneBytes = kSize / 8 * kSize;
  std::array<uint8_t, kPlaneBytes> andPlane{};
  std::array<uint8_t, kPlaneBytes> xorPlane{};
  int hotX = 0;
  int hotY = 0;
};

// The pointing hand with its hot spot (11, 4) at the fingertip, and the open hand for dragging
// with its hot spot (15, 10); both a black outline around a white fill.
const MonochromeCursor& HandCursorBitmap();
const MonochromeCursor& DraggingCursorBitmap();

}  // namespace Gleam
