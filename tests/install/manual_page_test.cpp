#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "installed_tree.h"
#include "program/options.h"
#include "support/option_names.h"
#include "support/program_run.h"
#include "support/text_lines.h"

namespace {

// Columns of a UTF-8 line: every byte that does not continue a character.
std::size_t Columns(const std::string& line) {
  std::size_t columns = 0;
  for (const unsigned char byte : line) columns += (byte & 0xC0) != 0x80;
  return columns;
}

std::string Trimmed(const std::string& line) {
  const std::size_t first = line.find_first_not_of(' ');
  return first == std::string::npos ? std::string() : line.substr(first);
}

// The lines of one section of the rendered page (from its heading to the next).
std::vector<std::string> Section(const std::vector<std::string>& page, const std::string& heading) {
  std::vector<std::string> lines;
  bool inside = false;
  for (const std::string& line : page) {
    const bool is_heading = !line.empty() && line[0] != ' ';
    if (is_heading) inside = line == heading;
    else if (inside) lines.push_back(Trimmed(line));
  }
  return lines;
}

// Whether an entry of the section is headed by words: its tag alone on a
// line, or a short tag with the entry's text after it.
bool HasEntry(const std::vector<std::string>& section, const std::string& words) {
  return std::any_of(section.begin(), section.end(), [&](const std::string& line) {
    return line == words || line.rfind(words + " ", 0) == 0;
  });
}

class ManualPage : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!OnPath("man")) GTEST_SKIP() << "man is not installed";
    ASSERT_EQ(tree_.install().status, 0) << tree_.install().out << tree_.install().err;
    ProgramRunSetup setup;
    setup.environment = {"MANWIDTH=80", "MAN_KEEP_FORMATTING="};
    rendered_ = RunCommand("/", {"man", "--warnings", "-l", tree_.Staged("/usr/share/man/man1/nevrath.1.gz")}, setup);
    page_ = Lines(rendered_.out);
  }

  InstalledTree tree_{"/usr"};
  ProgramRunResult rendered_;
  std::vector<std::string> page_;
};

}  // namespace

// The installed page renders at 80 columns without a warning from the
// formatter, in the usual sections, and man finds it by name.
TEST_F(ManualPage, RendersWithoutWarningsInTheUsualSections) {
  EXPECT_EQ(rendered_.status, 0);
  EXPECT_EQ(rendered_.err, "");
  for (const std::string& line : page_) EXPECT_LE(Columns(line), 80u) << line;
  for (const char* heading : {"NAME", "SYNOPSIS", "DESCRIPTION", "OPTIONS", "EXIT STATUS", "ENVIRONMENT", "FILES",
                              "EXAMPLES", "SEE ALSO"}) {
    EXPECT_FALSE(Section(page_, heading).empty()) << heading << "\n" << rendered_.out;
  }
  ASSERT_FALSE(page_.empty());
  EXPECT_EQ(page_.back().rfind("nevrath " NEVRATH_VERSION, 0), 0u) << page_.back();

  for (const char* name : {"TERM", "ESCDELAY", "TMPDIR", "NEVRATH_WORK_MEMORY"}) EXPECT_TRUE(HasEntry(Section(page_, "ENVIRONMENT"), name));
  EXPECT_TRUE(HasEntry(Section(page_, "FILES"), "nevrath.ini"));

  ProgramRunSetup setup;
  setup.environment = {"MANPATH=" + tree_.Staged("/usr/share/man")};
  const ProgramRunResult where = RunCommand("/", {"man", "-w", "nevrath"}, setup);
  EXPECT_EQ(where.out, tree_.Staged("/usr/share/man/man1/nevrath.1.gz") + "\n") << where.err;
}

// Every option of the table heads an entry of OPTIONS, named as --help names
// it ("-o, --output-dir=DIR"); a short entry's text may follow on its line.
TEST_F(ManualPage, NamesEveryOptionOfTheTable) {
  const std::vector<std::string> options = Section(page_, "OPTIONS");
  for (const OptionHelp& option : OptionHelpTable()) {
    EXPECT_TRUE(HasEntry(options, OptionHeading(option))) << OptionHeading(option) << " is missing from OPTIONS:\n"
                                                          << rendered_.out;
  }
}
