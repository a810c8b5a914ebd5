// UUCP lock files in a folder of the test's own, with a /proc of its own for the holders.
#include "port/uucp_lock.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "port/termios_port.h"
#include "tests/port/fake_sys.h"

namespace porttest {
namespace {

namespace fs = std::filesystem;
using port::LockPlaces;
using port::UucpLock;

// Runs the lock file code against a throwaway folder, so that no real lock or process decides a
// result. A test lays out lock files and process entries in a Tree, hands its places to a UucpLock
// or a TermiosPort, and then compares the lock folder and the reason text with what it expects. A
// process counts as alive here only if the test has written an entry for it under the tree's proc
// folder, so that entry has to be there before the lock is taken.
struct Tree {
  Tree() {
    // mkdtemp overwrites the six X characters in place, so it needs a writable string of the
    // test's own.
    std::string pattern = (fs::temp_directory_path() / "arv-locks-XXXXXX").string();
    root = mkdtemp(pattern.data());
    fs::create_directories(root + "/lock");
    fs::create_directories(root + "/proc");
  }
  ~Tree() {
    // The overload with an error code keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    fs::remove_all(root, ignored);
  }
  LockPlaces places() const { return {.folder = root + "/lock", .proc = root + "/proc"}; }
  void process(long pid, const std::string& name) const {
    fs::create_directories(root + "/proc/" + std::to_string(pid));
    std::ofstream(root + "/proc/" + std::to_string(pid) + "/comm") << name << "\n";
  }
  void lock(const std::string& name, const std::string& text) const {
    std::ofstream(root + "/lock/" + name) << text;
  }
  // A file that is not there reads as an empty string; has() tells the two apart.
  std::string read(const std::string& name) const {
    std::ifstream f(root + "/lock/" + name);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
  }
  bool has(const std::string& name) const { return fs::exists(root + "/lock/" + name); }
  std::string root;
};

// The PID is padded on the left to ten characters: 4242 gives six spaces, the four digits and a
// newline, eleven characters in all.
std::string our_pid_text() {
  char text[16];
  std::snprintf(text, sizeof text, "%10ld\n", static_cast<long>(getpid()));
  return text;
}

TEST(UucpLock, TakesFreeAndStaleLocksAndReportsLiveHolders) {
  struct Case {
    const char* lock;  // what LCK..ttyUSB0 holds before; nullptr: there is none
    bool taken;
    std::string reason;
  } cases[] = {
      {nullptr, true, ""},
      {"    999999\n", true, ""},  // its process is gone
      {"      4242\n", false, "/dev/ttyUSB0 is in use by minicom (PID 4242)"},
      {"4242 minicom root\n", false, "/dev/ttyUSB0 is in use by minicom (PID 4242)"},
      {"      4343\n", false, "/dev/ttyUSB0 is in use by pico?com (PID 4343)"},
      {"hello\n", false, "/dev/ttyUSB0 is locked by LOCKDIR/LCK..ttyUSB0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lock ? c.lock : "(none)");
    // Each case gets a new tree in which only 4242 and 4343 are alive, which is what makes 999999
    // stale.
    Tree t;
    t.process(4242, "minicom");
    t.process(4343, "pico\033com");  // a name is shown without its control characters
    if (c.lock) t.lock("LCK..ttyUSB0", c.lock);
    UucpLock lock(t.places());
    std::string reason;
    EXPECT_EQ(lock.take("/dev/ttyUSB0", reason), c.taken);
    if (c.taken) {
      EXPECT_EQ(t.read("LCK..ttyUSB0"), our_pid_text()) << "ten characters and a newline";
      EXPECT_EQ(lock.held(), t.root + "/lock/LCK..ttyUSB0");
      lock.release();
      EXPECT_FALSE(t.has("LCK..ttyUSB0")) << "removed when the port closes";
    } else {
      std::string expected = c.reason;
      // The root differs on each run, so the table holds a placeholder of seven characters that is
      // swapped for the real folder here.
      const std::size_t at = expected.find("LOCKDIR");
      if (at != std::string::npos) expected.replace(at, 7, t.root + "/lock");
      EXPECT_EQ(reason, expected);
      // c.lock is not null here, since the case without a lock file expects the lock to be taken.
      EXPECT_EQ(t.read("LCK..ttyUSB0"), c.lock) << "another's lock stays as it was";
      EXPECT_TRUE(lock.held().empty());
    }
    EXPECT_FALSE(t.has("LTMP." + std::to_string(getpid()))) << "no scratch file left";
  }
}

TEST(UucpLock, NoLockFolderIsNoReasonNotToOpen) {
  Tree t;
  std::ofstream(t.root + "/plain-file") << "x";
  for (const std::string& folder : {t.root + "/missing", t.root + "/plain-file"}) {
    SCOPED_TRACE(folder);
    UucpLock lock({.folder = folder, .proc = t.root + "/proc"});
    std::string reason;
    EXPECT_TRUE(lock.take("/dev/ttyUSB0", reason));
    // take() can succeed without holding a file, so only held() tells whether a lock was written.
    EXPECT_TRUE(lock.held().empty());
  }
}

TEST(UucpLock, TheNameIsTheDevicesOwnWhateverLinkNamesIt) {
  Tree t;
  std::ofstream(t.root + "/ttyUSB7") << "";
  fs::create_directories(t.root + "/by-id");
  fs::create_symlink("../ttyUSB7", t.root + "/by-id/usb-FTDI_FT232R_USB_UART_A1-if00-port0");
  EXPECT_EQ(port::lock_file_name(t.root + "/by-id/usb-FTDI_FT232R_USB_UART_A1-if00-port0"),
            "LCK..ttyUSB7");
  EXPECT_EQ(port::lock_file_name("/dev/ttyS0"), "LCK..ttyS0");
  // A lock taken through one name holds against the other.
  UucpLock first(t.places());
  UucpLock second(t.places());
  std::string reason;
  ASSERT_TRUE(first.take(t.root + "/ttyUSB7", reason)) << reason;
  // Both locks belong to this process, so its PID needs an entry too; without one the first lock
  // would pass for stale and the second take would succeed.
  t.process(getpid(), "arv");
  EXPECT_FALSE(second.take(t.root + "/by-id/usb-FTDI_FT232R_USB_UART_A1-if00-port0", reason));
  EXPECT_NE(reason.find("is in use by arv (PID " + std::to_string(getpid()) + ")"),
            std::string::npos)
      << reason;
}

TEST(TermiosOpen, HonoursAndWritesLockFiles) {
  Tree t;
  port::VirtualClock clock;
  FakeSys sys(clock);
  port::TermiosPort p("/dev/ttyUSB0", sys, clock);
  // The places have to be set before open(), which takes the lock file ahead of touching the
  // device.
  p.use_lock_files(t.places());
  t.process(4242, "minicom");
  t.lock("LCK..ttyUSB0", "      4242\n");
  std::string reason;
  EXPECT_FALSE(p.open(2400, reason));
  EXPECT_EQ(reason, "/dev/ttyUSB0 is in use by minicom (PID 4242)");
  EXPECT_TRUE(sys.calls.empty()) << "a locked device is not even opened";

  fs::remove_all(t.root + "/proc/4242");  // minicom has gone, its lock left behind
  ASSERT_TRUE(p.open(2400, reason)) << reason;
  EXPECT_EQ(t.read("LCK..ttyUSB0"), our_pid_text());
  p.close();
  EXPECT_FALSE(t.has("LCK..ttyUSB0"));

  // A failed open leaves no lock behind.
  sys.fail["lock"] = -EWOULDBLOCK;
  // The failure comes from the lock on the opened device, after the lock file was taken, so open()
  // has to remove that file again on its way out.
  EXPECT_FALSE(p.open(2400, reason));
  EXPECT_EQ(reason, "/dev/ttyUSB0 is in use by another program");
  EXPECT_FALSE(t.has("LCK..ttyUSB0"));
}

}  // namespace
}  // namespace porttest
