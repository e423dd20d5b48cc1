// The opening screen's progress as text: the rendered line, the live line on a terminal (drawn in place,
// throttled, cleared before other output, also before the engine's log lines), the plain lines without a
// terminal, and the bytes and rate taken from the web layer's counter.
#include "app/ProgressLine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

#include "engine/log/Log.h"

namespace {

class ProgressLineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    out_ = std::tmpfile();
    ASSERT_NE(out_, nullptr);
  }
  void TearDown() override { std::fclose(out_); }

  // What was written since the last call.
  std::string Written() {
    std::fflush(out_);
    const long end = std::ftell(out_);
    std::string text(static_cast<size_t>(end - read_), '\0');
    std::fseek(out_, read_, SEEK_SET);
    const size_t got = std::fread(text.data(), 1, text.size(), out_);
    text.resize(got);
    std::fseek(out_, end, SEEK_SET);
    read_ = end;
    return text;
  }

  static ProgressView View(const std::string& status, float fraction) {
    ProgressView view;
    view.status = status;
    view.fraction = fraction;
    return view;
  }

  std::FILE* out_ = nullptr;
  long read_ = 0;
};

TEST_F(ProgressLineTest, RendersStatusBarPercentageBytesAndRate) {
  ProgressView downloading = View("Downloading: 33%", 0.431f);
  downloading.bytes = 1536;
  downloading.bytesPerSecond = 2.5 * 1024 * 1024;
  ProgressView noRate = View("Downloading: 0%", 0.2f);
  noRate.bytes = 0;
  struct Case {
    const char* name;
    ProgressView view;
    size_t columns;
    std::string line;
  } cases[] = {
      {"no download", View("Fetching the resource list...", 0.0f), 0,
       "Fetching the resource list... [--------------------] 0%"},
      {"downloading", downloading, 0, "Downloading: 33% [########------------] 43%  1.5 KiB at 2.5 MiB/s"},
      {"no rate yet", noRate, 0, "Downloading: 0% [####----------------] 20%  0 B"},
      // A float of 0.9 is ninety percent, and full is full.
      {"float fraction", View("Downloading: 100%", 0.9f), 0, "Downloading: 100% [##################--] 90%"},
      {"above one", View("Logging in...", 1.7f), 0, "Logging in... [####################] 100%"},
      {"not a number", View("x", std::numeric_limits<float>::quiet_NaN()), 0, "x [--------------------] 0%"},
      {"line ends in the text", View("two\nlines", 0.5f), 0, "two lines [##########----------] 50%"},
      // Cut to the terminal, leaving its last column free: the status gives way first.
      {"narrow terminal", View("A status far too long for this terminal", 0.5f), 40,
       "A status ... [##########----------] 50%"},
      {"narrower than the bar", View("Status", 0.5f), 12, "Status [###"},
      {"cut by code points", View("\xC3\xA9t\xC3\xA9 \xC3\xA9t\xC3\xA9 \xC3\xA9t\xC3\xA9", 0.0f), 35,
       "\xC3\xA9t\xC3\xA9 \xC3\xA9... [--------------------] 0%"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ProgressLine::Render(c.view, c.columns), c.line);
  }
  EXPECT_EQ(ProgressLine::FormatBytes(1023), "1023 B");
  EXPECT_EQ(ProgressLine::FormatBytes(10 * 1024), "10 KiB");
  EXPECT_EQ(ProgressLine::FormatBytes(3ull << 30), "3.0 GiB");
}

TEST_F(ProgressLineTest, OnATerminalOneLineIsRedrawnInPlaceAndClearedBeforeOtherOutput) {
  ProgressLine line(out_, /*live=*/true, 80);
  line.Show(View("Fetching", 0.0f), 0.0);
  EXPECT_EQ(Written(), "\rFetching [--------------------] 0%\x1b[K");
  line.Show(View("Fetching", 0.0f), 0.01);
  EXPECT_EQ(Written(), "") << "nothing new";
  line.Show(View("Fetching", 0.05f), 0.05);
  EXPECT_EQ(Written(), "") << "only numbers changed, too soon";
  line.Show(View("Fetching", 0.05f), 0.2);
  EXPECT_EQ(Written(), "\rFetching [#-------------------] 5%\x1b[K");
  line.Show(View("Received", 0.05f), 0.21);
  EXPECT_EQ(Written(), "\rReceived [#-------------------] 5%\x1b[K") << "a new status shows at once";

  line.Clear();
  EXPECT_EQ(Written(), "\r\x1b[K");
  line.Clear();
  EXPECT_EQ(Written(), "") << "nothing stands there any more";
  line.Show(View("Received", 0.05f), 0.22);
  EXPECT_EQ(Written(), "\rReceived [#-------------------] 5%\x1b[K") << "drawn again after the other output";

  // The engine's log lines, from any thread, first take the live line away.
  engine::Log::SetConsoleEnabled(true);
  line.WrapEngineLog();
  engine::Log::Info("a line of the engine log");
  EXPECT_EQ(Written(), "\r\x1b[K");
  line.Show(View("Received", 0.05f), 0.23);
  EXPECT_EQ(Written(), "\rReceived [#-------------------] 5%\x1b[K");

  // The screen went away: so does the line.
  line.Show(std::nullopt, 0.3);
  EXPECT_EQ(Written(), "\r\x1b[K");
}

TEST_F(ProgressLineTest, WithoutATerminalAPlainLineOnEachNewStatusAndAtMostEveryFewSeconds) {
  ProgressLine line(out_, /*live=*/false);
  line.WrapEngineLog();  // nothing to clear without a live line
  line.Show(View("Fetching", 0.0f), 0.0);
  EXPECT_EQ(Written(), "[progress] Fetching [--------------------] 0%\n");
  line.Show(View("Fetching", 0.1f), 1.0);
  line.Show(View("Fetching", 0.15f), 4.9);
  EXPECT_EQ(Written(), "");
  line.Show(View("Fetching", 0.15f), 5.0);
  EXPECT_EQ(Written(), "[progress] Fetching [###-----------------] 15%\n");
  line.Show(View("Downloading: 0%", 0.2f), 5.1);
  EXPECT_EQ(Written(), "[progress] Downloading: 0% [####----------------] 20%\n") << "a new status at once";
  line.Show(View("Downloading: 0%", 0.2f), 60.0);
  line.Clear();
  EXPECT_EQ(Written(), "") << "nothing changed";
}

TEST_F(ProgressLineTest, BytesCountFromTheFirstSampleAndTheRateSpansTheLastSeconds) {
  ProgressLine line(out_, true, 80);
  ProgressView view;
  line.AddRateSample(view, 5000, 10.0);
  EXPECT_EQ(view.bytes, 0u);
  EXPECT_FALSE(view.bytesPerSecond);
  view = {};
  line.AddRateSample(view, 7000, 11.0);
  EXPECT_EQ(view.bytes, 2000u);
  EXPECT_DOUBLE_EQ(*view.bytesPerSecond, 2000.0);
  view = {};
  line.AddRateSample(view, 8000, 13.5);  // the first sample is older than the window now
  EXPECT_EQ(view.bytes, 3000u);
  EXPECT_DOUBLE_EQ(*view.bytesPerSecond, 1000.0 / 2.5);
  // The screen went away and came back: counting starts again.
  line.Show(std::nullopt, 14.0);
  view = {};
  line.AddRateSample(view, 9000, 15.0);
  EXPECT_EQ(view.bytes, 0u);
}

}  // namespace
