/*
 * Defines the virtual destructor that lets events be destroyed through their base.
 */
#include "src/varok/gleam/events/Event.h"

namespace varok::gleam::events {

Event::~Event() = default;

}  // namespace varok::gleam::events
