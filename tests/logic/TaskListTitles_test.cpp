#include "logic/TaskListTitles.h"

#include <gtest/gtest.h>

#include "LogicTestSupport.h"

namespace varok::game::logic::test {
namespace {

// A body whose element record names one kind while the element's own body names the other would
// be read, then written as the other kind, and the written bytes would no longer read.
TEST(TaskListTitlesTest, AnElementWhoseBodyNamesAnotherKindFailsTheRead) {
  TaskListTitles list;
  auto element = std::make_shared<TaskElementObjByTitle>();
  element->title_key = "obj/apple";
  list.add_element(element);
  Bytes bytes = written([&](io::OStream& out) { list.write(out); });
  TaskListTitles back;
  ASSERT_TRUE(read_back(bytes, [&](io::IStream& in) { back.read(in); }));
  // One element: the count, the record's kind, the element's version byte and its own kind.
  const Bytes element_head("\1\0\0\0\0\0\0\0\1\0\0\0\0", 13);
  const size_t at = bytes.rfind(element_head);
  ASSERT_NE(at, Bytes::npos);
  bytes[at + 9] = 1;
  TaskListTitles damaged;
  EXPECT_FALSE(read_back(bytes, [&](io::IStream& in) { damaged.read(in); }));
  EXPECT_EQ(damaged.size(), 0u);
}

}  // namespace
}  // namespace varok::game::logic::test
