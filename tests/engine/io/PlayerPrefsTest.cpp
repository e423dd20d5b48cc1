/*
 * Checks PlayerPrefs, a key and value store kept in an SQLite file, by writing values, closing the
 * store and reading them again. The store is static, with one open file at a time, so tests close
 * it when they finish and before they switch files. Query() looks into the file through a second
 * connection, apart from the store's own view. The last test kills a separate writer process and
 * checks what is left in the file.
 */
#include <sys/stat.h>
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <sqlite3.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "engine/io/Application.h"
#include "engine/io/AtomicFile.h"
#include "engine/io/PlayerPrefs.h"
#include "engine/log/LogCapture.h"

using engine::PlayerPrefs;

namespace {

class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "vantor-prefs-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    path_ = pattern;
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

class PlayerPrefsTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(PlayerPrefs::Open(file_)); }
  void TearDown() override { PlayerPrefs::Close(); }
  // Closing first makes the following reads come from the file and not from anything held in
  // memory.
  void Reopen() {
    PlayerPrefs::Close();
    ASSERT_TRUE(PlayerPrefs::Open(file_));
  }
  TempDir dir_;
  // Built from dir_, so it must stay declared after it: members are initialised in order of
  // declaration.
  std::string file_ = dir_ / "prefs.sqlite";
};

// One SQL answer read straight from the file, beside the store's own connection.
std::string Query(const std::string& file, const char* sql) {
  sqlite3* db = nullptr;
  std::string out;
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW) {
      const unsigned char* text = sqlite3_column_text(stmt, 0);
      // SQLite returns a null pointer for an SQL NULL, which must not reach std::string. NULL and
      // a failed query both come back as an empty string.
      out = text != nullptr ? reinterpret_cast<const char*>(text) : "";
    }
    // The statement has to go before the connection, as sqlite3_close refuses while one is still
    // open. Both calls accept a null pointer, so the failure paths can share them.
    sqlite3_finalize(stmt);
  }
  sqlite3_close(db);
  return out;
}

}  // namespace

TEST_F(PlayerPrefsTest, ValuesSurviveAReopenWithoutSave) {
  // Used as key and as value. If the text were pasted into an SQL statement instead of bound, its
  // quote would end the literal and the rest would run as SQL.
  const std::string hostile = "a'); DROP TABLE prefs; --";
  // The length is given because the constructor would otherwise stop at the zero byte. It counts
  // 11 bytes up to the space, then 2 and 3 for the two UTF-8 characters.
  const std::string binary("nul\0inside \xC3\xA9\xE2\x82\xAC", 16);
  PlayerPrefs::SetInt("min", INT_MIN);
  PlayerPrefs::SetInt("max", INT_MAX);
  PlayerPrefs::SetFloat("pi", 3.1415927f);
  PlayerPrefs::SetFloat("tiny", std::numeric_limits<float>::denorm_min());
  PlayerPrefs::SetFloat("inf", -std::numeric_limits<float>::infinity());
  PlayerPrefs::SetFloat("nan", std::numeric_limits<float>::quiet_NaN());
  PlayerPrefs::SetString(hostile, hostile);
  PlayerPrefs::SetString("binary", binary);
  PlayerPrefs::SetString("", "empty key");
  PlayerPrefs::SetString("empty", "");
  Reopen();
  EXPECT_EQ(PlayerPrefs::GetInt("min"), INT_MIN);
  EXPECT_EQ(PlayerPrefs::GetInt("max"), INT_MAX);
  EXPECT_EQ(PlayerPrefs::GetFloat("pi"), 3.1415927f);
  EXPECT_EQ(PlayerPrefs::GetFloat("tiny"), std::numeric_limits<float>::denorm_min());
  EXPECT_EQ(PlayerPrefs::GetFloat("inf"), -std::numeric_limits<float>::infinity());
  // A NaN differs from itself, so equality cannot be used. SQLite turns a NaN bound as a double
  // into NULL, and the default of 1 would reveal a value lost that way.
  EXPECT_TRUE(std::isnan(PlayerPrefs::GetFloat("nan", 1.0f)));
  EXPECT_EQ(PlayerPrefs::GetString(hostile), hostile);
  EXPECT_EQ(PlayerPrefs::GetString("binary"), binary);
  EXPECT_EQ(PlayerPrefs::GetString(""), "empty key");
  // The default given here tells a stored empty string from a missing key.
  EXPECT_EQ(PlayerPrefs::GetString("empty", "default"), "");
  // Write-ahead logging is recorded in the file itself, which is why a second connection sees it.
  EXPECT_EQ(Query(file_, "PRAGMA journal_mode"), "wal");
  // One row for each of the ten keys set above, the empty key included.
  EXPECT_EQ(Query(file_, "SELECT count(*) FROM prefs"), "10");
  // The store holds credentials: only its owner may read it.
  struct stat st {};
  ASSERT_EQ(::stat(file_.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(PlayerPrefsTest, AKeyHoldsOneTypeAndOtherTypesReadAsTheDefault) {
  PlayerPrefs::SetInt("MusicOn", 1);
  EXPECT_EQ(PlayerPrefs::GetFloat("MusicOn", 0.5f), 0.5f);
  EXPECT_EQ(PlayerPrefs::GetString("MusicOn", "none"), "none");
  EXPECT_EQ(PlayerPrefs::GetInt("MusicOn", 7), 1);

  PlayerPrefs::SetString("MusicOn", "1");  // replaces the int
  // The text "1" is not converted: reading it as an int gives the default, as for a missing key.
  EXPECT_EQ(PlayerPrefs::GetInt("MusicOn", 7), 7);
  EXPECT_EQ(PlayerPrefs::GetString("MusicOn"), "1");

  PlayerPrefs::SetFloat("Volume", 0.25f);
  EXPECT_EQ(PlayerPrefs::GetInt("Volume", -1), -1);

  EXPECT_EQ(PlayerPrefs::GetInt("missing"), 0);
  EXPECT_EQ(PlayerPrefs::GetInt("missing", 5), 5);
  EXPECT_EQ(PlayerPrefs::GetFloat("missing"), 0.0f);
  EXPECT_EQ(PlayerPrefs::GetString("missing"), "");
}

TEST_F(PlayerPrefsTest, HasKeyDeleteKeyAndDeleteAll) {
  PlayerPrefs::SetInt("SSOIndex", 1);
  PlayerPrefs::SetString("DeviceId", "abc");
  EXPECT_TRUE(PlayerPrefs::HasKey("SSOIndex"));
  EXPECT_FALSE(PlayerPrefs::HasKey("ssoindex"));  // keys are exact
  PlayerPrefs::DeleteKey("SSOIndex");
  // Deleting a key that does not exist is allowed and changes nothing.
  PlayerPrefs::DeleteKey("never there");
  EXPECT_FALSE(PlayerPrefs::HasKey("SSOIndex"));
  EXPECT_TRUE(PlayerPrefs::HasKey("DeviceId"));
  PlayerPrefs::DeleteAll();
  Reopen();
  EXPECT_FALSE(PlayerPrefs::HasKey("DeviceId"));
  PlayerPrefs::SetInt("after", 3);  // the store still works after DeleteAll
  PlayerPrefs::Save();
  EXPECT_EQ(PlayerPrefs::GetInt("after"), 3);
}

TEST(PlayerPrefs, WithoutOpenTheFileLivesUnderThePersistentDataPath) {
  TempDir dir;
  ASSERT_TRUE(engine::Application::SetPersistentDataPath(dir.path()));
  // Drops a store left open by an earlier test. The next use then opens the file by itself, at a
  // path taken from the data folder set above.
  PlayerPrefs::Close();
  EXPECT_EQ(PlayerPrefs::Path(), dir / "playerprefs.sqlite");
  PlayerPrefs::SetString("AuthKey", "k;1");
  EXPECT_TRUE(std::filesystem::exists(dir / "playerprefs.sqlite"));
  PlayerPrefs::Close();
  EXPECT_EQ(PlayerPrefs::GetString("AuthKey"), "k;1");
  PlayerPrefs::Close();
}

TEST(PlayerPrefs, AStoreThatCannotOpenAnswersDefaultsAndLeavesTheFileAlone) {
  TempDir dir;
  const std::string garbage(4096, '\x5a');
  ASSERT_TRUE(engine::AtomicFile::WriteAtomic(dir / "corrupt.sqlite", garbage));
  // A missing folder, a file that is no database, a folder and an empty path: four ways for an
  // open to fail.
  const std::string paths[] = {dir / "missing/prefs.sqlite", dir / "corrupt.sqlite", dir.path(), ""};
  for (const std::string& path : paths) {
    engine::LogCapture capture;
    EXPECT_FALSE(PlayerPrefs::Open(path)) << path;
    EXPECT_EQ(capture.Count(engine::LogType::Error), 1u) << path;
    PlayerPrefs::SetInt("k", 1);
    // After a failed open the write is dropped, so the read gives its default of 9 and not 1.
    // These calls add no further errors to the log.
    EXPECT_EQ(PlayerPrefs::GetInt("k", 9), 9) << path;
    EXPECT_FALSE(PlayerPrefs::HasKey("k"));
    EXPECT_EQ(capture.Count(engine::LogType::Error), 1u) << "one report per failed open: " << path;
  }
  std::string still;
  ASSERT_TRUE(engine::AtomicFile::ReadAll(dir / "corrupt.sqlite", still));
  EXPECT_EQ(still, garbage);
  PlayerPrefs::Close();
}

// A writer process killed at an arbitrary moment: each key must read as a value it was given, never a mix,
// and the file must stay sound.
TEST(PlayerPrefs, AKilledWriterLeavesEveryKeyAtItsOldOrNewValue) {
  TempDir dir;
  const std::string file = dir / "prefs.sqlite";
  // An SQLite connection must not be carried across fork(), so none may be open at that point.
  PlayerPrefs::Close();
  // Both length and letter depend on i: text(30) is 31 times 'e'. A blend of two values would
  // match neither.
  auto text = [](int i) { return std::string(static_cast<size_t>(i % 5000 + 1), static_cast<char>('a' + i % 26)); };

  // Carries the number of each finished round from child to parent. The child sends i only after
  // both writes returned.
  int acks[2];
  ASSERT_EQ(pipe(acks), 0);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(acks[0]);
    // The child leaves through _exit, which runs no destructors and no test teardown. A normal
    // exit path could remove the folder the parent still needs.
    if (!PlayerPrefs::Open(file)) _exit(2);
    for (int i = 1; i <= 200000; ++i) {
      PlayerPrefs::SetInt("counter", i);
      PlayerPrefs::SetString("text", text(i));
      if (write(acks[1], &i, sizeof i) != sizeof i) _exit(3);
    }
    _exit(0);
  }
  // The parent's copy of the write end must be closed, or the draining loop further down would
  // never see the end of the pipe and would wait forever.
  close(acks[1]);
  int last = 0;
  // Waits for 25 rounds so that the kill lands in the middle of steady writing. The loop ends
  // early if the child dies.
  for (int got = 0; got < 25 && read(acks[0], &last, sizeof last) == sizeof last; ++got) {
  }
  ASSERT_GT(last, 0) << "the writer never started";
  // SIGKILL cannot be caught, so the writer gets no chance to close the store or finish a
  // transaction.
  kill(child, SIGKILL);
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFSIGNALED(status)) << "the writer ended before it was killed";
  // Rounds acknowledged before the kill are still in the pipe. Reading them all makes last the
  // highest round known to be complete.
  for (int i = 0; read(acks[0], &i, sizeof i) == sizeof i;) last = i;
  close(acks[0]);

  ASSERT_TRUE(PlayerPrefs::Open(file));
  int counter = PlayerPrefs::GetInt("counter", -1);
  std::string stored = PlayerPrefs::GetString("text");
  PlayerPrefs::Close();
  // The child may have stored the next counter and died before acknowledging it, hence last + 1.
  // Anything lower would be a finished write that was lost.
  EXPECT_TRUE(counter == last || counter == last + 1) << counter << " after ack " << last;
  // The text is written after the counter, so it may lag by one round. With last at 40, counter 41
  // may stand beside text(40) or text(41).
  EXPECT_TRUE(stored == text(counter) || stored == text(counter - 1)) << stored.size() << " bytes";
  EXPECT_EQ(Query(file, "PRAGMA integrity_check"), "ok");
}
