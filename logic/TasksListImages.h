#pragma once
// The task list of the play mode by_image: each element asks for an object that currently shows
// a given presentation. The angle and mirror flags say how the task-list panel draws its picture.
#include <cstdint>
#include <vector>

#include "logic/TaskList.h"
#include "src/varok/Strings.h"

namespace varok::game::logic {

struct TaskImage {
  StrDup presentation_name;
  float angle = 0;
  bool reflection_hor = false;
  bool reflection_ver = false;
  friend bool operator==(const TaskImage&, const TaskImage&) = default;
};

class TasksListImages : public TaskList {
 public:
  static constexpr const char* type_name = "class varok::game::logic::TasksListImages";

  TasksListImages() : TaskList(task_list_images) {}
  TasksListImages(const TasksListImages& other) = default;

  // u8 0; the base body; u32 count, each image: u8 0, name, f32 angle, u8 hor, u8 ver.
  void write(io::OStream& out) const override;
  void read(io::IStream& in) override;

  bool is_obj_in_task(MaterialObj& obj) override;
  MaterialObjList tip_objs(Game& game) override;
  uint32_t size() const override { return static_cast<uint32_t>(m_images.size()); }
  uint32_t objs_needed(uint32_t i) const override { return is_element_done(i) ? 0 : 1; }
  int element_index(MaterialObj& obj) override;
  int compound_element_index(MaterialObj& /*obj*/) override { return -1; }
  std::vector<uint32_t> element_indices_of(MaterialObj& obj) override;
  StrDup element_id(uint32_t /*i*/) const override { return {}; }
  std::vector<StrDup> element_prerequisites(uint32_t /*i*/) const override { return {}; }

  void add_image(const TaskImage& image) { m_images.push_back(image); }
  const std::vector<TaskImage>& images() const { return m_images; }

 private:
  std::vector<TaskImage> m_images;
};

// The material objects of the level, in object-list order.
MaterialObjList material_objs(Game& game);
// Entry rand() % n.
size_t random_index(size_t n);

}  // namespace varok::game::logic
