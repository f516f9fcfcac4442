#pragma once
// What a mini-game computes before its screen opens (pieces cut by masks, masks): its screen data
// read the kind's settings into settings of their own and load the data from them, on the
// screen-data loader's thread when it gets there first, else on the main thread.
namespace varok::gleam {

class MiniGameSettingsBase;

class MiniGamePrecomputeDataBase {
 public:
  MiniGamePrecomputeDataBase() = default;
  MiniGamePrecomputeDataBase(const MiniGamePrecomputeDataBase&) = delete;
  MiniGamePrecomputeDataBase& operator=(const MiniGamePrecomputeDataBase&) = delete;
  virtual ~MiniGamePrecomputeDataBase() = default;
  // The settings belong to the loading call alone.
  virtual void load(MiniGameSettingsBase& settings) = 0;
};

}  // namespace varok::gleam
