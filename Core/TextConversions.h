#pragma once
// Turning skin, configuration and document texts into values: number triples in their "x;y;z"
// text form (the pairs and the name tables are the object documents' own, in logic/XmlValues.h),
// the tip-type names, the parts of a file path, and the publisher folder that the logos, the
// menus and the credits choose their pictures by.
#include <string>
#include <string_view>

#include "logic/XmlValues.h"
#include "src/varok/math/Vector.h"

namespace varok::game::core {

using logic::enum_name_by_index;
using logic::string_table_index;
using logic::string_to_ints3;
using logic::string_to_vector2f;
using logic::string_to_vector2i;

using Vector3F = math::Vector3;

// "x;y;z" as floats; a part without its ";" reads 0. No report.
Vector3F string_to_vector3f(std::string_view text);

// The kinds of the skin's tip data, in index order.
inline constexpr const char* tip_type_names[] = {"stars_by_contour", "loupe"};
inline constexpr int tip_types_count = 2;
// An unknown name is reported and gives tip_types_count.
int tip_type_index(std::string_view name);

// "\" and "/" both end a folder. The folder with its last separator (empty without one).
std::string path_directory(std::string_view path);
// Everything after the last separator.
std::string file_name_of_path(std::string_view path);
// The file name without its extension.
std::string path_without_extension(std::string_view path);
// The extension with its dot; empty when the file name has no dot.
std::string path_extension(std::string_view path);

}  // namespace varok::game::core

namespace varok::game::gui {

// "data/publisher.xml", attribute path/@folder, in lower case. Only a non-empty answer is kept, so
// a missing file or attribute is looked for again at every call.
std::string publisher_folder();
// Forgets the kept answer (tests start the program in several folders).
void forget_publisher_folder();

}  // namespace varok::game::gui
