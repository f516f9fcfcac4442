#include "main/Session.h"

#include "Core/Campaign.h"
#include "Core/CampaignProgressBase.h"
#include "Core/ObjsDataReader.h"
#include "src/varok/Error.h"
#include "src/varok/Log.h"
#include "src/varok/Stream.h"
#include "src/varok/gleam/XmlAttributesReader.h"

namespace varok::game::core {

namespace {

// Scores the best-results table starts with, so that a first player has something to beat.
constexpr uint32_t kDefaultBestResults[] = {50000, 40000, 30000, 20000, 10000};

LogCategory& campaign_log() {
  static LogCategory category("Game.Campaign", log_information_bit);
  return category;
}

}  // namespace

Session::Session() {
  m_sender.subscribe(logic::game_action_skins_loaded, [this](const logic::GameAction&) {
    const gleam::XmlAttributesReader& xml = campaign_xml();
    const CampaignType kind = campaign_type_from_string(xml.value("campaign/@type"));
    if (kind == campaign_type_empty)
      throw_runtime_error(SourcePlace{"Session_Impl_", __LINE__, "varok::game::core::Session_Impl_::on_skin_loaded"},
                          "campaign_empty");
    m_campaign = make_campaign(kind, xml);
    const std::vector<std::string> outline = campaign_outline(*m_campaign);
    LogLine head = campaign_log().begin_line();
    head << "campaign " << xml.value("campaign/@type") << ": " << outline.size() << " levels";
    head.end();
    for (const std::string& text : outline) {
      LogLine line = campaign_log().begin_line();
      line << "level " << text;
      line.end();
    }
    m_progress = m_campaign->create_progress();
    m_progress->attach(*m_campaign, &m_sender);
    m_progress->init(*m_campaign);
    LogLine open = campaign_log().begin_line();
    open << "open levels:";
    for (StrDup id : m_progress->open_levels()) open << " " << id.c_str();
    open.end();
    ++m_starts;
  });
}


Session::~Session() {
  // The progress refers to the campaign.
  m_progress.reset();
}

ObjsDataReader& Session::objs_data_reader() {
  if (!m_objs_data_reader) m_objs_data_reader = std::make_unique<ObjsDataReader>();
  return *m_objs_data_reader;
}

void Session::write_stats(io::OStream& out) const {
  out.write_u8(0);
  out.write_u32(m_starts).write_u32(m_seconds);
  out.write_u32(static_cast<uint32_t>(m_counters.size()));
  for (const auto& [name, value] : m_counters) {
    out.write_string(name);
    out.write_u32(value);
  }
}

void Session::read_stats(io::IStream& in) {
  in.read_u8();
  const uint32_t starts = in.read_u32();
  const uint32_t seconds = in.read_u32();
  uint32_t n = 0;
  in.read_count(n, 8);
  std::map<std::string, uint32_t> counters;
  for (uint32_t i = 0; i < n && in.good(); ++i) {
    std::string name;
    in.read_string(name);
    counters[name] = in.read_u32();
  }
  if (!in.good()) return;
  m_starts = starts;
  m_seconds = seconds;
  m_counters = std::move(counters);
}

void Session::fill_default_best_results() {
  int place = 1;
  for (uint32_t score : kDefaultBestResults) m_best_results["place" + std::to_string(place++)] = score;
}

}  // namespace varok::game::core
