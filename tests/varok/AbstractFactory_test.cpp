/*
 * Checks a registry of factories that are looked up by type name. Constructing a Factory enters it
 * under its name and destroying it takes it out, so the tests steer the registry through object
 * lifetime alone. Lookups shorten long namespace spellings first, and a newer entry hides an older
 * one of the same name. The last tests use a factory as a type-erased maker of objects and check
 * what is thrown when no factory is found.
 */
#include "src/varok/AbstractFactory.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "src/varok/Error.h"

namespace varok {
namespace {

struct Widget {
  int value = 1;
};

TEST(Factory, NewestRegistrationWinsAndTheOlderComesBack) {
  const std::string name = "class varok::FactoryTestWidget";
  auto first = std::make_unique<Factory<Widget>>(name.c_str());
  EXPECT_EQ(find_factory(name), first.get());
  auto second = std::make_unique<Factory<Widget>>(name.c_str());
  EXPECT_EQ(find_factory(name), second.get());
  // The newer factory points at the one it hides, and the lookup is back at that one once the
  // newer is gone.
  EXPECT_EQ(second->shadowed(), first.get());
  second.reset();
  EXPECT_EQ(find_factory(name), first.get());
  first.reset();
  EXPECT_EQ(find_factory(name), nullptr);
}

TEST(Factory, DestroyedOutOfOrderLeavesTheOthersVisible) {
  const std::string name = "class varok::FactoryTestOrder";
  auto first = std::make_unique<Factory<Widget>>(name.c_str());
  auto second = std::make_unique<Factory<Widget>>(name.c_str());
  // The hidden factory goes first. It must also be unlinked from the one above it, or the lookup
  // after second.reset() would return a dangling pointer instead of null.
  first.reset();
  EXPECT_EQ(find_factory(name), second.get());
  second.reset();
  EXPECT_EQ(find_factory(name), nullptr);
}

TEST(Factory, EmptyNameIsNeitherEnteredNorRemoved) {
  // An unnamed factory stays out of the lookup, so its destructor has to cope with never having
  // been entered.
  Factory<Widget> nameless("");
  EXPECT_TRUE(nameless.name().empty());
  EXPECT_EQ(find_factory(""), nullptr);
}

TEST(Factory, LongNamespaceFormsFindTheShortRegistration) {
  Factory<Widget> d3d("class varok::d3d::Texture");
  Factory<Widget> math("class varok::math::math::Vector");
  // The registered names are the short ones; direct3d becomes d3d before the search, so both
  // spellings meet in one entry.
  EXPECT_EQ(find_factory("class varok::direct3d::Texture"), &d3d);
  EXPECT_EQ(find_factory_by_name("class varok::mathematics::mathematics::Vector"), &math);
  EXPECT_EQ(find_factory("class varok::unknown::Texture"), nullptr);
}

TEST(Factory, NormalizingShortensEveryOccurrence) {
  const struct {
    const char* in;
    const char* out;
    bool changed;
  } cases[] = {
      {"windows::graphics::mathematics::scene_graph::direct3d::X", "win::g::math::sg::d3d::X", true},
      {"mathematics::mathematics::", "math::math::", true},
      {"class varok::g::Linear", "class varok::g::Linear", false},
  };
  for (const auto& c : cases) {
    std::string name = c.in;
    // The string is rewritten in place, and the result tells whether anything was replaced.
    EXPECT_EQ(normalize_factory_name(name), c.changed) << c.in;
    EXPECT_EQ(name, c.out);
  }
}

TEST(Factory, CreatesCopiesAndDestroys) {
  Factory<Widget> factory("struct varok::FactoryTestMade");
  auto* made = static_cast<Widget*>(factory.create());
  made->value = 7;
  void* storage = factory.allocate();
  // allocate gives raw storage without a Widget in it; the copy constructs one there, so the 7 can
  // only have come from made.
  factory.uninitialized_copy(storage, made);
  EXPECT_EQ(static_cast<Widget*>(storage)->value, 7);
  factory.destroy(made);
  factory.destroy(storage);
  factory.destroy(nullptr);
  EXPECT_EQ(factory.block_size(), sizeof(Widget));
  EXPECT_EQ(factory.as_object(nullptr), nullptr);
  EXPECT_STREQ(type_name<Widget>(), "struct varok::FactoryTestMade");
}

TEST(Factory, MissingFactoryException) {
  Widget widget;
  try {
    clone_object(&widget, "class varok::Nowhere");
    FAIL() << "no exception";
  } catch (const FactoryExc& e) {
    EXPECT_STREQ(e.what(), "Factory<class varok::Nowhere> not found");
    EXPECT_EQ(e.name(), "class varok::Nowhere");
    EXPECT_EQ(e.code(), 0);
    // The place is a fixed path and line, not the position of the test: the failed clone reports
    // 297, the std::string call below 302.
    EXPECT_EQ(last_report_place().line, 297);
    EXPECT_EQ(last_report_place().file, "..\\src\\varok\\AbstractFactory");
    EXPECT_EQ(last_report_place().function, "varok::throw_factory_exception");
  }
  EXPECT_THROW(throw_factory_exception(std::string("named")), FactoryExc);
  EXPECT_EQ(last_report_place().line, 302);
}

}  // namespace
}  // namespace varok
