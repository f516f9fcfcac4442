#pragma once
// The logos every run opens with, chosen by the publisher: each fades in, holds and fades out,
// and a click or a key ends the whole sequence. The screen pops itself once the sequence is over
// and it is the top screen, and then calls its callback once. It lives in one module-wide place
// from its push until it is destroyed, which its creator does once the next screens stand.
#include <functional>
#include <string>

namespace varok::gleam {
class ScreenSystem;
}
namespace varok::screens {
class Screen;
}

namespace varok::game::gui {

// Makes the logo screen (replacing one made before) and queues its push.
void show_logo_screen(gleam::ScreenSystem& system, std::function<void()> callback);
// Deletes the logo screen, when there is one; its callback is not called.
void destroy_logo_screen();
// The logo screen from its making until it is destroyed, popped or not; null otherwise.
const screens::Screen* current_logo_screen();
// Whether the logo screen has drawn a frame (the start-up timing waits for the first one).
bool logo_screen_drawn();
// The pictures it shows, in order, for a publisher id.
const char* const* logo_files(const std::string& publisher);

}  // namespace varok::game::gui
