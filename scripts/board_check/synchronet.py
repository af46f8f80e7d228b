"""Synchronet: external programs in ctrl/xtrn.ini, sbbs with its console in
a terminal of its own."""
import os
import re
import subprocess

from board_check.board import (Board, check_script, export_commit, install_packages, only_block,
                                run)
from board_check.caller import Caller
from board_check.rows import Block

PACKAGES = ["build-essential", "git", "libarchive-dev", "libncurses-dev", "pkgconf", "unzip", "zip",
            "patch", "perl", "python3", "libnspr4-dev", "autoconf2.13", "libssl-dev",
            "ncurses-term", "tmux", "python3-pyte"]
CRYPTLIB = "032e547"  # cryptlib 3.4.8, the release the board's build expects
MOZJS = "ffa1320"     # SpiderMonkey 1.8.5, as the board's build expects it
XTRN = "ctrl/xtrn.ini"


class Synchronet(Board):
    name = "synchronet"
    title = "Synchronet"
    rows = [("Synchronet, socket door", "menu"), ("Synchronet, standard I/O door", "menu")]
    # The board closes its end of %H about a second after the caller's.
    hang_up_bounds = {"Synchronet, socket door": 1.5}
    converts_to_utf8 = True
    accounts = {"caller1": ("Test Caller", "caller1", "Test Caller"),
                "caller2": ("Other Caller", "other1", "Other Caller")}

    @property
    def board(self):
        return os.path.join(self.home, "sbbs")

    @property
    def root(self):
        # The board takes 100 characters of a command: the guide's /bbs here
        # is a short link to the board's folder, as a sysop's /sbbs would be.
        short = "/tmp/qsbbs-" + self.tag
        if os.path.realpath(short) != os.path.realpath(self.board):
            if os.path.islink(short):
                os.unlink(short)
            os.symlink(self.board, short)
        return short

    def port(self):
        for line in open(os.path.join(self.board, "ctrl/sbbs.ini")):
            found = re.match(r"\s*TelnetPort\s*=\s*(\d+)", line)
            if found:
                return int(found.group(1))
        raise ValueError("no TelnetPort in ctrl/sbbs.ini")

    def version(self):
        out = subprocess.run([os.path.join(self.board, "exec/sbbs"), "version"],
                             capture_output=True, text=True, timeout=10,
                             env=dict(os.environ, SBBSCTRL=os.path.join(self.board, "ctrl")))
        found = re.search(r"Synchronet Console\b.*?Version\s+(\S+)", out.stdout + out.stderr)
        return "Synchronet %s" % (found.group(1) if found else "3")

    def built(self):
        return os.path.exists(os.path.join(self.board, "data/user/user.tab"))

    def serve(self):
        ctrl = os.path.join(self.board, "ctrl")
        return self.serve_in_a_terminal("cd %s && SBBSCTRL=%s exec %s/exec/sbbs"
                                        % (ctrl, ctrl, self.board))

    def reset_door_settings(self):
        # The programs as the board comes, less what keeps a caller from the
        # menu: the bulletins' logon event and the timed events (NO_EVENTS
        # runs none, but one whose time of day has passed still cuts a
        # caller's time to nothing at the logon: "Ran out of time" after noon).
        text = open(os.path.join(self.checkout("SynchronetBBS", "sbbs"), XTRN)).read()
        text = re.sub(r"(\[prog:MAIN:BULLSEYE\][^\[]*?\tevent=)1", r"\g<1>0", text)
        text = re.sub(r"(\[event:[^\]]*\][^\[]*?\tsettings=)(0x[0-9a-fA-F]+|\d+)",
                      lambda m: m.group(1) + hex(int(m.group(2), 0) | EVENT_DISABLED), text)
        open(os.path.join(self.board, XTRN), "w").write(text)

    def add_entry(self, blocks):
        block = only_block(blocks, XTRN).text
        section = re.match(r"\s*\[prog:([^:\]]+):[^\]]+\]", block)
        name = re.search(r"^\s*name=(.*?)\s*$", block, re.M)
        command = re.search(r"^\s*cmd=(.*?)\s*$", block, re.M)
        if not (section and name and command):
            raise RuntimeError("the guide's xtrn.ini block has no [prog:...], name= or cmd=")
        if len(command.group(1)) > 100:
            raise RuntimeError("Synchronet cuts a command at 100 characters: %r" % command.group(1))
        path = os.path.join(self.board, XTRN)
        text = open(path).read()
        open(path, "w").write(text.rstrip("\n") + "\n" + block)
        listed = re.search(r"\[sec:%s\][^\[]*?\bname=(.*)" % re.escape(section.group(1)), text)
        if not listed:
            raise RuntimeError("xtrn.ini has no section %s for the program" % section.group(1))
        return (listed.group(1).strip(), name.group(1)), command.group(1)

    def check_blocks(self, blocks, suffix, n):
        # Under a code and a name of its own. A command with no script of
        # the row's gets one: with the redirection it would pass the board's
        # 100 characters. The board's placeholders become its arguments.
        blocks = check_script(blocks, suffix)
        block = only_block(blocks, XTRN)
        command = re.search(r"^\s*cmd=(.*?)\s*$", block.text, re.M).group(1)
        out = [b for b in blocks if b is not block]
        if not any(command.startswith(b.path) for b in out):
            folder = re.search(r"^\s*startup_dir=(.*?)/?\s*$", block.text, re.M).group(1)
            held = re.findall(r"%\S", command)
            body = command
            for at, placeholder in enumerate(held, 1):
                body = body.replace(placeholder, "$%d" % at, 1)
            script = Block(os.path.join(folder, "check-%d.sh" % n), "sh",
                           "#!/bin/sh\nexec %s%s\n" % (body, suffix), True)
            out.append(script)
            command = " ".join([script.path] + held)
        text = re.sub(r"^(\s*\[prog:[^:\]]+:)[^\]]+\]", r"\g<1>QCHECK%d]" % n, block.text)
        text = re.sub(r"^(\s*name=.*?)\s*$", r"\1 check", text, count=1, flags=re.M)
        text = re.sub(r"^(\s*cmd=).*$", lambda m: m.group(1) + command, text, count=1, flags=re.M)
        return out + [Block(XTRN, "ini", text, False)]

    def login(self, who, enter=b"\r\x00", utf8=False):
        # The board tells a UTF-8 terminal by where a UTF-8 glyph leaves the cursor.
        user, password, _ = self.accounts[who]
        c = Caller(self.port(), enter, ttype="ANSI", encoding="utf-8" if utf8 else "cp437")
        c.expect(r"NN:|[Ll]ogin", 20)
        c.wait(0.5)
        c.line(user)
        c.expect(r"PW:|[Pp]assword")
        c.line(password)
        for _ in range(15):
            c.wait(1.5)
            screen, last = c.text(), _last_line(c)
            if "■ Main ■" in screen or re.search(r"Main.*\d:\d\d:\d\d", last):
                return c
            if "Hit a key" in last:
                c.enter()
            elif re.search(r"bulletin or \[Quit\]|Which or Quit|Which, Quit", last):
                c.send("Q")
            elif re.search(r"\[Yes\] No|Yes \[No\]|\(Y/n\)|\(y/N\)", last):
                c.send("n")
            else:
                c.enter()
        raise TimeoutError("no main menu; the screen:\n" + c.text())

    def open_door(self, caller, key):
        section, program = key
        caller.send("X")
        caller.expect(r"Which, Quit|Which or Quit")
        caller.wait(0.5)
        if not _listed(caller, program):  # the list of sections first
            _pick(caller, section)
            caller.expect(r"Which or Quit")
            caller.wait(0.5)
        _pick(caller, program)

    # -- building it --
    def build(self):
        log = os.path.join(self.home, "build.log")
        install_packages(PACKAGES, log)
        source = self.checkout("SynchronetBBS", "sbbs")
        dist = os.path.join(source, "3rdp/dist")
        if not os.path.exists(os.path.join(source, "src/sbbs3/gcc.linux.x64.exe.release/sbbs")):
            # The libraries the build unpacks, made from their own repositories.
            cryptlib = self.checkout("cryptlib", "cryptlib")
            export = os.path.join(self.home, "cryptlib-export")
            run(["rm", "-rf", export])
            export_commit(cryptlib, CRYPTLIB, export)
            run("rm -f '{1}/cryptlib.zip' && cd '{0}' && zip -qr '{1}/cryptlib.zip' ."
                .format(export, dist), log=log)
            mozjs = self.checkout("jiusi250", "mozjs-18.5")
            export = os.path.join(self.home, "mozjs-export")
            run(["rm", "-rf", export])
            export_commit(mozjs, MOZJS, os.path.join(export, "js-1.8.5"))
            run("cd '{0}' && tar -czf '{1}/libmozjs.tgz' js-1.8.5".format(export, dist), log=log)
            jobs = "-j%d" % os.cpu_count()
            # The libraries first: a parallel build from clean races ahead of them.
            run(["make", "-C", os.path.join(source, "3rdp/build"), "RELEASE=1", jobs, "cryptlib",
                 "libmozjs"], log=log)
            run(["make", "-C", os.path.join(source, "src/sbbs3"), "RELEASE=1", jobs], log=log)
        if not os.path.exists(os.path.join(self.board, "ctrl")):
            os.makedirs(self.board)
            for folder in ("ctrl", "text", "exec"):
                run(["cp", "-r", os.path.join(source, folder), self.board])
            for node in ("node1", "node2"):
                run(["cp", "-r", os.path.join(source, "node1"), os.path.join(self.board, node)])
            for folder in ("xtrn", "data/user", "mods"):
                os.makedirs(os.path.join(self.board, folder), exist_ok=True)
            run(["make", "-C", os.path.join(source, "src/sbbs3"), "RELEASE=1", "symlinks"],
                env=dict(os.environ, SBBSEXEC=os.path.join(self.board, "exec")), log=log)
        self._configure(os.environ.get("PORT", "2424"))
        ctrl = os.path.join(self.board, "ctrl")
        make_user = [os.path.join(self.board, "exec/makeuser"), ctrl]
        env = dict(os.environ, SBBSCTRL=ctrl)
        # No name with "sysop" in it: the board refuses those.
        run(make_user + ["Sam Boss", "-P", "sysop1", "-R", "Sam Sysop", "-S", "90", "-L",
                         "Springfield, IL", "-B", "01/01/80", "-N", "sysop@example.com"], env=env)
        for name, password, real, phone in (("Test Caller", "caller1", "Tess Caller", "555-0100"),
                                            ("Other Caller", "other1", "Otto Other", "555-0199")):
            # -FE LTH: no limit of logons a day, of time or of inactivity.
            run(make_user + [name, "-P", password, "-R", real, "-S", "50", "-L", "Somewhere, ST",
                             "-B", "02/03/81", "-T", phone, "-N", "caller@example.com", "-FE",
                             "LTH"], env=env)

    def _configure(self, port):
        ctrl = os.path.join(self.board, "ctrl")
        _ini(os.path.join(ctrl, "sbbs.ini"), {
            "Global": {"Interface": "127.0.0.1"},
            "BBS": {"TelnetInterface": "127.0.0.1", "TelnetPort": port, "LastNode": "2",
                    # no logins from outside, no events that reach the internet
                    "Options": "XTRN_MINIMIZED | NO_HOST_LOOKUP | NO_EVENTS | NO_QWK_EVENTS"
                               " | NO_NEWDAY_EVENTS", "MaxLoginInactivity": "10m"},
            "Mail": {"AutoStart": "false"}, "FTP": {"AutoStart": "false"},
            "Web": {"AutoStart": "false"}, "Services": {"AutoStart": "false"},
            "UNIX": {"Daemonize": "False"}})
        main = os.path.join(ctrl, "main.ini")
        _ini(main, {"": {"name": "Quorvel Board Check", "operator": "Sam Sysop",
                         "new_install": "false"}})
        text = open(main).read()
        open(main, "w").write(re.sub(r"\[node_dir\][^\[]*",
                                     "[node_dir]\n\t1=../node1/\n\t2=../node2/\n\n", text))


EVENT_DISABLED = 1 << 3  # an [event:...] section's settings bit


def _ini(path, sections):
    """Sets keys in an ini file; the section "" is the part before any."""
    lines = open(path).read().split("\n")
    for section, keys in sections.items():
        for key, value in keys.items():
            start = 0
            if section:
                start = next((i + 1 for i, l in enumerate(lines)
                              if re.match(r"\s*\[%s\]" % re.escape(section), l)), None)
                if start is None:
                    lines.append("[%s]" % section)
                    start = len(lines)
            end = next((i for i in range(start, len(lines)) if re.match(r"\s*\[", lines[i])),
                       len(lines))
            for i in range(start, end):
                if re.match(r"\s*%s\s*=" % re.escape(key), lines[i], re.I):
                    lines[i] = re.sub(r"=.*", "=" + (" " if " = " in lines[i] else "") + value,
                                      lines[i])
                    break
            else:
                lines.insert(end, "\t%s=%s" % (key, value))
    open(path, "w").write("\n".join(lines))


def _last_line(c):
    return ([l for l in c.text().splitlines() if l.strip()] or [""])[-1]


def _listed(c, name):
    """The number the list on the screen shows beside name, the whole of
    an item (not the start of a longer one)."""
    found = re.search(r"(\d+)\W+%s(?=\s\s|\s*$)" % re.escape(name), c.text(), re.M)
    return int(found.group(1)) if found else None


def _pick(c, name):
    """Types the number the list on the screen shows beside name."""
    n = _listed(c, name)
    if n is None:
        raise RuntimeError("no %r in the list:\n%s" % (name, c.text()))
    count = max(int(x) for x in re.findall(r"^\s*(\d+)\W", c.text(), re.M))
    c.send(str(n) + ("\r" if n * 10 <= count else ""))
