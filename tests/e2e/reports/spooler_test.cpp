// Print to a print queue through the real program and a real CUPS scheduler: a scheduler of the
// test's own in a temporary folder, a raw queue whose device is a TCP socket the test listens
// on; the bytes the queue delivers are the printout's.
#include <arpa/inet.h>
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/e2e/reports/report_fixture.h"

namespace e2e {
namespace {

using harness::Key;
using harness::Session;
using Clock = std::chrono::steady_clock;

// The scheduler's programs, or why they cannot be used here.
std::string why_no_scheduler() {
  for (const char* p : {"/usr/sbin/cupsd", "/usr/sbin/lpadmin", "/usr/bin/lp"}) {
    if (::access(p, X_OK) != 0)
      return std::string(p) + " is not installed (packages cups, cups-client)";
  }
  if (::geteuid() != 0) return "the scheduler runs as root (it changes to the lp user itself)";
  if (::getpwnam("lp") == nullptr || ::getgrnam("lp") == nullptr)
    return "there is no lp user or group for the scheduler's jobs to run as";
  return {};
}

// The backend that delivers a job to a socket queue; the scheduler runs it as lp.
constexpr const char* kSocketBackend = "/usr/lib/cups/backend/socket";

// The folders from the root down to `path`, `path` itself last.
std::vector<std::string> folders_to(const std::filesystem::path& path) {
  std::vector<std::string> out;
  std::filesystem::path p;
  for (const auto& part : path) {
    p /= part;
    out.push_back(p.string());
  }
  return out;
}

// Whether the lp user can reach `folder` (the scheduler's spool lies below it) and start the
// socket backend, or why not. Where a folder on either path is closed to other users (a system
// root of mode 0700, say), the scheduler takes jobs but none of them ever leaves.
std::string why_lp_cannot_deliver(const std::string& folder) {
  const passwd* lp = ::getpwnam("lp");
  if (lp == nullptr) return "there is no lp user";
  const uid_t uid = lp->pw_uid;
  const gid_t gid = lp->pw_gid;
  std::vector<std::string> folders = folders_to(folder);
  for (auto& f : folders_to(std::filesystem::path(kSocketBackend).parent_path()))
    folders.push_back(std::move(f));
  // The child reports the step that failed and its errno: -1 becoming lp, then an index into
  // `folders`, then folders.size() starting the backend. Nothing at all when the backend starts.
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return std::string("pipe: ") + std::strerror(errno);
  const pid_t pid = ::fork();
  if (pid == 0) {
    const auto fail = [&](int step) {
      const int report[2] = {step, errno};
      (void)!::write(fds[1], report, sizeof report);
      ::_exit(1);
    };
    ::close(fds[0]);
    if (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0) fail(-1);
    for (std::size_t i = 0; i < folders.size(); ++i) {
      if (::access(folders[i].c_str(), X_OK) != 0) fail(static_cast<int>(i));
    }
    const int null = ::open("/dev/null", O_RDWR);
    ::dup2(null, 0);
    ::dup2(null, 1);
    ::dup2(null, 2);
    ::execl(kSocketBackend, kSocketBackend, static_cast<char*>(nullptr));
    fail(static_cast<int>(folders.size()));
  }
  ::close(fds[1]);
  if (pid < 0) {
    ::close(fds[0]);
    return std::string("fork: ") + std::strerror(errno);
  }
  int report[2] = {};
  ssize_t n = 0;
  do {
    n = ::read(fds[0], report, sizeof report);
  } while (n < 0 && errno == EINTR);
  ::close(fds[0]);
  // Whether the backend starts is all there is to learn: it is stopped at once.
  ::kill(pid, SIGKILL);
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (n != static_cast<ssize_t>(sizeof report)) return {};
  const std::string why = std::strerror(report[1]);
  if (report[0] < 0) return "cannot become the lp user: " + why;
  if (static_cast<std::size_t>(report[0]) < folders.size())
    return "the lp user cannot enter " + folders[static_cast<std::size_t>(report[0])] + ": " + why;
  return std::string("the lp user cannot run ") + kSocketBackend + ": " + why;
}

// Runs a program to its end; its exit status.
int run(const std::vector<std::string>& argv, const std::vector<std::string>& env = {}) {
  // No shell is involved: argv[0] must be a full path, since execv does not search PATH, and
  // arguments arrive exactly as given without quoting.
  const pid_t pid = ::fork();
  if (pid == 0) {
    // Set in the child only, so the test's own environment stays as it was. putenv keeps the
    // pointer instead of copying, which works because env outlives the execv.
    for (const auto& e : env) ::putenv(const_cast<char*>(e.c_str()));
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    ::execv(args[0], args.data());
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  // 127 is also what the child returns when execv fails; -1 stands for a child ended by a signal.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class Scheduler {
 public:
  // Returns as soon as the child is forked, before the scheduler listens, so callers must wait on
  // ready() before they use a queue.
  explicit Scheduler(const std::string& dir) : dir_(dir) {
    for (const char* sub : {"spool", "cache", "state", "tmp", "log", "ppd", "ssl"}) {
      std::filesystem::create_directories(dir_ + "/" + sub);
    }
    // The one Listen line names a Unix socket inside dir_, so no fixed network port is taken and a
    // scheduler already on the machine is not disturbed. The open policy lets lpadmin and lp work
    // without a password.
    write_file(dir_ + "/cupsd.conf",
               "Listen " + socket() +
                   "\n"
                   "LogLevel warn\n"
                   "WebInterface No\n"
                   "Browsing No\n"
                   "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                   "<Policy default>\n  <Limit All>\n    Order allow,deny\n    Allow all\n"
                   "  </Limit>\n</Policy>\n");
    write_file(dir_ + "/cups-files.conf",
               "ServerRoot " + dir_ + "\nRequestRoot " + dir_ + "/spool\nCacheDir " + dir_ +
                   "/cache\nStateDir " + dir_ + "/state\nTempDir " + dir_ + "/tmp\nErrorLog " +
                   dir_ + "/log/error_log\nAccessLog " + dir_ + "/log/access_log\nPageLog " + dir_ +
                   "/log/page_log\nUser lp\nGroup lp\n");
    // Comes after the folders and both files exist, so that one recursive pass covers them, and
    // before the fork, so that the scheduler finds them already owned by its user lp.
    run({"/bin/chown", "-R", "lp:lp", dir_});
    ::chmod(dir_.c_str(), 0755);
    // The -f below keeps cupsd in the foreground, so pid_ stays the scheduler's own process and
    // the destructor's signal reaches it.
    pid_ = ::fork();
    if (pid_ == 0) {
      ::execl("/usr/sbin/cupsd", "cupsd", "-f", "-c", (dir_ + "/cupsd.conf").c_str(), "-s",
              (dir_ + "/cups-files.conf").c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
  }
  ~Scheduler() {
    // A failed fork leaves -1 here, and kill(-1) would signal every process it may reach.
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      // Waiting for the exit means the scheduler has gone before the test removes the folder it
      // writes to.
      int status = 0;
      ::waitpid(pid_, &status, 0);
    }
  }
  // A copy would signal and wait for the same process a second time.
  Scheduler(const Scheduler&) = delete;
  Scheduler& operator=(const Scheduler&) = delete;

  // Used for both the Listen line and the clients' CUPS_SERVER, so the two cannot drift apart. The
  // CUPS client library takes a value that starts with a slash as a Unix socket path.
  std::string socket() const { return dir_ + "/cups.sock"; }
  std::string server_env() const { return "CUPS_SERVER=" + socket(); }
  // Waits (bounded) for the scheduler's socket.
  bool ready() const {
    const auto end = Clock::now() + std::chrono::seconds(30);
    while (Clock::now() < end) {
      // Looks for the file every 50 ms. If cupsd could not be executed no socket appears, and the
      // wait ends in false after 30 seconds.
      if (std::filesystem::exists(socket())) return true;
      ::poll(nullptr, 0, 50);
    }
    return false;
  }

 private:
  std::string dir_;
  pid_t pid_ = -1;
};

// A TCP listener on a free port of the loopback; collects one connection's bytes.
class Listener {
 public:
  // Port 0 from the zeroed address lets the kernel choose a free port, which getsockname then
  // reads back. The socket listens from here on, so a connection made before receive() is called
  // waits in the queue.
  Listener() {
    // Close-on-exec keeps the socket out of the programs the test starts later.
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(fd_, 1);
    socklen_t len = sizeof a;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
  }
  ~Listener() { ::close(fd_); }
  Listener(const Listener&) = delete;
  Listener& operator=(const Listener&) = delete;
  int port() const { return port_; }
  // The bytes of the first connection up to its close, within the deadline.
  std::string receive(std::chrono::seconds deadline) {
    // One deadline covers the wait for the connection and all reads; each poll gets only the time
    // still left.
    const auto end = Clock::now() + deadline;
    std::string bytes;
    const auto left = [&] {
      return static_cast<int>(
          std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count());
    };
    pollfd p{fd_, POLLIN, 0};
    // Nobody connecting in time gives an empty string, which the caller's comparison then reports.
    if (::poll(&p, 1, left()) <= 0) return bytes;
    const int c = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (c < 0) return bytes;
    for (;;) {
      pollfd q{c, POLLIN, 0};
      const int ms = left();
      // A negative timeout would make poll wait for ever, so a deadline already past must end the
      // loop first. The bytes read so far are still returned.
      if (ms <= 0 || ::poll(&q, 1, ms) <= 0) break;
      char buf[4096];
      const ssize_t n = ::read(c, buf, sizeof buf);
      // 0 is the sender closing the connection, the normal end of a printout.
      if (n <= 0) break;
      bytes.append(buf, static_cast<std::size_t>(n));
    }
    ::close(c);
    return bytes;
  }

 private:
  int fd_ = -1;
  int port_ = 0;
};

TEST(PrintQueue, TheDumpReachesARealSchedulersQueueInThePcCharacterSet) {
  if (const std::string why = why_no_scheduler(); !why.empty()) GTEST_SKIP() << why;
  const std::string dir = harness::make_temp_dir();
  ::chmod(dir.c_str(), 0711);  // the scheduler's jobs run as lp and read the spool below it
  if (const std::string why = why_lp_cannot_deliver(dir); !why.empty()) {
    harness::remove_tree(dir);
    GTEST_SKIP() << "the scheduler's jobs cannot be delivered here: " << why;
  }
  {
    Scheduler cups(dir + "/cups");
    ASSERT_TRUE(cups.ready()) << "the scheduler did not start";
    Listener far_end;
    ASSERT_EQ(run({"/usr/sbin/lpadmin", "-p", "arvtest", "-E", "-v",
                   "socket://127.0.0.1:" + std::to_string(far_end.port())},
                  {cups.server_env()}),
              0);
    StartOptions o;
    o.env.emplace_back("ARV_PRINTER", "lp:arvtest");
    o.env.emplace_back("CUPS_SERVER", cups.socket());
    ArvRun arv(o);
    Session& s = arv.session();
    load_image(s, demo_bytes());
    open_report(s, Report::Dump);
    ASSERT_TRUE(menu_idle(s));
    s.press(Key::Right);
    ASSERT_TRUE(s.wait_for("Print to printer on prn:"));
    s.press(Key::Enter);
    ASSERT_TRUE(s.wait_for("Printing complete.", std::chrono::seconds(60))) << s.dump();
    s.press(Key::Enter);
    const std::string bytes = far_end.receive(std::chrono::seconds(60));
    EXPECT_EQ(bytes, printout(expected_lines(Report::Dump, demo_bytes()), true));
    EXPECT_NE(bytes.find('\xFA'), std::string::npos);
    EXPECT_EQ(bytes.find("\xC2\xB7"), std::string::npos);
  }
  harness::remove_tree(dir);
}

TEST(PrintQueue, ASpoolerThatRefusesSaysWhy) {
  if (const std::string why = why_no_scheduler(); !why.empty()) GTEST_SKIP() << why;
  const std::string dir = harness::make_temp_dir();
  {
    Scheduler cups(dir + "/cups");
    ASSERT_TRUE(cups.ready()) << "the scheduler did not start";
    StartOptions o;
    o.env.emplace_back("ARV_PRINTER", "lp:nosuchqueue");
    o.env.emplace_back("CUPS_SERVER", cups.socket());
    ArvRun arv(o);
    Session& s = arv.session();
    load_image(s, demo_bytes());
    open_report(s, Report::Option);
    ASSERT_TRUE(menu_idle(s));
    s.press(Key::Right);
    ASSERT_TRUE(s.wait_for("Print to printer on prn:"));
    s.press(Key::Enter);
    ASSERT_TRUE(s.wait_for("The printout could not be handed on.", std::chrono::seconds(60)))
        << s.dump();
    // The spooler's own words.
    EXPECT_TRUE(s.wait_for("lp: Error - The printer or class does not exist.")) << s.dump();
    s.press(Key::Enter);
    EXPECT_TRUE(on_bar(s, "Disposition:"));
    ASSERT_TRUE(s.wait_idle());
    EXPECT_EQ(s.screen().find("Printing complete."), std::string::npos);
  }
  harness::remove_tree(dir);
}

}  // namespace
}  // namespace e2e
