"""A telnet caller with an 80x25 screen: what a person at a BBS would see,
on a code page 437 terminal or a UTF-8 one."""
import codecs
import re
import select
import socket
import sys
import time

try:
    import pyte
except ImportError:  # Debian's python3-pyte, when another python runs this
    sys.path.insert(0, "/usr/lib/python3/dist-packages")
    import pyte

IAC, SE, SB, WILL, WONT, DO, DONT = 255, 240, 250, 251, 252, 253, 254
BINARY, ECHO, SGA, TTYPE, NAWS = 0, 1, 3, 24, 31


class _Screen(pyte.Screen):
    """Answers the cursor-position report (ESC [6n) as a terminal does."""

    def __init__(self, caller):
        super().__init__(80, 25)
        self._caller = caller

    def write_process_input(self, data):
        self._caller.send_raw(data.encode("ascii"))


def _lenient(method):
    # Art sends CSI sequences with more parameters than pyte's handlers take.
    def call(*args, **kwargs):
        while True:
            try:
                return method(*args, **kwargs)
            except TypeError:
                if not args:
                    raise
                args = args[:-1]
    return call


class Caller:
    """One call: telnet handled (ECHO, SGA and BINARY agreed, TERMINAL-TYPE
    and NAWS given), every data byte kept in `raw`, the screen in `text()`."""

    def __init__(self, port, enter=b"\r\x00", ttype="ansi", encoding="cp437"):
        self.sock = socket.create_connection(("127.0.0.1", port), timeout=10)
        self.sock.setblocking(False)
        self.enter_bytes, self.ttype = enter, ttype
        self.screen = _Screen(self)
        for name in set(pyte.Stream.csi.values()) | set(pyte.Stream.basic.values()):
            if hasattr(self.screen, name):
                setattr(self.screen, name, _lenient(getattr(self.screen, name)))
        self.stream = pyte.Stream(self.screen)
        self.encoding = encoding  # the terminal's: code page 437, or UTF-8
        self.decoder = codecs.getincrementaldecoder(encoding)(errors="replace")
        self.raw = bytearray()
        self.closed = False
        self._partial = bytearray()  # a telnet command cut by a read
        self._held = b""             # an escape sequence cut by a read

    def send_raw(self, data):
        if not self.closed:
            try:
                self.sock.sendall(data)
            except OSError:
                self.closed = True

    def send(self, text):
        self.send_raw(text.encode(self.encoding).replace(b"\xff", b"\xff\xff"))

    def enter(self):
        self.send_raw(self.enter_bytes)

    def line(self, text):
        self.send(text)
        self.enter()

    def hang_up(self):
        if not self.closed:
            self.sock.close()
            self.closed = True

    def pump(self, timeout):
        if self.closed:
            time.sleep(timeout)
            return
        if not select.select([self.sock], [], [], timeout)[0]:
            return
        try:
            data = self.sock.recv(65536)
        except BlockingIOError:
            return
        except OSError:
            data = b""
        if not data:
            self.closed = True
            return
        self._take(data)

    def wait(self, seconds):
        end = time.monotonic() + seconds
        while time.monotonic() < end and not self.closed:
            self.pump(min(0.05, max(0.0, end - time.monotonic())))

    def text(self):
        return "\n".join(line.rstrip() for line in self.screen.display)

    def received(self, since=0):
        return bytes(self.raw[since:]).decode(self.encoding, errors="replace")

    def expect(self, pattern, timeout=15, in_received=False, since=0):
        """Waits until the screen (or the text received) matches a regex."""
        rx = re.compile(pattern, re.S)
        end = time.monotonic() + timeout
        while True:
            found = rx.search(self.received(since) if in_received else self.text())
            if found:
                return found
            if time.monotonic() > end or self.closed:
                raise TimeoutError("no %r within %s s%s; the screen:\n%s" % (
                    pattern, timeout, " (the call ended)" if self.closed else "", self.text()))
            self.pump(0.05)

    def _take(self, data):
        buf, self._partial = self._partial + data, bytearray()
        out, i = bytearray(), 0
        while i < len(buf):
            if buf[i] != IAC:
                out.append(buf[i])
                i += 1
                continue
            if i + 1 >= len(buf):
                self._partial = buf[i:]
                break
            command = buf[i + 1]
            if command == IAC:
                out.append(IAC)
                i += 2
            elif command in (DO, DONT, WILL, WONT):
                if i + 2 >= len(buf):
                    self._partial = buf[i:]
                    break
                self._answer(command, buf[i + 2])
                i += 3
            elif command == SB:
                end = buf.find(bytes([IAC, SE]), i + 2)
                if end < 0:
                    self._partial = buf[i:]
                    break
                if buf[i + 2:i + 4] == bytes([TTYPE, 1]):
                    self.send_raw(bytes([IAC, SB, TTYPE, 0]) + self.ttype.encode() + bytes([IAC, SE]))
                i = end + 2
            else:
                i += 2
        if out:
            self.raw += out
            self._show(bytes(out))

    def _answer(self, command, option):
        if command == DO:
            if option in (TTYPE, NAWS, BINARY, SGA):
                self.send_raw(bytes([IAC, WILL, option]))
                if option == NAWS:
                    self.send_raw(bytes([IAC, SB, NAWS, 0, 80, 0, 25, IAC, SE]))
            else:
                self.send_raw(bytes([IAC, WONT, option]))
        elif command == WILL:
            self.send_raw(bytes([IAC, DO if option in (ECHO, SGA, BINARY) else DONT, option]))

    def _show(self, data):
        # pyte has no SCO save and restore (ESC [s, ESC [u): the DEC ones do.
        data, self._held = self._held + data, b""
        for cut in (b"\x1b[", b"\x1b"):
            if data.endswith(cut):
                data, self._held = data[:-len(cut)], cut
                break
        data = data.replace(b"\x1b[s", b"\x1b7").replace(b"\x1b[u", b"\x1b8")
        self.stream.feed(self.decoder.decode(data))
