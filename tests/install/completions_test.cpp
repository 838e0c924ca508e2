#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "installed_tree.h"
#include "program/options.h"
#include "support/program_run.h"
#include "support/temp_dir.h"
#include "support/text_lines.h"

namespace {

using Words = std::set<std::string>;

// The installed completion of one shell, driven without a terminal of ours:
// bash through COMP_WORDS and COMP_CWORD, zsh on a pseudo-terminal of its
// own, fish through `complete -C`. Each finds the completion where it looks
// for installed ones.
class Completions : public ::testing::TestWithParam<std::string> {
 protected:
  static void SetUpTestSuite() {
    tree_ = new InstalledTree("/usr");
    work_ = new TempDir;
    for (const char* file :
         {"castle.tlb", "ALW1.TLB", "Mixed.Tlb", "-odd.tlb", "notes.txt", "castle.tlb.txt", "xtlb"}) {
      work_->Write(file, "");
    }
    work_->MakeDir("art");
    work_->MakeDir("more");
    work_->Write("art/deep.tlb", "");
    work_->Write("art/DEEP.TXT", "");
    home_ = new TempDir;
  }
  static void TearDownTestSuite() {
    delete home_;
    delete work_;
    delete tree_;
  }
  void SetUp() override {
    ASSERT_EQ(tree_->install().status, 0) << tree_->install().out << tree_->install().err;
    if (!OnPath(GetParam())) GTEST_SKIP() << GetParam() << " is not installed";
  }

  // The words offered when Tab is pressed at the end of line, each as the
  // name it completes to: without the "--option=" fish puts back in front,
  // the directory part, or a directory's closing "/".
  Words Complete(const std::string& line) const {
    ProgramRunSetup setup;
    setup.environment = {"HOME=" + home_->path(), "XDG_CONFIG_HOME=" + home_->path(),
                         "XDG_DATA_HOME=" + home_->path(), "PATH=" + tree_->Staged("/usr/bin") + ":/usr/bin:/bin"};
    std::vector<std::string> command;
    if (GetParam() == "bash") {
      command = {"bash", NEVRATH_SOURCE_DIR "/tests/install/complete_bash.sh", tree_->Staged("/usr/share"), line};
    } else if (GetParam() == "zsh") {
      command = {"zsh", "-f", NEVRATH_SOURCE_DIR "/tests/install/complete_zsh.zsh",
                 tree_->Staged("/usr/share/zsh/vendor-completions"), line};
    } else {
      setup.environment.push_back("XDG_DATA_DIRS=" + tree_->Staged("/usr/share"));
      command = {"fish", "-c", "complete -C $argv[1]", line};
    }
    const ProgramRunResult run = RunCommand(work_->path(), command, setup);
    EXPECT_EQ(run.status, 0) << line << "\n" << run.err;
    Words words;
    for (std::string word : Lines(run.out)) {
      word = word.substr(0, word.find('\t'));
      if (word.rfind("--", 0) == 0 && word.find('=') != std::string::npos) word = word.substr(word.find('=') + 1);
      if (!word.empty() && word.back() == '/') word.pop_back();
      if (word.find('/') != std::string::npos) word = word.substr(word.rfind('/') + 1);
      if (!word.empty()) words.insert(word);
    }
    return words;
  }

  static InstalledTree* tree_;
  static TempDir* work_;
  static TempDir* home_;  // HOME and the XDG homes: no user's own settings
};

InstalledTree* Completions::tree_ = nullptr;
TempDir* Completions::work_ = nullptr;
TempDir* Completions::home_ = nullptr;

const Words kDirectories = {"art", "more"};
// What an archive's place completes to: the archives and the directories.
const Words kArchives = {"ALW1.TLB", "Mixed.Tlb", "castle.tlb", "-odd.tlb", "art", "more"};

// What a value of the table's kind completes to.
Words Values(const std::string& value_name) {
  if (value_name == "FORMAT") return {"png", "pcx"};
  if (value_name == "DIR") return kDirectories;
  if (value_name == "N") return {};
  if (value_name == "FILE") {
    return {"castle.tlb", "ALW1.TLB", "Mixed.Tlb", "-odd.tlb", "notes.txt", "castle.tlb.txt", "xtlb", "art", "more"};
  }
  if (value_name == "symbols") return {"symbols"};
  ADD_FAILURE() << "no completion is known for a value named " << value_name;
  return {};
}

}  // namespace

TEST_P(Completions, OfferEveryOptionOfTheTable) {
  Words long_names;
  Words every_name;
  for (const OptionHelp& option : OptionHelpTable()) {
    long_names.insert(std::string("--") + option.LongName);
    every_name.insert(std::string("--") + option.LongName);
    if (option.ShortName != 0) every_name.insert(std::string("-") + option.ShortName);
  }
  EXPECT_EQ(Complete("nevrath --"), long_names);
  // zsh and fish offer a file whose name begins with "-" beside the options.
  Words after_dash = Complete("nevrath -");
  after_dash.erase("-odd.tlb");
  EXPECT_EQ(after_dash, every_name);
  // Options stand anywhere before "--"; after it, a word is an archive.
  EXPECT_EQ(Complete("nevrath castle.tlb --keep-g"), Words{"--keep-going"});
  EXPECT_EQ(Complete("nevrath -- -"), Words{"-odd.tlb"});
}

TEST_P(Completions, OfferTheValuesOfEachOptionThatTakesOne) {
  for (const OptionHelp& option : OptionHelpTable()) {
    if (option.ValueName == nullptr) continue;
    const Words values = Values(option.ValueName);
    const std::string name = std::string("--") + option.LongName;
    // A value that may be left out comes only after "=": the next word is
    // an archive.
    EXPECT_EQ(Complete("nevrath " + name + " "), option.ValueOptional ? kArchives : values) << name;
    EXPECT_EQ(Complete("nevrath " + name + "="), values) << name << "=";
    if (option.ShortName != 0) {
      EXPECT_EQ(Complete(std::string("nevrath -") + option.ShortName + " "), values) << option.ShortName;
    }
  }
}

// Archives whatever the letter case of ".tlb", and the directories that may
// hold them; nothing else.
TEST_P(Completions, OfferArchivesInAnyLetterCaseAndDirectories) {
  EXPECT_EQ(Complete("nevrath "), kArchives);
  EXPECT_EQ(Complete("nevrath -k art/"), Words{"deep.tlb"});
}

INSTANTIATE_TEST_SUITE_P(Shells, Completions, ::testing::Values("bash", "zsh", "fish"),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });
