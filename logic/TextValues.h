#pragma once
// Integer and float pairs as the level documents write them: two numbers joined by ";" when
// read, by "; " when written.
#include <string>

#include "logic/ObjDrawingParams.h"

namespace varok::game::logic {

// The leading integer of the text as x and the leading integer after the first ";" as y (0 when
// there is no ";"). With `report`, a text without ";" is reported.
Vector2I string_to_vector2i(const std::string& text, bool report = true);
// The same with decimal numbers, without a report.
Vector2F string_to_vector2f(const std::string& text);
std::string vector2i_to_str(const Vector2I& v);
// The leading decimal number of the text (0 when there is none), in the C locale.
float leading_float(const std::string& text);
int leading_int(const std::string& text);

}  // namespace varok::game::logic
