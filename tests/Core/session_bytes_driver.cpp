// Writes what session_bytes.py reads with struct:
//
//   stats <out>              -> the statistics file of a session with the sample statistics, as the
//                               application writes it (stream header, u8 0, the session's part)
//   level_info <out>         -> the sample level information (version 1)
//   reread_level_info <in> <out> -> reads a level information and writes it again
#include <iostream>
#include <string>

#include "Core/LevelStateIo.h"
#include "Core/ProfilesList.h"
#include "Core/Session.h"
#include "src/varok/FStream.h"
#include "src/varok/Stream.h"
#include "support/CheckDriver.h"

using namespace varok::game;

namespace {

void sample_stats(core::Session& session) {
  core::ProgressRecord& record = session.stats_record();
  record.flag = true;
  record.entries[0].value = 7;
  record.entries[2].values = {1, -2, 3};
  record.entries[5].text = "harbour";
  record.set_float_entry(1.5f);
  record.count = 3;
  record.bonus_count = -4;
  record.bonus_time = 0.25f;
  session.stats_records()["relaxed"].count = 1;
  session.stats_records()["a"].entries[11].text = "z";
}

}  // namespace

VAROK_CHECK_DRIVER(session_bytes_driver) {
  const std::string command = argc > 1 ? argv[1] : "";
  try {
    if (command == "stats" && argc == 3) {
      core::ProfilesList profiles;
      core::SingleSession session(profiles, "");
      sample_stats(session);
      // The file stream writes the stream header itself.
      varok::io::OFStream out(argv[2]);
      out.write_u8(0);
      session.write_stats(out);
      return out.ok() ? 0 : 1;
    }
    if (command == "level_info" && argc == 3) {
      varok::io::OFStream out(argv[2]);
      gui::LevelInfo::write(out, gui::LevelInfo{{varok::StrDup("0;3"), 4}, "garden", "data/logic/levels/garden"});
      return out.ok() ? 0 : 1;
    }
    if (command == "reread_level_info" && argc == 4) {
      varok::io::IFStream in(argv[2]);
      gui::LevelInfo info;
      gui::LevelInfo::read(in, info);
      varok::io::OFStream out(argv[3]);
      gui::LevelInfo::write(out, info);
      return in.ok() && out.ok() ? 0 : 1;
    }
  } catch (const std::exception& e) {
    std::cerr << e.what() << "\n";
    return 1;
  }
  std::cerr << "usage: session_bytes_driver stats|level_info <out> | reread_level_info <in> <out>\n";
  return 2;
}
