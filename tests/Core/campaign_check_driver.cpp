// Answers for check_campaign.py, which compares them with its own readers:
//
//   levels <campaign.xml>   -> one line per level: "<id>\t<button id>\t<action types, ' ' between>"
//   records <out file>      -> writes the named progress records the script expects
//   copy <in file> <out>    -> reads named progress records and writes them again
//   progress <kind> <out>   -> writes the body of the sample progress of the kind (graph,
//                              groups, random) for progress_bytes.py
//   open <campaign.xml>     -> per line of standard input (level ids complete, ' ' between):
//                              the open levels of a new progress with those levels complete
//   profiles <out>          -> saves the sample player's profiles file (profiles_bytes.py)
//   results <out>           -> saves the sample results file
//   reread profiles|results <in> <out> -> loads the file and saves what was read
//   snapshot <folder>       -> makes the garden's restart copy of the sample player in the
//                              folder (its player snapshot for profiles_bytes.py)
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "Core/Campaign.h"
#include "Core/ProfilesList.h"
#include "Core/RestartCopy.h"
#include "Core/ProgressRecord.h"
#include "Core/ResultsManager.h"
#include "PlayerSample.h"
#include "ProgressSample.h"
#include "src/varok/FStream.h"
#include "src/varok/MemBuf.h"
#include "src/varok/Stream.h"
#include "src/varok/gleam/XmlAttributesReader.h"
#include "support/CheckDriver.h"

using namespace varok::game::core;

namespace {

// The same records as check_campaign.py's expected_records().
ProgressRecordMap sample_records() {
  ProgressRecordMap records;
  for (int n = 1; n <= 3; ++n) {
    ProgressRecord record;
    record.flag = n % 2 == 1;
    for (size_t i = 0; i < ProgressRecord::entries_count; ++i) {
      ProgressRecord::Entry& entry = record.entries[i];
      entry.value = static_cast<uint32_t>(n * 1000 + static_cast<int>(i));
      entry.values = {n, -static_cast<int32_t>(i), 1 << i};
      entry.text = i % 4 == 0 ? "" : "mode " + std::to_string(n) + "." + std::to_string(i);
    }
    record.set_float_entry(0.5f * static_cast<float>(n));
    record.count = 0xFFFFFF00u + static_cast<uint32_t>(n);
    record.set_bonus_count(-n);
    record.set_bonus_time(2.25f * static_cast<float>(n));
    records["player" + std::to_string(4 - n)] = record;
  }
  return records;
}

void write_file(const std::string& path, const ProgressRecordMap& records) {
  varok::io::MemBuf buffer;
  varok::io::OStream out(&buffer);
  write_progress_records(out, records);
  std::ofstream(path, std::ios::binary).write(buffer.data(), static_cast<std::streamsize>(buffer.size()));
}

}  // namespace

VAROK_CHECK_DRIVER(campaign_check_driver) {
  const std::string command = argc > 1 ? argv[1] : "";
  try {
    if (command == "levels" && argc == 3) {
      varok::gleam::XmlAttributesReader xml;
      if (!xml.load(argv[2])) throw std::runtime_error("cannot read " + std::string(argv[2]));
      const auto campaign = make_campaign(campaign_type_from_string(xml.value("campaign/@type")), xml);
      if (!campaign) throw std::runtime_error("campaign_empty");
      const auto& buttons = dynamic_cast<const campaign::CampaignButtonsInterface&>(*campaign);
      for (varok::StrDup id : campaign->all_levels()) {
        std::cout << id.c_str() << '\t' << buttons.button_id(id) << '\t';
        const char* separator = "";
        for (const LevelActionDescriptor& action : campaign->level_actions(id)) {
          std::cout << separator << level_action_type_names[action.type];
          separator = " ";
        }
        std::cout << '\n';
      }
      return 0;
    }
    if (command == "records" && argc == 3) {
      write_file(argv[2], sample_records());
      return 0;
    }
    if (command == "progress" && argc == 4) {
      const test::ProgressSample sample(argv[2], VAROK_CAMPAIGN_FIXTURES);
      varok::io::MemBuf buffer;
      varok::io::OStream out(&buffer);
      sample.progress->write(out);
      std::ofstream(argv[3], std::ios::binary).write(buffer.data(), static_cast<std::streamsize>(buffer.size()));
      return 0;
    }
    if (command == "open" && argc == 3) {
      varok::gleam::XmlAttributesReader xml;
      if (!xml.load(argv[2])) throw std::runtime_error("cannot read " + std::string(argv[2]));
      const auto campaign = make_campaign(campaign_type_from_string(xml.value("campaign/@type")), xml);
      for (std::string line; std::getline(std::cin, line);) {
        const auto progress = campaign->create_progress();
        progress->init(*campaign);
        std::istringstream ids(line);
        for (std::string id; ids >> id;) progress->level_info(varok::StrDup(id)).complete = true;
        const char* separator = "";
        for (varok::StrDup id : progress->open_levels()) {
          std::cout << separator << id.c_str();
          separator = " ";
        }
        std::cout << '\n';
      }
      return 0;
    }
    if (command == "profiles" && argc == 3) {
      const test::PlayerSample sample(VAROK_CAMPAIGN_FIXTURES);
      ProfilesList list;
      list.open(argv[2]);
      list.add_unique(sample.profile);
      return list.save() ? 0 : 1;
    }
    if (command == "snapshot" && argc == 3) {
      const test::PlayerSample sample(VAROK_CAMPAIGN_FIXTURES);
      ResultsManager results("", 10);
      return save_restart_copy(restart_paths(argv[2], "garden", results), *sample.player, results) ? 0 : 1;
    }
    if (command == "results" && argc == 3) {
      ResultsManager results(argv[2], 10);
      results.add_entry(test::best_table, test::best_row());
      return results.add_result(test::level_record()) ? 0 : 1;
    }
    if (command == "reread" && argc == 5 && std::string(argv[2]) == "profiles") {
      ProfilesList list;
      list.open(argv[3]);
      if (!list.error().empty()) throw std::runtime_error(list.error());
      ProfilesList out;
      out.open(argv[4]);
      for (const auto& profile : list.profiles()) out.add_unique(profile);
      return out.save() ? 0 : 1;
    }
    if (command == "reread" && argc == 5 && std::string(argv[2]) == "results") {
      ResultsManager results(argv[3], 10);
      if (!results.error().empty()) throw std::runtime_error(results.error());
      return results.save(argv[4]) ? 0 : 1;
    }
    if (command == "copy" && argc == 4) {
      std::ifstream in_file(argv[2], std::ios::binary);
      const std::string bytes((std::istreambuf_iterator<char>(in_file)), {});
      varok::io::MemBuf buffer;
      buffer.sputn(bytes.data(), static_cast<std::streamsize>(bytes.size()));
      varok::io::IStream in(&buffer);
      ProgressRecordMap records;
      read_progress_records(in, records);
      write_file(argv[3], records);
      return 0;
    }
  } catch (const std::exception& e) {
    std::cerr << e.what() << '\n';
    return 1;
  }
  std::cerr << "usage: campaign_check_driver levels <xml> | records <out> | copy <in> <out> | progress <kind> <out> | open <xml>"
               " | profiles <out> | results <out> | reread profiles|results <in> <out>\n";
  return 2;
}
