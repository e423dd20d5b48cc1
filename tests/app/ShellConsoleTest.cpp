// The shell's dialogs on the terminal: printed with their buttons, answered by number from the input, or by
// their first button in the next frame when there is no terminal.
#include "app/ShellConsole.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "startup/MessageBox.h"
#include "startup/ShellComponentsFixture.h"
#include "startup/UICommon.h"

namespace {

class ShellConsoleTest : public vtest::ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    AddTemplate("MessageBox.prefab", MessageBoxTemplate(false));
    AddTemplate("ToastUI.prefab", ToastTemplate(0.1f));
    Boot();
    // The console prints into this temporary file, and a pipe takes the place of the terminal: the
    // console reads pipe_[0], and a test types by writing to pipe_[1].
    out_ = std::tmpfile();
    ASSERT_NE(out_, nullptr);
    ASSERT_EQ(::pipe(pipe_), 0);
  }
  void TearDown() override {
    std::fclose(out_);
    ::close(pipe_[0]);
    ::close(pipe_[1]);
    ShellTest::TearDown();
  }

  // Only "Yes" closes the box in its handler; "No" just records itself. So after a typed "2" the
  // dialog is still open and a following "1" can press "Yes", and after that "1" no dialog is
  // left.
  void ShowQuestion() {
    UICommon::ShowMessageBox(
        "Go on?", "Yes", [this](MessageBox* box) { pressed_.push_back("Yes"); box->Close(); }, std::string("No"),
        [this](MessageBox*) { pressed_.push_back("No"); });
  }
  void Type(const std::string& text) { ASSERT_EQ(::write(pipe_[1], text.data(), text.size()), ssize_t(text.size())); }
  // The stream was last written by the console, and C allows a read after a write only with a
  // flush or a repositioning between them. The rewind also makes the read start at the first byte.
  std::string Output() const {
    std::fflush(out_);
    std::rewind(out_);
    std::string text;
    char buffer[4096];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, out_)) > 0) text.append(buffer, got);
    return text;
  }

  std::FILE* out_ = nullptr;
  int pipe_[2] = {-1, -1};
  std::vector<std::string> pressed_;
};

TEST_F(ShellConsoleTest, WithoutATerminalTheFirstButtonIsTakenInTheNextPoll) {
  ShellConsole console(out_, pipe_[0], /*interactive=*/false);
  ShowQuestion();
  UICommon::ShowToast("Saved");
  EXPECT_TRUE(pressed_.empty());
  console.Poll();
  EXPECT_EQ(pressed_, std::vector<std::string>{"Yes"});
  // "Yes" closed its dialog during the poll before, so this one finds nothing to answer and the
  // count stays at 1.
  console.Poll();
  EXPECT_EQ(pressed_.size(), 1u);
  const std::string output = Output();
  EXPECT_NE(output.find("[dialog] Go on?\n  1) Yes\n  2) No\n"), std::string::npos) << output;
  EXPECT_NE(output.find("[toast] Saved"), std::string::npos) << output;
  EXPECT_NE(output.find("answering \"Yes\""), std::string::npos) << output;
}

TEST_F(ShellConsoleTest, WithATerminalTheTypedNumberAnswersTheTopDialog) {
  ShellConsole console(out_, pipe_[0], /*interactive=*/true);
  ShowQuestion();
  console.Poll();
  EXPECT_TRUE(pressed_.empty());

  // One write carries a number that fits neither of the two buttons, a word that is no number, and
  // a "2" that must be kept until a later poll brings its line end.
  Type("7\nmaybe\n2");
  console.Poll();
  EXPECT_TRUE(pressed_.empty());  // the "2" has no line end yet
  Type("\n");
  console.Poll();
  EXPECT_EQ(pressed_, std::vector<std::string>{"No"});
  Type("1\n");
  console.Poll();
  EXPECT_EQ(pressed_, (std::vector<std::string>{"No", "Yes"}));
  Type("1\n");
  console.Poll();
  EXPECT_EQ(pressed_.size(), 2u);

  const std::string output = Output();
  EXPECT_NE(output.find("this dialog has no button 7"), std::string::npos) << output;
  EXPECT_NE(output.find("type a button's number"), std::string::npos) << output;
  EXPECT_NE(output.find("no dialog is open"), std::string::npos) << output;
}

}  // namespace
