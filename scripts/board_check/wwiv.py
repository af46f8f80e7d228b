"""WWIV 5: wwivd on telnet, chains (doors) in data/chains.json."""
import json
import os
import re
import shutil
import subprocess
import time

from board_check.board import Board, install_packages, only_block, run
from board_check.caller import Caller
from board_check.rows import Block

PACKAGES = ["build-essential", "cmake", "zip", "unzip", "git", "libncurses-dev", "zlib1g-dev",
            "libfmt-dev", "libcereal-dev", "rapidjson-dev", "nlohmann-json3-dev",
            "libcpp-httplib-dev", "python3-pyte", "tmux"]
MENU = r"\[General\]: *$"


class Wwiv(Board):
    name = "wwiv"
    title = "WWIV 5"
    rows = [("WWIV 5, default exec mode (a chain)", "ends"), ("WWIV 5, STDIO mode", "menu")]
    accounts = {"caller1": ("2", "CALLER1", "Jane Caller"),
                "caller2": ("3", "CALLER2", "John Caller")}

    @property
    def root(self):
        return os.path.join(self.home, "bbs")

    def port(self):
        return json.load(open(os.path.join(self.root, "data/wwivd.json")))["wwivd"]["telnet_port"]

    def version(self):
        out = subprocess.run(["./bbs", "--version"], cwd=self.root, capture_output=True,
                             text=True, timeout=10).stdout
        found = re.search(r"System \[?([^\s\]]+)", out)
        return "WWIV %s" % (found.group(1) if found else "5")

    def built(self):
        users = os.path.join(self.root, "data/user.lst")
        return os.path.exists(users) and b"JOHN CALLER" in open(users, "rb").read()

    def serve(self):
        # In a terminal, as a sysop runs it: a door that drew there would show.
        return self.serve_in_a_terminal("cd '%s' && exec ./wwivd" % self.root)

    CHAINS = "data/chains.json"

    def reset_door_settings(self):
        json.dump({"version": 1, "chains": []}, open(os.path.join(self.root, self.CHAINS), "w"),
                  indent=4)

    def add_entry(self, blocks):
        # The board numbers its chains in the list's order.
        path = os.path.join(self.root, self.CHAINS)
        chains = json.load(open(path))
        chain = json.loads(only_block(blocks, self.CHAINS).text)
        chains["chains"].append(chain)
        json.dump(chains, open(path, "w"), indent=4)
        return str(len(chains["chains"])), chain.get("filename", "")

    def check_blocks(self, blocks, suffix, n):
        # The board runs a chain through bash -c.
        chain = json.loads(only_block(blocks, self.CHAINS).text)
        chain.update(filename=chain["filename"] + suffix,
                     description=chain.get("description", "") + " check")
        return [Block(self.CHAINS, "json", json.dumps(chain), False)]

    def login(self, who, enter=b"\r\x00", utf8=False):
        user, password, _ = self.accounts[who]
        c = self._call(enter)
        c.wait(0.5)  # WWIV drops what is typed ahead of its prompts
        c.line(user)
        c.expect("PW:")
        c.wait(0.3)
        c.line(password)
        for _ in range(25):
            c.wait(1.0)
            screen = c.text().rstrip()
            if re.search(MENU, screen):
                return c
            last = screen[-160:]
            if "Scan All" in last:
                c.line("N")
            elif re.search(r"Mail \{[^}]*\} :\s*$", last):
                c.send("Q")
            else:
                c.enter()
        raise TimeoutError("no main menu:\n" + c.text())

    def _call(self, enter):
        """A call that reaches the logon prompt; a node still ending the last
        call is busy for a few seconds."""
        end = time.monotonic() + 30
        while True:
            c = Caller(self.port(), enter)
            try:
                c.expect("NN:|BUSY")
            except TimeoutError:
                if time.monotonic() > end:
                    raise
            if "NN:" in c.text():
                return c
            c.hang_up()
            if time.monotonic() > end:
                raise TimeoutError("every node busy for 30 s")
            time.sleep(2)

    def open_door(self, caller, key):
        caller.send(".")
        caller.expect("Which Chain")
        caller.wait(0.7)
        caller.send(key)
        caller.wait(0.8)
        if "Care to join in" in caller.text():  # the chain runs on another node
            caller.send("Y")

    # -- building it --
    def build(self):
        log = os.path.join(self.home, "build.log")
        install_packages(PACKAGES, log)
        source = self.checkout("wwivbbs", "wwiv")
        basic = os.path.join(source, "deps/my_basic")
        if not os.path.exists(os.path.join(basic, "core")):
            shutil.rmtree(basic, ignore_errors=True)
            pinned = _submodule_commit(source, "deps/my_basic")
            run(["git", "clone", "-q", self.checkout("wwivbbs", "my_basic"), basic])
            if run(["git", "-C", basic, "checkout", "-q", pinned], check=False) != 0:
                _fit_newer_basic(os.path.join(source, "bbs/basic"))
        _edit(os.path.join(source, "core/jsonfile.cpp"),  # Debian's cereal has no rapidjson
              '"cereal/external/rapidjson/document.h"', '"rapidjson/document.h"')
        _edit(os.path.join(source, "sdk/files/dirs_test.cpp"),
              '"cereal/external/rapidjson/document.h"', '"rapidjson/document.h"')
        _edit(os.path.join(source, "core/net.cpp"),  # wwivd has no setting for its address
              "my_addr.sin_addr.s_addr = INADDR_ANY;",
              "my_addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);")
        build = os.path.join(self.home, "build")
        run(["cmake", "-S", source, "-B", build, "-DCMAKE_BUILD_TYPE=Release",
             "-DCMAKE_TOOLCHAIN_FILE=", "-DWWIV_BUILD_TESTS=OFF", "-DWWIV_SSH_CRYPTLIB=OFF",
             "-DCMAKE_CXX_STANDARD_LIBRARIES=-lcpp-httplib"], log=log)
        run(["cmake", "--build", build, "-j%d" % os.cpu_count()], log=log)
        run(["cmake", "--install", build, "--prefix", self.root], log=log)
        if not os.path.exists(os.path.join(self.root, "config.json")):
            run(["./wwivconfig", "--initialize"], cwd=self.root, log=log)
        self._make_sysop()
        self._configure(int(os.environ.get("PORT", "2323")))
        self._make_callers()

    def _make_sysop(self):
        users = os.path.join(self.root, "data/user.lst")
        if os.path.exists(users) and b"SAM SYSOP" in open(users, "rb").read().upper():
            return
        # wwivconfig's first-run form asks for the sysop's account.
        tmux = ["tmux", "-L", "board-check-wwivconfig-" + self.tag]
        run(tmux + ["new-session", "-d", "-x", "100", "-y", "30",
                    "cd '%s' && TERM=xterm ./wwivconfig" % self.root])
        time.sleep(2)
        run(tmux + ["send-keys", "y"])
        time.sleep(1)
        for field in ("SYSOP", "Sam Sysop", "SECRET", "555-555-5555"):
            run(tmux + ["send-keys", "-l", field])
            run(tmux + ["send-keys", "Enter"])
            time.sleep(0.5)
        run(tmux + ["send-keys", "Escape"])
        time.sleep(1.5)
        run(tmux + ["send-keys", "q"])
        time.sleep(1)
        run(tmux + ["kill-server"], check=False)

    def _configure(self, port):
        path = os.path.join(self.root, "data/wwivd.json")
        config = json.load(open(path))
        d = config["wwivd"]
        d.update(telnet_port=port, ssh_port=-1, http_port=-1, binkp_port=-1,
                 do_beginday_event=False, do_network_callouts=False)
        d["blocking"].update(use_dns_rbl=False, use_dns_cc=False, auto_blocklist=False,
                             max_concurrent_sessions=4)
        for bbs in d["bbses"]:
            bbs.update(start_node=1, end_node=2, local_node=3)
        json.dump(config, open(path, "w"), indent=4)

    def _make_callers(self):
        users = os.path.join(self.root, "data/user.lst")
        if b"JOHN CALLER" not in open(users, "rb").read():
            self.start()
            try:
                for name in ("JANE CALLER", "JOHN CALLER"):
                    if name.encode() not in open(users, "rb").read():
                        self._register(name)
                time.sleep(3)  # the node writes the user record as the call ends
            finally:
                self.stop()
        # The passwords WWIV made up replaced by known ones (userrec: 1024
        # bytes, the password at 165).
        data = bytearray(open(users, "rb").read())
        for name, password in ((b"JANE CALLER", b"CALLER1"), (b"JOHN CALLER", b"CALLER2")):
            for at in range(0, len(data), 1024):
                if data[at:at + len(name) + 1] == name + b"\0":
                    data[at + 165:at + 174] = password.ljust(9, b"\0")
        open(users, "wb").write(data)

    def _register(self, name):
        c = Caller(self.port())
        c.expect("NN:")
        c.wait(0.5)
        c.line("NEW")
        answers = [(r"Item to change or \[Q\] to Quit :\s*$", "Q"), (r"Mail \{[^}]*\} :\s*$", "Q"),
                   (r"Name \(alias or real\)\s*:\s*$", name), (r"(?i)real name\s*:\s*$", name.title()),
                   (r"(?i)phone.*:\s*$", "217-555-0100"), (r"(?i)(gender|sex).*:\s*$", "F"),
                   (r"(?i)birth.*:\s*$", "01/02/1980"), (r"(?i)country.*:\s*$", "USA"),
                   (r"(?i)zip.*:\s*$", "62701"), (r"(?i)city.*:\s*$", "Springfield"),
                   (r"(?i)state.*:\s*$", "IL"), (r"(?i)street.*:\s*$", "1 Main St"),
                   (r"(?i)computer type[^\n]*\n:\s*$", "1"), (r"(?i)mail address.*:\s*$", "c@example.com"),
                   (r"(?i)callsign.*:\s*$", ""), (r"More\? \[Y/n/c\]\s*$", ""),
                   (r"\(Y/n\)|\[Y/n\]|\(Y/N\)|Y/N|\?\s*$", "Y")]
        for _ in range(80):
            c.wait(1.2)
            lines = [l for l in c.text().splitlines() if l.strip()]
            tail = "\n".join(lines[-2:])
            if re.search(MENU, tail):
                break
            issued = re.search(r"Your User Number: (\d+)\s+Your Password:\s+(\S+)", c.text())
            if issued and lines[-1].strip() == "PW:":
                c.line(issued.group(2))
            elif "Scan All" in tail:
                c.line("N")
            elif "to save your email" in c.text():  # the new user's letter to the sysop
                c.line("/ABT")
                c.wait(1.0)
                if re.search(r"\?\s*$", c.text().rstrip()):
                    c.send("Y")
            else:
                for pattern, answer in answers:
                    if re.search(pattern, tail):
                        c.line(answer)
                        break
                else:
                    c.enter()
        c.hang_up()


def _submodule_commit(source, path):
    out = subprocess.run(["git", "-C", source, "ls-tree", "HEAD", path],
                         capture_output=True, text=True).stdout.split()
    return out[2] if len(out) > 2 else "HEAD"


def _edit(path, old, new):
    # Latin-1 reads and writes every byte as it is: not every source is UTF-8.
    text = open(path, encoding="latin-1").read()
    open(path, "w", encoding="latin-1").write(text.replace(old, new))


def _fit_newer_basic(basic_glue):
    """WWIV's BASIC glue against a newer interpreter than it pins: the hooks
    the newer one lacks left out (BASIC scripts then print nothing)."""
    for name, pairs in (
            ("basic.cpp", [("} else if (err == SE_RN_REACHED_TO_WRONG_FUNCTION) {", "} else if (false) {"),
                           ("    mb_debug_set_stepped_handler(bas, _on_prev_stepped, _on_post_stepped);",
                            "    (void)_on_prev_stepped; (void)_on_post_stepped;"),
                           ("  mb_set_printer(bas, my_print);", "  (void)my_print;"),
                           ("  mb_set_inputer(bas, my_input);", "  (void)my_input;")]),
            ("debugger.cpp", [("debug_state.set_num_stack_frames(mb_debug_count_stack_frames(bas));",
                               "debug_state.set_num_stack_frames(0);"),
                              ("  mb_debug_get_stack_trace(bas, frames, mfc);\n", ""),
                              ("    mb_get_vars(bas, ast, var_collector, i);", "    (void)var_collector;")])):
        for old, new in pairs:
            _edit(os.path.join(basic_glue, name), old, new)
