"""The guide's launch recipes, read from its table as a sysop would copy them."""
import re

GUIDE = "docs/sysop-guide.md"


def recipe(repository, label):
    """The second cell of the table row whose first cell is label."""
    for line in open("%s/%s" % (repository, GUIDE), encoding="utf-8"):
        cells = [c.strip() for c in line.strip().strip("|").split("|")]
        if line.startswith("|") and cells and cells[0] == label:
            return line.split("|", 2)[2].rsplit("|", 1)[0]
    raise KeyError("the guide's table has no row %r" % label)


class Entry:
    """What goes into the board: its command line, and a script it runs when
    the row is one (the script's name, then its body)."""

    def __init__(self, command, script=None, body=None, directory=None):
        self.command, self.script, self.body = command, script, body
        self.directory = directory  # the door's current folder, where the board sets it


def entry(cell, root):
    """The row's code spans with /bbs as the board's folder. A row that names
    a script (a span whose first word ends in .sh, then the script's body)
    has it written, in the door's folder unless the name is a path; the
    board runs that span as its command. A "start-up directory" span is the
    door's current folder."""
    cell = re.sub(r"/bbs(?=/|\b)", root, cell)
    spans = re.findall(r"`([^`]+)`", cell)
    directory = re.search(r"start-up directory `([^`]+)`", cell)
    directory = directory.group(1) if directory else None
    for at, span in enumerate(spans[:-1]):
        name = span.split()[0]
        if name.endswith(".sh"):
            script = name if name.startswith("/") else "%s/doors/quorvel/%s" % (root, name)
            return Entry(script + span[len(name):], script, spans[at + 1], directory)
    return Entry(spans[0], directory=directory)
