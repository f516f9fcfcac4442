// Runs the matching and the markup placement checks on cases read from standard input and prints
// one answer line per case, for check_matching.py to compare with networkx.
//
//   graph <x count> <y count>, then per x node: <n> <y>...          -> the matching size
//   case <object count> <place count>, then
//     per object: <presentation count>, per presentation: <n> <key>...
//     per place: <n> <key>...
//     titles <count>, per title: <n> <object>...
//     randoms <n> <object>...
//     extra <count>
//     groups <count>, per group: <remaining> <n> (<object> <fixed count>)...
//                                                                     -> "<placement> <groups>"
#include <iostream>
#include <string>

#include "logic/BipartiteMatching.h"
#include "logic/PlacementChecks.h"
#include "support/CheckDriver.h"

using namespace varok::game;
using varok::StrDup;
using logic::ObjDataList;

namespace {

template <class T>
T next(std::istream& in) {
  T value{};
  if (!(in >> value)) throw std::runtime_error("truncated case");
  return value;
}

void expect_word(std::istream& in, const std::string& word) {
  if (next<std::string>(in) != word) throw std::runtime_error("expected " + word);
}

uint32_t run_graph(std::istream& in) {
  auto graph = std::make_shared<lib::maximum_bipartite_matching::Graph>();
  graph->x_nodes_count = next<int32_t>(in);
  graph->y_nodes_count = next<int32_t>(in);
  graph->adjacency.resize(static_cast<size_t>(graph->x_nodes_count));
  for (auto& list : graph->adjacency) {
    for (int n = next<int>(in); n > 0; --n) list.push_back(next<int32_t>(in));
  }
  lib::maximum_bipartite_matching::Solver solver;
  solver.set_graph(graph);
  solver.run();
  return solver.matching_size();
}

logic::ObjKeys read_keys(std::istream& in) {
  logic::ObjKeys keys;
  for (int n = next<int>(in); n > 0; --n) keys.add("k" + std::to_string(next<int>(in)));
  return keys;
}

std::string run_case(std::istream& in) {
  logic::ObjsDataManager manager;
  const int objs = next<int>(in);
  const int places_count = next<int>(in);
  ObjDataList all;
  for (int o = 0; o < objs; ++o) {
    auto record = std::make_shared<logic::StaticObjData>();
    record->name = StrDup("drv_o" + std::to_string(o));
    record->randomable = true;
    const int presentations = next<int>(in);
    for (int p = 0; p < presentations; ++p) {
      auto presentation = std::make_shared<logic::PresentationData>();
      presentation->id = StrDup("drv_o" + std::to_string(o) + "_p" + std::to_string(p));
      presentation->keys = read_keys(in);
      manager.data()->presentations[presentation->id] = presentation;
      record->states.push_back(logic::ObjState{presentation->id, {}});
    }
    manager.data()->objs[record->name] = record;
    all.push_back(record);
  }
  logic::Places places(static_cast<size_t>(places_count));
  for (auto& place : places) place.keys() = read_keys(in);
  auto obj = [&]() { return all.at(static_cast<size_t>(next<int>(in))); };

  expect_word(in, "titles");
  std::vector<ObjDataList> titles(static_cast<size_t>(next<int>(in)));
  for (auto& list : titles) {
    for (int n = next<int>(in); n > 0; --n) list.push_back(obj());
  }
  expect_word(in, "randoms");
  ObjDataList randoms;
  for (int n = next<int>(in); n > 0; --n) randoms.push_back(obj());
  expect_word(in, "extra");
  const int extra = next<int>(in);
  expect_word(in, "groups");
  std::vector<logic::GroupNeed> needs(static_cast<size_t>(next<int>(in)));
  for (auto& need : needs) {
    need.remaining = next<int>(in);
    for (int n = next<int>(in); n > 0; --n) {
      need.candidates.push_back(obj());
      need.counts.push_back(next<int>(in));
    }
  }
  logic::PlacementCheck placement;
  logic::GroupsPlacementCheck groups;
  const bool a = placement.run(manager, titles, randoms, extra, places);
  const bool b = groups.run(manager, needs, places);
  return std::to_string(a ? 1 : 0) + " " + std::to_string(b ? 1 : 0);
}

}  // namespace

VAROK_CHECK_DRIVER(placement_check_driver) {
  try {
    std::string kind;
    while (std::cin >> kind) {
      if (kind == "graph") {
        std::cout << run_graph(std::cin) << '\n';
      } else if (kind == "case") {
        std::cout << run_case(std::cin) << '\n';
      } else {
        throw std::runtime_error("unknown case kind " + kind);
      }
    }
  } catch (const std::exception& e) {
    std::cerr << e.what() << '\n';
    return 1;
  }
  return 0;
}
