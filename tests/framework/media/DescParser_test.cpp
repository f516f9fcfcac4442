/*
 * Checks the descriptor parser at each of its stages: cutting a file into commands, splitting a
 * command into nested lists, and resolving values through defines. A recording subclass takes the
 * place of a real command handler, so the tests see what was executed, in which order and from
 * which line. The define tests skip execution and pass tokenized values straight to the resolve
 * methods. Failures are judged by the return value together with errorText, which some failures
 * leave empty on purpose.
 */
#include "framework/media/DescParser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/common/Common.h"
#include "support/PakFiles.h"
#include "support/TempFolder.h"

namespace {

using Gleam::DataElement;
using Gleam::DescParserW;
using Gleam::ListDataElement;
using Gleam::SingleDataElementW;
using testing_support::TempFolder;
using testing_support::WriteBytes;

// Notes every command as its formatted list, with the line it began on.
class RecordingParser : public DescParserW {
 public:
  // The command is recorded before its result is decided, so a refused "Fail" still shows up in
  // commands. Reading elements[0] relies on the parser never passing an empty list.
  bool ExecuteCommand(ListDataElement& values) override {
    commands.push_back(Gleam::WideToString(FormatElement(values)));
    lines.push_back(commandLineNumber);
    return Gleam::WideToString(FormatElement(*values.elements[0])) != "Fail";
  }
  std::vector<std::string> commands;
  std::vector<int> lines;
};

std::u16string W(const std::string& text) { return Gleam::StringToWide(text); }
std::string N(const std::u16string& text) { return Gleam::WideToString(text); }

// Only tokenizes; nothing is executed. The list is formatted even when tokenizing fails, so
// callers who care must pass ok.
std::string Tokens(RecordingParser& parser, const std::string& text, bool* ok = nullptr) {
  ListDataElement list;
  bool done = parser.Tokenize(W(text), list, false);
  if (ok != nullptr) *ok = done;
  return N(DescParserW::FormatElement(list));
}

TEST(DescParserTest, TokenizesValuesAndNestedLists) {
  struct Case {
    const char* text;
    const char* formatted;
  };
  // Commas and white space both separate, and a run of them adds no empty value. Quotes stay part
  // of the value, while a backslash is dropped and makes the next character plain, so x\(y\) is
  // the single value x(y). A backslash at the very end simply vanishes.
  const Case cases[] = {
      {"Define Gap (0, -2)", "(Define, Gap, (0, -2))"},
      {"Cmd (a (b c)) d", "(Cmd, (a, (b, c)), d)"},
      {"  a,,\t\nb  ", "(a, b)"},
      {"'a b', \"c;d\"", "('a b', \"c;d\")"},
      {"x\\(y\\)", "(x(y))"},
      {"'it\\'s'", "('it's')"},
      {"\"a'b\"", "(\"a'b\")"},
      {"end\\", "(end)"},
      {"()", "(())"},
  };
  for (const Case& c : cases) {
    RecordingParser parser;
    bool ok = false;
    EXPECT_EQ(Tokens(parser, c.text, &ok), c.formatted) << c.text;
    EXPECT_TRUE(ok) << c.text;
  }
}

TEST(DescParserTest, CommandTextErrorsGiveTheirMessages) {
  struct Case {
    const char* text;
    const char* message;
  };
  // A list must be separated from the value before it, and a command must begin with a value
  // rather than a list. An open quote inside an open list is reported as the quote error.
  const Case cases[] = {
      {"Cmd a(b)", "Unexpected List Start"},         {"Cmd a)", "Unexpected List End"},
      {"Cmd (a", "Unterminated List"},               {"(a) b", "Missing Command"},
      {"Cmd 'abc", "Unterminated Single Quotes"},    {"Cmd \"abc", "Unterminated Double Quotes"},
      {"Cmd ('a", "Unterminated Single Quotes"},
  };
  for (const Case& c : cases) {
    RecordingParser parser;
    EXPECT_FALSE(parser.ParseCommandText(W(c.text))) << c.text;
    EXPECT_EQ(N(parser.errorText), c.message) << c.text;
    // A malformed command must never reach ExecuteCommand, not even in part.
    EXPECT_TRUE(parser.commands.empty()) << c.text;
  }
}

TEST(DescParserTest, DeepNestingIsRefusedInsteadOfExhaustingTheStack) {
  RecordingParser parser;
  // Nesting this deep has to end in an ordinary error. Fifty balanced levels must still pass, on
  // the same parser, after that failure.
  EXPECT_FALSE(parser.ParseCommandText(u"Cmd " + std::u16string(100000, u'(')));
  EXPECT_FALSE(parser.errorText.empty());
  EXPECT_TRUE(parser.ParseCommandText(u"Cmd " + std::u16string(50, u'(') + std::u16string(50, u')')));
}

TEST(DescParserTest, StripQuotesDropsEveryQuoteThatDoesNotFollowAnother) {
  // In 'it''s' the opening quote, the first of the pair and the closing quote go, leaving it's. In
  // '''' the first goes and the other three each follow a quote, so three remain. A single quote
  // inside double quotes is kept.
  const std::pair<const char*, const char*> cases[] = {
      {"plain", "plain"}, {"'abc'", "abc"}, {"'it's'", "its"},     {"'it''s'", "it's"},
      {"''''", "'''"},    {"\"a\"\"b\"", "a\"b"}, {"\"it's\"", "it's"}, {"", ""},
  };
  for (const auto& [text, stripped] : cases) EXPECT_EQ(N(DescParserW::StripQuotes(W(text))), stripped) << text;
}

TEST(DescParserTest, LiteralsAreNumbersSignsAndQuotedTexts) {
  // The first character settles these cases: 9x and a lone minus count as literals, while .5 and
  // _1 do not.
  for (const char* text : {"0", "9x", "-", "+2", "'a'", "\"b\""}) EXPECT_TRUE(DescParserW::IsLiteral(W(text))) << text;
  for (const char* text : {"", "a", "_1", "(", ".5"}) EXPECT_FALSE(DescParserW::IsLiteral(W(text))) << text;
}

class FileParserTest : public ::testing::Test {
 protected:
  // The parser lives on between calls, so commands and lines pile up until a test clears them.
  bool Read(const std::string& bytes) {
    WriteBytes(temp / "font.txt", bytes);
    return parser.ReadDescriptorFile(temp / "font.txt");
  }
  TempFolder temp;
  RecordingParser parser;
};

TEST_F(FileParserTest, CutsTheFileIntoCommands) {
  struct Case {
    const char* bytes;
    std::vector<std::string> commands;
    std::vector<int> lines;
  };
  const Case cases[] = {
      {"# only a comment\n\n   \t\n", {}, {}},
      {"a;b", {"(a)", "(b)"}, {1, 1}},
      {"'a;b'", {"('a;b')"}, {1}},
      {"Cmd one\n# between\n  two;\nNext", {"(Cmd, one, two)", "(Next)"}, {1, 4}},
      {"x #y;z", {"(x, #y)", "(z)"}, {1, 1}},
      {"a; # rest of the line\nb", {"(a)", "(b)"}, {1, 2}},
      {"a\r\n\r\nb;c\r\n", {"(a, b)", "(c)"}, {1, 3}},
      {"'a\\'b';", {"('a'b')"}, {1}},
      {"no end", {"(no, end)"}, {1}},
  };
  for (const Case& c : cases) {
    parser.commands.clear();
    parser.lines.clear();
    EXPECT_TRUE(Read(c.bytes)) << c.bytes;
    EXPECT_EQ(parser.commands, c.commands) << c.bytes;
    EXPECT_EQ(parser.lines, c.lines) << c.bytes;
    // The reading state must be back at its start after each file, or the next one would inherit
    // its text and line.
    EXPECT_EQ(parser.commandLineNumber, 0);
    EXPECT_TRUE(parser.commandText.empty());
  }
}

TEST_F(FileParserTest, ReadsUtf16WithAByteOrderMarkAndBytesWithout) {
  // The literal is split because an A right after \xFE would be read as another hex digit. The
  // length is given since the text holds zero bytes. It reads as A, a semicolon and U+0410, so two
  // commands.
  const std::string little("\xFF\xFE" "A\0;\0\x10\x04", 8);
  ASSERT_TRUE(Read(little));
  ASSERT_EQ(parser.commands.size(), 2u);
  parser.commands.clear();
  const std::string big("\xFE\xFF\0A\0;\x04\x10", 8);
  ASSERT_TRUE(Read(big));
  ASSERT_EQ(parser.commands.size(), 2u);
  // Without a mark every byte is a character, zero bytes included.
  parser.commands.clear();
  // Three plain bytes: the zero is part of the command's name, hence four characters in the
  // expected text.
  ASSERT_TRUE(Read(std::string("A\0;", 3)));
  ASSERT_EQ(parser.commands.size(), 1u);
  EXPECT_EQ(parser.commands[0], std::string("(A\0)", 4));
}

TEST_F(FileParserTest, Utf16CharactersReachTheCommandUnchanged) {
  ListDataElement seen;
  // Keeps the wide value itself, so the comparison does not pass through WideToString. The cast
  // relies on the first element being a single value, not a list.
  struct Keeper : DescParserW {
    bool ExecuteCommand(ListDataElement& values) override {
      kept = static_cast<SingleDataElementW&>(*values.elements[0]).value;
      return true;
    }
    std::u16string kept;
  } keeper;
  // Little-endian pairs after the mark: 10 04 is U+0410 and 11 04 is U+0411.
  WriteBytes(temp / "wide.txt", std::string("\xFF\xFE\x10\x04\x11\x04", 6));
  ASSERT_TRUE(keeper.ReadDescriptorFile(temp / "wide.txt"));
  EXPECT_EQ(keeper.kept, u"\u0410\u0411");
}

TEST_F(FileParserTest, TheFirstFailingCommandStopsTheFile) {
  // The failing command is recorded, but c after it must not run.
  EXPECT_FALSE(Read("a;Fail;c"));
  EXPECT_EQ(parser.commands, (std::vector<std::string>{"(a)", "(Fail)"}));
  EXPECT_FALSE(Read("a;Cmd (x;c"));
  EXPECT_EQ(N(parser.errorText), "Unterminated List");
  // A comment line inside an open quote is a comment all the same, quote characters included.
  EXPECT_FALSE(Read("\"q#\n#r\";"));
  EXPECT_EQ(N(parser.errorText), "Unterminated Double Quotes");
}

TEST_F(FileParserTest, AMissingFileFailsWithoutAMessage) {
  // The empty errorText lets a caller tell an unreadable file from a command that failed.
  EXPECT_FALSE(parser.ReadDescriptorFile(temp / "absent.txt"));
  EXPECT_TRUE(parser.errorText.empty());
}

class DefinesTest : public ::testing::Test {
 protected:
  // Tokenizing wraps the text in an outer list, so the value is its one element. It is cloned
  // because the define must outlive that list. A failing ASSERT leaves only this helper, not the
  // test that called it.
  void Define(const std::string& name, const std::string& valueText) {
    ListDataElement list;
    ASSERT_TRUE(parser.Tokenize(W(valueText), list, false));
    ASSERT_EQ(list.elements.size(), 1u);
    parser.SetDefine(W(name), std::unique_ptr<DataElement>(list.elements[0]->Clone()));
  }
  // Used as *Value(...) in a call, the temporary lives until the call returns; the result must not
  // keep a reference to it. at(0) throws if the text held no value.
  std::unique_ptr<DataElement> Value(const std::string& text) {
    ListDataElement list;
    EXPECT_TRUE(parser.Tokenize(W(text), list, false));
    return std::unique_ptr<DataElement>(list.elements.at(0)->Clone());
  }
  RecordingParser parser;
};

TEST_F(DefinesTest, ExpandListResolvesNamesQuotesAndNestedLists) {
  Define("pair", "(1, 2)");
  Define("Word", "'hello'");
  ListDataElement out;
  // PAIR and word find their defines whatever the case of the letters. Quotes on literals written
  // in the list are stripped, also in nested lists. The cast needs text in parentheses, which
  // tokenizes to a list.
  ASSERT_TRUE(parser.ExpandList(static_cast<ListDataElement&>(*Value("(PAIR, 'a''b', -3, word, ('z'))")), out));
  // A quoted value inside the expanded list stays as its define holds it.
  EXPECT_EQ(N(DescParserW::FormatElement(out)), "((1, 2), a'b, -3, 'hello', (z))");
  EXPECT_TRUE(parser.errorText.empty());
}

TEST_F(DefinesTest, ExpandListFailsOnAnUndefinedName) {
  ListDataElement out;
  // Unlike ResolveString, which takes an undefined name as plain text, expanding a list treats it
  // as an error and names it.
  EXPECT_FALSE(parser.ExpandList(static_cast<ListDataElement&>(*Value("(1, Missing)")), out));
  EXPECT_EQ(N(parser.errorText), "Unable to Dereference \"Missing\"");
}

TEST_F(DefinesTest, ResolveStringTakesDefinesAndStripsQuotes) {
  Define("name", "'Main Font'");
  Define("list", "(1)");
  std::u16string out = u"old";
  EXPECT_TRUE(parser.ResolveString(*Value("NAME"), out));
  EXPECT_EQ(out, u"Main Font");
  EXPECT_TRUE(parser.ResolveString(*Value("undefined"), out));
  EXPECT_EQ(out, u"undefined");
  EXPECT_TRUE(parser.ResolveString(*Value("'q''s'"), out));
  EXPECT_EQ(out, u"q's");
  // A list cannot become a string, whether it comes from a define or is written out. The output
  // ends up empty rather than keeping the last result, and no message is set.
  EXPECT_FALSE(parser.ResolveString(*Value("list"), out));
  EXPECT_FALSE(parser.ResolveString(*Value("(a)"), out));
  EXPECT_TRUE(out.empty());
  EXPECT_TRUE(parser.errorText.empty());
}

TEST_F(DefinesTest, ResolveListCopiesAListDefine) {
  Define("rects", "((1, 2), (3, 4))");
  Define("single", "5");
  ListDataElement out;
  // A name resolves to a copy of its list, nesting included. A define that is a single value, or
  // no define at all, fails without a message.
  ASSERT_TRUE(parser.ResolveList(*Value("Rects"), out));
  EXPECT_EQ(N(DescParserW::FormatElement(out)), "((1, 2), (3, 4))");
  EXPECT_FALSE(parser.ResolveList(*Value("single"), out));
  EXPECT_FALSE(parser.ResolveList(*Value("nothing"), out));
  EXPECT_TRUE(parser.errorText.empty());
}

TEST_F(DefinesTest, NumberListsConvertInOrderAndStopAtTheFirstBadText) {
  Define("nums", "(4, 0x10)");
  Define("one", "4");
  std::vector<int> ints;
  EXPECT_TRUE(parser.ResolveIntList(*Value("(1, 0x1F, -3)"), ints));
  EXPECT_EQ(ints, (std::vector<int>{1, 31, -3}));
  // A plus sign is refused although IsLiteral accepts +2. The values converted before it stay in
  // the output.
  EXPECT_FALSE(parser.ResolveIntList(*Value("(1, +2)"), ints));
  EXPECT_EQ(ints, (std::vector<int>{1}));
  // The output starts afresh on each call, so the 1 left by the failed call is gone.
  EXPECT_TRUE(parser.ResolveIntList(*Value("nums"), ints));
  EXPECT_EQ(ints, (std::vector<int>{4, 16}));
  // A define that is not a list fails silently, whereas an undefined name sets a message; the
  // empty errorText therefore has to be checked before the next call.
  EXPECT_FALSE(parser.ResolveIntList(*Value("one"), ints));
  EXPECT_TRUE(parser.errorText.empty());
  EXPECT_FALSE(parser.ResolveIntList(*Value("none"), ints));
  EXPECT_EQ(N(parser.errorText), "Unable to Dereference \"none\"");
  // The 1 is valid but does not appear: a nested list leaves the output empty instead of keeping
  // the numbers before it.
  EXPECT_FALSE(parser.ResolveIntList(*Value("(1, (2))"), ints));
  EXPECT_TRUE(ints.empty());

  std::vector<double> reals;
  EXPECT_TRUE(parser.ResolveDoubleList(*Value("(1, 0.5, -2.25)"), reals));
  EXPECT_EQ(reals, (std::vector<double>{1, 0.5, -2.25}));
  // Exponents are not accepted, so 1e3 stops the conversion after the first value.
  EXPECT_FALSE(parser.ResolveDoubleList(*Value("(1, 1e3)"), reals));
  EXPECT_EQ(reals, (std::vector<double>{1}));
}

TEST(DataElementTest, ListsCopyDeeply) {
  ListDataElement list;
  list.elements.push_back(new SingleDataElementW(u"a"));
  auto* inner = new ListDataElement();
  inner->elements.push_back(new SingleDataElementW(u"b"));
  list.elements.push_back(inner);
  std::unique_ptr<DataElement> clone(list.Clone());
  // The original is changed after cloning; a shallow copy would share the inner element and show
  // the new text.
  static_cast<SingleDataElementW&>(*inner->elements[0]).value = u"changed";
  EXPECT_EQ(DescParserW::FormatElement(*clone), u"(a, (b))");
  ListDataElement other;
  other.elements.push_back(new SingleDataElementW(u"z"));
  // CopyFrom replaces what the target held, so z must be gone rather than stay in front.
  other.CopyFrom(static_cast<ListDataElement&>(*clone));
  EXPECT_EQ(DescParserW::FormatElement(other), u"(a, (b))");
  EXPECT_TRUE(clone->isList);
  EXPECT_FALSE(SingleDataElementW(u"x").isList);
}

}  // namespace
