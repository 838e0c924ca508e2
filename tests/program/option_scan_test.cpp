/*
 * Feeds short argument lists to ScanOptions with a four-option table and checks the uses,
 * operands, failure and offending text it returns. Scan turns a list of strings into the argc and
 * argv form the scanner takes, and Uses flattens the options found into one string that a table
 * row can hold. The single test walks its rows through both helpers, so a new case needs only a
 * new row.
 */
#include "program/option_scan.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A table with a value option (-o DIR) and one whose value may be left out
// (--show[=symbols]).
const std::vector<OptionRule> kSpecs = {
    {1, 'k', "keep-going", false},
    {2, 'o', "output", true},
    {3, 0, "version", false},
    {4, 0, "show", true, true},
};

// The list is taken by value because argv points into its strings, which have to live and stay
// writable during the call. No program name goes in front, so the first string is already scanned
// as an argument.
OptionScan Scan(std::vector<std::string> args) {
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  return ScanOptions(static_cast<int>(args.size()), argv.data(), kSpecs);
}

// An option without a value still gets its "=" and blank: "-ko dir" reads "1= 2=dir ", in the
// order of use.
std::string Uses(const OptionScan& scan) {
  std::string text;
  for (const OptionUse& use : scan.Options) text += std::to_string(use.Id) + "=" + use.Value + " ";
  return text;
}

}  // namespace

TEST(OptionScan, OptionsOperandsAndFailures) {
  // Uses met before a failure stay in the result: "-kz" expects "1= " although it fails, with the
  // offending letter given its own dash, "-z".
  const struct {
    std::vector<std::string> args;
    std::string uses;
    std::vector<std::string> operands;
    OptionScanFailure failure;
    std::string offending;
  } cases[] = {
      {{"a", "-k", "b"}, "1= ", {"a", "b"}, OptionScanFailure::None, ""},
      {{"-ko", "dir", "x"}, "1= 2=dir ", {"x"}, OptionScanFailure::None, ""},
      {{"-odir", "--output=there", "--output", "here"}, "2=dir 2=there 2=here ", {}, OptionScanFailure::None, ""},
      {{"--keep", "--vers"}, "1= 3= ", {}, OptionScanFailure::None, ""},
      {{"-", "--", "-k", "--output"}, "", {"-", "-k", "--output"}, OptionScanFailure::None, ""},
      {{"-o", "--", "--output", "-k", "x"}, "2=-- 2=-k ", {"x"}, OptionScanFailure::None, ""},
      {{"--output=", "--keep-going", "--", "--"}, "2= 1= ", {"--"}, OptionScanFailure::None, ""},
      {{"a", "-x"}, "", {"a"}, OptionScanFailure::Unknown, "-x"},
      {{"-kz"}, "1= ", {}, OptionScanFailure::Unknown, "-z"},
      {{"-k-"}, "1= ", {}, OptionScanFailure::Unknown, "--"},
      {{"--"}, "", {}, OptionScanFailure::None, ""},
      {{"--=x"}, "", {}, OptionScanFailure::Unknown, "--"},
      {{"--frob=1"}, "", {}, OptionScanFailure::Unknown, "--frob"},
      {{"--version=2"}, "", {}, OptionScanFailure::UnwantedValue, "--version"},
      {{"-o"}, "", {}, OptionScanFailure::MissingValue, "-o"},
      {{"--output"}, "", {}, OptionScanFailure::MissingValue, "--output"},
      // A value that may be left out comes only after "=": the next argument
      // is an operand.
      {{"--show", "symbols", "--sh=symbols", "--show="}, "4= 4=symbols 4= ", {"symbols"}, OptionScanFailure::None,
       ""},
      {{"--show"}, "4= ", {}, OptionScanFailure::None, ""},
  };
  // The rows have no names, so the printed arguments tell which one failed.
  for (const auto& c : cases) {
    const OptionScan scan = Scan(c.args);
    const std::string label = ::testing::PrintToString(c.args);
    EXPECT_EQ(Uses(scan), c.uses) << label;
    EXPECT_EQ(scan.Operands, c.operands) << label;
    EXPECT_EQ(scan.Failure, c.failure) << label;
    EXPECT_EQ(scan.Offending, c.offending) << label;
  }
}
