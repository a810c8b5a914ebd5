// The signals that end the program, and SIGPIPE.
//
// The program has one thread and spends its idle time waiting for a key (poll(2) in
// kit/keys.cpp). Almost nothing may be done safely inside a signal handler, so the handler of
// an ending signal does two async-signal-safe things only: it records which signal came and
// writes one byte into a pipe. The key wait polls that pipe beside the terminal, so a signal
// wakes it even when it arrives just before poll() starts (a flag alone could be missed
// there), and then calls end_if_signalled(). That runs, as ordinary code, what the program
// registered with on_ending() (write the recovery file, give the terminal back) and ends the
// process by the same signal with its default action, so whoever started the program sees
// how it ended. A signal that comes while a command is busy takes effect at the next wait for
// a key; every command ends on its own within its time-outs.
//
// SIGPIPE is ignored for the whole run: a write into a pipe or FIFO whose reader has gone
// fails with EPIPE, and the caller reports it, instead of the program dying on the spot.
#pragma once

#include <functional>

namespace base {

// Installs the handlers of SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGUSR1 and SIGUSR2 (a signal
// the program was started with ignored, as under nohup, stays ignored) and ignores SIGPIPE.
// Call once, before the screen starts.
void install_ending_signals();

// The ending signal that has come, 0 while none has.
int ending_signal();
// A descriptor that turns readable once an ending signal has come (for poll); -1 before
// install_ending_signals().
int ending_fd();

// What to do before the program ends by `signal`; runs once, outside the handler.
void on_ending(std::function<void(int signal)> hook);

// When an ending signal has come: runs the hook and ends the process by that signal. Returns
// at once otherwise. Every wait for the user calls it.
void end_if_signalled();
// Ends the program as if `signal` had come (the terminal has hung up, say), unless another
// ending signal came first; does not return.
[[noreturn]] void end_by(int signal);

}  // namespace base
