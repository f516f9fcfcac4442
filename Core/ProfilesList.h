#pragma once
// Every player of the installation, kept in one file ("saves/profiles.dat" in the per-user
// folder): the stream header, i32 version 0, the number of profiles, then each profile as a
// shared reference. The file is written whole beside itself and renamed over the old one, so a
// crash leaves the old list or the new; a file that does not read is kept aside, never
// overwritten.
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "Core/Profile.h"

namespace varok::game::core {

class ProfilesList {
 public:
  using Profiles = std::vector<std::shared_ptr<Profile>>;

  ProfilesList() = default;
  ProfilesList(const ProfilesList&) = delete;
  ProfilesList& operator=(const ProfilesList&) = delete;
  // Saves; a failure is logged, never thrown.
  ~ProfilesList();

  // Keeps the path and loads it.
  void open(const std::string& path);
  // No file: nothing changes. A damaged file leaves the profiles read whole before the damage,
  // is moved to "<file>.damaged" and reported (false, see error()).
  bool load();
  // False (logged, see error()) when the file could not be written; the old file then stays.
  bool save();
  const std::string& path() const { return m_path; }
  // The reason of the last failed load or save.
  const std::string& error() const { return m_error; }

  const Profiles& profiles() const { return m_profiles; }
  // The index of the profile of that name (bytes compared), or the number of profiles.
  size_t find(const std::string& name) const;
  // A profile whose name is taken is dropped.
  void add_unique(std::shared_ptr<Profile> profile);
  // The last profile takes the removed one's place.
  void remove_at(size_t index);

  // The file's content after its header.
  void write(io::OStream& out) const;
  // Empties the list, then appends every profile read whole; the stream's failure is thrown.
  void read(io::IStream& in);

 private:
  Profiles m_profiles;
  std::string m_path;
  std::string m_error;
};

}  // namespace varok::game::core
