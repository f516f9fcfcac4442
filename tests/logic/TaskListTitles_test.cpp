#include "logic/TaskListTitles.h"

#include <gtest/gtest.h>

#include "LogicTestSupport.h"
#include "logic/NecessaryObjectsTitles.h"
#include "src/varok/PtrRefs.h"

namespace varok::game::logic::test {
namespace {

// A body whose class is one kind while the element's own body names the other would be read as
// the wrong kind, which the lists then cast by its type.
TEST(TaskListTitlesTest, AnElementWhoseBodyNamesAnotherKindFailsTheRead) {
  TaskListTitles list;
  auto element = std::make_shared<TaskElementObjByTitle>();
  element->title_key = "obj/apple";
  list.add_element(element);
  Bytes bytes = written([&](io::OStream& out) { list.write(out); });
  TaskListTitles back;
  ASSERT_TRUE(read_back(bytes, [&](io::IStream& in) { back.read(in); }));
  // After the class name: the element's version byte and its type.
  const size_t name_at = bytes.find(TaskElementObjByTitle::type_name);
  ASSERT_NE(name_at, Bytes::npos);
  const size_t at = bytes.find(Bytes("\1\0\0\0\0", 5), name_at);
  ASSERT_NE(at, Bytes::npos);
  bytes[at + 1] = 1;
  TaskListTitles damaged;
  EXPECT_FALSE(read_back(bytes, [&](io::IStream& in) { damaged.read(in); }));
  EXPECT_EQ(damaged.size(), 0u);
}

// The generator draws the list's elements from its own; a level in progress must give both the
// same elements back, written once.
TEST(TaskListTitlesTest, ElementsSharedWithTheGeneratorComeBackAsOne) {
  auto title = std::make_shared<TaskElementObjByTitle>();
  title->title_key = "obj/apple";
  title->id = StrDup("first");
  auto compound = std::make_shared<TaskElementCompoundComplete>();
  compound->presentation_data_id = StrDup("vase_whole");
  compound->prerequisites = {StrDup("first")};
  auto generator = std::make_shared<NecessaryObjectsTitles>();
  generator->task_elements = {title, compound};
  auto list = std::make_shared<TaskListTitles>();
  list->add_element(compound);
  list->add_element(title);
  const Bytes bytes = written([&](io::OStream& out) {
    io::write_value(out, std::shared_ptr<TaskList>(list));
    io::write_value(out, std::shared_ptr<NecessaryObjects>(generator));
  });
  // Each element's body once.
  EXPECT_EQ(bytes.find("obj/apple"), bytes.rfind("obj/apple"));
  EXPECT_EQ(bytes.find("vase_whole"), bytes.rfind("vase_whole"));

  std::shared_ptr<TaskList> list_back;
  std::shared_ptr<NecessaryObjects> generator_back;
  ASSERT_TRUE(read_back(bytes, [&](io::IStream& in) {
    io::read_value(in, list_back);
    io::read_value(in, generator_back);
  }));
  auto titles = std::dynamic_pointer_cast<TaskListTitles>(list_back);
  auto drawn = std::dynamic_pointer_cast<NecessaryObjectsTitles>(generator_back);
  ASSERT_TRUE(titles && drawn);
  ASSERT_EQ(titles->elements().size(), 2u);
  ASSERT_EQ(drawn->task_elements.size(), 2u);
  EXPECT_EQ(titles->elements()[0], drawn->task_elements[1]);
  EXPECT_EQ(titles->elements()[1], drawn->task_elements[0]);
  auto title_back = std::dynamic_pointer_cast<TaskElementObjByTitle>(drawn->task_elements[0]);
  auto compound_back = std::dynamic_pointer_cast<TaskElementCompoundComplete>(drawn->task_elements[1]);
  ASSERT_TRUE(title_back && compound_back);
  EXPECT_EQ(title_back->title_key, "obj/apple");
  EXPECT_EQ(title_back->id, StrDup("first"));
  EXPECT_EQ(compound_back->presentation_data_id, StrDup("vase_whole"));
  EXPECT_EQ(compound_back->prerequisites, std::vector<StrDup>{StrDup("first")});

  // Written again, the bytes are the same.
  const Bytes again = written([&](io::OStream& out) {
    io::write_value(out, list_back);
    io::write_value(out, generator_back);
  });
  EXPECT_EQ(again, bytes);
}

}  // namespace
}  // namespace varok::game::logic::test
