#!/usr/bin/env python3
"""Makes the ANSI art the emulator tests and benchmark use: BBS screens of
this project's own, drawn the way art packs draw them (code page 437 boxes and
shades, colour runs, cursor moves, a SAUCE record after Ctrl-Z). Run it from
this folder; the files it writes are committed."""
import random

ESC = "\x1b["


def sgr(*codes):
    return ESC + ";".join(str(c) for c in codes) + "m"


def screen(seed, title):
    rnd = random.Random(seed)
    out = [sgr(0), ESC + "2J"]
    fg = 30 + rnd.randrange(1, 8)
    # A double-line title box, centred with cursor moves.
    width = len(title) + 4
    left = (80 - width) // 2
    out.append(ESC + "%dC" % left + sgr(1, fg, 44) + "\xc9" + "\xcd" * (width - 2) + "\xbb" + sgr(0) + "\r\n")
    out.append(ESC + "%dC" % left + sgr(1, fg, 44) + "\xba " + title + " \xba" + sgr(0) + "\r\n")
    out.append(ESC + "%dC" % left + sgr(1, fg, 44) + "\xc8" + "\xcd" * (width - 2) + "\xbc" + sgr(0) + "\r\n")
    # Shaded bands, colour changing in runs.
    for row in range(14):
        line = []
        column = 0
        while column < 78:
            run = rnd.randrange(2, 12)
            run = min(run, 78 - column)
            colour = rnd.choice([sgr(0, 30 + rnd.randrange(8)), sgr(1, 30 + rnd.randrange(8)),
                                 sgr(0, 30 + rnd.randrange(8), 40 + rnd.randrange(8))])
            glyph = rnd.choice(["\xb0", "\xb1", "\xb2", "\xdb", "\xdc", "\xdf", " "])
            if glyph == " " and rnd.random() < 0.5:
                line.append(ESC + "%dC" % run)
            else:
                line.append(colour + glyph * run)
            column += run
        out.append("".join(line) + sgr(0) + "\r\n")
    # Text in the middle of the art, and a single-line frame around it.
    words = "welcome caller to the board of rules read them all then answer".split()
    out.append(sgr(0, 36) + "\xda" + "\xc4" * 60 + "\xbf" + "\r\n")
    for _ in range(3):
        text = " ".join(rnd.choice(words) for _ in range(9))[:58]
        out.append("\xb3 " + sgr(1, 37) + text.ljust(58) + sgr(0, 36) + " \xb3" + "\r\n")
    out.append("\xc0" + "\xc4" * 60 + "\xd9" + sgr(0) + "\r\n")
    sauce = "SAUCE00" + title[:35].ljust(35) + "Quorvel".ljust(20) + "Quorvel".ljust(20) + "20261222"
    return "".join(out) + "\x1a" + sauce.ljust(128, "\0")


titles = ["Quorvel Test Board", "The Rules", "Welcome Back", "New Callers Read This",
          "Files and Doors", "Sysop Says"]
for number, title in enumerate(titles, 1):
    with open("art%d.ans" % number, "wb") as f:
        f.write(screen(number, title).encode("latin-1"))
