#pragma once
// A sound kept on disk in numbered variants ("name_0", "name_1", ... with any extension), one of
// which is played at random each time.
#include <functional>
#include <string>

namespace varok {

// The variants counted from 0 up to the first number without a file; one of them by rand() modulo
// the count. With none, "_0" is asked for all the same, then the base name itself when a file of
// that name exists.
void play_random_sound_variant(const std::string& base);
// The same through the given player (a test's).
void play_random_sound_variant(const std::string& base, const std::function<void(const std::string&)>& play);

}  // namespace varok
