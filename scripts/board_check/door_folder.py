"""The door's folder on a board: /bbs/doors/quorvel, as the guide's rows
have it, with a configuration for each drop-file type the rows use."""
import os
import shutil

CONFIGS = {"GAP": "door.cfg", "DOOR32": "door32.cfg"}
# A line of the disclaimer in code page 437's own glyphs: a UTF-8 caller
# must see them as they are, where the board converts.
GLYPHS = "  \u2550\u2550\u2550 \u2591\u2592\u2593\u2588 \u2550\u2550\u2550"


def prepare(repository, folder):
    os.makedirs(folder, exist_ok=True)
    for name in os.listdir(folder):
        if name.upper() in ("QUORVEL.LOG", "ERRORS.LOG") or name.endswith(".sh"):
            os.unlink(os.path.join(folder, name))
    # The example's terms, then enough rules that the door pauses for
    # "more" on an 80x25 screen: a caller can hang up mid-disclaimer.
    terms = open(os.path.join(repository, "examples/DISCLAIM.TXT"), "rb").read()
    head, _, prompt = terms.rpartition(b"\r\n\r\n")
    rules = b"".join(b"  Rule %d: be kind to the other callers.\r\n" % n for n in range(1, 31))
    rules += GLYPHS.encode("cp437") + b"\r\n"
    open(os.path.join(folder, "DISCLAIM.TXT"), "wb").write(head + b"\r\n\r\n" + rules + b"\r\n" + prompt)
    shutil.copy(os.path.join(repository, "examples/DISAGREE.TXT"), folder)
    for kind, name in CONFIGS.items():
        lines = [kind, folder, "Board Check BBS", "Sam Sysop", "0",
                 os.path.join(folder, "DISCLAIM.TXT"), os.path.join(folder, "DISAGREE.TXT")]
        open(os.path.join(folder, name), "wb").write("".join(l + "\r\n" for l in lines).encode())


def log_text(folder):
    try:
        return open(os.path.join(folder, "QUORVEL.LOG"), "rb").read().decode("cp437")
    except OSError:
        return ""


def doors_running(folder):
    """The door processes of this folder: its path in their command line, or
    their current folder (any other door on the machine is not counted)."""
    real = os.path.realpath(folder)
    found = []
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            words = open("/proc/%s/cmdline" % pid, "rb").read().split(b"\0")
            if not words or os.path.basename(words[0]) != b"quorvel":
                continue
            here = os.path.realpath("/proc/%s/cwd" % pid)
        except OSError:
            continue
        if here == real or any(folder.encode() in w or real.encode() in w for w in words[1:]):
            found.append(int(pid))
    return found


def node_of(pid):
    """The node a running door was given (its --node), or None."""
    try:
        words = open("/proc/%d/cmdline" % pid, "rb").read().decode(errors="replace").split("\0")
    except OSError:
        return None
    return next((w[len("--node="):] for w in words if w.startswith("--node=")), None)
