#!/usr/bin/env python3
"""A serial port server on the loopback for tests and benchmarks: pyserial's RFC 2217
PortManager (a server nobody here wrote) in front of a radio.

The serial port behind it is RadioLine, an object with what PortManager reads and sets of a
serial port, whose far end is the simulated radio run by the radio_line helper over a pipe:
line settings stay here, data and the DTR, RTS and CTS lines cross to the radio.

    radio_server.py --helper PATH [--sim OPTIONS] [--dump FILE] [--delay MS]
                    [--keeps-baud N] [--close-after N] [--watch-stdin]

It listens on 127.0.0.1 at a free port and prints "port N" on standard output once it does;
one client at a time, the radio kept from one to the next. --delay adds MS milliseconds to
each direction (what the client sends is acted on that much later, and what the server sends
leaves that much later). --keeps-baud makes the port refuse every line speed but N.
--close-after ends the connection once N data bytes have come from the client. SIGTERM (or
with --watch-stdin, the end of standard input) ends it: the helper writes its dump (--dump) and both exit.
"""

import argparse
import heapq
import itertools
import os
import selectors
import signal
import socket
import struct
import subprocess
import sys
import time

import serial
import serial.rfc2217 as rfc2217


class Helper:
    """The pipe to radio_line: data toward the radio is sent in order with the line changes."""

    def __init__(self, path, options, dump):
        args = [path, options or "-"] + ([dump] if dump else [])
        self.process = subprocess.Popen(args, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                        bufsize=0)
        self.pending = bytearray()
        self.incoming = bytearray()
        ready = self.process.stdout.read(1)
        if ready != b"H":
            self.process.wait()
            raise SystemExit("radio_server: the radio did not start")

    def data(self, byte):
        self.pending += byte

    def control(self, kind, value):
        self.flush()
        self._write(kind + bytes([value]))

    def flush(self):
        while self.pending:
            chunk = self.pending[:255]
            del self.pending[:255]
            self._write(b"D" + bytes([len(chunk)]) + bytes(chunk))

    def _write(self, message):
        try:
            self.process.stdin.write(message)
        except BrokenPipeError:
            pass

    def messages(self, chunk):
        """The whole messages the helper has sent so far: (type, payload)."""
        self.incoming += chunk
        found = []
        while self.incoming:
            kind = self.incoming[0:1]
            if kind == b"D":
                if len(self.incoming) < 2 or len(self.incoming) < 2 + self.incoming[1]:
                    break
                n = self.incoming[1]
                found.append((kind, bytes(self.incoming[2:2 + n])))
                del self.incoming[:2 + n]
            elif kind == b"C":
                if len(self.incoming) < 2:
                    break
                found.append((kind, self.incoming[1]))
                del self.incoming[:2]
            elif kind in (b"E", b"H"):
                found.append((kind, None))
                del self.incoming[:1]
            else:
                raise RuntimeError("helper sent %r" % kind)
        return found

    def finish(self):
        try:
            self.process.stdin.close()
        except BrokenPipeError:
            pass
        try:
            self.process.wait(timeout=20)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()


class RadioLine:
    """What PortManager reads and sets of a serial port."""

    def __init__(self, helper, keeps_baud):
        self._helper = helper
        self._keeps_baud = keeps_baud
        self._baudrate = keeps_baud or 9600
        self.bytesize = serial.EIGHTBITS
        self.parity = serial.PARITY_NONE
        self.stopbits = serial.STOPBITS_ONE
        self.xonxoff = False
        self.rtscts = False
        self.break_condition = False
        self._dtr = False
        self._rts = False
        self.cts = False
        self.dsr = False
        self.ri = False
        self.cd = False

    @property
    def baudrate(self):
        return self._baudrate

    @baudrate.setter
    def baudrate(self, value):
        if self._keeps_baud and value != self._keeps_baud:
            raise ValueError("this port runs at %d baud only" % self._keeps_baud)
        self._baudrate = value

    @property
    def dtr(self):
        return self._dtr

    @dtr.setter
    def dtr(self, on):
        self._dtr = bool(on)
        self._helper.control(b"T", int(self._dtr))

    @property
    def rts(self):
        return self._rts

    @rts.setter
    def rts(self, on):
        self._rts = bool(on)
        self._helper.control(b"R", int(self._rts))

    def reset_input_buffer(self):
        self._helper.control(b"P", 1)

    def reset_output_buffer(self):
        self._helper.control(b"P", 2)


class Server:
    def __init__(self, args):
        self.delay = args.delay / 1000.0
        self.close_after = args.close_after
        self.helper = Helper(args.helper, args.sim, args.dump)
        self.line = RadioLine(self.helper, args.keeps_baud)
        self.listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        self.listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        self.listener.bind(("127.0.0.1", 0))
        self.listener.listen(4)
        self.selector = selectors.DefaultSelector()
        self.selector.register(self.listener, selectors.EVENT_READ, "listener")
        self.selector.register(self.helper.process.stdout, selectors.EVENT_READ, "helper")
        if args.watch_stdin:
            self.selector.register(sys.stdin, selectors.EVENT_READ, "stdin")
        self.client = None
        self.manager = None
        self.received = 0  # data bytes from the client on this connection
        self.timers = []   # (when, sequence, action)
        self.sequence = itertools.count()
        self.running = True

    # Everything the network does happens `delay` later.
    def later(self, action):
        heapq.heappush(self.timers, (time.monotonic() + self.delay, next(self.sequence), action))

    def write(self, data):
        """PortManager's connection: what the server sends to the client."""
        client = self.client
        self.later(lambda: self._send(client, data))

    def _send(self, client, data):
        if client is None or client is not self.client:
            return
        try:
            client.sendall(data)
        except OSError:
            self.drop_client()

    def accept(self):
        connection, _ = self.listener.accept()
        if self.client is not None:
            connection.close()  # one client at a time, as a serial port
            return
        connection.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        self.client = connection
        self.received = 0
        self.line.cts = False
        self.selector.register(connection, selectors.EVENT_READ, "client")
        self.manager = rfc2217.PortManager(self.line, self)

    def drop_client(self):
        if self.client is None:
            return
        self.selector.unregister(self.client)
        self.client.close()
        self.client = None
        self.manager = None
        # The line as a server leaves it when its client goes.
        self.line.dtr = False
        self.line.rts = False

    def from_client(self):
        client = self.client
        try:
            data = client.recv(4096)
        except OSError:
            data = b""
        if not data:
            self.drop_client()
            return
        self.later(lambda: self._act_on(client, data))

    def _act_on(self, client, data):
        if client is not self.client:
            return
        for byte in self.manager.filter(data):
            self.helper.data(byte)
            self.received += 1
            if self.close_after and self.received >= self.close_after:
                self.helper.flush()
                self.drop_client()
                return
        self.helper.flush()

    def from_helper(self):
        chunk = os.read(self.helper.process.stdout.fileno(), 4096)
        if not chunk:
            self.running = False
            return
        for kind, value in self.helper.messages(chunk):
            if self.manager is None:
                continue
            if kind == b"D":
                self.write(b"".join(self.manager.escape(value)))
            elif kind == b"C":
                self.line.cts = bool(value)
                self.manager.check_modem_lines()
            elif kind == b"E":
                if self.manager.linstate_mask & rfc2217.LINESTATE_MASK_FRAMING_ERROR:
                    self.manager.rfc2217_send_subnegotiation(
                        rfc2217.SERVER_NOTIFY_LINESTATE,
                        bytes([rfc2217.LINESTATE_MASK_FRAMING_ERROR]))

    def run(self):
        print("port", self.listener.getsockname()[1], flush=True)
        while self.running:
            timeout = None
            if self.timers:
                timeout = max(0.0, self.timers[0][0] - time.monotonic())
            for key, _ in self.selector.select(timeout):
                if key.data == "listener":
                    self.accept()
                elif key.data == "client" and self.client is not None:
                    self.from_client()
                elif key.data == "helper":
                    self.from_helper()
                elif key.data == "stdin":
                    if not os.read(sys.stdin.fileno(), 4096):
                        self.running = False
            now = time.monotonic()
            while self.timers and self.timers[0][0] <= now:
                _, _, action = heapq.heappop(self.timers)
                action()

    def finish(self):
        self.drop_client()
        self.helper.finish()


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--helper", required=True)
    parser.add_argument("--sim", default="")
    parser.add_argument("--dump", default="")
    parser.add_argument("--delay", type=float, default=0.0)
    parser.add_argument("--keeps-baud", type=int, default=0)
    parser.add_argument("--close-after", type=int, default=0)
    parser.add_argument("--watch-stdin", action="store_true")
    args = parser.parse_args()
    try:
        server = Server(args)
    except SystemExit as failed:
        print(failed, file=sys.stderr)
        sys.exit(1)

    def stop(signum, frame):
        server.running = False
        raise SystemExit(0)

    signal.signal(signal.SIGTERM, stop)
    try:
        server.run()
    except (SystemExit, KeyboardInterrupt):
        pass
    finally:
        server.finish()


if __name__ == "__main__":
    main()
