#!/usr/bin/env python3
"""End-to-end tests of kvtview in a real terminal: tmux on a private socket.

Usage: view_e2e.py PATH_TO_KVTVIEW

Each scenario starts the viewer in a detached tmux session of a given size,
sends keys, reads the screen back with capture-pane (colours included) and
checks the dictionary's bytes. Waits poll the screen with a bounded timeout,
so a loaded machine only makes the run slower.
"""

import os
import shlex
import shutil
import string
import subprocess
import sys
import tempfile
import time
import unicodedata

KVTVIEW = os.path.abspath(sys.argv[1])
TIMEOUT = 20.0


def sjis(text):
    return text.encode("cp932")


def dictionary_bytes(entries, tail=b"", ctrl_z=False):
    """A dictionary with all 26 headers; entries maps a letter to its lines."""
    out = b""
    for letter in string.ascii_uppercase:
        out += letter.encode() + b"=\r\n"
        for line in entries.get(letter, []):
            out += sjis(line) + b"\r\n"
    out += tail
    return out + (b"\x1a" if ctrl_z else b"")


def index_text(raw):
    """The index as the index builder writes it."""
    slots = {}
    offset = 0
    for line in raw.split(b"\n"):
        end = offset + len(line) + 1
        body = line.rstrip(b"\r")
        if len(body) == 2 and body[1:] == b"=" and 65 <= body[0] <= 90:
            slots.setdefault(body[0] - 65, end)
        offset = end
    values = []
    for k in range(26):
        later = [slots[j] for j in range(k, 26) if j in slots]
        values.append(later[0] if later else len(raw))
    values.append(len(raw))
    return "".join("%d " % v for v in values)


def cell_width(ch):
    # tmux counts East Asian wide and full-width characters as two columns.
    return 2 if unicodedata.east_asian_width(ch) in "WF" else 1


def parse_sgr(params, fg, bg):
    codes = [int(p) if p else 0 for p in params.split(";")] if params else [0]
    for c in codes:
        if c == 0:
            fg, bg = None, None
        elif 30 <= c <= 37:
            fg = c - 30
        elif 40 <= c <= 47:
            bg = c - 40
        elif c == 39:
            fg = None
        elif c == 49:
            bg = None
    return fg, bg


class Screen:
    """A captured screen: rows of text and, per column, its colours."""

    def __init__(self, plain, coloured):
        self.rows = plain.split("\n")
        self.colours = []
        # The colours of a captured screen run on from one row to the next.
        fg = bg = None
        for line in coloured.split("\n"):
            cols = []
            i = 0
            while i < len(line):
                if line[i] == "\x1b" and i + 1 < len(line) and line[i + 1] == "[":
                    j = i + 2
                    while j < len(line) and not line[j].isalpha():
                        j += 1
                    if j < len(line) and line[j] == "m":
                        fg, bg = parse_sgr(line[i + 2 : j], fg, bg)
                    i = j + 1
                    continue
                cols.extend([(fg, bg)] * cell_width(line[i]))
                i += 1
            self.colours.append(cols)

    def row(self, y):
        return self.rows[y] if y < len(self.rows) else ""

    def column_of(self, y, text):
        """The terminal column at which text starts on row y."""
        row = self.row(y)
        at = row.find(text)
        if at < 0:
            return -1
        return sum(cell_width(c) for c in row[:at])

    def colour(self, y, x):
        cols = self.colours[y] if y < len(self.colours) else []
        return cols[x] if x < len(cols) else (None, None)

    def text(self):
        return "\n".join(self.rows)


class Viewer:
    """kvtview running in its own tmux server."""

    def __init__(self, workdir, cols, rows, text_name="text.txt", prefix=""):
        self.workdir = workdir
        self.socket = os.path.join(workdir, "tmux.sock")
        self.rc_file = os.path.join(workdir, "rc")
        if os.path.exists(self.rc_file):
            os.remove(self.rc_file)
        conf = os.path.join(workdir, "tmux.conf")
        with open(conf, "w") as f:
            f.write("set -g remain-on-exit on\nset -g status off\nset -sg escape-time 0\n")
        # The viewer starts once tmux has set the pane up: output written
        # before that may be lost.
        go = os.path.join(workdir, "go")
        if os.path.exists(go):
            os.remove(go)
        gate = "while [ ! -e %s ]; do sleep 0.02; done; " % shlex.quote(go)
        inner = gate + "%scd %s && env LANG=C.UTF-8 LC_ALL=C.UTF-8 KVT=%s/ %s %s; echo $? > %s" % (
            prefix,
            shlex.quote(workdir),
            workdir,
            shlex.quote(KVTVIEW),
            shlex.quote(text_name),
            shlex.quote(self.rc_file),
        )
        self.tmux("-f", conf, "new-session", "-d", "-x", str(cols), "-y", str(rows), "sh -c " + shlex.quote(inner))
        self.tmux("display-message", "-p", "#{pane_pid}")
        open(go, "w").close()

    def tmux(self, *args):
        return subprocess.run(
            ["tmux", "-u", "-S", self.socket] + list(args), check=True, capture_output=True, text=True
        ).stdout

    def screen(self):
        plain = self.tmux("capture-pane", "-p")
        coloured = self.tmux("capture-pane", "-p", "-e", "-N")
        return Screen(plain.rstrip("\n"), coloured.rstrip("\n"))

    def wait_for(self, predicate, what):
        deadline = time.monotonic() + TIMEOUT
        while True:
            s = self.screen()
            if predicate(s):
                return s
            if time.monotonic() > deadline:
                raise AssertionError("timed out waiting for %s; screen:\n%s" % (what, s.text()))
            time.sleep(0.05)

    def wait_text(self, text):
        return self.wait_for(lambda s: text in s.text(), repr(text))

    def keys(self, *keys):
        self.tmux("send-keys", *keys)

    def type(self, text):
        self.tmux("send-keys", "-l", text)

    def cursor(self):
        x, y = self.tmux("display-message", "-p", "#{cursor_x} #{cursor_y}").split()
        return int(x), int(y)

    def wait_exit(self):
        deadline = time.monotonic() + TIMEOUT
        while not os.path.exists(self.rc_file) or not open(self.rc_file).read().strip():
            if time.monotonic() > deadline:
                raise AssertionError("the viewer did not end; screen:\n" + self.screen().text())
            time.sleep(0.05)
        return int(open(self.rc_file).read())

    def final_text(self):
        """The pane's text after the viewer ended, scrolled-off rows included."""
        return self.tmux("capture-pane", "-p", "-S", "-100")

    def pid(self):
        return int(self.tmux("display-message", "-p", "#{pane_pid}"))

    def close(self):
        subprocess.run(["tmux", "-S", self.socket, "kill-server"], capture_output=True)


TEXT = (
    "Hello, world!\tThis is a test.\n"
    "Apple pie \u203b\u25cb\u2460\u2500 and \u65e5\u672c\u8a9e text.\n"
    "banana split\n"
) + "".join("line %d of the text\n" % i for i in range(4, 61))

ENTRIES = {"A": ["apple:\u308a\u3093\u3054"], "H": ["hello:\u3053\u3093\u306b\u3061\u306f"], "W": ["world:\u4e16\u754c"]}

FAILURES = []


def scenario(func):
    def run():
        workdir = tempfile.mkdtemp(prefix="kvtview_e2e_")
        try:
            func(workdir)
            print("ok   " + func.__name__)
        except AssertionError as e:
            FAILURES.append(func.__name__)
            print("FAIL " + func.__name__ + ": " + str(e))
        finally:
            subprocess.run(["tmux", "-S", os.path.join(workdir, "tmux.sock"), "kill-server"], capture_output=True)
            shutil.rmtree(workdir, ignore_errors=True)

    run.__name__ = func.__name__
    return run


def setup(workdir, raw_dictionary=None, text=TEXT):
    raw = raw_dictionary if raw_dictionary is not None else dictionary_bytes(ENTRIES, ctrl_z=True)
    with open(os.path.join(workdir, "KVT.DIC"), "wb") as f:
        f.write(raw)
    with open(os.path.join(workdir, "KVT.IDX"), "w") as f:
        f.write(index_text(raw))
    with open(os.path.join(workdir, "text.txt"), "wb") as f:
        f.write(sjis(text))
    return raw


def read_dictionary(workdir):
    with open(os.path.join(workdir, "KVT.DIC"), "rb") as f:
        return f.read()


def check(cond, message):
    if not cond:
        raise AssertionError(message)


def check_frame(s, cols, rows):
    hiy = rows - 1
    check(s.row(0).startswith("          File name : text.txt"), "title row: " + s.row(0))
    check(s.colour(0, 10) == (1, 7) and s.colour(0, 22) == (0, 7), "title colours")
    check(s.colour(0, cols - 1)[1] == 7, "title fill reaches the right edge")
    check(s.column_of(1, "\uff83\uff77\uff7d\uff84") == 37, "text header label: " + s.row(1))
    check(s.colour(1, 0)[1] == 2, "text header is green")
    check(s.column_of(hiy - 5, "\u3000\u8f9e\u66f8") == 34, "dictionary header: " + s.row(hiy - 5))
    check(s.colour(hiy - 5, 0)[1] == 6, "dictionary header is cyan")
    check(s.colour(2, 0) == (7, 0), "text window in attribute 7")
    check(s.row(hiy).strip() == "", "bottom row blank")


@scenario
def frame_and_start_up_help_at_80x25(workdir):
    setup(workdir)
    v = Viewer(workdir, 80, 25)
    s = v.wait_text("line    1 /   60")
    check_frame(s, 80, 25)
    check(s.row(2).startswith("Hello, world!   This is a test."), "first line, tab to column 16: " + s.row(2))
    check(s.row(18).startswith("line 17 of the text"), "17 text rows")
    check(s.row(23).startswith(" F1-Exit"), "start-up key help: " + s.row(23))
    check(s.column_of(23, "Enter") == 45, "Enter at column 45")
    check(s.colour(23, 15) == (3, 7), "start-up hint in yellow")
    check(v.cursor() == (0, 2), "cursor on the first letter")
    v.tmux("send-keys", "-H", "3b")  # ";", F1's alias (a lone ";" separates tmux commands)
    check(v.wait_exit() == 0, "exit status 0")
    check("File name" not in v.screen().text(), "the user's screen is back")


@scenario
def double_byte_characters_keep_their_columns(workdir):
    setup(workdir)
    v = Viewer(workdir, 80, 25)
    s = v.wait_text("line    1")
    # "Apple pie " is 10 cells, the four ambiguous-width symbols 8 more.
    check(s.column_of(3, "and") == 19, "text after the symbols shifted: " + s.row(3))
    check(s.column_of(3, "text.") == 30, "text after the kanji shifted: " + s.row(3))
    v.keys("Down")
    v.keys(*(["Right"] * 19))
    v.wait_for(lambda s: v.cursor() == (19, 3), "cursor on 'and'")
    v.keys("Enter")
    v.wait_text("\u767b\u9332\u3057\u307e\u3059\u304b")
    v.keys("F5")
    v.wait_text(" and :")
    v.keys("C-d")  # declines on an empty reply
    v.wait_for(lambda s: s.row(20).strip() == "", "prompt erased")
    v.keys("F1")
    check(v.wait_exit() == 0, "exit status 0")


@scenario
def change_an_entry_and_register_a_word(workdir):
    raw = setup(workdir)
    v = Viewer(workdir, 80, 25)
    v.wait_text("line    1")
    v.keys("Enter")
    s = v.wait_text("hello : \u3053\u3093\u306b\u3061\u306f")
    check(s.row(20).startswith("hello : "), "entry row: " + s.row(20))
    check(s.colour(20, 0) == (0, 7), "entry in black on white")
    check("\u8f9e\u66f8\u3092\u5909\u66f4\u3057\u307e\u3059\u304b" in s.row(21), "change question")
    check(s.colour(21, 2) == (3, 7), "question in yellow")
    check(s.column_of(23, "F5") == 16 and s.column_of(23, "F6") == 33, "look-up key help: " + s.row(23))
    v.keys("F5")
    v.wait_text(" hello :")
    v.type("\u3084\u3042")
    v.wait_for(lambda s: "\u3084\u3042" in s.row(21), "echo of the reply")
    v.keys("Enter")
    s = v.wait_for(lambda s: s.row(20).startswith(" hello : \u3084\u3042"), "changed entry")
    check(s.row(21).strip() == "", "question row erased")
    check(s.column_of(23, "Enter") == 57, "normal key help: " + s.row(23))
    start = raw.index(b"hello:")
    expected = bytearray(raw[:-1])  # the Ctrl-Z is overwritten
    expected[start] = ord("#")
    expected += b"hello:" + sjis("\u3084\u3042") + b"\r\n"
    check(read_dictionary(workdir) == bytes(expected), "dictionary after the change: %r" % read_dictionary(workdir))

    v.keys("Down", "Down", "Enter")
    s = v.wait_text("\u767b\u9332\u3057\u307e\u3059\u304b")
    v.keys("F5")
    v.wait_text(" banana :")
    v.type("\u30d0\u30ca\u30ca:")  # the colon is refused
    v.keys("Enter")
    v.wait_for(lambda s: v.cursor() == (0, 4) and s.column_of(23, "Enter") == 57, "back in the text")
    check(v.screen().row(20).startswith(" banana : \u30d0\u30ca\u30ca"), "the input line stays")
    expected += b"banana:" + sjis("\u30d0\u30ca\u30ca") + b"\r\n"
    check(read_dictionary(workdir) == bytes(expected), "dictionary after the registration")

    v.keys("Enter")  # found at once, in the tail
    v.wait_text("banana : \u30d0\u30ca\u30ca")
    v.keys("F6")
    v.keys("F1")
    check(v.wait_exit() == 0, "exit status 0")


@scenario
def larger_screen_moves_the_lower_rows(workdir):
    setup(workdir)
    v = Viewer(workdir, 120, 40)
    s = v.wait_text("line    1 /   60")
    check_frame(s, 120, 40)
    check(s.row(33).startswith("line 32 of the text"), "32 text rows")
    check(s.row(38).startswith(" F1-Exit"), "key help on row 38")
    v.keys("PageDown")
    # The short last page puts the cursor on the last line.
    s = v.wait_text("line   60 /   60")
    check(s.row(2).startswith("line 33 of the text") and s.row(29).startswith("line 60"), "next page")
    check(v.cursor() == (0, 29), "cursor on the last line")
    v.keys("PageUp")
    v.wait_for(lambda s: s.row(2).startswith("line 1 of") or s.row(2).startswith("Hello"), "first page again")
    v.keys("F1")
    check(v.wait_exit() == 0, "exit status 0")


@scenario
def resize_keeps_the_viewer_alive(workdir):
    setup(workdir)
    v = Viewer(workdir, 80, 25)
    v.wait_text("line    1")
    for cols, rows in [(60, 15), (100, 30), (80, 25)]:
        v.tmux("resize-window", "-x", str(cols), "-y", str(rows))
        time.sleep(0.2)
    v.keys("Down")
    s = v.wait_text("line    2")
    check(s.row(1).strip().startswith("\uff83\uff77\uff7d\uff84"), "frame redrawn after resizes")
    v.keys("F1")
    check(v.wait_exit() == 0, "exit status 0")


@scenario
def small_terminal_is_refused(workdir):
    setup(workdir)
    v = Viewer(workdir, 70, 20)
    check(v.wait_exit() == 1, "exit status 1")
    check("80 x 9" in v.final_text(), "message: " + v.final_text())


@scenario
def missing_file_and_usage(workdir):
    setup(workdir)
    v = Viewer(workdir, 80, 25, text_name="nothing.txt")
    check(v.wait_exit() == 1, "exit status 1")
    check("File not open!!" in v.final_text(), "message: " + v.final_text())


@scenario
def termination_signal_restores_the_terminal(workdir):
    setup(workdir)
    v = Viewer(workdir, 80, 25)
    v.wait_text("line    1")
    shell = v.pid()
    viewer = subprocess.run(["pgrep", "-P", str(shell)], capture_output=True, text=True).stdout.split()
    check(viewer, "viewer process found")
    os.kill(int(viewer[0]), 15)
    v.wait_exit()
    check(v.tmux("display-message", "-p", "#{alternate_on}").strip() == "0", "alternate screen left")
    check("File name" not in v.screen().text(), "the user's screen is back")


@scenario
def failed_write_leaves_the_dictionary(workdir):
    raw = dictionary_bytes(ENTRIES)
    # Fill the dictionary to exactly the file size limit of 1 KiB.
    filler = b""
    while len(raw) + len(filler) + 12 < 1024:
        filler += b"zz:" + b"x" * min(60, 1024 - len(raw) - len(filler) - 17) + b"\r\n"
    pad = 1024 - len(raw) - len(filler) - 5
    filler += b"zy:" + b"y" * pad + b"\r\n"
    raw = raw + filler
    check(len(raw) == 1024, "fixture size %d" % len(raw))
    setup(workdir, raw_dictionary=raw)
    v = Viewer(workdir, 80, 25, prefix="ulimit -f 1; ")
    v.wait_text("line    1")
    v.keys("Enter")
    v.wait_text("hello : ")
    v.keys("F5")
    v.wait_text(" hello :")
    v.type("abc")
    v.keys("Enter")
    check(v.wait_exit() == 1, "exit status 1")
    check("\u8f9e\u66f8File write error!!" in v.final_text(), "message: " + v.final_text())
    check(read_dictionary(workdir) == raw, "dictionary unchanged")


def main():
    if shutil.which("tmux") is None:
        print("tmux is missing")
        return 1
    for run in [
        frame_and_start_up_help_at_80x25,
        double_byte_characters_keep_their_columns,
        change_an_entry_and_register_a_word,
        larger_screen_moves_the_lower_rows,
        resize_keeps_the_viewer_alive,
        small_terminal_is_refused,
        missing_file_and_usage,
        termination_signal_restores_the_terminal,
        failed_write_leaves_the_dictionary,
    ]:
        run()
    if FAILURES:
        print("failed: " + ", ".join(FAILURES))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
