#pragma once
// The session as far as the program's start and end use it: the game-action bus, the campaign
// built when the skins are loaded, the play statistics that "saves\stats.dat" keeps, and the
// best-results table's defaults. Profiles and results come with their own parts.
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "logic/GamePacketSender.h"

namespace varok::io {
class IStream;
class OStream;
}  // namespace varok::io

namespace varok::game::core {

class CampaignBase;
class CampaignProgressBase;
class ObjsDataReader;

class ProfilesList {
 public:
  // Keeps the file; the profiles themselves are read by the campaign's part.
  void open(const std::string& path) { m_path = path; }
  const std::string& path() const { return m_path; }

 private:
  std::string m_path;
};

class Session {
 public:
  Session();
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  logic::GamePacketSender& game_packet_sender() { return m_sender; }
  // The object data of the game; made on first use, once the configuration that names its
  // folders has been read.
  ObjsDataReader& objs_data_reader();

  // A version byte 0, the totals record (starts, seconds played), then counters keyed by name.
  void write_stats(io::OStream& out) const;
  // Throws io::Failure on a damaged stream; the statistics are then left as they were.
  void read_stats(io::IStream& in);
  void count(const std::string& name) { ++m_counters[name]; }
  uint32_t starts() const { return m_starts; }
  const std::map<std::string, uint32_t>& counters() const { return m_counters; }

  bool best_results_empty() const { return m_best_results.empty(); }
  void fill_default_best_results();

  // The campaign of the kind that the campaign document names, built once the skins are loaded;
  // null before.
  const CampaignBase* campaign() const { return m_campaign.get(); }
  // The player's progress through that campaign, new at every start: it stands in for the
  // players' progress, which the profiles will keep.
  CampaignProgressBase* progress() { return m_progress.get(); }

 private:
  logic::GamePacketSender m_sender;
  std::unique_ptr<ObjsDataReader> m_objs_data_reader;
  uint32_t m_starts = 0;
  uint32_t m_seconds = 0;
  std::map<std::string, uint32_t> m_counters;
  std::map<std::string, uint32_t> m_best_results;
  std::unique_ptr<CampaignBase> m_campaign;
  std::unique_ptr<CampaignProgressBase> m_progress;
};

}  // namespace varok::game::core
