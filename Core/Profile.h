#pragma once
// A player: a name and properties kept by the type name of their class. The campaign player is
// the only property; a profile without one has never logged in. A row of a best-results table
// (a name and a shared result) is made from a profile's name.
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "src/varok/Stream.h"

namespace varok::game::core {

class CampaignPlayer;
class PlayResultI;

class ProfileProperty : public io::Object {};

class Profile : public io::Object {
 public:
  static constexpr const char* type_name = "class varok::game::core::Profile";
  using Properties = std::map<std::string, std::shared_ptr<ProfileProperty>>;

  Profile() = default;
  explicit Profile(std::string name) : m_name(std::move(name)) {}

  // i32 version 0, the name, the properties in key order, each a shared reference.
  void write(io::OStream& out) const override;
  // Any version reads the same; a key read twice keeps the later property.
  void read(io::IStream& in) override;

  const std::string& name() const { return m_name; }
  const Properties& properties() const { return m_properties; }
  // Null until the first log-in gives one.
  std::shared_ptr<CampaignPlayer> campaign_player() const;
  bool has_campaign_player() const { return campaign_player() != nullptr; }
  void set_campaign_player(std::shared_ptr<CampaignPlayer> player);

 private:
  Properties m_properties;
  std::string m_name;
};

struct ResultEntry {
  ResultEntry() = default;
  ResultEntry(std::string entry_name, std::shared_ptr<PlayResultI> entry_result)
      : name(std::move(entry_name)), result(std::move(entry_result)) {}
  virtual ~ResultEntry() = default;
  ResultEntry(const ResultEntry&) = default;
  ResultEntry& operator=(const ResultEntry&) = default;

  // i32 version 0, the name, the result as a shared reference.
  void write(io::OStream& out) const;
  void read(io::IStream& in);

  std::string name;
  std::shared_ptr<PlayResultI> result;
};

// A entry ranks before B when B's result is worse than A's.
struct ResultEntryOrder {
  bool operator()(const ResultEntry& a, const ResultEntry& b) const;
};

}  // namespace varok::game::core
