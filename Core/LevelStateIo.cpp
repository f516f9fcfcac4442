#include "Core/LevelStateIo.h"

#include <exception>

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
    std::string level;
    in.read_string(level);
    info.level_action_id = core::LevelActionID(StrDup(level), 0);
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

// 2: positions with their three quads in the form of today; a save of an older form does not read.
constexpr uint8_t record_version = 2;
// Far above any level's save; a larger file is damaged.
constexpr size_t max_save_bytes = 64u << 20;

LogCategory& log() {
  static LogCategory category("Core.LevelStateIo", log_error_bit);
  return category;
}

void set_error(std::string* error, const std::string& text) {
  if (error) *error = text;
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
  m_blots.save(out, m_path);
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

bool save_level_file(LevelStateIo& record, std::string* error) {
  const std::string& path = record.path();
  io::MemBuf buffer;
  try {
    io::OStream out(&buffer);
    out.write_header();
    record.write(out);
    if (!out.ok()) throw io::Failure("the level could not be written");
  } catch (const std::exception& e) {
    set_error(error, "level save " + path + ": " + e.what());
    return false;
  }
  if (!create_folder_chain(path)) {
    set_error(error, "level save " + path + ": cannot make the folder: " + platform::error_text(platform::last_error()));
    return false;
  }
  if (!platform::write_file_atomically(path, std::string_view(buffer.data(), buffer.size()))) {
    set_error(error, "level save " + path + ": " + platform::error_text(platform::last_error()));
    return false;
  }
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
  std::string bytes;
  const platform::ReadOutcome outcome = platform::read_regular_file(path, max_save_bytes, bytes);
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
      // or broken) is no fault of the save: it stays where it is and the error goes on.
      if ((in.state() & io::Stream::default_exceptions) == 0) throw;
      reason = e.what();
    }
  } else if (outcome != platform::ReadOutcome::Missing) {
    reason = outcome == platform::ReadOutcome::TooLarge ? "the file is too large"
                                                        : platform::error_text(platform::last_error());
  }
  LevelFileOutcome result = LevelFileOutcome::missing;
  if (!reason.empty()) {
    const std::string aside = gleam::Config::keep_aside(path);
    const std::string text = "damaged level save " + path + ": " + reason + "; the level starts afresh" +
                             (aside.empty() ? std::string("; the file could not be moved aside")
                                            : "; the file is kept as " + aside);
    (log().begin_line() << text).end();
    set_error(error, text);
    result = LevelFileOutcome::damaged;
  }
  record.game().reset();
  return result;
}

namespace {

// The count of objects left needs the game's record alone; the blots come after it.
class UnreadBlots : public core::SavedBlots {
 public:
  void save(io::OStream& /*out*/, const std::string& /*save_path*/) override {}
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
