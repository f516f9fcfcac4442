#pragma once
// A quest collection in the object streams: every quest with its state, sub-quests and dialogs.
#include "src/varok/gleam/quests/Quest.h"

namespace varok::io {
class IStream;
class OStream;
}  // namespace varok::io

namespace varok::gleam::quests {

void write_quests(io::OStream& out, const Quests& quests);
// Empties the collection and reads it anew, logging each quest read with its status. Dialogs
// nested deeper than a document could hold fail the stream.
void read_quests_stream(io::IStream& in, Quests& quests);

}  // namespace varok::gleam::quests
