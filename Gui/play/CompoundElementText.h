#pragma once
// The text of a task element that asks for a compound object to be completed: the language
// skin's text of its presentation with the parts installed and the parts in all put in.
#include <map>
#include <string>

namespace varok::game::logic {
class Game;
class MaterialObj;
class TaskElementCompoundComplete;
}  // namespace varok::game::logic

namespace varok::game::gui {

using PlaceholderMap = std::map<std::u16string, std::u16string>;

// The number's decimal text under the name, replacing an earlier entry.
void set_placeholder_number(PlaceholderMap& map, const std::u16string& name, int number);
void set_placeholder_number(PlaceholderMap& map, const char16_t* name, int number);

// The parts set in the installed-parts flags of the object's current state.
int compound_parts_installed(const logic::MaterialObj& obj);
// The parts of the object's current presentation; 0, reported, when it is none or no compound.
int compound_parts_total(logic::MaterialObj& obj);
// Empty, reported, when the level has no object of the element's presentation.
std::u16string compound_element_text(logic::Game& game, const logic::TaskElementCompoundComplete& element);

}  // namespace varok::game::gui
