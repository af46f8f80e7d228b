"""The callers the check plays on a door entry, each one a pass or a reason."""
import os
import re
import time

from board_check import door_folder

FIELD = re.compile(r"\x1b\[22;75H")          # the door's answer field
MORE = "<ENTER> to continue"
CLOSING = "Thank you for calling!"
FIRST_RULE, LAST_RULE = "Rule 1: be kind", "Rule 30: be kind"  # the check's disclaimer
# Text of the sysop's status bar, which must never reach the caller.
STATUS_BAR = ("[HOME] For Help", "Security Level: ", "Time Left :")


class Failed(Exception):
    pass


def to_prompt(caller, since, stop_at_more=False):
    """Through the disclaimer's pauses to the answer field."""
    end = time.monotonic() + 30
    seen_more = 0
    while time.monotonic() < end:
        text = caller.received(since)
        if FIELD.search(text):
            if LAST_RULE not in text:
                raise Failed("the answer prompt came without the whole disclaimer")
            return
        if text.count(MORE) > seen_more:
            if stop_at_more:
                if FIRST_RULE not in text:
                    raise Failed("the pause came without the disclaimer's first page")
                return
            seen_more = text.count(MORE)
            caller.enter()
        if caller.closed:
            raise Failed("the call ended before the answer prompt: %r" % text[-200:])
        caller.pump(0.05)
    raise Failed("no answer prompt within 30 s; the screen:\n" + caller.text())


def no_status_bar(caller, since, board, console_since):
    """Nothing of the sysop's status bar on the caller's side, nor on the
    board's own terminal (where a door that opened its display would draw:
    there the words may come with cursor moves and colours between them)."""
    text = caller.received(since)
    for words in STATUS_BAR:
        if words in text:
            raise Failed("the sysop's status bar reached the caller (%r)" % words)
    shown = re.sub(r"\x1b\[[0-9;?]*[A-Za-z@`]|\x1b[()][0-9A-Za-z]|\x1b.|\s", "",
                   console_text(board)[console_since:])
    for words in STATUS_BAR:
        if re.sub(r"\s", "", words) in shown:
            raise Failed("the sysop's status bar showed on the board's terminal (%r)" % words)


def console_text(board):
    """What the board's terminal has shown so far ("" for a board with none)."""
    try:
        return open(board.console_log, "rb").read().decode("utf-8", "replace")
    except (OSError, TypeError):
        return ""


# How soon the door must be gone after a caller hangs up: at once, but a
# board may close its end of the call a second later (Synchronet's socket
# doors do: its row has a bound of its own, Board.hang_up_bounds).
HANG_UP_BOUND = 2.0


def door_gone(folder, seconds=5.0):
    end = time.monotonic() + seconds
    while door_folder.doors_running(folder):
        if time.monotonic() > end:
            raise Failed("the door still runs %.1f s after the call" % seconds)
        time.sleep(0.05)


def logged(folder, before, name, answer):
    """The log's new part holds this caller's record of this answer."""
    new = door_folder.log_text(folder)[len(before):]
    wanted = "has agreed to disclaimer terms." if answer == "YES" else "has entered NO! and"
    # The whole name, exactly as the board's drop file gives it: an alias or
    # a part of the name in its place is a fault.
    for line in new.splitlines():
        if wanted in line and line.startswith(name + " calling from "):
            return
    raise Failed("no record '%s ... %s' in the log; new lines: %r" % (name, wanted, new[-300:]))


# The calls a play opened, so that one that fails leaves none open behind it
# (the next play would find its node busy).
open_calls = []


def hang_up_open_calls():
    while open_calls:
        try:
            open_calls.pop().hang_up()
        except OSError:
            pass


def open_door(board, who, key, utf8=False):
    caller = board.login(who, utf8=utf8)
    open_calls.append(caller)
    since = len(caller.raw)
    caller.console_since = len(console_text(board))
    board.open_door(caller, key)
    return caller, since


def answered(board, folder, key, who, word, utf8=False):
    """A caller through the disclaimer who answers at the prompt, its
    closing line seen and its record logged; a UTF-8 caller must get the
    disclaimer's code page 437 glyphs as they are. Returns the call."""
    before = door_folder.log_text(folder)
    caller, since = open_door(board, who, key, utf8)
    to_prompt(caller, since)
    if utf8 and door_folder.GLYPHS.strip() not in caller.received(since):
        shown = [l for l in caller.received(since).splitlines() if "Rule 30" in l or "\ufffd" in l]
        raise Failed("the disclaimer's glyphs did not reach the UTF-8 caller as they are: %r"
                     % shown[-2:])
    caller.line(word)
    if word == "NO!":
        caller.expect(r"Sorry to see you go.*Press any key", in_received=True, since=since)
        caller.send(" ")
    caller.expect(re.escape(CLOSING), in_received=True, since=since)
    caller.wait(1.0)
    logged(folder, before, board.accounts[who][2], word)
    return caller, since


def answer(board, folder, key, who, word, after_refusal="menu"):
    """An answer at the prompt. After YES the caller is back at the board;
    after NO! the call ends, or the caller is back at the board, as the
    guide says for the row (after_refusal: "ends" or "menu")."""
    caller, since = answered(board, folder, key, who, word)
    no_status_bar(caller, since, board, caller.console_since)
    seen = "closing line seen, logged as %s" % board.accounts[who][2]
    if word == "YES" or after_refusal == "menu":
        door_gone(folder)  # the door ends by itself after its closing line
        seen += ", " + back_at_the_board(caller)
    else:
        seen += ", " + call_ended(caller)
    caller.hang_up()
    door_gone(folder)
    return seen


def call_ended(caller):
    """After a refusal on a row whose call ends there: the board closes the
    connection within a few seconds."""
    caller.wait(5.0)
    if not caller.closed:
        raise Failed("the call goes on after NO!, where the guide says it ends")
    return "the call ended, as the guide says"


def back_at_the_board(caller):
    """After the door the caller is the board's again: the call goes on and
    the board talks (its menu, at once or at a key)."""
    for key in (False, True):
        if key:
            caller.enter()
        caller.wait(3.0)
        if caller.closed:
            raise Failed("the call ended after the door: the caller is not back at the board")
        # What came after the door's closing line, less its colour resets.
        after = caller.received()
        after = after[after.rfind(CLOSING) + len(CLOSING):]
        shown = re.sub(r"\x1b\[[0-9;?]*[A-Za-z]|\s", "", after)
        if shown:
            return "back at the board (%r%s)" % (shown[:30], " after Enter" if key else "")
    raise Failed("nothing from the board within 6 s of the door's end")


def utf8_caller(board, folder, key):
    """A caller on a UTF-8 terminal, on a board that converts the door's code
    page 437 itself (the guide then says no --utf8): the glyphs as they
    are, and its YES logged."""
    caller, _ = answered(board, folder, key, "caller1", "YES", utf8=True)
    caller.hang_up()
    door_gone(folder)
    return "the glyphs as UTF-8, logged as %s" % board.accounts["caller1"][2]


def hang_up(board, folder, key, mid_disclaimer, bound=HANG_UP_BOUND):
    before = door_folder.log_text(folder)
    caller, since = open_door(board, "caller1", key)
    to_prompt(caller, since, stop_at_more=mid_disclaimer)
    if not door_folder.doors_running(folder):
        raise Failed("no door running before the hang-up")
    no_status_bar(caller, since, board, caller.console_since)
    caller.hang_up()
    started = time.monotonic()
    door_gone(folder, bound)
    if "has " in door_folder.log_text(folder)[len(before):]:
        raise Failed("an answer logged for a caller who hung up")
    return "door gone %.1f s after" % (time.monotonic() - started)


def two_nodes(board, folder, key):
    before = door_folder.log_text(folder)
    first, since1 = open_door(board, "caller1", key)
    to_prompt(first, since1)
    second, since2 = open_door(board, "caller2", key)
    to_prompt(second, since2)
    doors = door_folder.doors_running(folder)
    if len(doors) < 2:
        raise Failed("not two doors at once")
    # Each door told its own node by the board's placeholder.
    nodes = sorted(str(door_folder.node_of(pid)) for pid in doors)
    if len(set(nodes)) != len(nodes) or not all(n.isdigit() for n in nodes):
        raise Failed("the two doors were given the nodes %s, not one each" % nodes)
    first.line("YES")
    second.line("NO!")
    second.expect(r"Press any key", in_received=True, since=since2)
    second.send(" ")
    for caller, since in ((first, since1), (second, since2)):
        caller.expect(re.escape(CLOSING), in_received=True, since=since)
    first.wait(1.0)
    logged(folder, before, board.accounts["caller1"][2], "YES")
    logged(folder, before, board.accounts["caller2"][2], "NO!")
    first.hang_up()
    second.hang_up()
    door_gone(folder)
    return "%s and %s logged as themselves, on nodes %s" % (
        board.accounts["caller1"][2], board.accounts["caller2"][2], " and ".join(nodes))


def check_entry(board, key, report):
    if os.path.exists(report):
        os.unlink(report)
    caller, _ = open_door(board, "caller1", key)
    end = time.monotonic() + 15
    while not (os.path.exists(report) and os.path.getsize(report) > 0):
        if time.monotonic() > end:
            raise Failed("no report in %s" % report)
        caller.pump(0.1)
    caller.wait(1.0)
    caller.hang_up()
    text = open(report, "rb").read().decode("cp437")
    if "ERROR" in text:
        raise Failed("the check found: %s" % text[text.index("ERROR"):][:200])
    if board.accounts["caller1"][2].lower() not in text.lower():
        raise Failed("the report does not name the caller: %r" % text[:300])
    return "report in the file, no error"
