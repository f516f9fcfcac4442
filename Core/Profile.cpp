/*
 * Streams a player and the rows of a best-results table, and puts those rows in order. Properties
 * and results are held by shared pointer and go through the stream's shared-reference functions,
 * while names are plain strings. The campaign player is looked up in the property map under its
 * class's type name.
 */
#include "Core/Profile.h"

#include "Core/CampaignPlayer.h"
#include "Core/PlayResult.h"
#include "src/varok/AbstractFactory.h"
#include "src/varok/PtrRefs.h"

namespace varok::game::core {

namespace {

Factory<Profile> profile_factory(Profile::type_name);
TypeNameRegistration<ProfileProperty> profile_property_type_name("class varok::game::core::ProfileProperty");

// A key and its property take at least a count and a shared reference.
constexpr size_t min_property_bytes = 4 + 8;

}  // namespace

void Profile::write(io::OStream& out) const {
  out.write_i32(0);
  out.write_string(m_name);
  out.write_u32(static_cast<uint32_t>(m_properties.size()));
  for (const auto& [key, property] : m_properties) {
    out.write_string(key);
    io::write_value(out, property);
  }
}

void Profile::read(io::IStream& in) {
  in.read_i32();
  in.read_string(m_name);
  m_properties.clear();
  uint32_t n = 0;
  if (!in.read_count(n, min_property_bytes)) return;
  for (uint32_t i = 0; i < n && in.ok(); ++i) {
    std::string key;
    in.read_string(key);
    std::shared_ptr<ProfileProperty> property;
    io::read_value(in, property);
    // A property cut short by a failing stream is dropped, and the loop ends at its next check.
    if (in.ok()) m_properties[key] = std::move(property);
  }
}

std::shared_ptr<CampaignPlayer> Profile::campaign_player() const {
  const auto found = m_properties.find(CampaignPlayer::type_name);
  // A property of another class under this key also gives null, through the cast.
  return found == m_properties.end() ? nullptr : std::dynamic_pointer_cast<CampaignPlayer>(found->second);
}

void Profile::set_campaign_player(std::shared_ptr<CampaignPlayer> player) {
  m_properties[CampaignPlayer::type_name] = std::move(player);
}

void ResultEntry::write(io::OStream& out) const {
  out.write_i32(0);
  out.write_string(name);
  io::write_value(out, result);
}

void ResultEntry::read(io::IStream& in) {
  in.read_i32();
  in.read_string(name);
  io::read_value(in, result);
}

bool ResultEntryOrder::operator()(const ResultEntry& a, const ResultEntry& b) const {
  // A row with a result precedes one without; of two rows without, neither precedes, as a sort
  // needs.
  if (!a.result || !b.result) return b.result == nullptr && a.result != nullptr;
  // The arguments are swapped: score 300 precedes 200 because 200 is worse. Equal results are
  // equivalent.
  return b.result->is_worse_than(*a.result);
}

}  // namespace varok::game::core
