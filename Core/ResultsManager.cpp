/*
 * Holds ranked tables and per-level result lists in two maps and mirrors both to one file. Adding
 * or clearing changes the maps first and then saves, so after a failed save memory is ahead of the
 * file until a later save succeeds. Saving passes write() to the stream writer and loading passes
 * read() to the stream reader, so the two must agree on the order of fields. Both clear m_error
 * first, so it tells of the latest save or load alone.
 */
#include "Core/ResultsManager.h"

#include <algorithm>

#include "Core/StreamFile.h"
#include "src/varok/Error.h"
#include "src/varok/Folder.h"
#include "src/varok/Log.h"
#include "src/varok/PtrRefs.h"

namespace varok::game::core {

namespace {

LogCategory& results_log() {
  static LogCategory category("Core.Results", log_error_bit);
  return category;
}

// The smallest table (name and count), row (version, name, reference), level and record.
constexpr size_t min_table_bytes = 8;
constexpr size_t min_row_bytes = 4 + 4 + 8;
constexpr size_t min_level_bytes = 8;
constexpr size_t min_record_bytes = 8;

// A result of another type counts as 0. records_list drops such results before it sorts, so the
// fallback is not reached there.
int32_t score_of(const LevelResultBase& result) {
  const auto* score = dynamic_cast<const ScoreLevelResult*>(&result);
  return score ? score->score() : 0;
}

}  // namespace

ResultsManager::ResultsManager(std::string path, int32_t limit) : m_path(std::move(path)), m_limit(limit) {
  // The parameter has been moved from, so the body uses m_path. What load returns is not needed:
  // without a file the maps stay empty, and after a damaged one they are cleared.
  if (m_path.empty()) return;
  create_folder_chain(m_path);
  load(m_path);
}

ResultsManager::~ResultsManager() = default;

int32_t ResultsManager::add_entry(const std::string& table, const ResultEntry& entry) {
  const auto found = m_tables.find(table);
  if (found == m_tables.end()) {
    m_tables[table].insert(entry);
  } else {
    // A multiset puts an equal element after those already there.
    found->second.insert(entry);
    trim_table(table);
  }
  save(m_path);
  return entry_rank(table, entry);
}

// Rows are equal when neither is worse than the other, and the place of the first equal row is
// returned. With rows worth 300, 200, 200 and 100 in that order, an entry worth 200 passes one row
// and gets 2, whichever of the two it is.
int32_t ResultsManager::entry_rank(const std::string& table, const ResultEntry& entry) const {
  const auto found = m_tables.find(table);
  if (found == m_tables.end() || !entry.result) return 0;
  int32_t place = 1;
  for (const ResultEntry& row : found->second) {
    if (row.result && !row.result->is_worse_than(*entry.result) && !entry.result->is_worse_than(*row.result))
      return place;
    ++place;
  }
  return 0;
}

std::vector<ResultEntry> ResultsManager::top_entries(const std::string& table, uint32_t n) const {
  std::vector<ResultEntry> rows;
  const auto found = m_tables.find(table);
  if (found == m_tables.end()) return rows;
  for (const ResultEntry& row : found->second) {
    if (rows.size() >= n) break;
    rows.push_back(row);
  }
  return rows;
}

void ResultsManager::trim_table(const std::string& table) {
  const auto found = m_tables.find(table);
  // A negative limit means no limit. The size test also keeps std::next inside the table: with a
  // limit of 10 and 11 rows, only the last row is erased.
  if (found == m_tables.end() || m_limit < 0 || found->second.size() <= static_cast<size_t>(m_limit)) return;
  found->second.erase(std::next(found->second.begin(), m_limit), found->second.end());
}

bool ResultsManager::add_result(const std::shared_ptr<LevelResultBase>& result) {
  if (!result) {
    expect_failed("result");
    return false;
  }
  m_records[std::string(result->level_id().view())].push_back(result);
  return save(m_path);
}

ResultsManager::Records ResultsManager::records_list(StrDup level_id, uint32_t n) const {
  Records list;
  const auto found = m_records.find(std::string(level_id.view()));
  if (found == m_records.end()) return list;
  // The cast gives null for an empty pointer as well as for another type, so the sort below can
  // dereference each element.
  for (const std::shared_ptr<LevelResultBase>& result : found->second)
    if (dynamic_cast<const ScoreLevelResult*>(result.get())) list.push_back(result);
  std::stable_sort(list.begin(), list.end(),
                   [](const auto& a, const auto& b) { return score_of(*a) > score_of(*b); });
  if (list.size() > n) list.resize(n);
  return list;
}

uint32_t ResultsManager::best_rank(const std::shared_ptr<LevelResultBase>& result) const {
  if (!result) return not_found;
  // Passing not_found, the largest uint32_t, as n leaves the list uncut. The search compares
  // pointers, so an equal result held in another object does not match.
  const Records list = records_list(result->level_id(), not_found);
  const auto found = std::find(list.begin(), list.end(), result);
  return found == list.end() ? not_found : static_cast<uint32_t>(found - list.begin());
}

bool ResultsManager::save(const std::string& path) {
  m_error.clear();
  // Results kept in memory only.
  if (path.empty()) return false;
  if (m_writer.write(path, [this](io::OStream& out) { write(out); }, m_error)) return true;
  (results_log().begin_line() << "the results were not saved: " << m_error).end();
  return false;
}

bool ResultsManager::load(const std::string& path) {
  m_error.clear();
  const StreamFileRead outcome = read_stream_file(path, [this](io::IStream& in) { read(in); }, m_error);
  if (outcome == StreamFileRead::read) return true;
  if (outcome == StreamFileRead::damaged) {
    (results_log().begin_line() << m_error << "; the results start empty").end();
    // A failed read() leaves the maps as they were, so without this the results from before a
    // reload would stay.
    m_tables.clear();
    m_records.clear();
  }
  return false;
}

bool ResultsManager::clear_all() {
  m_tables.clear();
  m_records.clear();
  return save(m_path);
}

void ResultsManager::write(io::OStream& out) const {
  out.write_u32(0);
  out.write_u32(static_cast<uint32_t>(m_tables.size()));
  for (const auto& [name, table] : m_tables) {
    out.write_string(name);
    out.write_u32(static_cast<uint32_t>(table.size()));
    for (const ResultEntry& row : table) row.write(out);
  }
  out.write_u32(static_cast<uint32_t>(m_records.size()));
  for (const auto& [level, records] : m_records) {
    out.write_string(level);
    out.write_u32(static_cast<uint32_t>(records.size()));
    for (const std::shared_ptr<LevelResultBase>& result : records) io::write_value(out, result);
  }
}

void ResultsManager::read(io::IStream& in) {
  in.read_u32();
  std::map<std::string, Table> tables;
  std::map<std::string, Records> records;
  uint32_t n = 0;
  if (!in.read_count(n, min_table_bytes)) return;
  for (uint32_t i = 0; i < n && in.ok(); ++i) {
    std::string name;
    in.read_string(name);
    Table table;
    uint32_t rows = 0;
    if (!in.read_count(rows, min_row_bytes)) return;
    for (uint32_t r = 0; r < rows && in.ok(); ++r) {
      ResultEntry row;
      row.read(in);
      // A row whose read failed must not enter the table, where it would be ranked among the
      // others.
      if (in.ok()) table.insert(std::move(row));
    }
    // The limit is not applied here: a stored table longer than m_limit stays whole until
    // trim_table runs, as it does when add_entry next adds to it.
    tables[name] = std::move(table);
  }
  if (!in.read_count(n, min_level_bytes)) return;
  for (uint32_t i = 0; i < n && in.ok(); ++i) {
    std::string level;
    in.read_string(level);
    Records list;
    uint32_t count = 0;
    if (!in.read_count(count, min_record_bytes)) return;
    for (uint32_t r = 0; r < count && in.ok(); ++r) {
      std::shared_ptr<LevelResultBase> result;
      io::read_value(in, result);
      if (in.ok()) list.push_back(std::move(result));
    }
    records[level] = std::move(list);
  }
  if (!in.ok()) return;
  m_tables = std::move(tables);
  m_records = std::move(records);
}

}  // namespace varok::game::core
