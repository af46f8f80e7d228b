"""Magicka: a C board; doors are sections of config/doors.ini with a hot
key in menus/doors.mnu, and the board runs a door's command as one program
with NODE SOCKET as its arguments."""
import os
import re
import shutil
import subprocess
import time

from board_check.board import Board, check_script, install_packages, only_block, run
from board_check.caller import Caller
from board_check.rows import Block

PACKAGES = ["build-essential", "git", "libsqlite3-dev", "libreadline-dev", "libssl-dev",
            "libssh-dev", "libncurses-dev", "sqlite3", "python3-pyte"]
ACCOUNTS_TO_MAKE = [("sysop", "Sam", "Sysop", "Springfield", "sysoppass"),
                    ("carol", "Carol", "Caller", "Ogdenville", "carolpass"),
                    ("dave", "Dave", "Caller", "Shelbyville", "davepass")]


class Magicka(Board):
    name = "magicka"
    title = "Magicka"
    rows = [("Magicka, a door script", "ends"), ("Magicka, `stdio = true`", "menu")]
    accounts = {"caller1": ("carol", "carolpass", "Carol Caller"),
                "caller2": ("dave", "davepass", "Dave Caller")}

    @property
    def board(self):
        return os.path.join(self.home, "MagickaBBS")

    @property
    def root(self):
        # The guide's /bbs holds the board as magicka/ and the doors.
        root = os.path.join(self.home, "bbs")
        os.makedirs(root, exist_ok=True)
        link = os.path.join(root, "magicka")
        if not os.path.islink(link):
            os.symlink(self.board, link)
        return root

    def port(self):
        for line in open(os.path.join(self.board, "config/bbs.ini")):
            if line.startswith("Telnet Port ="):
                return int(line.split("=")[1])
        raise ValueError("no Telnet Port in config/bbs.ini")

    def version(self):
        head = subprocess.run(["git", "-C", self.board, "log", "-1", "--format=%h"],
                              capture_output=True, text=True).stdout.strip()
        return "Magicka (bhyvex/MagickaBBS %s)" % head

    def built(self):
        users = os.path.join(self.board, "users.sq3")
        return os.path.exists(users) and "dave" in subprocess.run(
            ["sqlite3", users, "select loginname from users"], capture_output=True,
            text=True).stdout.split()

    def serve(self):
        for name in os.listdir(self.board):  # nodes a dead node process left in use
            if name.startswith("nodeinuse."):
                os.unlink(os.path.join(self.board, name))
        return self.spawn(["./magicka", "config/bbs.ini"], self.board,
                          os.path.join(self.home, "magicka.log"))

    DOORS, MENU = "config/doors.ini", "menus/doors.mnu"

    def reset_door_settings(self):
        for name in (self.DOORS, self.MENU):  # as the board's setup.sh copies them
            shutil.copy(os.path.join(self.board, "dist", name), os.path.join(self.board, name))

    def add_entry(self, blocks):
        for name in (self.DOORS, self.MENU):
            path = os.path.join(self.board, name)
            text = open(path).read().rstrip("\n")
            open(path, "w").write(text + "\n\n" + only_block(blocks, name).text)
        door = only_block(blocks, self.DOORS).text
        key = re.search(r"^HOTKEY (\S+)", only_block(blocks, self.MENU).text, re.M)
        command = re.search(r"^command\s*=\s*(.*?)\s*$", door, re.M)
        if not key or not command:
            raise RuntimeError("the guide's Magicka blocks have no HOTKEY or no command")
        return key.group(1), command.group(1)

    def check_blocks(self, blocks, suffix, n):
        # The check's script beside the row's, under a section and a key of its own.
        out = []
        taken = re.findall(r"^HOTKEY (\S+)", open(os.path.join(self.board, self.MENU)).read(),
                           re.M)
        key = next(k for k in "3456789" if k not in taken)
        for block in check_script(blocks, suffix):
            text = block.text
            if block.path == self.DOORS:
                text = re.sub(r"^\[(.*)\]", r"[\1 check %d]" % n, text, count=1, flags=re.M)
            elif block.path == self.MENU:
                text = re.sub(r"^HOTKEY \S+", "HOTKEY " + key, text, flags=re.M)
                text = re.sub(r"^DATA (.*)", r"DATA \1 check %d" % n, text, flags=re.M)
            out.append(Block(block.path, block.language, text, block.executable))
        return out

    def settle(self):
        # A node whose caller's link the door closed dies of SIGPIPE (the
        # board does not ignore it) and leaves nodeinuse.N: its caller would
        # be refused with "Already Logged in" until a sysop removes it.
        super().settle()
        stale = [n for n in os.listdir(self.board) if n.startswith("nodeinuse.")]
        for name in stale:
            os.unlink(os.path.join(self.board, name))
        return "; the board left %s behind (removed)" % ", ".join(sorted(stale)) if stale else ""

    def login(self, who, enter=b"\r\x00", utf8=False):
        user, password, _ = self.accounts[who]
        c = Caller(self.port(), enter)
        c.expect("Login:>", 20)
        c.line(user)
        c.expect("Password:>")
        c.line(password)
        end = time.monotonic() + 30
        while time.monotonic() < end:
            c.wait(0.8)
            tail = c.received()[-300:]
            if ("TL:" in tail and ":>" in tail.split("TL:")[-1]) or "m]->" in tail:
                return c
            if "Already Logged in" in tail:
                raise RuntimeError("Magicka says 'Already Logged in' (a nodeinuse.N file stayed)")
            if "Press enter" in tail or "Press any key" in tail or "continue" in tail.lower():
                c.enter()
            elif "(Y/N)" in tail:
                c.send("n")
        raise TimeoutError("no menu prompt; the screen:\n" + c.text())

    def open_door(self, caller, key):
        caller.send("D")
        caller.expect(r"m\]->")
        caller.wait(0.3)
        caller.send(key)

    # -- building it --
    def build(self):
        log = os.path.join(self.home, "build.log")
        install_packages(PACKAGES, log)
        if not os.path.exists(os.path.join(self.board, "magicka")):
            if not os.path.exists(self.board):
                run(["git", "clone", "-q", self.checkout("bhyvex", "MagickaBBS"), self.board])
            main = os.path.join(self.board, "src/main.c")  # no setting for the address
            text = open(main).read().replace("sin_addr.s_addr = INADDR_ANY;",
                                             "sin_addr.s_addr = htonl(INADDR_LOOPBACK);")
            open(main, "w").write(text.replace("sin6_addr = in6addr_any;",
                                               "sin6_addr = in6addr_loopback;"))
            # The whole make stops at a mail tool newer compilers refuse; the
            # board itself is built by then.
            run(["make", "-j1"], cwd=self.board, log=log, check=False)
            if not os.path.exists(os.path.join(self.board, "magicka")):
                raise RuntimeError("magicka did not build; see " + log)
        config = os.path.join(self.board, "config/bbs.ini")
        if not os.path.exists(config):  # the board's own setup asks four questions
            subprocess.run(["bash", "setup.sh"], cwd=self.board, check=True, capture_output=True,
                           input=b"Sam Sysop\nsysop\nSpringfield\nQuorvel Board Check\n")
        settings = {"Telnet Port": os.environ.get("PORT", "7830"), "nodes": "2",
                    "Enable IPv6": "false", "IP Guard Enable": "false",  # it bans 127.0.0.1
                    "Broadcast Enable": "false"}
        lines = open(config).read().splitlines()
        for i, line in enumerate(lines):
            name = line.split(" = ")[0]
            if name in settings:
                lines[i] = "%s = %s" % (name, settings[name])
        open(config, "w").write("\n".join(lines) + "\n")
        self.start()
        try:
            for account in ACCOUNTS_TO_MAKE:
                self._register(*account)
        finally:
            self.stop()
        levels = os.path.join(self.board, "config")
        if not os.path.exists(os.path.join(levels, "s99.ini")):  # the sysop's level
            open(os.path.join(levels, "s99.ini"), "w").write(open(os.path.join(levels, "s10.ini")).read())
        run(["sqlite3", os.path.join(self.board, "users.sq3"),
             "update users set sec_level = 99 where loginname = 'sysop'"])

    def _register(self, login, first, last, where, password):
        c = Caller(self.port())
        c.expect("Login:>", 20)
        c.line("NEW")
        for prompt, answer in ((r"What is your login name:", login), (r"first name:", first),
                               (r"last name:", last), (r"e-mail address:", login + "@example.test"),
                               (r"located:", where), (r"at least 8 characters\):", password)):
            c.expect(prompt)
            c.line(answer)
        c.expect(r"\(Y/N\)|correct", 10)
        c.send("y")
        c.wait(1.5)
        c.hang_up()
