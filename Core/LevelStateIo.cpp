#include "Core/LevelStateIo.h"

#include <exception>
#include <string_view>

#include "logic/Game.h"
#include "logic/TaskList.h"
#include "logic/StreamHelpers.h"
#include "platform/FileSystem.h"
#include "src/varok/Error.h"
#include "src/varok/Folder.h"
#include "src/varok/Log.h"
#include "src/varok/MemBuf.h"
#include "src/varok/Stream.h"
#include "src/varok/gleam/Config.h"
#include "src/varok/gleam/DamagedFiles.h"

namespace varok::game {

namespace gui {

namespace {
constexpr uint8_t level_info_version = 1;

}  // namespace

io::OStream& LevelInfo::write(io::OStream& out, const LevelInfo& info) {
  out.write_u8(level_info_version);
  core::LevelActionID::write(out, info.level_action_id);
  out.write_string(info.level_dir);
  out.write_string(info.level_name);
  return out;
}

LevelInfo LevelInfo::from_name(const std::string& level_name) { return with_id(core::LevelActionID(), level_name); }

LevelInfo LevelInfo::with_id(const core::LevelActionID& action_id, const std::string& level_name) {
  const std::string levels = gleam::app_config().get<std::string>("levels/@dir", "data/logic/levels");
  return LevelInfo{action_id, level_name, levels + "/" + level_name};
}

io::IStream& LevelInfo::read(io::IStream& in, LevelInfo& info) {
  const uint8_t version = in.read_u8();
  if (version == 0) {
    info.level_action_id = core::LevelActionID();
  } else if (version == 1) {
    core::LevelActionID::read(in, info.level_action_id);
  } else {
    // A later form would be misread field by field; a damaged byte is no form at all.
    logic::fail_stream(in, "level information: an unknown form");
    return in;
  }
  in.read_string(info.level_dir);
  in.read_string(info.level_name);
  return in;
}

}  // namespace gui

namespace core {

std::string foul_blot_picture_path(const std::string& save_path) {
  const size_t slash = save_path.find_last_of("/\\");
  const size_t start = slash == std::string::npos ? 0 : slash + 1;
  const size_t dot = save_path.find('.', start);
  return save_path.substr(0, dot == std::string::npos ? save_path.size() : dot) + "_foul_blot.png";
}

}  // namespace core

namespace {

// 2: positions with their three quads in the form of today, the blots after the game's record.
// Saves of the older form carry 1: read as today's form they would misread positions silently,
// so they do not read (kept aside, the level starting afresh), and none of them lacks blots.
constexpr uint8_t record_version = 2;
// Far above any level's save; a larger file is damaged.
constexpr size_t max_save_bytes = 64u << 20;
// A pending file holds a save and a picture of the play area.
constexpr size_t max_pending_bytes = 2 * max_save_bytes;
constexpr std::string_view pending_tag("blotpair", 8);

void report(const std::string& text) {
  static LogCategory category("Core.LevelStateIo", log_error_bit);
  LogLine line = category.begin_line();
  line << text;
  line.end();
}

void set_error(std::string* error, const std::string& text) {
  if (error) *error = text;
}

std::string last_error_text() { return platform::error_text(platform::last_error()); }

std::string pending_path(const std::string& picture_path) { return picture_path + ".pending"; }

// The tag, the save's size as a u64, the save, the picture.
std::string pending_contents(std::string_view save, const std::string& picture) {
  std::string contents(pending_tag);
  for (int i = 0; i < 8; ++i) contents += static_cast<char>(static_cast<uint64_t>(save.size()) >> (8 * i));
  contents.append(save);
  contents += picture;
  return contents;
}

// False when the contents are no pending file (a cut one is never renamed in, so this is damage).
bool parse_pending(std::string_view contents, std::string_view& save, std::string_view& picture) {
  const size_t head = pending_tag.size() + 8;
  if (contents.size() < head || contents.substr(0, pending_tag.size()) != pending_tag) return false;
  uint64_t size = 0;
  for (size_t i = 0; i < 8; ++i) size |= static_cast<uint64_t>(static_cast<uint8_t>(contents[pending_tag.size() + i])) << (8 * i);
  if (size > contents.size() - head) return false;
  save = contents.substr(head, static_cast<size_t>(size));
  picture = contents.substr(head + static_cast<size_t>(size));
  return true;
}

// The picture of a save already in place (none: the older picture goes), then the pending file
// goes. A cut here is finished by the next settling.
bool put_picture_in_place(const std::string& picture_path, std::string_view picture) {
  const bool placed = picture.empty()
                          ? !platform::file_info(picture_path) || platform::delete_file(picture_path)
                          : platform::write_file_atomically(picture_path, picture);
  return placed && platform::delete_file(pending_path(picture_path));
}

// A save's bytes read back as an object stream.
struct SaveBytes {
  io::MemBuf buffer;
  explicit SaveBytes(const std::string& bytes) {
    buffer.sputn(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    buffer.pubseekpos(0, std::ios_base::in);
  }
};

}  // namespace

void LevelStateIo::write(io::OStream& out) const {
  out.write_u8(record_version);
  gui::LevelInfo::write(out, m_info);
  m_game.save(out);
  m_blots.save(out);
}

void LevelStateIo::read(io::IStream& in, logic::GameCreator* creator) {
  if (in.read_u8() != record_version && in.ok()) {
    logic::fail_stream(in, "level save: a form this version does not read");
    return;
  }
  gui::LevelInfo info;
  gui::LevelInfo::read(in, info);
  if (!in.ok()) return;
  // A save found under this level's name that holds another level (copied or renamed by hand)
  // would start the wrong scene under this level's progress.
  const bool other_level =
      m_check_level ? info.level_action_id != m_expected.level_action_id || info.level_dir != m_expected.level_dir
                    : !m_info.level_dir.empty() && gui::level_info_dir_differs(m_info, info);
  if (other_level) {
    logic::fail_stream(in, "level save: of another level");
    return;
  }
  m_info = std::move(info);
  if (creator) {
    m_game.init(*creator, &in);
  } else {
    m_game.load(in, false);
  }
  m_blots.restore(in, m_path);
}

std::string saved_game_path(const std::string& player_folder, const std::string& level_id) {
  if (level_id.empty() || level_id == "." || level_id == ".." ||
      level_id.find_first_of("/\\") != std::string::npos || level_id.find('\0') != std::string::npos) {
    return std::string();
  }
  return player_folder + "/level_" + level_id;
}

bool core::settle_blot_picture(const std::string& save_path) {
  const std::string picture_path = core::foul_blot_picture_path(save_path);
  const std::string pending = pending_path(picture_path);
  std::string contents;
  const platform::ReadOutcome outcome = platform::read_regular_file(pending, max_pending_bytes, contents);
  if (outcome == platform::ReadOutcome::Missing) return true;
  std::string_view staged_save;
  std::string_view picture;
  if (outcome == platform::ReadOutcome::Read && parse_pending(contents, staged_save, picture)) {
    std::string save;
    if (platform::read_regular_file(save_path, max_save_bytes, save) == platform::ReadOutcome::Read &&
        save == staged_save) {
      if (put_picture_in_place(picture_path, picture)) return true;
      report("level save " + save_path + ": its blot picture could not be put in place: " + last_error_text());
      return false;
    }
  }
  // Cut before its save was renamed in: the older save and picture stand together.
  if (!platform::delete_file(pending))
    report("level save " + save_path + ": " + pending + " could not be deleted: " + last_error_text());
  return true;
}

bool save_level_file(LevelStateIo& record, std::string* error) {
  const std::string& path = record.path();
  io::MemBuf buffer;
  std::string picture;
  try {
    io::OStream out(&buffer);
    out.write_header();
    record.write(out);
    if (!out.ok()) throw io::Failure("the level could not be written");
    picture = record.blots().picture_file();
  } catch (const std::exception& e) {
    set_error(error, "level save " + path + ": " + e.what());
    return false;
  }
  if (!create_folder_chain(path)) {
    set_error(error, "level save " + path + ": cannot make the folder: " + last_error_text());
    return false;
  }
  // The pending file below would replace one that a save on disk still needs.
  if (!core::settle_blot_picture(path)) {
    set_error(error, "level save " + path + ": the blot picture of the save before is not in place");
    return false;
  }
  const std::string_view bytes(buffer.data(), buffer.size());
  const std::string picture_path = core::foul_blot_picture_path(path);
  const std::string pending = pending_path(picture_path);
  if (!platform::file_info(path)) {
    // No save to keep (the usual case: a level's save goes when it is read): the picture goes in
    // place, or an older one goes, before the save, whose rename is then the one moment the pair
    // changes. A cut before it leaves a picture that no save names, which the next save replaces.
    const bool placed = !picture.empty() ? platform::write_file_atomically(picture_path, picture)
                                         : !platform::file_info(picture_path) || platform::delete_file(picture_path);
    if (!placed || !platform::write_file_atomically(path, bytes)) {
      set_error(error, "level save " + path + ": " + last_error_text());
      return false;
    }
    return true;
  }
  // With no picture to write and none to remove, the save alone is the pair.
  const bool with_picture = !picture.empty() || platform::file_info(picture_path).has_value();
  if (with_picture && !platform::write_file_atomically(pending, pending_contents(bytes, picture))) {
    set_error(error, "level save " + path + ": " + pending + ": " + last_error_text());
    return false;
  }
  if (!platform::write_file_atomically(path, bytes)) {
    const std::string reason = last_error_text();
    if (with_picture) platform::delete_file(pending);
    set_error(error, "level save " + path + ": " + reason);
    return false;
  }
  // The save is in: its picture follows now or, after a cut, at the next settling.
  if (with_picture && !put_picture_in_place(picture_path, picture))
    report("level save " + path + ": its blot picture waits in " + pending + ": " + last_error_text());
  return true;
}

bool core::delete_level_save(const std::string& save_path) {
  // The save goes first: a cut after it leaves a picture that belongs to no save.
  if (platform::file_info(save_path) && !platform::delete_file(save_path)) return false;
  const std::string picture_path = core::foul_blot_picture_path(save_path);
  for (const std::string& file : {picture_path, pending_path(picture_path)})
    if (platform::file_info(file)) platform::delete_file(file);
  return true;
}

LevelFileOutcome start_level(LevelStateIo& record, logic::GameCreator& creator, std::string* error) {
  const LevelFileOutcome result = restore_level_file(record, creator, error);
  if (result == LevelFileOutcome::restored) return result;
  record.game().init(creator);
  record.blots().reset_count();
  return result;
}

LevelFileOutcome restore_level_file(LevelStateIo& record, logic::GameCreator& creator, std::string* error) {
  const std::string& path = record.path();
  core::settle_blot_picture(path);
  std::string bytes;
  const platform::ReadOutcome outcome = platform::read_regular_file(path, max_save_bytes, bytes);
  const auto begin_afresh = [&record, error](const std::string& text, LevelFileOutcome result) {
    report(text);
    set_error(error, text);
    record.game().reset();
    return result;
  };
  std::string reason;
  if (outcome == platform::ReadOutcome::Read) {
    SaveBytes save(bytes);
    io::IStream in(&save.buffer);
    try {
      in.read_header();
      record.read(in, &creator);
      if (!in.ok()) throw io::Failure("the level could not be read");
      return LevelFileOutcome::restored;
    } catch (const std::exception& e) {
      // Only a save that does not read is damaged. Anything else (the level's own files missing
      // or broken) is no fault of the save: it stays where it is for a later start.
      if ((in.state() & io::Stream::default_exceptions) == 0) {
        return begin_afresh("level save " + path + ": the level could not start from it: " + e.what() +
                                "; the level starts afresh and the save stays",
                            LevelFileOutcome::kept);
      }
      reason = e.what();
    }
  } else if (outcome == platform::ReadOutcome::NotRegular) {
    // Not a file that a save wrote: nothing to keep aside, and the next save fails and says so.
    gleam::tell_damaged_file({path, std::string(), "not a regular file"});
    return begin_afresh("damaged level save " + path + ": not a regular file; the level starts afresh",
                        LevelFileOutcome::damaged);
  } else if (outcome != platform::ReadOutcome::Missing) {
    reason = outcome == platform::ReadOutcome::TooLarge ? "the file is too large" : last_error_text();
  }
  if (reason.empty()) {
    record.game().reset();
    return LevelFileOutcome::missing;
  }
  const std::string aside = gleam::Config::keep_aside(path);
  gleam::tell_damaged_file({path, aside, reason});
  return begin_afresh("damaged level save " + path + ": " + reason + "; the level starts afresh" +
                          (aside.empty() ? std::string("; the file could not be moved aside")
                                         : "; the file is kept as " + aside),
                      LevelFileOutcome::damaged);
}

namespace {

// The count of objects left needs the game's record alone; the blots come after it.
class UnreadBlots : public core::SavedBlots {
 public:
  void save(io::OStream& /*out*/) override {}
  std::string picture_file() override { return std::string(); }
  void restore(io::IStream& /*in*/, const std::string& /*save_path*/) override {}
  void reset_count() override {}
};

}  // namespace

int32_t saved_game_objs_left(const std::string& path) {
  std::string bytes;
  if (platform::read_regular_file(path, max_save_bytes, bytes) != platform::ReadOutcome::Read) return -1;
  SaveBytes save(bytes);
  io::IStream in(&save.buffer);
  try {
    in.read_header();
    gui::LevelInfo info;
    logic::Game game;
    UnreadBlots blots;
    LevelStateIo record(info, game, blots, path);
    record.read(in, nullptr);
    if (!in.ok() || !game.task_list()) return -1;
    return static_cast<int32_t>(game.task_list()->objs_left_num());
  } catch (const std::exception&) {
    return -1;
  }
}

}  // namespace varok::game
