#include "Core/RestartCopy.h"

#include <set>
#include <vector>

#include "Core/CampaignPlayer.h"
#include "Core/LevelStateIo.h"
#include "Core/ResultsManager.h"
#include "Core/StreamFile.h"
#include "platform/FileSystem.h"
#include "src/varok/Error.h"
#include "src/varok/Folder.h"
#include "src/varok/Log.h"
#include "src/varok/Stream.h"

namespace varok::game::core {

namespace {

constexpr const char* snapshot_name = "player_data.dat";
// A player record is far smaller; a larger snapshot is damaged.
constexpr size_t max_snapshot_bytes = 16u << 20;

LogCategory& restart_log() {
  static LogCategory category("Core.RestartCopy", log_error_bit);
  return category;
}

bool report_restart(const std::string& text) {
  (restart_log().begin_line() << text).end();
  return false;
}

std::string file_name_of(const std::string& path) {
  const size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The names of the regular files of a folder; an unreadable or missing folder has none.
std::vector<std::string> files_of(const std::string& folder) {
  std::vector<std::string> names;
  for (const platform::FolderEntry& entry : platform::list_folder(folder + "/*.*")) {
    if (!entry.info.folder && entry.name != "." && entry.name != "..") names.push_back(entry.name);
  }
  return names;
}

}  // namespace

RestartPaths restart_paths(const std::string& player_folder, const std::string& level_id, const ResultsManager& results) {
  RestartPaths paths;
  // The autosave's rule for a level id that names a file in the player's folder holds here too.
  if (player_folder.empty() || game::saved_game_path(player_folder, level_id).empty()) return paths;
  paths.player_folder = player_folder;
  paths.restart_folder = player_folder + "/restart_for_" + level_id;
  paths.player_snapshot = paths.restart_folder + "/" + snapshot_name;
  if (!results.path().empty()) paths.results_copy = paths.restart_folder + "/" + file_name_of(results.path());
  paths.new_folder = player_folder + "/restart_new_" + level_id;
  paths.old_folder = player_folder + "/restart_old_" + level_id;
  paths.gone_folder = player_folder + "/restart_gone_" + level_id;
  return paths;
}

bool copy_file_whole(const std::string& from, const std::string& to) {
  const std::optional<std::string> bytes = platform::read_whole_file(from);
  return bytes && platform::write_file_atomically(to, *bytes);
}

void settle_restart_copy(const RestartPaths& paths) {
  if (paths.restart_folder.empty()) return;
  if (platform::file_info(paths.new_folder) && !delete_folder_tree(paths.new_folder))
    report_restart("restart copy: cannot delete " + paths.new_folder);
  if (platform::file_info(paths.gone_folder) && !delete_folder_tree(paths.gone_folder))
    report_restart("restart copy: cannot delete " + paths.gone_folder);
  if (!platform::file_info(paths.old_folder)) return;
  // Cut between the two renames: the previous copy is the whole one.
  if (!platform::file_info(paths.restart_folder)) {
    if (!platform::move_file(paths.old_folder, paths.restart_folder))
      report_restart("restart copy: cannot put back " + paths.old_folder);
    platform::flush_folder(paths.player_folder);
    return;
  }
  if (!delete_folder_tree(paths.old_folder)) report_restart("restart copy: cannot delete " + paths.old_folder);
}

bool save_restart_copy(const RestartPaths& paths, const CampaignPlayer& player, ResultsManager& results) {
  if (paths.restart_folder.empty()) return false;
  settle_restart_copy(paths);
  // Every file of the copy goes into a folder that no restore reads, and only the rename of that
  // folder, once all of it is on the disk, makes it the copy.
  const std::string& folder = paths.new_folder;
  if (!create_path(folder + "/")) return report_restart("restart copy: cannot make " + folder);
  bool ok = true;
  for (const std::string& name : files_of(paths.player_folder)) {
    if (!copy_file_whole(paths.player_folder + "/" + name, folder + "/" + name)) {
      ok = report_restart("restart copy: cannot copy " + name + " into " + folder);
    }
  }
  std::string error;
  if (!write_stream_file(folder + "/" + snapshot_name, [&player](io::OStream& out) { player.write(out); }, error)) {
    ok = report_restart("restart copy: " + error);
  }
  if (!paths.results_copy.empty()) {
    if (!platform::file_info(results.path())) {
      results.save_now();
      VAROK_EXPECT(platform::file_info(results.path()));
    }
    if (!copy_file_whole(results.path(), folder + "/" + file_name_of(paths.results_copy)))
      ok = report_restart("restart copy: cannot copy the results");
  }
  if (ok && !platform::flush_folder(folder)) ok = report_restart("restart copy: cannot flush " + folder);
  if (!ok) {
    delete_folder_tree(folder);
    return false;
  }
  // Two renames, as a folder cannot be renamed over another: a cut between them leaves the
  // previous copy aside, and settling puts it back.
  const bool had_copy = platform::file_info(paths.restart_folder).has_value();
  if (had_copy && !platform::move_file(paths.restart_folder, paths.old_folder)) {
    delete_folder_tree(folder);
    return report_restart("restart copy: cannot move " + paths.restart_folder + " aside");
  }
  if (!platform::move_file(folder, paths.restart_folder)) {
    report_restart("restart copy: cannot rename " + folder + " to " + paths.restart_folder);
    settle_restart_copy(paths);
    return false;
  }
  platform::flush_folder(paths.player_folder);
  if (had_copy && !delete_folder_tree(paths.old_folder)) report_restart("restart copy: cannot delete " + paths.old_folder);
  return true;
}

bool restore_restart_copy(const RestartPaths& paths, CampaignPlayer& player, ResultsManager& results) {
  if (paths.restart_folder.empty()) return false;
  settle_restart_copy(paths);
  std::string bytes;
  if (platform::read_regular_file(paths.player_snapshot, max_snapshot_bytes, bytes) != platform::ReadOutcome::Read) {
    return false;
  }
  // A snapshot that does not read whole leaves the player as it is.
  std::string error;
  CampaignPlayer probe;
  if (!read_stream_bytes(bytes, [&probe](io::IStream& in) { probe.read(in); }, error)) {
    return report_restart("restart copy: the player snapshot " + paths.player_snapshot + " is damaged: " + error);
  }
  const std::vector<TutorRecord> taught = player.tutor_records();
  read_stream_bytes(bytes, [&player](io::IStream& in) { player.read(in); }, error, paths.player_snapshot);
  player.set_tutor_records(taught);

  bool ok = true;
  if (!paths.results_copy.empty()) {
    if (!VAROK_EXPECT(platform::file_info(paths.results_copy)) || !copy_file_whole(paths.results_copy, results.path())) {
      ok = report_restart("restart copy: cannot put the results back");
    } else {
      results.restore_from();
    }
  }
  const std::set<std::string> skipped{snapshot_name, file_name_of(paths.results_copy)};
  std::set<std::string> copied;
  for (const std::string& name : files_of(paths.restart_folder)) {
    if (skipped.count(name)) continue;
    copied.insert(name);
    if (!copy_file_whole(paths.restart_folder + "/" + name, paths.player_folder + "/" + name)) {
      ok = report_restart("restart copy: cannot put back " + name);
    }
  }
  // Only a copy that went back whole may go: otherwise the next attempt puts it back again.
  if (!ok) return false;
  for (const std::string& name : files_of(paths.player_folder)) {
    if (!copied.count(name)) platform::delete_file(paths.player_folder + "/" + name);
  }
  // Deleted file by file, a copy cut short would keep its snapshot without some of the player's
  // files, and the next restore would delete those from the player's folder: the copy leaves its
  // name in one step first.
  if (!platform::move_file(paths.restart_folder, paths.gone_folder)) {
    // Everything is back; the copy stays whole where it was.
    report_restart("restart copy: cannot move " + paths.restart_folder + " aside");
    return true;
  }
  platform::flush_folder(paths.player_folder);
  if (!delete_folder_tree(paths.gone_folder)) report_restart("restart copy: cannot delete " + paths.gone_folder);
  return true;
}

}  // namespace varok::game::core
