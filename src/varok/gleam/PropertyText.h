#pragma once
// The text forms of typed look values in the property stores: positions, offsets and sizes as
// "x; y", colours as "r; g; b; a". Reading takes integers, each with an optional sign and
// leading blanks, with exactly one separator character between two of them (any character but a
// blank, a digit or a sign; the writer uses ";"). A text that does not read that way from start
// to end is malformed: it gives nothing rather than the part that happened to read.
#include <optional>
#include <string>
#include <vector>

#include "framework/graphics/Color.h"
#include "src/varok/math/Rect.h"
#include "src/varok/math/Vector.h"

namespace varok::gleam {

// The numbers of the text, or nothing when it is malformed (an empty text included).
std::optional<std::vector<int>> parse_property_numbers(const std::string& text);

std::string format_point_property(const math::Point2<int>& point);
std::string format_dimensions_property(const math::Dimensions2& size);
std::string format_offset_property(const math::Point2<int>& offset);
std::string format_color_property(const Gleam::Color& color);

// Nothing for a malformed text or fewer than two numbers; further numbers are not looked at.
std::optional<math::Point2<int>> parse_point_property(const std::string& text);
std::optional<math::Dimensions2> parse_dimensions_property(const std::string& text);
std::optional<math::Point2<int>> parse_offset_property(const std::string& text);
// Red, green and blue of the first three numbers, alpha of the fourth or 255, each clamped to
// 0..255; a well-formed text of fewer than three numbers is opaque black. Nothing for a malformed
// text.
std::optional<Gleam::Color> parse_color_property(const std::string& text);

// A line on the error log of the property system.
void log_property_error(const std::string& text);
// Logs that a property's text is malformed for its kind and what is done instead.
void report_malformed_property(const std::string& what, const std::string& text, const std::string& instead);

}  // namespace varok::gleam
