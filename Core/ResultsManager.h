#pragma once
// Every stored result: named best-results tables of ranked rows, each kept to a limit, and per
// level the list of results handed in, never cut. All of it is one file ("saves/results.bin"),
// written whole after every change through a temporary file beside it; a file that does not read
// is kept aside and the manager starts empty.
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Core/PlayResult.h"
#include "Core/Profile.h"
#include "Core/StreamFile.h"

namespace varok::game::core {

class ResultsManager {
 public:
  // Rows of equal results keep the order in which they came.
  using Table = std::multiset<ResultEntry, ResultEntryOrder>;
  using Records = std::vector<std::shared_ptr<LevelResultBase>>;
  static constexpr uint32_t not_found = 0xFFFFFFFF;

  // Makes the folders of the path and loads it; an empty path keeps the results in memory.
  ResultsManager(std::string path, int32_t limit);
  virtual ~ResultsManager();
  ResultsManager(const ResultsManager&) = delete;
  ResultsManager& operator=(const ResultsManager&) = delete;

  // Inserts after the rows equal to it, trims, saves; the row's rank (1-based, shared by equal
  // rows; 0 when no kept row equals it).
  int32_t add_entry(const std::string& table, const ResultEntry& entry);
  int32_t entry_rank(const std::string& table, const ResultEntry& entry) const;
  std::vector<ResultEntry> top_entries(const std::string& table, uint32_t n) const;
  void trim_table(const std::string& table);

  // Appends to the level's records and saves; false for no result (reported) or a failed save.
  bool add_result(const std::shared_ptr<LevelResultBase>& result);
  // The level's score results, best first (equal scores in the order handed in), at most n.
  Records records_list(StrDup level_id, uint32_t n) const;
  // The 0-based place of that very object among its level's records; not_found when absent.
  uint32_t best_rank(const std::shared_ptr<LevelResultBase>& result) const;

  // False (logged) when the file could not be written; the old file then stays.
  bool save(const std::string& path);
  bool save_now() { return save(m_path); }
  // False when the file is missing (nothing changes) or damaged: it is then kept aside as
  // "<file>.damaged" and the manager starts empty.
  bool load(const std::string& path);
  bool restore_from() { return load(m_path); }
  bool clear_all();

  const std::string& path() const { return m_path; }
  const std::string& error() const { return m_error; }
  const std::map<std::string, Table>& tables() const { return m_tables; }
  const std::map<std::string, Records>& level_records() const { return m_records; }

  // The file's content after its header.
  void write(io::OStream& out) const;
  // Replaces both maps only when the whole of it was read; the stream's failure is thrown.
  void read(io::IStream& in);

 private:
  std::string m_path;
  int32_t m_limit;
  std::map<std::string, Table> m_tables;
  // Keyed by the level id's text, so that the order is byte-wise.
  std::map<std::string, Records> m_records;
  std::string m_error;
  StreamFileWriter m_writer;
};

}  // namespace varok::game::core
