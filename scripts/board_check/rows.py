"""The guide's launch recipes, read as a sysop would copy them: the table's
command line of a row, and the row's blocks of board settings."""
import re
import textwrap

GUIDE = "docs/sysop-guide.md"
BLOCKS_SECTION = "### Each row whole: the board's settings"


def _guide(repository):
    return open("%s/%s" % (repository, GUIDE), encoding="utf-8").read()


def recipe(repository, label):
    """The second cell of the table row whose first cell is label."""
    for line in _guide(repository).splitlines():
        cells = [c.strip() for c in line.strip().strip("|").split("|")]
        if line.startswith("|") and cells and cells[0] == label:
            return line.split("|", 2)[2].rsplit("|", 1)[0]
    raise KeyError("the guide's table has no row %r" % label)


def _with_root(text, root):
    return re.sub(r"/bbs(?=/|\b)", root, text)


class Entry:
    """The table's command line: what the board runs, and the body of the
    script it runs when the row is one."""

    def __init__(self, command, script=None, body=None):
        self.command, self.script, self.body = command, script, body


def entry(cell, root):
    """The row's code spans with /bbs as the board's folder. A row that names
    a script (a span whose first word ends in .sh, then the script's body)
    is that script's command and body."""
    spans = re.findall(r"`([^`]+)`", _with_root(cell, root))
    for at, span in enumerate(spans[:-1]):
        name = span.split()[0]
        if name.endswith(".sh"):
            return Entry(span, name, spans[at + 1])
    return Entry(spans[0])


class Block:
    """One block of a row's settings: the file it goes into (as the guide
    names it: the board's own, relative to its folder, or a path), its
    language, its text, and whether the guide says to make the file
    executable."""

    def __init__(self, path, language, text, executable):
        self.path, self.language, self.text = path, language, text
        self.executable = executable

    def __repr__(self):
        return "Block(%r, %r)" % (self.path, self.language)


def blocks(repository, label, root):
    """The blocks the guide gives for the row: those after the line that
    starts with the row's label in italics, up to the next such line or the
    next board. Each block goes into the last file the text before it names
    (in a code span)."""
    guide = _guide(repository)
    start = guide.index(BLOCKS_SECTION)
    end = guide.find("\n#", start + len(BLOCKS_SECTION))
    found, mine, told, fence = [], False, "", None
    for line in guide[start:end if end >= 0 else None].splitlines():
        bare = line.strip()
        if fence is not None:
            if bare == "```":
                if mine:
                    found.append(_block(told, fence[0], "\n".join(fence[1:]), root))
                told, fence = "", None
            else:
                fence.append(line)
            continue
        if bare.startswith("```"):
            fence = [bare[3:].strip()]
            continue
        marker = re.match(r"\*([^*]+)\*:", bare)
        if marker or bare.startswith("- **"):
            mine, told = bool(marker) and marker.group(1) == label, ""
        told += " " + bare
    if not found:
        raise KeyError("the guide gives no blocks for the row %r" % label)
    return found


def _block(told, language, text, root):
    spans = [s for s in re.findall(r"`([^`]+)`", told) if re.search(r"[/.]", s)
             and not s.startswith("chmod")]
    if not spans:
        raise KeyError("a block of the guide names no file before it: %r" % told.strip())
    return Block(_with_root(spans[-1], root), language,
                 _with_root(textwrap.dedent(text), root) + "\n", "`chmod +x`" in told)
