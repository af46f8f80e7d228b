#!/usr/bin/env python3
"""The serial lab: the door on a Linux kernel's own 8250/16550 driver.

A small guest runs under QEMU with the door on its second UART (/dev/ttyS1).
QEMU's back end for that UART is a pty on this machine, whose master this
script plays as the caller; far_end.so, loaded into QEMU, plays the modem
(DCD, CTS, DSR, a hang-up on DTR) and paces the line at its rate. Each case
of the table below is one call; the script prints a row for each check and
ends 1 when any failed.

    lab.py --door STATIC_QUORVEL --work DIR [--case NAME ...]
"""

import argparse
import dataclasses
import glob
import os
import re
import select
import shutil
import socket
import stat
import subprocess
import sys
import time
import tty

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.dirname(os.path.dirname(HERE))
EXAMPLES = os.path.join(REPO, "examples")
RATES = (2400, 9600, 14400, 28800, 115200)
XOFF, XON = b"\x13", b"\x11"
ANSWER_FIELD_END = b"\x1b[22;75H"  # the cursor put back into the answer field
# The end's colour reset: after a refusal the serial line carries it, the
# hang-up having only dropped DTR; a socket caller's hang-up closed the link.
EXIT_RESET = b"\x1b[0;37;40m"


# ---- what goes into the guest ----


def kernel(work):
    """The guest's kernel: Debian's current amd64 image, fetched once."""
    found = glob.glob(os.path.join(work, "kernel", "boot", "vmlinuz-*"))
    if found:
        return found[0]
    depends = subprocess.run(["apt-cache", "depends", "linux-image-amd64"], check=True,
                             capture_output=True, text=True).stdout
    package = re.search(r"Depends: (linux-image-\S+-amd64)", depends).group(1)
    fetch = os.path.join(work, "fetch")
    os.makedirs(fetch, exist_ok=True)
    subprocess.run(["apt-get", "download", "-q", package], cwd=fetch, check=True)
    deb = glob.glob(os.path.join(fetch, package + "_*.deb"))[0]
    target = os.path.join(work, "kernel")
    os.makedirs(target, exist_ok=True)
    # Only the image: the modules are not needed (the 8250 driver is built in).
    tar = subprocess.Popen(["dpkg-deb", "--fsys-tarfile", deb], stdout=subprocess.PIPE)
    subprocess.run(["tar", "-x", "-C", target, "--wildcards", "./boot/vmlinuz-*"],
                   stdin=tar.stdout, check=True)
    tar.wait()
    shutil.rmtree(fetch)
    return glob.glob(os.path.join(target, "boot", "vmlinuz-*"))[0]


def build_helpers(work):
    far_end = os.path.join(work, "far_end.so")
    line_watch = os.path.join(work, "line_watch")
    subprocess.run(["gcc", "-O2", "-Wall", "-Wextra", "-shared", "-fPIC", "-o", far_end,
                    os.path.join(HERE, "host", "far_end.c"), "-ldl", "-lpthread"], check=True)
    subprocess.run(["gcc", "-O2", "-Wall", "-Wextra", "-static", "-o", line_watch,
                    os.path.join(HERE, "guest", "line_watch.c")], check=True)
    return far_end, line_watch


def drop_file(rate):
    """The example DOOR.SYS with the caller's and the port's rate set."""
    with open(os.path.join(EXAMPLES, "drop", "gap", "DOOR.SYS"), "rb") as f:
        lines = f.read().split(b"\r\n")
    lines[1] = lines[4] = str(rate).encode()
    return b"\r\n".join(lines)


def door_files():
    """The door's folder, as the guest has it and as the host's reference runs do."""
    files = {}
    for name in ("DISCLAIM.TXT", "DISAGREE.TXT", "quorvel.cfg"):
        with open(os.path.join(EXAMPLES, name), "rb") as f:
            files[name] = f.read()
    # big.cfg: the same with 40 KB of disclaimer in 20 long lines (no "more"
    # pause), for flow control at the higher rates and a carrier lost mid-file
    line = b"".join(b"%05d brown fox over the lazy dog; " % i for i in range(58))
    files["BIG.TXT"] = b"".join(b"%02d:" % n + line[:1990] + b"\r\n" for n in range(20))
    files["big.cfg"] = files["quorvel.cfg"].replace(b"DISCLAIM.TXT", b"BIG.TXT")
    for rate in RATES:
        files["drop-%d/DOOR.SYS" % rate] = drop_file(rate)
    return files


def cpio_newc(entries):
    """A newc archive of (path, mode, data, device) entries."""
    out = bytearray()
    for number, (path, mode, data, device) in enumerate(entries + [("TRAILER!!!", 0, b"", (0, 0))]):
        name = path.encode() + b"\0"
        fields = (number + 1, mode, 0, 0, 1, 0, len(data), 0, 0, device[0], device[1], len(name), 0)
        out += b"070701" + b"".join(b"%08X" % v for v in fields) + name
        out += b"\0" * (-len(out) % 4) + data
        out += b"\0" * (-len(out) % 4)
    return bytes(out)


def initramfs(work, door, line_watch):
    def program(path):
        with open(path, "rb") as f:
            return f.read()

    entries = [(d, stat.S_IFDIR | 0o755, b"", (0, 0)) for d in ("bin", "dev", "proc", "sys", "tmp", "door")]
    entries.append(("dev/console", stat.S_IFCHR | 0o600, b"", (5, 1)))
    entries.append(("init", stat.S_IFREG | 0o755, program(os.path.join(HERE, "guest", "init")), (0, 0)))
    entries.append(("bin/busybox", stat.S_IFREG | 0o755, program("/bin/busybox"), (0, 0)))
    entries.append(("bin/quorvel", stat.S_IFREG | 0o755, program(door), (0, 0)))
    entries.append(("bin/line_watch", stat.S_IFREG | 0o755, program(line_watch), (0, 0)))
    for rate in RATES:
        entries.append(("door/drop-%d" % rate, stat.S_IFDIR | 0o755, b"", (0, 0)))
    for name, data in sorted(door_files().items()):
        entries.append(("door/" + name, stat.S_IFREG | 0o644, data, (0, 0)))
    path = os.path.join(work, "initramfs.cpio")
    with open(path, "wb") as f:
        f.write(cpio_newc(entries))
    return path


# ---- what a socket caller gets: the streams the line must carry ----


def reference(door, work, config, answer):
    """The bytes a socket caller gets before the answer field and after its answer."""
    folder = os.path.join(work, "reference")
    shutil.rmtree(folder, ignore_errors=True)
    for name, data in door_files().items():
        os.makedirs(os.path.dirname(os.path.join(folder, name)), exist_ok=True)
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)
    ours, theirs = socket.socketpair()
    door_run = subprocess.Popen([door, config, "--com=fd:%d" % theirs.fileno(), "--drop=drop-9600",
                                 "--local=none"], cwd=folder, pass_fds=[theirs.fileno()])
    theirs.close()
    before = read_until(ours, lambda got: got.endswith(ANSWER_FIELD_END))
    ours.sendall(answer)
    after = b""
    if answer.startswith(b"NO!"):
        after = read_until(ours, lambda got: got.endswith(b"Press any key..."))
        ours.sendall(b"\r")
    after += read_until(ours, lambda got: False)
    door_run.wait(timeout=60)
    return before, after


def read_until(sock, done, seconds=30):
    got = b""
    end = time.monotonic() + seconds
    while not done(got) and time.monotonic() < end:
        if select.select([sock], [], [], 1)[0]:
            data = sock.recv(65536)
            if not data:
                break
            got += data
    return got


# ---- the guest and its line ----


class Line:
    """The caller's end of ttyS1, and the modem lines far_end.so plays."""

    def __init__(self, work):
        self.master, self.slave = os.openpty()
        tty.setraw(self.slave)
        os.set_blocking(self.master, False)
        self.path = os.ttyname(self.slave)
        self.lines_file = os.path.join(work, "lines")
        self.trace_file = os.path.join(work, "trace")
        self.call = 0
        self.wanted = {}
        self.new_call(pace=0, modem=0)

    def new_call(self, pace, modem):
        self.call += 1
        self.received = bytearray()
        self.arrivals = []  # (monotonic seconds, bytes received by then)
        self.set(dcd=1, cts=1, dsr=1, modem=modem, pace=pace, call=self.call)

    def set(self, **lines):
        self.wanted.update(lines)
        text = " ".join("%s=%d" % item for item in self.wanted.items()) + "\n"
        temporary = self.lines_file + ".new"
        with open(temporary, "w") as f:
            f.write(text)
        os.replace(temporary, self.lines_file)
        time.sleep(0.005)  # far_end.so reads the file again within 2 ms

    def send(self, data):
        os.write(self.master, data)

    def take(self):
        try:
            data = os.read(self.master, 65536)
        except BlockingIOError:
            return
        self.received += data
        self.arrivals.append((time.monotonic(), len(self.received)))

    def received_by(self, moment):
        count = 0
        for at, total in self.arrivals:
            if at > moment:
                break
            count = total
        return count

    def trace(self):
        """The guest's DTR and RTS changes: (monotonic seconds, dtr, rts)."""
        changes = []
        if os.path.exists(self.trace_file):
            with open(self.trace_file) as f:
                for row in f:
                    ns, dtr, rts = row.split()
                    changes.append((int(ns) / 1e9, dtr == "DTR=1", rts == "RTS=1"))
        return changes


class Guest:
    def __init__(self, work, vmlinuz, initrd, far_end, line):
        self.line = line
        console = os.path.join(work, "console.sock")
        if os.path.exists(console):
            os.unlink(console)
        environment = dict(os.environ, LD_PRELOAD=far_end, FAR_END_PTY=line.path,
                           FAR_END_LINES=line.lines_file, FAR_END_TRACE=line.trace_file)
        self.qemu = subprocess.Popen(
            ["qemu-system-x86_64", "-accel", "tcg,thread=multi", "-cpu", "max", "-m", "256",
             "-smp", "2", "-nodefaults", "-display", "none", "-no-reboot", "-kernel", vmlinuz,
             "-initrd", initrd, "-append", "console=ttyS0 quiet loglevel=1 panic=-1",
             "-chardev", "socket,id=console,path=%s,server=on,wait=on" % console,
             "-serial", "chardev:console", "-chardev", "serial,id=line,path=%s" % line.path,
             "-serial", "chardev:line", "-monitor", "none"], env=environment)
        deadline = time.monotonic() + 30
        while not os.path.exists(console):
            if time.monotonic() > deadline or self.qemu.poll() is not None:
                raise RuntimeError("QEMU did not start")
            time.sleep(0.05)
        self.console = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.console.connect(console)
        self.output = b""
        started = time.monotonic()
        self.wait_for(lambda: b"@@ready" in self.output, 120)
        self.output = b""
        self.lines_run = self.lines_resent = 0
        self.boot_seconds = time.monotonic() - started

    def wait_for(self, done, seconds, caller=None):
        """Serves the console and the line until done() or the time is up."""
        deadline = time.monotonic() + seconds
        while not done():
            left = deadline - time.monotonic()
            if left <= 0:
                raise TimeoutError("the guest did not answer in %d s; its console's last words: %r"
                                   % (seconds, self.output[-300:]))
            readable = select.select([self.console, self.line.master], [], [], min(left, 0.005))[0]
            if self.console in readable:
                data = self.console.recv(65536)
                if not data:
                    raise RuntimeError("the guest's console closed")
                self.output += data
            if self.line.master in readable:
                self.line.take()
            if caller is not None:
                caller.step()

    def run(self, command, seconds=60, caller=None):
        """Runs a shell line in the guest: (exit code, output, monotonic end).
        The guest says each line back before it runs it; a line that came
        with bytes missing (the console has lost some) is skipped and sent
        again. Its end carries a mark of its own number, so that nothing of
        an earlier line's output can end this one."""
        self.lines_run += 1
        line = "%s; echo @@done-%d $?" % (command, self.lines_run)
        for _ in range(5):
            self.output = b""
            self.console.sendall(line.encode() + b"\n")
            got = self._said(rb"@@got (.*?)\r?\n")
            answer = b"go" if got is not None and got.group(1) == line.encode() else b"no"
            self.output = b""
            self.console.sendall(answer + b"\n")
            if self._said(rb"@@(run|skip)\r?\n") is None:
                raise RuntimeError("the guest's console does not answer")
            if b"@@run" in self.output:
                break
            self.lines_resent += 1
            print("     (the guest's console lost bytes of %r: sent again)" % command[:60], flush=True)
        else:
            raise RuntimeError("the guest's console garbled %r five times" % command)
        pattern = re.compile(rb"@@done-%d (\d+)\r?\n@@end \d+\r?\n" % self.lines_run)
        self.wait_for(lambda: pattern.search(self.output), seconds, caller)
        ended = time.monotonic()
        match = pattern.search(self.output)
        output = self.output[self.output.index(b"@@run") + len(b"@@run"):match.start()]
        return int(match.group(1)), output.lstrip(b"\r\n").decode(errors="replace"), ended

    def _said(self, pattern, seconds=3):
        """The guest's line that matches, or None. When none comes within
        seconds, the end of what was sent may have been lost: a line end is
        sent (the guest then reads the line as garbled), and it gets as long
        again."""
        rx = re.compile(pattern)
        for nudge in (False, True):
            if nudge:
                self.console.sendall(b"\n")
            try:
                self.wait_for(lambda: rx.search(self.output), seconds)
                return rx.search(self.output)
            except TimeoutError:
                pass
        return None

    def stop(self):
        try:
            self.console.sendall(b"poweroff -f\n")
            self.qemu.wait(timeout=10)
        except (OSError, subprocess.TimeoutExpired):
            self.qemu.kill()
            self.qemu.wait()


class Caller:
    """Plays a case's script: a generator that yields what it waits for
    (a number of bytes received, a text received, or seconds to pass)."""

    def __init__(self, line, script):
        self.line = line
        self.steps = script(line, self)
        self.moments = {}
        self.waiting = None
        self.advance()

    def note(self, name):
        self.moments[name] = time.monotonic()

    def advance(self):
        try:
            wanted = next(self.steps)
        except StopIteration:
            self.waiting = None
            return
        if isinstance(wanted, float):
            wanted = ("until", time.monotonic() + wanted)
        self.waiting = wanted

    def step(self):
        while self.waiting is not None and self.ready(self.waiting):
            self.advance()

    def ready(self, wanted):
        kind, value = wanted
        if kind == "until":
            return time.monotonic() >= value
        if kind == "bytes":
            return len(self.line.received) >= value
        return self.line.received.endswith(value)


# ---- the cases ----


def answer(text):
    def script(line, caller):
        yield ("text", ANSWER_FIELD_END)
        caller.note("answer field")
        line.send(text)
        if text.startswith(b"NO!"):
            yield ("text", b"Press any key...")
            line.send(b"\r")
            caller.note("key")

    return script


def stop_after(count, how, seconds=1.0):
    """Stops the line after `count` bytes (CTS low or XOFF), holds it, lets it go, answers YES."""

    def script(line, caller):
        yield ("bytes", count)
        caller.note("stop")
        if how == "cts":
            line.set(cts=0)
        else:
            line.send(XOFF)
        yield seconds
        caller.note("go")
        if how == "cts":
            line.set(cts=1)
        else:
            line.send(XON)
        yield from answer(b"YES\r")(line, caller)

    return script


def carrier_lost(after):
    """Drops DCD at the answer field (`after` None), after so many bytes, or
    before the door starts (`after` 0: a cable that carries no DCD)."""

    def script(line, caller):
        if after != 0:
            yield ("text", ANSWER_FIELD_END) if after is None else ("bytes", after)
        caller.note("carrier lost")
        line.set(dcd=0)

    return script


@dataclasses.dataclass
class Case:
    name: str
    rate: int
    answer: bytes = b"YES\r"  # what the caller types at the answer field
    script: object = None     # the caller's script, when it does more than answer
    config: str = "quorvel.cfg"
    holder: bool = True        # a board stand-in holds the port open (and watches its queue)
    hupcl: bool = False        # the port's HUPCL is set before the door starts
    modem: int = 1             # the modem hangs up when DTR stays low 50 ms
    outcome: str = "agreed"    # the journal's word
    dtr_drops: int = 0         # how many times DTR may go low
    stop: str = ""             # which moment starts a flow-control stop
    ends_after: str = ""       # which moment the door must end within 1 s of

    def __post_init__(self):
        if self.script is None:
            self.script = answer(self.answer)


def cases():
    rows = [Case("YES at %d" % rate, rate) for rate in RATES]
    rows += [
        Case("YES, the door the port's last holder, HUPCL set", 115200, holder=False, hupcl=True),
        Case("NO!, the modem hangs up on DTR", 9600, b"NO!\r", outcome="refused", dtr_drops=1),
        Case("NO!, the carrier stays: +++ and ATH0", 115200, b"NO!\r", outcome="refused",
             dtr_drops=1, modem=0),
        Case("DCD lost at the answer field", 9600, script=carrier_lost(None), outcome="hung-up",
             ends_after="carrier lost"),
        Case("DCD lost in the disclaimer", 9600, script=carrier_lost(3000), config="big.cfg",
             outcome="hung-up", ends_after="carrier lost"),
        Case("no DCD at all (a three-wire cable)", 9600, script=carrier_lost(0),
             outcome="hung-up", ends_after="carrier lost"),
        Case("CTS low at 2400", 2400, script=stop_after(300, "cts"), stop="stop"),
        Case("CTS low at 115200", 115200, script=stop_after(8000, "cts"), config="big.cfg",
             stop="stop"),
        Case("XOFF at 2400", 2400, script=stop_after(300, "xoff"), stop="stop"),
        Case("XOFF at 115200", 115200, script=stop_after(8000, "xoff"), config="big.cfg",
             stop="stop"),
    ]
    return rows


def queue_limit(rate):
    """The most the door leaves in the driver's queue: 10 ms of line, at least a FIFO."""
    return max(16, rate // 10 // 100)


def stop_bound(rate):
    """Bytes a caller may still get after CTS or XOFF stops the line."""
    return rate // 10 * 0.020 + 80


# ---- one call ----


@dataclasses.dataclass
class Call:
    """What one call left: the door's end, the caller's bytes, the guest's files."""
    code: int
    output: str
    started: float
    ended: float
    checked: float
    got: bytes
    moments: dict
    watched: str
    log: str
    journal: str


def make_call(guest, line, case):
    # The port starts at 300 bps, so that the door's rate shows as a change.
    guest.run("rm -f /door/QUORVEL.LOG /door/journal.csv; stty -F /dev/ttyS1 300 %s"
              % ("hupcl" if case.hupcl else ""))
    line.new_call(pace=case.rate // 10, modem=case.modem)
    if case.holder:
        guest.run("line_watch /dev/ttyS1 >/tmp/watch & echo $! >/tmp/watch.pid; "
                  "until grep -q holding /tmp/watch; do sleep 0.05; done")
    time.sleep(0.1)
    started = time.monotonic()
    caller = Caller(line, case.script)
    # A door that does not end (one that misses a lost carrier, say) is ended
    # after a minute, its case failing, rather than holding up the lab.
    code, output, ended = guest.run(
        "cd /door && timeout 60 quorvel %s --com=tty:/dev/ttyS1 --drop=/door/drop-%d "
        "--local=none --journal=/door/journal.csv" % (case.config, case.rate), 120, caller)
    # What the line does after the door: the port closed (or still held).
    guest.wait_for(lambda: time.monotonic() >= ended + 0.5, 5)
    watched = ""
    if case.holder:
        guest.run("kill $(cat /tmp/watch.pid); while ! grep -q most_queued /tmp/watch; do sleep 0.05; done")
        watched = guest.run("cat /tmp/watch")[1]
    log = guest.run("cat /door/QUORVEL.LOG")[1]
    journal = guest.run("cat /door/journal.csv")[1]
    return Call(code, output, started, ended, time.monotonic(), bytes(line.received),
                caller.moments, watched, log, journal)


def judge(case, call, line, references):
    """(what, passed, detail) for each check of the case."""
    results = []

    def check(what, ok, detail=""):
        results.append((what, ok, detail))

    check("exit code 0", call.code == 0, "got %d %s" % (call.code, call.output.strip()[-200:]))
    rows = [r for r in call.journal.splitlines()[1:] if r.strip()]
    check("journal says %s" % case.outcome, len(rows) == 1 and case.outcome in rows[0].split(","),
          rows[-1] if rows else "no row")
    if case.outcome == "agreed":
        check("log: agreed", "has agreed to disclaimer terms." in call.log, call.log.strip()[-120:])
    elif case.outcome == "refused":
        check("log: refused", "therefore has not agreed to disclaimer terms." in call.log,
              call.log.strip()[-120:])

    before, after = references[(case.config, case.answer)]
    got = call.got
    if case.outcome == "hung-up":
        # The door's last words still reach the line: the modem has gone, the cable has not.
        at_loss = line.received_by(call.moments[case.ends_after])
        check("stream a socket caller's up to the loss, then the end's words",
              (before + after).startswith(got[:at_loss]) and b"Loss of Carrier Detected!" in got[at_loss:],
              "%d bytes, %d at the loss, ends %r" % (len(got), at_loss, got[-60:]))
    elif case.answer.startswith(b"NO!"):
        hang_up = b"" if case.modem else b"+++ATH0\r"
        check("stream a socket caller's, then %sthe end's reset" % ("+++ ATH0, " if hang_up else ""),
              got == before + after + hang_up + EXIT_RESET, "%d bytes, ends %r" % (len(got), got[-20:]))
    else:
        check("stream a socket caller's, byte for byte", got == before + after,
              "%d of %d bytes%s" % (len(got), len(before + after), first_difference(got, before + after)))

    # DTR and RTS through the call, and for half a second after the door.
    trace = line.trace()
    during = [c for c in trace if call.started <= c[0] <= call.ended]
    afterwards = [c for c in trace if call.ended < c[0] <= call.checked]
    earlier = [c for c in trace if c[0] < call.started]
    dtr_drops = drops(earlier[-1][1] if earlier else False, during, 1)
    check("DTR low %d time(s) in the call" % case.dtr_drops, dtr_drops == case.dtr_drops,
          "%d; %s" % (dtr_drops, describe(during, call.started)))
    check("RTS never low in the call", all(c[2] for c in during), describe(during, call.started))
    check("DTR and RTS up after the door", all(c[1] and c[2] for c in afterwards),
          describe(afterwards, call.started))
    if case.dtr_drops:
        low = next(c[0] for c in during if not c[1])
        high = next((c[0] for c in during if c[1] and c[0] > low), None)
        key = call.moments.get("key", call.ended)
        check("DTR low within 2 s of the key", key < low < key + 2.0, "%+.3f s" % (low - key))
        held = (high or call.checked) - low
        if case.modem:
            # The modem hangs up after 50 ms: DTR is raised again soon after.
            check("DTR up again once the carrier went", high is not None and held < 1.0, "low %.3f s" % held)
        else:
            # The carrier stays: 180 ticks, then "+++" and "ATH0".
            check("DTR held low 180 ticks", high is not None and 9.5 < held < 10.5, "low %.3f s" % held)
    if case.ends_after:
        late = call.ended - call.moments[case.ends_after]
        check("door ended within 1 s", late <= 1.0, "%.2f s" % late)
    if case.stop:
        extra = line.received_by(call.moments["go"]) - line.received_by(call.moments["stop"])
        check("≤ %d bytes after the stop" % stop_bound(case.rate), extra <= stop_bound(case.rate),
              "%d bytes" % extra)
    if case.holder:
        match = re.search(r"most_queued=(\d+) rates=(\S*)", call.watched)
        most, rates = (int(match.group(1)), match.group(2).split(",")) if match else (-1, [])
        check("driver's queue ≤ %d bytes" % queue_limit(case.rate),
              0 <= most <= queue_limit(case.rate),
              "most %d" % most if match else "the watch said %r" % call.watched[-200:])
        check("the driver ran the line at %d" % case.rate, rates[1:2] == [str(case.rate)],
              "rates seen %s" % ",".join(rates))
    return results


def drops(level, changes, which):
    """How often a line (1 DTR, 2 RTS) went from up to down."""
    count = 0
    for change in changes:
        count += level and not change[which]
        level = change[which]
    return count


def first_difference(got, want):
    for i, (a, b) in enumerate(zip(got, want)):
        if a != b:
            return ", first difference at %d: %r against %r" % (i, got[i:i + 16], want[i:i + 16])
    return ""


def describe(changes, start):
    return " ".join("%+.3fs DTR=%d RTS=%d" % (t - start, d, r) for t, d, r in changes[:8])


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--door", required=True, help="the door, statically linked")
    parser.add_argument("--work", required=True, help="a folder for the guest's files")
    parser.add_argument("--case", action="append", help="run only the cases whose name holds this")
    args = parser.parse_args()
    work = os.path.abspath(args.work)
    os.makedirs(work, exist_ok=True)
    door = os.path.abspath(args.door)
    started = time.monotonic()
    vmlinuz = kernel(work)
    far_end, line_watch = build_helpers(work)
    initrd = initramfs(work, door, line_watch)
    chosen = [c for c in cases() if not args.case or any(n in c.name for n in args.case)]
    references = {}
    for case in chosen:
        key = (case.config, case.answer)
        if key not in references:
            references[key] = reference(door, work, case.config, case.answer)
    line = Line(work)
    if os.path.exists(line.trace_file):
        os.unlink(line.trace_file)
    guest = Guest(work, vmlinuz, initrd, far_end, line)
    print("guest up in %.1f s (%s)" % (guest.boot_seconds, os.path.basename(vmlinuz)), flush=True)
    failed = 0
    try:
        for case in chosen:
            case_started = time.monotonic()
            call = make_call(guest, line, case)
            for what, ok, detail in judge(case, call, line, references):
                failed += not ok
                print("%-4s %-48s %-40s %s" % ("ok" if ok else "FAIL", case.name, what, detail), flush=True)
            if case.stop and case.rate == 115200:
                seconds = line.arrivals[-1][0] - line.arrivals[0][0]
                print("     (the line carried %d bytes in %.2f s under emulation, the stop's second"
                      " included: %.0f bytes/s of 11520)" % (len(call.got), seconds, len(call.got) / (seconds - 1)))
            print("     (%.1f s)" % (time.monotonic() - case_started), flush=True)
    finally:
        guest.stop()
    print("%d check(s) failed; %.0f s in all; %d of the guest's %d command lines sent again"
          % (failed, time.monotonic() - started, guest.lines_resent, guest.lines_run))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
