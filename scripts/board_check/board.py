"""What every board offers the check: its folders, start and stop, a door
entry in its own format, and a caller logged in at its door menu."""
import hashlib
import os
import signal
import socket
import subprocess
import time

from board_check.rows import Block


def listening(port):
    try:
        socket.create_connection(("127.0.0.1", port), timeout=1).close()
        return True
    except OSError:
        return False


def run(command, cwd=None, log=None, env=None, check=True):
    """Runs a build or set-up step; its output goes to the log file, or,
    without one, into the error when the step fails (the tool's own words)."""
    out = open(log, "ab") if log else subprocess.PIPE
    if isinstance(command, str):  # a pipeline fails when any part of it does
        command = ["bash", "-c", "set -o pipefail; " + command]
    try:
        done = subprocess.run(command, cwd=cwd, stdout=out, stderr=subprocess.STDOUT, env=env)
    finally:
        if log:
            out.close()
    if check and done.returncode != 0:
        said = done.stdout.decode(errors="replace").strip()[-600:] if done.stdout else ""
        raise RuntimeError("failed (exit %d): %s%s" % (
            done.returncode, command, "; see " + log if log else (":\n" + said if said else "")))
    return done.returncode


def install_packages(packages, log):
    """The Debian packages a board's build needs, those not there yet."""
    missing = [p for p in packages
               if subprocess.run(["dpkg", "-s", p], capture_output=True).returncode != 0]
    if missing:
        env = dict(os.environ, DEBIAN_FRONTEND="noninteractive")
        run(["apt-get", "-o", "DPkg::Lock::Timeout=900", "update", "-qq"], log=log, env=env)
        run(["apt-get", "-o", "DPkg::Lock::Timeout=900", "install", "-y", "-qq"] + missing,
            log=log, env=env)


class Board:
    name = ""
    title = ""
    # (row label in the guide's table, after a refusal: "ends" when the call
    # ends there, "menu" when the caller is back at the board, as the guide
    # says for the row)
    rows = []
    accounts = {}    # caller1, caller2: (login, password, the name the drop file gives)
    hang_up_bounds = {}  # row label: seconds the door may stay after a hang-up, if not 2
    converts_to_utf8 = False  # the board turns code page 437 into UTF-8 for such callers

    def __init__(self, home, sources):
        self.home = home          # everything of this board: $QUORVEL_BOARDS/<name>
        self.sources = sources    # a folder of git checkouts, or None for GitHub
        os.makedirs(home, exist_ok=True)

    # -- what each board says --
    @property
    def root(self):
        """The folder the guide's /bbs stands for."""
        raise NotImplementedError

    def built(self):
        raise NotImplementedError

    def build(self):
        raise NotImplementedError

    def port(self):
        raise NotImplementedError

    def version(self):
        return ""

    def serve(self):
        """Starts the board's server in the background; returns its pid."""
        raise NotImplementedError

    def reset_door_settings(self):
        """The board's door entries and menus as the board comes, before the
        guide's blocks go in."""
        raise NotImplementedError

    def add_entry(self, blocks):
        """Puts a row's blocks for the board's own files into them, as a
        sysop would; returns the key a caller opens the door with and the
        command line the board runs (to compare with the guide's table)."""
        raise NotImplementedError

    def check_blocks(self, blocks, suffix, n):
        """A row's blocks made into its --check entry, number n: the same
        command with suffix after it (through a shell or a script), under
        names and keys of its own."""
        raise NotImplementedError

    def login(self, who, enter=b"\r\x00", utf8=False):
        """A caller logged in at the board's menu; utf8: on a UTF-8 terminal
        (for a board that converts to UTF-8)."""
        raise NotImplementedError

    def open_door(self, caller, key):
        raise NotImplementedError

    def settle(self):
        """After a call: the board back to a state where the next caller gets
        in (its side of every call closed); what had to be done, for the table."""
        states = []
        for state in ("established", "close-wait", "fin-wait-1", "fin-wait-2", "last-ack"):
            states += ["state", state]
        end = time.monotonic() + 20
        while time.monotonic() < end and subprocess.run(
                ["ss", "-Htn"] + states + ["( sport = :%d )" % self.port()],
                capture_output=True, text=True).stdout.strip():
            time.sleep(0.2)
        return ""

    # -- shared --
    @property
    def pid_file(self):
        return os.path.join(self.home, "board-check.pid")

    def running_pid(self):
        try:
            pid = int(open(self.pid_file).read())
        except (OSError, ValueError):
            return None
        try:  # a server this run started and that has died is reaped here
            if os.waitpid(pid, os.WNOHANG)[0] == pid:
                return None
        except ChildProcessError:
            pass
        try:
            os.kill(pid, 0)
            return pid
        except OSError:
            return None

    def start(self):
        if self.running_pid():
            return
        if listening(self.port()):
            raise RuntimeError("port %d is taken by a board this script did not start: stop it"
                               % self.port())
        pid = self.serve()
        open(self.pid_file, "w").write(str(pid))
        end = time.monotonic() + 120
        while not listening(self.port()):
            if time.monotonic() > end:
                raise RuntimeError("%s did not listen on port %d" % (self.name, self.port()))
            time.sleep(0.25)

    def _stop_server(self):
        pid = self.running_pid()
        if not pid:
            return
        os.killpg(pid, signal.SIGTERM)
        end = time.monotonic() + 20
        while time.monotonic() < end:
            self.running_pid()  # reaps the server once it has ended
            try:
                os.killpg(pid, 0)
            except OSError:
                break
            time.sleep(0.2)
        else:
            os.killpg(pid, signal.SIGKILL)
        os.unlink(self.pid_file)

    @property
    def tag(self):
        """A short name of this check's folder, so two checks side by side
        (each with its own QUORVEL_BOARDS) share no tmux server and no link."""
        return hashlib.sha1(os.path.realpath(self.home).encode()).hexdigest()[:8]

    @property
    def tmux(self):
        return ["tmux", "-L", "board-check-%s-%s" % (self.name, self.tag)]

    # Where the board's terminal output goes, for a board served in a
    # terminal: what a door drew there would be seen on the board's screen.
    console_log = None

    def serve_in_a_terminal(self, command):
        """The server in a tmux pane, everything it shows copied to
        console_log; returns its pid."""
        self.console_log = os.path.join(self.home, "console.raw")
        subprocess.run(self.tmux + ["kill-server"], capture_output=True)
        run(self.tmux + ["new-session", "-d", "-x", "132", "-y", "40", command])
        run(self.tmux + ["pipe-pane", "-o", "cat >> %s" % self.console_log])
        return int(subprocess.run(self.tmux + ["display", "-p", "#{pane_pid}"],
                                  capture_output=True, text=True).stdout)

    def stop(self):
        self._stop_server()
        subprocess.run(self.tmux + ["kill-server"], capture_output=True)

    def restart(self):
        self.stop()
        self.start()

    def spawn(self, command, cwd, log, env=None):
        """The server in a session of its own, its input /dev/null."""
        out = open(log, "ab")
        process = subprocess.Popen(command, cwd=cwd, stdin=subprocess.DEVNULL, stdout=out,
                                   stderr=subprocess.STDOUT, start_new_session=True,
                                   env=env)
        out.close()
        return process.pid

    def checkout(self, owner, name):
        """The source tree: from the folder of checkouts, else cloned from GitHub."""
        target = os.path.join(self.home, "sources", name)
        if os.path.isdir(target):
            return target
        origin = "https://github.com/%s/%s" % (owner, name)
        if self.sources:
            for candidate in (os.path.join(self.sources, name),
                              os.path.join(self.sources, "%s+%s" % (owner, name), "repo")):
                if os.path.isdir(candidate):
                    origin = candidate
                    break
        os.makedirs(os.path.dirname(target), exist_ok=True)
        run(["git", "clone", "-q", "--no-checkout", origin, target])
        _check_out_what_is_there(target)
        return target


def only_block(blocks, path):
    """The one block of a row for the board's file path."""
    mine = [b for b in blocks if b.path == path]
    if len(mine) != 1:
        raise RuntimeError("the guide's row has %d blocks for %s, not one" % (len(mine), path))
    return mine[0]


def check_script(blocks, suffix):
    """A row's scripts as their --check copies beside them (the suffix after
    the door's command, the script's last line), and the row's other
    blocks calling the copies instead."""
    scripts = [b for b in blocks if os.path.isabs(b.path)]
    out = []
    for block in blocks:
        if block in scripts:
            folder, name = os.path.split(block.path)
            out.append(Block(os.path.join(folder, "check-" + name), block.language,
                             block.text.rstrip("\n") + suffix + "\n", block.executable))
            continue
        text = block.text
        for script in scripts:
            folder, name = os.path.split(script.path)
            text = text.replace(script.path, os.path.join(folder, "check-" + name))
        out.append(Block(block.path, block.language, text, block.executable))
    return out


def export_commit(repository, commit, dest):
    """Writes a commit's files into dest. A mirror may lack some large blobs
    (git's checkout and archive then fail as a whole): those are left out
    and named, and a build that needs one says so itself."""
    listing = subprocess.run(["git", "-C", repository, "ls-tree", "-r", "-z", commit],
                             check=True, capture_output=True).stdout.split(b"\0")
    reader = subprocess.Popen(["git", "-C", repository, "cat-file", "--batch"],
                              stdin=subprocess.PIPE, stdout=subprocess.PIPE)
    missing = []
    for entry in filter(None, listing):
        meta, path = entry.split(b"\t", 1)
        mode, kind, sha = meta.split()
        if kind != b"blob":
            continue
        reader.stdin.write(sha + b"\n")
        reader.stdin.flush()
        header = reader.stdout.readline().split()
        if len(header) < 3 or header[1] == b"missing":
            missing.append(path.decode(errors="replace"))
            continue
        data = reader.stdout.read(int(header[2]))
        reader.stdout.read(1)
        out = os.path.join(dest, path.decode(errors="surrogateescape"))
        os.makedirs(os.path.dirname(out), exist_ok=True)
        if mode == b"120000":
            os.symlink(data.decode(errors="surrogateescape"), out)
            continue
        with open(out, "wb") as f:
            f.write(data)
        os.chmod(out, 0o755 if mode == b"100755" else 0o644)
    reader.stdin.close()
    reader.wait()
    if missing:
        print("%s: the mirror lacks %d file(s), left out: %s" %
              (os.path.basename(repository.rstrip("/")), len(missing), ", ".join(missing[:5])),
              flush=True)


def _check_out_what_is_there(tree):
    """HEAD's files in the work tree of a fresh clone made without them."""
    export_commit(tree, "HEAD", tree)
    # The index as the files are, so that git sees a clean tree.
    subprocess.run(["git", "-C", tree, "reset", "-q"], capture_output=True)
