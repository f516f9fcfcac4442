#pragma once
// A readable form of a level's markup, for the demo levels and the tests: one record per line,
// "key=value" fields separated by blanks (values hold no blanks), "#" starts a comment.
//
//   next_id 3
//   place id=0 obj=apple shadow=apple_sh shift=0;0 parent= light=0 prize=-1 contour=1 always=0 keys=red,round
//   pos window=0 plane=0 x=100 y=200 level=3 placed=1 light_file=lamp.png
//   quad of=image angle=0 scale=1 corners=-64;-64,64;-64,64;64,-64;64 size=128;128 pivot=0.5;0.5
//        mirror_x=0 mirror_y=0 sized=1 values=0,0,0,0,0,0,0,0 flag=0 block=000000000000000000000000
//   current id=chest name=chest_dyn locked=1 key=key_gold mini_game_type= mini_game_id=
//   state place=-1 presentation=chest_closed separate=0
//   pos window=0 plane=0 x=40 y=500 level=0 placed=1
//   movement positions=0:40:500,0.5:20:480 angles= alphas=0:1,0.5:0.5
//   document id=chest ...   (the document list, with its own states)
//
// A "pos" line belongs to the place or state above it; a place takes any number, a state one.
// A "movement" line gives the state above it its transition curves: keys "time:value" (for
// positions "time:x:y") separated by commas. The "quad" lines (of the image, shadow or light)
// below a position set its quads; a quad or a field left out keeps its default, and the light
// file name is empty without "light_file".
#include <stdexcept>
#include <string>

#include "logic/LevelMarking.h"

namespace varok::game::logic::tools {

// Fills the places, both description lists and the counter; throws std::runtime_error naming
// the line on text it cannot read.
void parse_markup_text(const std::string& text, LevelMarking& marking);
// The readable form of the places, the current and document lists and the counter.
std::string format_markup_text(const LevelMarking& marking, bool saved_lists);

}  // namespace varok::game::logic::tools
