#pragma once
// The kinds of material objects made from object data: static objects (the objects to find and
// the decoration), compound objects (assembled by putting items into them one after another) and
// animated objects (which play an animation when clicked and may leave a new object behind).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "logic/AnimatedObjData.h"
#include "logic/CompoundObjData.h"
#include "logic/GameAction.h"
#include "logic/MaterialObj.h"

namespace varok::game::logic {

class Game;

// The payload of the animation action: the play screen plays the file where the object stands.
struct GameActionAnimation : GameActionData {
  std::string animation_file;
  Position drawing_params;
  float animation_time = 0;
};

class StaticObj : public MaterialObj {
 public:
  static constexpr const char* type_name = "class varok::game::logic::StaticObj";

  void write(io::OStream& out) const override;
  void read(io::IStream& in) override;
  std::vector<Position> positions() const override;
  void for_each_position(const std::function<void(Position&)>& f) override;
  StrDup presentation_override() const override { return state_presentation_name(); }
};

class CompoundObj : public MaterialObj {
 public:
  static constexpr const char* type_name = "class varok::game::logic::CompoundObj";

  void write(io::OStream& out) const override;
  void read(io::IStream& in) override;
  bool on_click() override;
  void on_update(float dt) override;
  std::vector<Position> positions() const override;
  void for_each_position(const std::function<void(Position&)>& f) override;
  StrDup presentation_override() const override { return m_presentation; }

  void set_data(const CompoundObjData& data);
  // The item of the next part, or none when every part is in.
  StrDup compound_part_name() const;
  const std::vector<CompoundObjPart>& parts() const { return m_parts; }

 private:
  StrDup m_presentation;
  std::vector<CompoundObjPart> m_parts;
};

class AnimatedObj : public MaterialObj {
 public:
  static constexpr const char* type_name = "class varok::game::logic::AnimatedObj";

  struct Produced {
    std::weak_ptr<MaterialObj> obj;
    int32_t count = 0;
  };

  void write(io::OStream& out) const override;
  void read(io::IStream& in) override;
  bool on_click() override;
  void on_update(float dt) override;
  void on_added() override;
  std::vector<Position> positions() const override;
  void for_each_position(const std::function<void(Position&)>& f) override;
  StrDup presentation_override() const override { return m_presentation; }

  void set_data(const AnimatedObjData& data);
  bool can_animate() const;
  bool playing() const { return m_playing; }
  const AnimList& animations() const { return m_anims; }
  const std::vector<Produced>& produced() const { return m_produced; }

 private:
  const AnimatedObjAnim* current_step() const;

  StrDup m_presentation;
  AnimList m_anims;
  std::vector<Produced> m_produced;
  bool m_playing = false;
  float m_end_time = 0;
  int32_t m_limitation = limitation_none;
};

// Makes the object the record describes, by its object data's kind, and adds it to the level.
// No object data, or data of another kind, makes nothing.
std::shared_ptr<MaterialObj> create_obj(Game& game, const ObjCreationData& data);

}  // namespace varok::game::logic
