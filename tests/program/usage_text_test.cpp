#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "program/options.h"
#include "support/option_names.h"
#include "support/text_lines.h"

// Each option of the table has its entry in the GNU layout: its names
// ("  -o, --output-dir=DIR", long names lined up), at least two blanks, and
// its description, continued on lines indented to the same column; every
// description starts in one column and no line passes column 79.
TEST(UsageText, ShowsEveryOptionOfTheTableInTheGnuLayout) {
  const std::vector<std::string> lines = Lines(UsageText());
  for (const std::string& line : lines) EXPECT_LE(line.size(), 79u) << line;
  std::size_t column = 0;
  for (const OptionHelp& option : OptionHelpTable()) {
    const std::string names = (option.ShortName != 0 ? "  " : "      ") + OptionHeading(option);
    std::size_t at = 0;
    while (at < lines.size() && lines[at].rfind(names + "  ", 0) != 0) ++at;
    ASSERT_LT(at, lines.size()) << names << "\n" << UsageText();
    const std::size_t start = lines[at].find_first_not_of(' ', names.size());
    if (column == 0) column = start;
    EXPECT_EQ(start, column) << lines[at];
    std::string description = lines[at].substr(start);
    while (++at < lines.size() && lines[at].size() > column && lines[at].find_first_not_of(' ') == column) {
      description += " " + lines[at].substr(column);
    }
    EXPECT_EQ(description, option.Description) << names;
  }
}

TEST(UsageText, VersionIsNameAndVersionThenCopyrightAndLicence) {
  const std::vector<std::string> lines = Lines(VersionText());
  ASSERT_GE(lines.size(), 3u) << VersionText();
  EXPECT_EQ(lines[0], "nevrath " NEVRATH_VERSION);
  EXPECT_EQ(lines[1].rfind("Copyright (C) ", 0), 0u) << lines[1];
  EXPECT_EQ(lines[2].rfind("License ", 0), 0u) << lines[2];
}
