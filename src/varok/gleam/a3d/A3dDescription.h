#pragma once
// A readable description of an a3d animation, one statement per line ("#" starts a comment),
// from which our own .a3d files are made, and the same form printed back from an animation.
//
//   object                       a new scene object; the lines below belong to it
//   texture NAME  | texture_names NAME...  | blend N | alpha A | discrete
//   vertex X Y Z U V RRGGBBAA-hex colour   | triangle A B C
//   position T X Y Z | rotation T X Y Z W | scale T X Y Z           transformation keys
//   step_position ... | step_rotation ... | step_scale ...         discrete transformation keys
//   alpha_key T A
//   morph_target | target_vertex X Y Z U V COLOUR | morph_triangle A B C
//   morph_key T TARGET | morph_time_key T MORPH_TIME
//   sequence COUNT SECONDS START | switcher COUNT END_TIME | switch_key T N | switch_name NAME
//   channel u_offset|v_offset|u_scale|v_scale|rotation T V      linear texture placement
//   step_channel NAME T V                                        stepped texture placement
//   loop clamp|repeat|ping_pong                                  every controller of the object
//   locator NAME                 a named track; position, rotation, scale and loop apply to it
#include <memory>
#include <string>
#include <string_view>

#include "src/varok/gleam/a3d/Animation.h"

namespace varok::gleam::a3d {

// Null with the line and the reason in `error` when the text is not a description.
std::unique_ptr<Animation> parse_description(std::string_view text, std::string& error);
// The description of what the form can say about the animation.
std::string describe(const Animation& animation);

}  // namespace varok::gleam::a3d
