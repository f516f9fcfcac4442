#pragma once
// What a level's attempt can be taken back to: when a level begins anew, the player's folder of
// saved games, the player and the results file are copied into the level's restart folder; a
// restart or a failed mission puts them back. The copy is written whole into a folder of its own
// that is then renamed into place, so a crash while it is written leaves the previous copy or the
// new one, never a part of one. Every file goes back whole through a temporary file renamed over
// it, and the restart folder goes only after everything is back, so a crash leaves each file old
// or new and the copy still there to put back again.
#include <string>

namespace varok::game::core {

class CampaignPlayer;
class ResultsManager;

struct RestartPaths {
  std::string player_folder;
  // The player folder, "/restart_for_" and the level id.
  std::string restart_folder;
  // The player as it was: "player_data.dat" in the restart folder.
  std::string player_snapshot;
  // The results file as it was: its file name in the restart folder; empty when the results are
  // kept in memory only.
  std::string results_copy;
  // The new copy while it is written ("/restart_new_" and the level id), and the previous one
  // while the new one takes its place ("/restart_old_"): names that no level's restart folder has.
  std::string new_folder;
  std::string old_folder;
  // A used copy on its way out ("/restart_gone_"): renamed from the restart folder in one step
  // before its files are deleted, so that no restore ever finds part of a copy.
  std::string gone_folder;
};

// Empty paths for an empty player folder or a level id that could leave it.
RestartPaths restart_paths(const std::string& player_folder, const std::string& level_id, const ResultsManager& results);

// Replaces the restart folder by the files (not folders) of the player folder, the player and the
// results file, written into the new folder and renamed into place once whole. False when
// something could not be copied (reported); the previous copy then stays.
bool save_restart_copy(const RestartPaths& paths, const CampaignPlayer& player, ResultsManager& results);

// Puts back the player (keeping its tutorial records: lessons taught stay taught), the results
// (reloaded) and the player folder's files, then deletes the restart folder: renamed aside first,
// so that a run killed while its files go leaves no copy rather than part of one. Nothing happens
// without a player snapshot; the copy stays when anything failed.
bool restore_restart_copy(const RestartPaths& paths, CampaignPlayer& player, ResultsManager& results);

// Finishes or drops what a cut copy left: a previous copy moved aside while the new one was not yet
// in place goes back; a new folder never renamed in, a previous copy already replaced and a used
// copy renamed aside go.
// The copy's save and restore do it first.
void settle_restart_copy(const RestartPaths& paths);

// Copies the file whole through a temporary file beside the target renamed over it.
bool copy_file_whole(const std::string& from, const std::string& to);

}  // namespace varok::game::core
