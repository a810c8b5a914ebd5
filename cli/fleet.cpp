/*
 * Runs one job on several ports, a thread for each, while the calling thread draws progress and
 * watches for signals. run_fleet opens the trace files first, then starts the threads. Each
 * run_port prepares a workspace, opens its link, does the work and reports its end to the Board.
 * The main loop waits on the Board, reads the signal pipe and redraws until every port has ended,
 * then joins the threads. The Board guards itself with a lock, a stop request travels through one
 * atomic flag, and each thread writes only its own result slot, which the caller gets after the
 * join.
 */
#include "cli/fleet.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>

#include "base/signals.h"
#include "image/record_file.h"
#include "link/progress.h"
#include "link/transfer_commands.h"
#include "port/trace_port.h"

namespace cli {
namespace {

using SteadyClock = std::chrono::steady_clock;

// Also the longest the main loop waits before it looks at the signal pipe again, since a signal
// does not wake the Board's wait.
constexpr auto kRedraw = std::chrono::milliseconds(250);
constexpr int kBarCells = 20;

// What the ports' threads tell the main thread: how far each is and whether it has ended.
class Board {
 public:
  // Makes one row per port, in the order of the ports. The number of rows never changes
  // afterwards, so a port's index stays good for the whole run.
  explicit Board(const std::vector<PortSpec>& ports) {
    rows_.reserve(ports.size());
    for (const PortSpec& p : ports) {
      rows_.push_back(Row{p.label, comm::ProgressMeter(port::real_clock())});
      label_width_ = std::max(label_width_, p.label.size());
    }
  }

  void update(std::size_t i, std::uint32_t done, std::uint32_t total) {
    const std::lock_guard hold(lock_);
    rows_[i].meter.update(done, total);
    rows_[i].done = done;
    rows_[i].total = total;
  }
  void finish(std::size_t i, std::string result) {
    {
      // The end is recorded under the lock, so wait() cannot miss it between its test and its
      // sleep. The lock is released before the notification, so the woken thread does not run
      // straight into it.
      const std::lock_guard hold(lock_);
      rows_[i].ended = true;
      rows_[i].result = std::move(result);
    }
    changed_.notify_all();
  }
  // A line told above the ports' lines at the next redraw (a trace that failed, a stop).
  void note(std::string text) {
    const std::lock_guard hold(lock_);
    notes_.push_back(std::move(text));
  }
  // Waits until every port has ended or `limit` has passed; true when all have ended.
  bool wait(std::chrono::milliseconds limit) {
    std::unique_lock hold(lock_);
    // One port's end wakes this wait but does not finish it; the test has to hold for all rows.
    // With no ports it holds at once.
    changed_.wait_for(hold, limit, [this] { return all_ended(); });
    return all_ended();
  }

  void draw_terminal(std::FILE* out, bool first) {
    const std::lock_guard hold(lock_);
    // A line longer than the terminal would wrap, and the next redraw would start too low.
    winsize size{};
    // One column less than the terminal has, so a full line does not reach the last one: 80
    // columns give 79. The same 79 serves when the size is unknown.
    const std::size_t width =
        ioctl(fileno(out), TIOCGWINSZ, &size) == 0 && size.ws_col > 1 ? size.ws_col - 1 : 79;
    // Goes back up over the lines of the last redraw, one per port. The first time there are none,
    // and moving up would overwrite what stood there before.
    if (!first) std::fprintf(out, "\033[%zuA", rows_.size());
    // A note takes the place of the first port's line; the ports' lines move down one.
    for (const std::string& n : notes_) std::fprintf(out, "\r\033[K%s\n", n.c_str());
    notes_.clear();
    for (const Row& r : rows_) {
      std::fprintf(out, "\r\033[K%s\n", terminal_line(r, width).substr(0, width).c_str());
    }
    std::fflush(out);
  }
  void draw_plain(std::FILE* out) {
    const std::lock_guard hold(lock_);
    for (const std::string& n : notes_) std::fprintf(out, "%s\n", n.c_str());
    notes_.clear();
    for (Row& r : rows_) {
      // Multiplied in 64 bits, as four times a 32-bit count can overflow. 5000 of 8192 bytes gives
      // 20000 / 8192, quarter 2.
      const int quarter = r.total == 0 ? 0 : static_cast<int>(std::uint64_t{r.done} * 4 / r.total);
      // Catches up on quarters passed since the last look: at quarter 2 with none told, it prints
      // the lines for 2048 and 4096 of 8192 bytes. The fourth quarter gets no line, as the port's
      // result tells the end.
      for (; r.quarters_told < quarter && r.quarters_told < 3; ++r.quarters_told) {
        std::fprintf(out, "%s: %u of %u bytes\n", r.label.c_str(),
                     static_cast<unsigned>(r.total / 4 * (r.quarters_told + 1)),
                     static_cast<unsigned>(r.total));
      }
      if (r.ended && !r.end_told) {
        std::fprintf(out, "%s: %s\n", r.label.c_str(), r.result.c_str());
        r.end_told = true;
      }
    }
    std::fflush(out);
  }

 private:
  // quarters_told and end_told serve only the plain display, which prints each line once; the
  // terminal display redraws from the other fields.
  struct Row {
    std::string label;
    comm::ProgressMeter meter;
    std::uint32_t done = 0;
    std::uint32_t total = 0;
    bool ended = false;
    std::string result;
    int quarters_told = 0;
    bool end_told = false;
  };

  // Reads the rows without locking, so the caller has to hold lock_.
  bool all_ended() const {
    for (const Row& r : rows_) {
      if (!r.ended) return false;
    }
    return true;
  }

  // The port's name in a column as wide as the longest, as long as that leaves the bar and
  // the counts (about 60 characters) room on the line; a longer name is cut.
  std::string terminal_line(const Row& r, std::size_t width) const {
    constexpr std::size_t kRest = 60;
    // With a width of 79 a name may take 19 columns, or fewer if the longest label is shorter. On
    // a narrow terminal the limit stays at 14, and the caller cuts the end of the line instead.
    const std::size_t column =
        std::min(label_width_, std::max<std::size_t>(14, width > kRest ? width - kRest : 0));
    std::string line = r.label.substr(0, column);
    line += std::string(column + 1 - line.size(), ' ');
    if (r.ended) return line + r.result;
    // 5000 of 8192 bytes fills 12 of the 20 cells. done must not exceed total, or the unsigned
    // count of dots below would wrap.
    const std::uint32_t cells =
        r.total == 0 ? 0 : static_cast<std::uint32_t>(std::uint64_t{r.done} * kBarCells / r.total);
    line += "[" + std::string(cells, '#') + std::string(kBarCells - cells, '.') + "] ";
    char count[48];
    std::snprintf(count, sizeof count, "%4u of %u bytes  ", static_cast<unsigned>(r.done),
                  static_cast<unsigned>(r.total));
    line += count;
    const std::int64_t left = r.meter.seconds_left();
    // No total means no progress has been reported yet. A negative time left means the meter has
    // no estimate to give.
    if (r.total == 0) {
      line += "connecting";
    } else if (left < 0) {
      line += "measuring the rate";
    } else {
      line += "about " + comm::duration_text(left) + " left";
    }
    return line;
  }

  std::mutex lock_;
  std::condition_variable changed_;
  std::vector<Row> rows_;
  std::vector<std::string> notes_;
  std::size_t label_width_ = 0;
};

std::string result_text(const PortResult& r) {
  std::string text = r.message;
  if (!r.second.empty()) text += "  " + r.second;
  return text;
}

// One port's whole run, on its own thread: its workspace, its link opened through the
// registry, the job's command.
void run_port(const FleetRun& run, std::size_t i, std::shared_ptr<port::TraceSink> sink,
              const std::atomic<bool>& stop, Board& board, PortResult& result) {
  const SteadyClock::time_point start = SteadyClock::now();
  const PortSpec& wanted = run.ports[i];
  result.device = wanted.target.simulated() ? "simulated radio" : wanted.target.device;
  comm::Workspace ws;
  Status status = kOk;
  // A job without prepare goes straight on. When prepare returns false the link is never made, and
  // the messages it set become the port's result.
  if (!run.job.prepare || run.job.prepare(ws, result)) {
    ws.link = comm::LINK_create(status);
    if (!ws.link) {
      result.message = "No memory to open comm port.";
      result.second = trace_line("LINK_create", status);
    } else {
      // The opener has to be in place before LINK_open_target, which opens the port through this
      // link.
      ws.link->opener = run.registry->opener(std::move(sink));
      comm::LINK_open_target(ws.link.get(), wanted.target, wanted.port_number, comm::kBaud, status);
      if (status != kOk) {
        result.message = "Unable to open comm port.";
        result.second = trace_line("LINK_open", status);
        result.words = ws.link->open_reason;
      } else {
        ws.link->ready = true;
        LineDialog dialog({.out = nullptr,
                           .yes = true,
                           .on_progress =
                               [&board, i](std::uint32_t done, std::uint32_t total) {
                                 // A report without a total is dropped, so the row keeps the
                                 // counts it had.
                                 if (total != 0) board.update(i, done, total);
                               },
                           .stop = &stop});
        run.job.work(ws, dialog, result);
      }
      comm::LINK_destroy(ws.link);
    }
  }
  // A port that the stop ended says so, and by what.
  if (stop && result.outcome != Outcome::Passed && result.words == comm::kStoppedWords) {
    result.outcome = Outcome::Stopped;
    result.message = "Stopped before the end.";
    result.words = "Stopped by " + signal_name(base::ending_signal()) + ".";
  }
  result.seconds = std::chrono::duration<double>(SteadyClock::now() - start).count();
  // Every path through this function has to reach this call, or the main loop would wait for the
  // port forever.
  board.finish(i, result_text(result));
}

}  // namespace

// Leaves result untouched when there was no failure, so the caller can set its own message on
// false.
bool failure_into(const LineDialog& dialog, PortResult& result) {
  for (const LineDialog::Message& m : dialog.messages()) {
    if (!m.failure) continue;
    result.message = m.message;
    result.second = m.second;
    result.words = m.words;
    return true;
  }
  return false;
}

void notes_into(const LineDialog& dialog, PortResult& result) {
  for (const LineDialog::Message& m : dialog.messages()) {
    // Failures are left out here, including any after the first one that failure_into takes.
    if (m.failure) continue;
    std::string line = m.message;
    if (!m.second.empty()) line += "  " + m.second;
    if (!m.words.empty()) line += "  " + m.words;
    result.notes.push_back(line);
  }
}

std::string signal_name(int signal) {
  if (signal == SIGINT) return "Ctrl-C (SIGINT)";
  // Gives the name without its prefix, such as TERM, or null for a number it does not know, which
  // is then shown as a number.
  const char* abbreviation = sigabbrev_np(signal);
  return abbreviation ? std::string("SIG") + abbreviation : "signal " + std::to_string(signal);
}

FleetOutcome run_fleet(const FleetRun& run) {
  FleetOutcome outcome;
  // Sized before the threads start, because each holds a reference to its own element and a later
  // resize could move them.
  outcome.results.resize(run.ports.size());
  Board board(run.ports);
  // The first trace that stops being written, and why; told once, as it happens.
  std::mutex trace_lock;
  std::vector<std::shared_ptr<port::TraceSink>> sinks(run.ports.size());
  // The traces are opened before any thread starts, so a file that cannot be opened ends the run
  // before a port is touched. Without a trace path the sinks stay null.
  if (!run.trace_path.empty()) {
    for (std::size_t i = 0; i < run.ports.size(); ++i) {
      const std::string path =
          per_port_path(run.trace_path, run.ports[i].tag, run.ports.size() > 1);
      std::string why;
      int error = 0;
      sinks[i] = port::TraceSink::open(path, why, &error);
      if (!sinks[i]) {
        image::FileReport report;
        report.writing = true;
        report.error = error;
        outcome.trace_error =
            path + ": " + image::file_failure_reason(image::kIhCannotOpen, report);
        outcome.trace_opened = false;
        outcome.results.clear();
        return outcome;
      }
      // Captures path by value, as it ends with this pass of the loop. The objects held by
      // reference are declared before the sinks and so destroyed after them. The callback can come
      // from several port threads, hence the lock around trace_error, where the first reason
      // stays.
      sinks[i]->on_failure([&board, &outcome, &trace_lock, path](int write_error) {
        image::FileReport failed;
        failed.writing = true;
        failed.error = write_error;
        const std::string reason =
            path + ": " + image::file_failure_reason(image::kIhWriteFailed, failed);
        board.note("arv: the serial trace is no longer written: " + reason);
        const std::lock_guard hold(trace_lock);
        if (outcome.trace_error.empty()) outcome.trace_error = reason;
      });
    }
  }
  std::atomic<bool> stop = false;
  std::vector<std::thread> threads;
  threads.reserve(run.ports.size());
  for (std::size_t i = 0; i < run.ports.size(); ++i) {
    // std::thread copies its arguments, so the shared objects go in as reference wrappers, while
    // the sink's shared pointer is copied.
    threads.emplace_back(run_port, std::cref(run), i, sinks[i], std::cref(stop), std::ref(board),
                         std::ref(outcome.results[i]));
  }
  bool first = true;
  int signals_seen = 0;
  for (;;) {
    // Kept until after the drawing below, so that the last redraw still shows the final results
    // before the loop ends.
    const bool ended = board.wait(kRedraw);
    // Every signal writes a byte into the pipe: the first one stops the ports, a second one
    // ends the program.
    char bytes[16];
    // Reads until the pipe is empty. The descriptor must not block, or the read after the last
    // byte would hold up the redraws.
    for (ssize_t n = 0; run.stop_on_signal && base::ending_fd() >= 0 &&
                        (n = ::read(base::ending_fd(), bytes, sizeof bytes)) > 0;) {
      signals_seen += static_cast<int>(n);
    }
    // Tested before the stop, so two signals that arrive within one redraw period end the program
    // without a clean stop.
    if (signals_seen > 1) base::end_by(base::ending_signal());
    if (signals_seen == 1 && !stop) {
      stop = true;
      outcome.signal = base::ending_signal();
      board.note("arv: " + signal_name(outcome.signal) +
                 ": stopping every port (once more ends the program at once)");
    }
    if (run.display == Display::Terminal) board.draw_terminal(run.progress_out, first);
    if (run.display == Display::Plain) board.draw_plain(run.progress_out);
    first = false;
    if (ended) break;
  }
  // A port reports its end just before its thread returns, so the join is still needed: destroying
  // a thread that was not joined terminates the program.
  for (std::thread& t : threads) t.join();
  return outcome;
}

}  // namespace cli
