/*
 * Holds the list of players in memory and moves it to and from one file. Opening sets the path and
 * loads; the destructor saves whatever the list then holds. Load and save clear the last error
 * first and hand the content to read and write through the stream file functions.
 */
#include "Core/ProfilesList.h"

#include "Core/StreamFile.h"
#include "src/varok/Log.h"
#include "src/varok/PtrRefs.h"

namespace varok::game::core {

namespace {

LogCategory& profiles_log() {
  static LogCategory category("Core.Profiles", log_error_bit);
  return category;
}

// A profile's shared reference takes at least its two keys.
constexpr size_t min_profile_bytes = 8;

}  // namespace

ProfilesList::~ProfilesList() {
  try {
    save();
  } catch (...) {
    // Nothing may leave a destructor; save reports its own failures.
  }
}

void ProfilesList::open(const std::string& path) {
  m_path = path;
  load();
}

bool ProfilesList::load() {
  m_error.clear();
  // Without a path the list lives in memory only, and both load and save succeed without touching
  // a file.
  if (m_path.empty()) return true;
  const StreamFileRead outcome = read_stream_file(m_path, [this](io::IStream& in) { read(in); }, m_error);
  if (outcome != StreamFileRead::damaged) return true;
  (profiles_log().begin_line() << m_error << "; " << m_profiles.size() << " players were read before the damage").end();
  return false;
}

bool ProfilesList::save() {
  m_error.clear();
  if (m_path.empty()) return true;
  if (write_stream_file(m_path, [this](io::OStream& out) { write(out); }, m_error)) return true;
  (profiles_log().begin_line() << "the players were not saved: " << m_error).end();
  return false;
}

size_t ProfilesList::find(const std::string& name) const {
  // Null entries are skipped; the result equals the list's size when nothing matches, so test it
  // before indexing.
  for (size_t i = 0; i < m_profiles.size(); ++i)
    if (m_profiles[i] && m_profiles[i]->name() == name) return i;
  return m_profiles.size();
}

void ProfilesList::add_unique(std::shared_ptr<Profile> profile) {
  if (!profile || find(profile->name()) != m_profiles.size()) return;
  m_profiles.push_back(std::move(profile));
}

void ProfilesList::remove_at(size_t index) {
  if (index >= m_profiles.size()) return;
  // Removing index 1 from A, B, C, D leaves A, D, C, so an index found earlier may now name
  // another profile or none. Removing the last one moves it onto itself, which a shared_ptr
  // survives.
  m_profiles[index] = std::move(m_profiles.back());
  m_profiles.pop_back();
}

void ProfilesList::write(io::OStream& out) const {
  out.write_i32(0);
  out.write_u32(static_cast<uint32_t>(m_profiles.size()));
  for (const std::shared_ptr<Profile>& profile : m_profiles) io::write_value(out, profile);
}

void ProfilesList::read(io::IStream& in) {
  in.read_i32();
  m_profiles.clear();
  uint32_t n = 0;
  if (!in.read_count(n, min_profile_bytes)) return;
  for (uint32_t i = 0; i < n && in.ok(); ++i) {
    std::shared_ptr<Profile> profile;
    io::read_value(in, profile);
    // A null reference is skipped, so the list may end up shorter than the stored count.
    if (in.ok() && profile) m_profiles.push_back(std::move(profile));
  }
}

}  // namespace varok::game::core
