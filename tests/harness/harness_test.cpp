// The harness itself: key bytes per terminal, and a session with a small shell program.
#include <gtest/gtest.h>

#include <fstream>

#include "tests/harness/session.h"

namespace harness {
namespace {

struct KeyCase {
  const char* term;
  Key key;
  const char* bytes;  // "" when the terminal has no such key
};

// Terminals that differ on one key are set side by side: F1 is \x1bOP on xterm but \x1b[[A on
// linux. Enter and Esc are fixed bytes that need no terminfo entry.
TEST(KeyBytes, ComeFromTheTerminfoEntryOfEachTerminal) {
  const KeyCase cases[] = {
      {"xterm", Key::F1, "\x1bOP"},
      {"xterm", Key::F10, "\x1b[21~"},
      {"xterm", Key::PgUp, "\x1b[5~"},
      {"xterm", Key::Home, "\x1bOH"},
      {"xterm-256color", Key::Up, "\x1bOA"},
      {"screen", Key::Home, "\x1b[1~"},
      {"tmux-256color", Key::End, "\x1b[4~"},
      {"linux", Key::F1, "\x1b[[A"},
      {"linux", Key::F2, "\x1b[[B"},
      {"linux", Key::ShiftTab, "\x1b\t"},
      {"vt220", Key::Backspace, "\b"},
      {"vt220", Key::Home, ""},
      {"vt220", Key::ShiftTab, ""},
      {"vt100", Key::PgDn, ""},
      {"vt220", Key::Enter, "\r"},
      {"linux", Key::Esc, "\x1b"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(key_bytes(c.term, c.key), c.bytes) << c.term << " " << key_name(c.key);
}

Options shell(const std::string& script) {
  return {.program = "/bin/sh", .args = {"-c", script}, .timeout = 20s};
}

// Raw mode hands dd the three bytes without waiting for a newline, and with echo off the text
// "got:abc" can come only from the script's own printf.
TEST(Session, ReadsTheScreenSendsKeysAndCollectsTheExitStatus) {
  auto s =
      Session::start(shell("printf 'hello\\n\\033[1;31mred\\033[0m\\n'; "
                           "stty raw -echo; x=$(dd bs=1 count=3 2>/dev/null); "
                           "printf 'got:%s' \"$x\"; exit 3"));
  ASSERT_TRUE(s.wait_for("hello"));
  EXPECT_EQ(s.row(0).substr(0, 5), "hello");
  ASSERT_TRUE(s.wait_for_at(1, 0, "red"));
  const Cell red = s.cell(1, 0);
  EXPECT_TRUE(red.bold);
  // SGR 31 selects palette colour 1.
  EXPECT_EQ(red.fg, 1);
  s.keys("abc");
  EXPECT_TRUE(s.wait_for("got:abc"));
  EXPECT_EQ(s.wait_exit(), 3);
}

TEST(Session, RunsInItsOwnDirectoryWithTheGivenTermAndSize) {
  // The closing sleep keeps the program alive while the test reads its screen.
  auto s = Session::start(
      {.program = "/bin/sh",
       .args = {"-c", "printf '%s %s ' \"$TERM\" \"$(stty size)\"; pwd; echo \"$EXTRA\"; sleep 30"},
       .term = "vt220",
       .rows = 30,
       .cols = 100,
       .env = {{"EXTRA", "set-by-test"}}});
  ASSERT_TRUE(s.wait_for("vt220 30 100"));
  // The text has to stand on one row to be found, so the path must fit in the 100 columns after
  // the 13 characters printed before it.
  EXPECT_TRUE(s.wait_for(s.cwd()));
  EXPECT_TRUE(s.wait_for("set-by-test"));
  std::ifstream probe(s.cwd() + "/missing");
  EXPECT_FALSE(probe.good());
}

// The shell runs a trap once its foreground command has ended, so the loop sleeps in short steps
// to answer the signal quickly.
TEST(Session, ResizeReachesTheProgram) {
  auto s =
      Session::start(shell("trap 'printf \"size:%s;\" \"$(stty size)\"' WINCH; "
                           "echo ready; while :; do sleep 0.05; done"));
  ASSERT_TRUE(s.wait_for("ready"));
  s.resize(40, 120);
  EXPECT_TRUE(s.wait_for("size:40 120;"));
  EXPECT_EQ(s.rows(), 40);
  EXPECT_EQ(s.cols(), 120);
}

// A wait that runs out returns false and leaves the program running.
TEST(Session, FailedWaitReportsFalseAtItsDeadline) {
  auto s = Session::start(shell("echo something; sleep 30"));
  ASSERT_TRUE(s.wait_for("something"));
  EXPECT_FALSE(s.wait_for("never shown", 300ms));
  EXPECT_TRUE(s.running());
}

// The vt220 entry has no Home key; press throws instead of sending nothing, which a test could
// mistake for a key the program ignored.
TEST(Session, AMissingKeyIsAnErrorNotSilence) {
  auto s = Session::start({.program = "/bin/sh", .args = {"-c", "sleep 30"}, .term = "vt220"});
  EXPECT_FALSE(s.has_key(Key::Home));
  EXPECT_THROW(s.press(Key::Home), std::runtime_error);
}

// The idle wait: a program that marks its waits for a key (as arv-test does) is waited for
// until it has answered every key sent, however long it takes.
TEST(IdleWait, SeesAnAnswerLaterThanAnyQuietPause) {
  auto s = Session::start({.program = MARKING_FAKE});
  ASSERT_TRUE(s.wait_for("ready"));
  s.keys("a");
  ASSERT_TRUE(s.wait_idle());
  EXPECT_EQ(s.row(0).substr(0, 13), "ready key:61 ");
  s.keys("d");
  ASSERT_TRUE(s.wait_idle());
  // The sync keys sent by the waits reached the program but none of them showed as keys.
  EXPECT_EQ(s.row(0).substr(0, 24), "ready key:61 key:64 late") << s.dump();
  s.keys("q");
  EXPECT_EQ(s.wait_exit(), 0);
  EXPECT_FALSE(s.wait_idle(300ms)) << "a program that has ended waits for no key";
}

// A program that does not mark its waits is never sent a sync key: every key it sees was
// typed by the test.
TEST(IdleWait, AProgramThatDoesNotMarkItsWaitsGetsNoSyncKey) {
  auto s = Session::start({.program = MARKING_FAKE, .env = {{"ARV_TEST_IDLE", ""}}});
  ASSERT_TRUE(s.wait_for("ready"));
  s.keys("a");
  ASSERT_TRUE(s.wait_for("key:61"));
  s.keys("b");
  ASSERT_TRUE(s.wait_for("key:62"));
  s.settle();
  EXPECT_EQ(s.row(0).substr(0, 21), "ready key:61 key:62  ") << s.dump();
}

}  // namespace
}  // namespace harness
