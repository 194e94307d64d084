#!/usr/bin/env python3
"""End-to-end tests of kvtview in a real terminal: tmux on a private socket.

Usage: view_e2e.py KVTVIEW KVTIDX KVTIMPORT [SCENARIO...]

Each scenario starts the viewer in a detached tmux session of a given size,
sends keys, reads the screen back with capture-pane (colours included) and
checks the dictionary's bytes; the index is built by kvtidx, and kvtimport
replaces the dictionary under a waiting viewer. Waits poll the screen with a
bounded timeout, so a loaded machine only makes the run slower.
"""

import csv
import os
import re
import shlex
import shutil
import string
import subprocess
import sys
import tempfile
import time
import unicodedata

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from dictd_fixture import write_dictd  # noqa: E402

KVTVIEW, KVTIDX, KVTIMPORT = (os.path.abspath(p) for p in sys.argv[1:4])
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

    def __init__(self, workdir, cols, rows, text_name="text.txt", prefix="", kvt=None, name="tmux", shell=False,
                 locale="C.UTF-8"):
        self.workdir = workdir
        self.socket = os.path.join(workdir, name + ".sock")
        self.rc_file = os.path.join(workdir, name + ".rc")
        if os.path.exists(self.rc_file):
            os.remove(self.rc_file)
        conf = os.path.join(workdir, name + ".conf")
        with open(conf, "w") as f:
            f.write("set -g remain-on-exit on\nset -g status off\nset -sg escape-time 0\n")
        # The viewer starts once tmux has set the pane up: output written
        # before that may be lost.
        go = os.path.join(workdir, name + ".go")
        if os.path.exists(go):
            os.remove(go)
        gate = "while [ ! -e %s ]; do sleep 0.02; done; " % shlex.quote(go)
        inner = gate + "%scd %s && env LANG=%s LC_ALL=%s KVT=%s %s %s; echo $? > %s" % (
            prefix,
            shlex.quote(workdir),
            locale,
            locale,
            shlex.quote(workdir + "/" if kvt is None else kvt),
            shlex.quote(KVTVIEW),
            shlex.quote(text_name),
            shlex.quote(self.rc_file),
        )
        if shell:
            # An interactive shell with job control, as a user runs the viewer;
            # the shell tells the exit status when asked (shell_status).
            self.tmux("-f", conf, "new-session", "-d", "-x", str(cols), "-y", str(rows),
                      "env PS1='$ ' bash --norc --noprofile -i")
            open(go, "w").close()
            self.type(inner[: inner.rindex("; echo $?")])
            self.keys("Enter")
        else:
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
        """The pane's text after the viewer ended, scrolled-off rows included,
        wrapped lines joined."""
        return self.tmux("capture-pane", "-p", "-J", "-S", "-100")

    def shell_status(self):
        """The exit status of the viewer that ended in the interactive shell."""
        self.wait_for(lambda s: s.rows[-1].rstrip().endswith("$") or "$" in s.text().split("\n")[-1], "the prompt")
        self.type("echo status=$?")
        self.keys("Enter")
        s = self.wait_for(lambda s: re.search(r"^status=\d+", s.text(), re.M), "the status")
        return int(re.search(r"^status=(\d+)", s.text(), re.M).group(1))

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
            for sock in os.listdir(workdir):
                if sock.endswith(".sock"):
                    subprocess.run(["tmux", "-S", os.path.join(workdir, sock), "kill-server"], capture_output=True)
            shutil.rmtree(workdir, ignore_errors=True)

    run.__name__ = func.__name__
    return run


def kvt_env(workdir):
    return dict(os.environ, KVT=workdir + "/", LC_ALL="C.UTF-8")


def setup(workdir, raw_dictionary=None, text=TEXT):
    """Writes the dictionary, its index (by kvtidx) and the text; returns the dictionary."""
    raw = raw_dictionary if raw_dictionary is not None else dictionary_bytes(ENTRIES, ctrl_z=True)
    with open(os.path.join(workdir, "KVT.DIC"), "wb") as f:
        f.write(raw)
    built = subprocess.run([KVTIDX], env=kvt_env(workdir), capture_output=True, timeout=30)
    if built.returncode != 0:
        raise AssertionError("kvtidx failed: %r" % built.stderr)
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
    check(s.row(hiy).startswith(" Home/g-\u5148\u982d End/G-\u672b\u5c3e 12g-"), "bottom row: " + s.row(hiy))
    check(s.colour(hiy, 1) == (1, 7) and s.colour(hiy, 7) == (0, 7), "bottom row colours")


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
    # The Ctrl-Z is overwritten; as the index counted it, a blank line keeps
    # the entry behind the indexed end, in the tail that kvt reads.
    expected = bytearray(raw[:-1])
    expected[start] = ord("#")
    expected += b"\r\nhello:" + sjis("\u3084\u3042") + b"\r\n"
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
def missing_file_is_named_once(workdir):
    setup(workdir)
    v = Viewer(workdir, 80, 25, text_name="nothing.txt")
    check(v.wait_exit() == 1, "exit status 1")
    text = v.final_text()
    # Standard output and standard error are the same terminal: each line once.
    check(text.count("File not open!!") == 1, "message: " + text)
    check(text.count("kvtview: cannot open nothing.txt: No such file or directory") == 1, "cause: " + text)


NO_DICTIONARY = "\u8f9e\u66f8\u304c\u3042\u308a\u307e\u305b\u3093: "  # "辞書がありません: "
LOOK_UPS_WAIT = "\u8f9e\u66f8\u304c\u3067\u304d\u308b\u307e\u3067\u5358\u8a9e\u306f\u5f15\u3051\u307e\u305b\u3093"


@scenario
def missing_dictionary_is_told_at_start_and_the_text_is_read(workdir):
    # No dictionary and no index: the text is shown, the dictionary lines say
    # where the dictionary is looked for, and Enter tells it again.
    with open(os.path.join(workdir, "text.txt"), "wb") as f:
        f.write(sjis(TEXT))
    dic = os.path.join(workdir, "KVT.DIC")
    v = Viewer(workdir, 80, 25)
    s = v.wait_text(NO_DICTIONARY)
    check(s.row(20).startswith(" " + NO_DICTIONARY + dic), "notice row: " + s.row(20))
    check(s.row(21).startswith(" " + LOOK_UPS_WAIT), "second notice row: " + s.row(21))
    check(s.colour(20, 1) == (3, 0), "notice in yellow on black")
    check(s.row(2).startswith("Hello, world!"), "the text is shown: " + s.row(2))
    v.keys("PgDn")
    v.wait_for(lambda s: s.row(2).startswith("line 18 "), "the next page")
    v.keys("PgUp", "Enter")
    s = v.wait_for(lambda s: s.column_of(23, "Enter") == 57, "back in the text after Enter")
    check(s.row(20).startswith(" " + NO_DICTIONARY), "Enter tells it again: " + s.row(20))
    # Without a dictionary every word is unknown: u marks them, the viewer goes on.
    v.type("u")
    v.wait_for(lambda s: "\u672a\u767b\u9332" in s.row(0), "the count of unknown words")
    v.type("u")
    resize(v, 100, 30)
    s = v.wait_for(lambda s: s.row(25).startswith(" " + NO_DICTIONARY), "the notice on the larger screen")
    check(NO_DICTIONARY not in s.row(20), "the old rows are gone: " + s.row(20))
    # Once the dictionary is there, Enter looks the word up.
    setup(workdir)
    v.keys("Enter")
    s = v.wait_text("hello : \u3053\u3093\u306b\u3061\u306f")
    check(NO_DICTIONARY not in s.text() and LOOK_UPS_WAIT not in s.text(), "the notice is gone: " + s.text())
    v.keys("F6", "F1")
    check(v.wait_exit() == 0, "exit status 0")


@scenario
def dictionary_under_a_folder_without_its_slash(workdir):
    setup(workdir)
    v = Viewer(workdir, 80, 25, kvt=workdir)
    s = v.wait_text(NO_DICTIONARY)
    check(s.row(20).startswith(" %s%sKVT.DIC" % (NO_DICTIONARY, workdir)), "notice names the file: " + s.row(20))
    check(s.row(22).startswith(" KVT is put in front of the file name: a folder needs its trailing /"),
          "the hint: " + s.row(22))
    v.keys("Enter")
    v.wait_for(lambda s: s.column_of(23, "Enter") == 57, "back in the text")
    v.keys("F1")
    check(v.wait_exit() == 0, "exit status 0")
    check("File name" not in v.final_text(), "the terminal was given back")


@scenario
def command_line_and_messages_off_a_terminal(workdir):
    setup(workdir)
    with open(os.path.join(workdir, "-name"), "w") as f:
        f.write("text\n")

    def run(*args):
        return subprocess.run(
            [KVTVIEW, *args], cwd=workdir, env=kvt_env(workdir), stdin=subprocess.DEVNULL, capture_output=True, timeout=30
        )

    usage = run("--help")
    check(usage.returncode == 0 and usage.stderr == b"", "--help: %r" % (usage,))
    for part in [b"Usage: kvtview", b"F5", b"KVT", b"Exit status"]:
        check(part in usage.stdout, "--help names %r: %r" % (part, usage.stdout))
    version = run("--version")
    check(version.returncode == 0 and re.fullmatch(rb"kvtview \d+\.\d+\.\d+\n", version.stdout), "--version: %r" % (version,))
    cases = [
        # args, status, standard output, lines standard error begins with
        ([], 1, b"Error !!\nKVTVIEW filename\n", [b"Error !!", b"KVTVIEW filename", b"kvtview: no file name given"]),
        (["nothing.txt"], 1, b"File not open!!\n", [b"File not open!!", b"kvtview: cannot open nothing.txt: No such file"]),
        (["-x"], 1, b"", [b"kvtview: unknown option -x", b"Usage: kvtview"]),
        (["-name"], 1, b"", [b"kvtview: unknown option -name", b"Usage: kvtview"]),
        # The file is opened; the viewer then needs a terminal.
        (["--", "-name"], 1, b"", [b"kvtview: standard input and output must be a terminal"]),
    ]
    for args, status, out, err in cases:
        r = run(*args)
        lines = r.stderr.split(b"\n")
        check(r.returncode == status, "%r: status %d" % (args, r.returncode))
        check(r.stdout == out, "%r: standard output %r" % (args, r.stdout))
        check(len(lines) > len(err) and all(l.startswith(e) for l, e in zip(lines, err)), "%r: standard error %r" % (args, r.stderr))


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


CHANGED = "\u8f9e\u66f8\u306e\u9805\u76ee\u304c\u5909\u308f\u3063\u3066\u3044\u307e\u3057\u305f"  # 辞書の項目が変わっていました
REPLACED = "\u8f9e\u66f8\u304c\u7f6e\u304d\u63db\u3048\u3089\u308c\u3066\u3044\u307e\u3057\u305f"  # 辞書が置き換えられていました
LOOK_AGAIN = "\u3082\u3046\u4e00\u5ea6\u5f15\u3044\u3066\u304f\u3060\u3055\u3044"  # もう一度引いてください
ASK_CHANGE = "\u8f9e\u66f8\u3092\u5909\u66f4\u3057\u307e\u3059\u304b"  # 辞書を変更しますか
ASK_REGISTER = "\u767b\u9332\u3057\u307e\u3059\u304b"  # 登録しますか


def reply(v, word, text, row):
    """F5 at a question, then text typed at the prompt and Enter."""
    v.keys("F5")
    v.wait_text(" %s :" % word)
    v.type(text)
    v.wait_for(lambda s: text in s.row(row), "echo of the reply")
    v.keys("Enter")


@scenario
def two_viewers_change_one_entry(workdir):
    smiles = "smiles:\u5fae\u7b11\u307f"  # 微笑み
    raw = setup(workdir, raw_dictionary=dictionary_bytes({"S": [smiles]}), text="smiles and frowns\n")
    a = Viewer(workdir, 80, 25, name="a")
    b = Viewer(workdir, 80, 25, name="b")
    for v in (a, b):
        v.wait_text("line    1")
        v.keys("Enter")
        v.wait_text(ASK_CHANGE)
        check(v.screen().row(20).startswith("smiles : \u5fae\u7b11\u307f"), "both show the entry")
    reply(b, "smiles", "\u30cb\u30b3\u30cb\u30b3", 21)  # ニコニコ
    b.wait_for(lambda s: s.row(20).startswith(" smiles : \u30cb\u30b3\u30cb\u30b3"), "B's change shown")
    after_b = raw.replace(b"smiles:", b"#miles:") + sjis("smiles:\u30cb\u30b3\u30cb\u30b3\r\n")
    check(read_dictionary(workdir) == after_b, "B's change written: %r" % read_dictionary(workdir))

    reply(a, "smiles", "\u307b\u307b\u3048\u3080", 21)  # ほほえむ
    s = a.wait_text(CHANGED)
    check(LOOK_AGAIN in s.row(20) and s.colour(20, 2) == (3, 0), "A's notice: " + s.row(20))
    check(s.row(21).strip() == "", "question row erased")
    check(read_dictionary(workdir) == after_b, "A wrote nothing: %r" % read_dictionary(workdir))
    a.keys("Enter")  # looked up again, A sees B's entry
    a.wait_text("smiles : \u30cb\u30b3\u30cb\u30b3")
    a.keys("F6")

    # Both ask to register "and"; the first registration wins.
    for v in (a, b):
        v.keys(*(["Right"] * 7))
        v.wait_for(lambda s, v=v: v.cursor() == (7, 2), "cursor on 'and'")
        v.keys("Enter")
        v.wait_text(ASK_REGISTER)
    reply(a, "and", "\u3068", 20)  # と
    a.wait_for(lambda s: a.cursor() == (7, 2) and s.column_of(23, "Enter") == 57, "A back in the text")
    after_a = after_b + sjis("and:\u3068\r\n")
    check(read_dictionary(workdir) == after_a, "A's registration written")
    reply(b, "and", "\u305d\u3057\u3066", 20)  # そして
    s = b.wait_text(CHANGED)
    check(LOOK_AGAIN in s.row(20), "B's notice: " + s.row(20))
    check(read_dictionary(workdir) == after_a, "B wrote nothing: %r" % read_dictionary(workdir))
    for v in (a, b):
        v.keys("F1")
        check(v.wait_exit() == 0, "exit status 0")


@scenario
def import_while_the_viewer_waits_for_a_reply(workdir):
    setup(workdir)
    v = Viewer(workdir, 80, 25)
    v.wait_text("line    1")
    v.keys("Enter")
    v.wait_text("hello : \u3053\u3093\u306b\u3061\u306f")
    v.keys("F5")
    v.wait_text(" hello :")
    v.type("\u3084\u3042")
    v.wait_for(lambda s: "\u3084\u3042" in s.row(21), "echo of the reply")
    database = write_dictd(os.path.join(workdir, "words"), [("smile", "smile /sma\u026al/\n1. \u5fae\u7b11\u3080\n")])
    imported = subprocess.run([KVTIMPORT, "--no-forms", database], env=kvt_env(workdir), capture_output=True, timeout=60)
    check(imported.returncode == 0, "kvtimport: %r" % (imported,))
    after_import = read_dictionary(workdir)
    check(sjis("smile:\u5fae\u7b11\u3080\r\n") in after_import, "the import is in place")
    v.keys("Enter")
    s = v.wait_text(REPLACED)
    check(LOOK_AGAIN in s.row(20) and s.colour(20, 2) == (3, 0), "notice: " + s.row(20))
    check(read_dictionary(workdir) == after_import, "the viewer wrote nothing")
    v.keys("Enter")  # the user's entry is kept in the new file
    v.wait_text("hello : \u3053\u3093\u306b\u3061\u306f")
    v.keys("F6")
    v.keys("F1")
    check(v.wait_exit() == 0, "exit status 0")


@scenario
def stray_byte_in_a_reply_takes_nothing_with_it(workdir):
    raw = setup(workdir)
    v = Viewer(workdir, 80, 25)
    v.wait_text("line    1")
    v.keys("Down")
    v.keys("Enter")
    v.wait_text(ASK_CHANGE)
    v.keys("F5")
    v.wait_text(" apple :")
    v.type("\u308a\u3093")  # りん
    v.wait_for(lambda s: "\u308a\u3093" in s.row(21), "echo of the reply")
    v.tmux("send-keys", "-H", "c3")  # a lead byte without its continuation
    v.keys("Left")
    v.type("\u3054")  # ご
    v.keys("Enter")
    v.wait_for(lambda s: s.row(20).startswith(" apple : \u308a\u3093\u3054"), "changed entry")
    got = read_dictionary(workdir)
    check(got.endswith(b"apple:" + sjis("\u308a\u3093\u3054") + b"\r\n"), "dictionary: %r" % got[-40:])
    check(got.startswith(raw[: raw.index(b"apple:")]), "nothing else written")
    expected = raw[:-1].replace(b"apple:", b"#pple:", 1) + b"\r\napple:" + sjis("\u308a\u3093\u3054") + b"\r\n"
    check(got == expected, "only the old entry retired and the new one added: %r" % got[-40:])
    v.keys("F1")
    check(v.wait_exit() == 0, "exit status 0")


def euc_jp_locale(workdir):
    """A folder for LOCPATH that holds the locale ja_JP.EUC-JP, made here, or
    None when this machine cannot make it."""
    locpath = os.path.join(workdir, "locales")
    os.makedirs(locpath)
    if shutil.which("localedef") is None:
        return None
    made = subprocess.run(["localedef", "-f", "EUC-JP", "-i", "ja_JP", os.path.join(locpath, "ja_JP.EUC-JP")],
                          capture_output=True, timeout=60)
    return locpath if os.path.isdir(os.path.join(locpath, "ja_JP.EUC-JP")) and made.returncode in (0, 1) else None


def wait_dictionary(workdir, predicate, what):
    deadline = time.monotonic() + TIMEOUT
    while not predicate(read_dictionary(workdir)):
        if time.monotonic() > deadline:
            raise AssertionError("timed out waiting for %s; dictionary ends %r" % (what, read_dictionary(workdir)[-40:]))
        time.sleep(0.05)


@scenario
def reply_typed_in_an_euc_jp_locale(workdir):
    locpath = euc_jp_locale(workdir)
    if locpath is None:
        print("skip reply_typed_in_an_euc_jp_locale: the locale ja_JP.EUC-JP cannot be made here")
        return
    raw = setup(workdir)
    v = Viewer(workdir, 80, 25, locale="ja_JP.EUC-JP", prefix="export LOCPATH=%s; " % shlex.quote(locpath))
    v.wait_text("line    1")
    v.keys("Down")
    v.keys("Enter")
    v.wait_for(lambda s: s.row(20).startswith("apple :"), "the entry")
    v.keys("F5")
    v.wait_for(lambda s: "apple :" in s.row(21), "the prompt")
    x0, _ = v.cursor()
    v.tmux("send-keys", "-H", "a4", "ea", "a4", "f3")  # りん in EUC-JP
    v.wait_for(lambda s: v.cursor()[0] == x0 + 4, "two characters echoed")
    v.tmux("send-keys", "-H", "a4")  # a lead byte without its second byte
    v.keys("Left")
    v.tmux("send-keys", "-H", "a4", "b4")  # ご
    v.wait_for(lambda s: v.cursor()[0] == x0 + 6, "the third character echoed")
    v.keys("Enter")
    entry = b"apple:" + sjis("\u308a\u3093\u3054") + b"\r\n"
    wait_dictionary(workdir, lambda d: d != raw, "the change")
    got = read_dictionary(workdir)
    # The old entry retired; the new one over the Ctrl-Z that ended the text,
    # behind a blank line that reaches the end the index counted.
    check(got == raw[:-1].replace(b"apple:", b"#pple:", 1) + b"\r\n" + entry, "dictionary: %r" % got[-40:])
    v.keys("F1")
    check(v.wait_exit() == 0, "exit status 0")


UNKNOWN = "\u672a\u767b\u9332"  # 未登録
NOT_FOUND = "\u898b\u3064\u304b\u308a\u307e\u305b\u3093"  # 見つかりません


def resize(v, cols, rows):
    v.tmux("resize-window", "-x", str(cols), "-y", str(rows))


@scenario
def resize_while_browsing_asking_and_typing(workdir):
    setup(workdir)
    v = Viewer(workdir, 100, 35)
    v.wait_text("line    1 /   60")
    v.keys("PageDown", "Down", "Down")  # line 30 on row 4
    v.wait_text("line   30 /   60")
    resize(v, 80, 25)
    s = v.wait_for(lambda s: len(s.rows) == 25 and s.row(23).startswith(" F1-Exit"), "the frame at 80 x 25")
    check_frame(s, 80, 25)
    check("line   30 /   60" in s.row(0), "the counter: " + s.row(0))
    check(v.cursor() == (0, 4) and s.row(4).startswith("line 30 of"), "the cursor on line 30: %r" % (v.cursor(),))
    v.keys("Down", "Enter")
    v.wait_text(ASK_REGISTER)
    resize(v, 120, 40)
    s = v.wait_for(lambda s: len(s.rows) == 40 and ASK_REGISTER in s.row(35), "the question on the new row")
    check_frame(s, 120, 40)
    check(s.row(35).startswith(" line : "), "the question names the word: " + s.row(35))
    check(s.column_of(38, "F5") == 16, "look-up key help on row 38: " + s.row(38))
    v.keys("F5")
    v.wait_text(" line :")
    v.type("ab")
    v.wait_for(lambda s: " line : ab" in s.row(35), "echo of the reply")
    resize(v, 70, 20)
    v.wait_text("80 x 9")
    v.type("zz")  # dropped while the window is too small
    resize(v, 80, 25)
    s = v.wait_for(lambda s: s.row(20).startswith(" line : ab"), "the reply on the new row")
    check(v.cursor() == (10, 20), "the cursor behind the reply: %r" % (v.cursor(),))
    v.keys("BSpace")
    v.type("c")
    v.keys("Enter")
    v.wait_for(lambda s: s.column_of(23, "Enter") == 57, "back in the text")
    check(read_dictionary(workdir).endswith(b"line:ac\r\n"), "dictionary: %r" % read_dictionary(workdir)[-20:])
    v.keys("F1")
    check(v.wait_exit() == 0, "exit status 0")


def on_line(k, n):
    """A screen whose title row counts line k of n: both numbers take four
    columns, or as many as n has digits."""
    w = max(4, len(str(n)))

    def shown(s):
        return s.row(0)[50:].startswith(" line %*d / %*d" % (w, k, w, n))
    return shown


def large_text(lines):
    return "".join("line %d of a long text\n" % i for i in range(1, lines + 1))


@scenario
def home_end_line_numbers_and_search(workdir):
    n = 99999
    text = large_text(n - 1) + "the needle is here\n"
    for cols, rows in [(80, 25), (120, 40)]:
        setup(workdir, text=text)
        v = Viewer(workdir, cols, rows, name="t%d" % cols)
        v.wait_for(on_line(1, n), "line 1")
        page = rows - 8
        v.keys("End")
        s = v.wait_for(on_line(n, n), "the last line")
        check(s.row(page + 1).startswith("the needle is here"), "the last line on the last row: " + s.row(page + 1))
        check(v.cursor() == (0, page + 1), "the cursor on the last line")
        v.keys("Home")
        v.wait_for(on_line(1, n), "line 1 again")
        v.type("75000g")
        s = v.wait_for(on_line(75000, n), "line 75000")
        check(s.row(2).startswith("line 75000 of"), "line 75000 on top: " + s.row(2))
        v.type("G")
        v.wait_for(on_line(n, n), "G: the last line")
        v.type("g")
        v.wait_for(on_line(1, n), "g: the first line")
        v.type("/")
        v.wait_for(lambda s: s.row(rows - 1).startswith("/"), "the search prompt on the bottom row")
        v.type("needle")
        v.keys("Enter")
        s = v.wait_for(on_line(n, n), "the match")
        y = v.cursor()[1]
        check(v.cursor() == (4, y) and s.row(y).startswith("the needle"), "the cursor on the match: %r" % (v.cursor(),))
        check(s.colour(y, 4) == (0, 3) and s.colour(y, 9) == (0, 3) and s.colour(y, 10) == (7, 0), "the match highlighted")
        v.type("n")
        s = v.wait_text(NOT_FOUND)
        check("needle" in s.row(rows - 1), "not found names the text: " + s.row(rows - 1))
        for start, key, pattern, lines in [("g", "/", "7 of", [7, 17, 7]), ("G", "\\", "7 of", [99997, 99987, 99997])]:
            v.type(start)
            v.type(key)
            v.type(pattern)
            v.keys("Enter")
            v.wait_for(on_line(lines[0], n), "%s%s: line %d" % (key, pattern, lines[0]))
            v.type("n")  # the same way again
            v.wait_for(on_line(lines[1], n), "n: line %d" % lines[1])
            v.type("N")  # the other way
            v.wait_for(on_line(lines[2], n), "N: line %d" % lines[2])
        v.keys("F1")
        check(v.wait_exit() == 0, "exit status 0")
        v.close()


@scenario
def enter_takes_the_whole_word(workdir):
    setup(workdir, text=" " * 76 + "elephants\nThe quokka smiles.\n")
    v = Viewer(workdir, 80, 25)
    v.wait_text("line    1")
    v.keys(*(["Right"] * 78))
    v.keys("Enter")
    s = v.wait_text(ASK_REGISTER)
    check(s.row(20).startswith(" elephants : \u8f9e\u66f8\u306b\u6709\u308a\u307e\u305b\u3093"), "the question names the word: " + s.row(20))
    v.keys("F6")
    v.keys("Down")
    v.keys(*(["Left"] * 71))
    v.wait_for(lambda s: v.cursor() == (7, 3), "cursor inside quokka")
    v.keys("Enter")
    s = v.wait_text(ASK_REGISTER)
    check(s.row(20).startswith(" quokka : "), "the whole word: " + s.row(20))
    v.keys("F6")
    v.keys("F1")
    check(v.wait_exit() == 0, "exit status 0")


@scenario
def unknown_words_marked_and_found_with_tab(workdir):
    setup(workdir, text="Hello apple, quokka and world.\n" + "known world\n" * 40 + "Apple zebra.\n")
    v = Viewer(workdir, 80, 25)
    s = v.wait_text("line    1 /   42")
    check(s.colour(2, 13) == (7, 0) and UNKNOWN not in s.row(0), "unmarked until u")
    v.type("u")
    s = v.wait_text(UNKNOWN + " 4")  # quokka, and, known, zebra
    check(s.colour(2, 13) == (6, 0) and s.colour(2, 0) == (7, 0) and s.colour(2, 6) == (7, 0), "quokka in cyan only")
    v.keys("Tab")
    v.wait_for(lambda s: v.cursor() == (13, 2), "Tab to quokka")
    v.keys("Tab")
    v.wait_for(lambda s: v.cursor() == (20, 2), "Tab to and")
    v.keys("Tab")
    v.wait_for(lambda s: v.cursor() == (0, 3), "Tab to known on the next line")
    v.keys("BTab")
    v.wait_for(lambda s: v.cursor() == (20, 2), "Shift-Tab back to and")
    v.keys("Enter", "F5")
    v.wait_text(" and :")
    v.type("\u3068")
    v.keys("Enter")
    s = v.wait_text(UNKNOWN + " 3")
    check(s.colour(2, 20) == (7, 0), "and no longer marked")
    v.keys("End", "BTab")  # column 20 on the last line: zebra stands before it
    v.wait_for(lambda s: v.cursor() == (6, 18) and s.row(18).startswith("Apple zebra"), "Shift-Tab on the last line")
    v.type("u")
    s = v.wait_for(lambda s: UNKNOWN not in s.row(0), "the count goes with the marks")
    check("line   42 /   42" in s.row(0), "the counter alone: " + s.row(0))
    v.keys("F1")
    check(v.wait_exit() == 0, "exit status 0")


@scenario
def k_marks_a_word_known_and_kvt_follows(workdir):
    setup(workdir, text="Hello apple, quokka world.\nzebra\n")
    with open(os.path.join(workdir, "KVT.KNW"), "w") as f:
        f.write("# mine\nzebra\n")
    v = Viewer(workdir, 80, 25)
    s = v.wait_text("line    1 /    2")
    check(s.row(23).startswith(" F1-Exit k-\u65e2\u77e5"), "k on the key help row: " + s.row(23))
    v.type("u")
    s = v.wait_text(UNKNOWN + " 1")  # quokka; zebra is known
    check(s.colour(3, 0) == (7, 0), "a known word is not marked")
    v.keys("Tab")
    v.wait_for(lambda s: v.cursor() == (13, 2), "Tab to quokka")
    v.type("k")
    s = v.wait_text("\u65e2\u77e5\u8a9e\u306b\u3057\u307e\u3057\u305f: quokka")  # 既知語にしました
    s = v.wait_text(UNKNOWN + " 0")
    check(s.colour(2, 13) == (7, 0), "quokka no longer marked")
    v.keys("Tab")
    v.wait_text("\u672a\u767b\u9332\u8a9e\u306f\u3042\u308a\u307e\u305b\u3093")  # no unknown word: zebra is passed by
    check(v.cursor()[1] == 2, "the cursor stays off the known zebra")
    v.keys(*["Right"] * 7)
    v.wait_for(lambda s: v.cursor() == (20, 2), "onto world: %r" % (v.cursor(),))
    v.type("k")
    v.wait_text("\u65e2\u77e5\u8a9e\u306b\u3057\u307e\u3057\u305f: world")
    with open(os.path.join(workdir, "KVT.KNW")) as f:
        check(f.read() == "# mine\nzebra\nquokka\nworld\n", "the list keeps its lines and gains the words")
    kvt = os.path.join(os.path.dirname(KVTVIEW), "kvt")
    page = subprocess.run([kvt, "--format=html", "-o", "-", "text.txt"], cwd=workdir, env=kvt_env(workdir),
                          capture_output=True, timeout=30).stdout.decode()
    check("<ruby>Hello<rt>" in page and "<ruby>world" not in page and "world." in page,
          "the next kvt glosses world no more")
    v.type("k")
    v.wait_text("\u65e2\u77e5\u8a9e\u304b\u3089\u5916\u3057\u307e\u3057\u305f: world")  # 既知語から外しました
    with open(os.path.join(workdir, "KVT.KNW")) as f:
        check(f.read() == "# mine\nzebra\nquokka\n", "world taken out again")
    v.keys("F1")
    check(v.wait_exit() == 0, "exit status 0")


def kvt_distinct_unknown(workdir, name):
    """The distinct unknown words that kvt --stats counts in the text."""
    kvt = os.path.join(os.path.dirname(KVTVIEW), "kvt")
    done = subprocess.run([kvt, "--stats", name], cwd=workdir, env=kvt_env(workdir), capture_output=True, timeout=30)
    found = re.search(rb"; (\d+) distinct words? unknown", done.stdout + done.stderr)
    check(found is not None, "kvt --stats gives its figures: %r" % done.stdout)
    return int(found.group(1)) if found else -1


@scenario
def words_and_their_count_as_kvt_takes_them(workdir):
    setup(workdir)
    texts = [
        # UTF-8: Raphaël holds no word, abc123 is one, 3rd none.
        ("utf8.txt", "Rapha\u00ebl abc123 3rd quokka\n".encode("utf-8"), "Rapha?l abc123", [(8, 2), (19, 2)]),
        # Windows-1252, read as kvt reads it: café and naïve hold no word.
        ("western.txt", b"Caf\xe9 na\xefve zebra r\xe9sum\xe9 and\n", "Caf? na?ve zebra", [(11, 2), (24, 2)]),
    ]
    for name, raw, shown, stops in texts:
        with open(os.path.join(workdir, name), "wb") as f:
            f.write(raw)
        v = Viewer(workdir, 80, 25, text_name=name)
        s = v.wait_text("line    1 /    1")
        check(s.row(2).startswith(shown), name + " shown: " + s.row(2))
        v.type("u")
        s = v.wait_text(UNKNOWN + " %d" % kvt_distinct_unknown(workdir, name))
        for x, y in stops:
            v.keys("Tab")
            v.wait_for(lambda s: v.cursor() == (x, y), "%s: Tab to column %d" % (name, x))
        v.keys("Tab")
        v.wait_text("\u672a\u767b\u9332\u8a9e\u306f\u3042\u308a\u307e\u305b\u3093")  # 未登録語はありません
        check(v.cursor() == stops[-1], name + ": no stop behind the last word")
        v.keys("F1")
        check(v.wait_exit() == 0, "exit status 0")


@scenario
def utf8_text_shows_its_characters(workdir):
    setup(workdir)
    text = "\ufeffGNOME\u2019s caf\u00e9 \U0001f600 \u65e5\u672c end\n" + "hello world\n"
    with open(os.path.join(workdir, "utf8.txt"), "wb") as f:
        f.write(text.encode("utf-8"))
    v = Viewer(workdir, 80, 25, text_name="utf8.txt")
    s = v.wait_text("line    1 /    2")
    # The ambiguous-width quotation mark takes two columns, as every double-byte character.
    check(s.row(2).startswith("GNOME\u2019 s caf? \u3013 \u65e5\u672c end"), "characters shown: " + s.row(2))
    check(s.column_of(2, "end") == 22, "columns kept: " + s.row(2))
    v.keys("Enter")
    s = v.wait_text(ASK_REGISTER)
    check(s.row(20).startswith(" gnome : "), "the word: " + s.row(20))
    reply(v, "gnome", "\u30ce\u30fc\u30e0", 20)
    v.wait_for(lambda s: s.column_of(23, "Enter") == 57, "back in the text")
    check(read_dictionary(workdir).endswith(sjis("gnome:\u30ce\u30fc\u30e0\r\n")), "registered in Shift-JIS")
    v.type("/")
    v.type("\u672c")
    v.keys("Enter")
    v.wait_for(lambda s: v.cursor() == (19, 2), "search finds a character of the text")
    v.keys("F1")
    check(v.wait_exit() == 0, "exit status 0")


@scenario
def ctrl_c_ends_and_ctrl_z_suspends(workdir):
    setup(workdir)
    v = Viewer(workdir, 80, 25, shell=True)
    v.wait_text("line    1")
    v.keys("Down", "C-z")
    v.wait_for(lambda s: "File name" not in s.text() and "Stopped" in s.text(), "the shell's screen")
    check(v.tmux("display-message", "-p", "#{alternate_on}").strip() == "0", "alternate screen left")
    v.type("fg")
    v.keys("Enter")
    s = v.wait_text("line    2")
    check_frame(s, 80, 25)
    v.keys("Enter")
    v.wait_text(ASK_CHANGE)
    v.keys("C-c")
    check(v.shell_status() == 0, "exit status 0, as with F1")
    check(v.tmux("display-message", "-p", "#{alternate_on}").strip() == "0", "alternate screen left")


@scenario
def base_form_hint_and_the_look_up_log(workdir):
    setup(workdir, raw_dictionary=dictionary_bytes({"R": ["run:\u8d70\u308b"]}), text="running cities\n")
    v = Viewer(workdir, 80, 25)
    v.wait_text("line    1")
    v.keys("Enter")
    s = v.wait_text(ASK_REGISTER)
    check(s.row(20).startswith("run : \u8d70\u308b \uff08\u57fa\u672c\u5f62\uff09"), "the base's entry: " + s.row(20))
    check(s.row(21).startswith(" running : "), "the question below it: " + s.row(21))
    reply(v, "running", "\u8d70\u3063\u3066\u3044\u308b", 21)
    v.wait_for(lambda s: s.column_of(23, "Enter") == 57, "back in the text")
    v.keys(*(["Right"] * 8))
    v.keys("Enter")
    v.wait_text(ASK_REGISTER)
    v.keys("F6")
    v.keys("F1")
    check(v.wait_exit() == 0, "exit status 0")
    with open(os.path.join(workdir, "KVT.LOG"), "rb") as f:
        log = f.read().decode("cp932").split("\r\n")
    check(len(log) == 4 and log[3] == "", "three lines: %r" % log)
    stamp = r"\d{4}-\d\d-\d\d \d\d:\d\d:\d\d "
    place = "\ttext.txt\t1\trunning cities"
    for line, rest in zip(log, ["missing running", "registered running : \u8d70\u3063\u3066\u3044\u308b", "missing cities"]):
        check(re.fullmatch(stamp + re.escape(rest + place), line), "log line %r" % line)


@scenario
def a_look_up_logs_the_file_line_and_sentence(workdir):
    text = "Title\n\nIt rained. \"Hello,\" he said\r\nand waved. Then\nhe left.\n"
    setup(workdir, text=text)
    v = Viewer(workdir, 80, 25, text_name="./text.txt")
    v.wait_text("line    1")
    v.keys("Down", "Down", *(["Right"] * 12), "Enter")  # on Hello, line 3
    v.wait_text(ASK_CHANGE)
    v.keys("F6", "Down", *(["Left"] * 12), "Enter")  # on "and", line 4: missing
    v.wait_text(ASK_REGISTER)
    v.keys("F6", "F1")
    check(v.wait_exit() == 0, "exit status 0")
    with open(os.path.join(workdir, "KVT.LOG"), "rb") as f:
        log = f.read().decode("cp932").split("\r\n")
    sentence = '"Hello," he said and waved.'
    check(log[0].endswith(" found hello : \u3053\u3093\u306b\u3061\u306f\t./text.txt\t3\t" + sentence),
          "the look-up's place: %r" % log[0])
    check(log[1].endswith(" missing and\t./text.txt\t4\t" + sentence), "the second's: %r" % log[1])
    check(all(line.count("\t") == 3 for line in log[:2]), "three fields: %r" % log)


GLOSS_TEXT = "The world and an apple.\n" + "".join("hello world %d\n" % i for i in range(2, 41))
GLOSS_ENTRIES = {"A": ["an:\u3072\u3068\u3064\u306e", "apple:\u308a\u3093\u3054"],
                 "H": ["hello:\u3053\u3093\u306b\u3061\u306f"], "W": ["world:\u4e16\u754c"]}


def gloss_under(s, y, word, gloss):
    """Whether gloss starts on row y + 1 in the column where word starts on row y."""
    return s.column_of(y, word) >= 0 and s.column_of(y + 1, gloss) == s.column_of(y, word)


@scenario
def gloss_line_shown_paged_resized_and_hidden(workdir):
    setup(workdir, raw_dictionary=dictionary_bytes(GLOSS_ENTRIES, ctrl_z=True), text=GLOSS_TEXT)
    v = Viewer(workdir, 80, 25)
    designed = v.wait_text("line    1 /   40")
    v.keys("r")
    # Row 3 holds the first line's glosses (without them it holds the next line).
    s = v.wait_for(lambda s: s.row(4).startswith("hello") and not s.row(3).startswith("hello"),
                   "a gloss row under each line")
    check(gloss_under(s, 2, "world", "\u4e16\u754c") and gloss_under(s, 2, "apple", "\u308a\u3093\u3054"),
          "glosses under their words: %r / %r" % (s.row(2), s.row(3)))
    # ひとつの takes eight columns: "apple" is pushed right, one blank beyond it.
    check(s.column_of(2, "apple") == s.column_of(3, "\u3072") + 9, "the widened line: %r" % s.row(2))
    check(s.row(16).startswith("hello") and s.row(16).endswith("world 8") and s.row(18).strip() == "",
          "eight lines: %r" % s.row(16))
    check(s.colour(3, s.column_of(3, "\u4e16"))[0] == 2, "glosses in green: %r" % (s.colour(3, 4),))
    check(s.row(23).endswith(" r-\u8a33"), "the key help names r: %r" % s.row(23))
    v.keys("PageDown")
    s = v.wait_for(lambda s: s.row(2).endswith("world 9"), "the next half page")
    check(gloss_under(s, 2, "hello", "\u3053\u3093\u306b\u3061\u306f"), "glosses after PgDn: %r" % s.row(3))
    resize(v, 100, 31)
    s = v.wait_for(lambda s: len(s.rows) == 31 and s.row(22).endswith("world 19"), "eleven lines at 100 x 31")
    check(gloss_under(s, 22, "world", "\u4e16\u754c"), "glosses after the resize: %r" % s.row(23))
    check_frame(s, 100, 31)
    check(s.column_of(29, " r-\u8a33") == 75, "the key help still names r: %r" % s.row(29))
    resize(v, 80, 25)
    v.wait_for(lambda s: len(s.rows) == 25 and s.row(23).startswith(" F1-Exit"), "80 x 25 again")
    v.keys("g", "r")
    s = v.wait_for(lambda s: s.row(3).startswith("hello world 2"), "a line a row again")
    check(s.rows == designed.rows and s.colours == designed.colours,
          "the designed screen again:\n%s\n---\n%s" % (s.text(), designed.text()))
    v.keys("F1")
    check(v.wait_exit() == 0, "exit status 0")


@scenario
def look_up_log_turned_off(workdir):
    setup(workdir)
    v = Viewer(workdir, 80, 25, prefix="export KVTLOG=off; ")
    v.wait_text("line    1")
    v.keys("Enter")
    v.wait_text(ASK_CHANGE)
    v.keys("F6", "F1")
    check(v.wait_exit() == 0, "exit status 0")
    check(not os.path.exists(os.path.join(workdir, "KVT.LOG")), "no log")


QUOKKA, ZEBRA = "\u30af\u30aa\u30c3\u30ab", "\u30b7\u30de\u30a6\u30de"  # クオッカ, シマウマ


def anki_rows(cards):
    """The headers and the rows of a card file, read as Anki's import reads it: lines that
    begin with # are headers, the rest tab-separated, fields in double quotes as csv has them."""
    lines = cards.splitlines(keepends=True)
    headers = [line.rstrip("\n") for line in lines if line.startswith("#")]
    rows = list(csv.reader([line for line in lines if not line.startswith("#")], delimiter="\t"))
    return headers, rows


@scenario
def a_reading_session_gives_its_study_cards(workdir):
    # hello looked up on line 1 and again on line 3, world once; quokka and zebra are
    # missing and registered.
    setup(workdir, text="Hello, said the quokka.\nThe zebra ran \"round\" the world.\nHello again.\n")
    v = Viewer(workdir, 80, 25)
    v.wait_text("line    1 /    3")
    back = lambda s: s.column_of(23, "Enter") == 57  # noqa: E731
    v.keys("Enter")
    v.wait_text(ASK_CHANGE)
    v.keys("F6")
    v.wait_for(back, "back in the text after hello")
    v.keys(*(["Right"] * 16))
    v.wait_for(lambda s: v.cursor() == (16, 2), "on quokka")
    v.keys("Enter")
    v.wait_text(ASK_REGISTER)
    reply(v, "quokka", QUOKKA, 20)
    v.wait_for(back, "back in the text after quokka")
    v.keys("Down", *(["Left"] * 12))
    v.wait_for(lambda s: v.cursor() == (4, 3), "on zebra")
    v.keys("Enter")
    v.wait_text(ASK_REGISTER)
    reply(v, "zebra", ZEBRA, 20)
    v.wait_for(back, "back in the text after zebra")
    v.keys(*(["Right"] * 22))
    v.wait_for(lambda s: v.cursor() == (26, 3), "on world")
    v.keys("Enter")
    v.wait_text(ASK_CHANGE)
    v.keys("F6")
    v.wait_for(back, "back in the text after world")
    v.keys("Down", *(["Left"] * 26))
    v.wait_for(lambda s: v.cursor() == (0, 4), "on hello again")
    v.keys("Enter")
    v.wait_text(ASK_CHANGE)
    v.keys("F6", "F1")
    check(v.wait_exit() == 0, "exit status 0")
    with open(os.path.join(workdir, "KVT.LOG"), "rb") as f:
        log = f.read().decode("cp932")
    check(len(log.split("\r\n")) == 8, "seven log lines: %r" % log)

    kvtexport = os.path.join(os.path.dirname(KVTVIEW), "kvtexport")
    done = subprocess.run([kvtexport, "--deck=Reading"], env=kvt_env(workdir), capture_output=True, timeout=30)
    check(done.returncode == 0 and done.stderr == b"", "kvtexport: %r" % done.stderr)
    headers, rows = anki_rows(done.stdout.decode("utf-8"))
    check(headers[:3] == ["#separator:tab", "#html:true", "#deck:Reading"], "Anki's headers: %r" % headers)
    hello = "\u3053\u3093\u306b\u3061\u306f"
    expected = [
        ["hello", hello, "<b>Hello</b>, said the quokka.", "text.txt:1", "kvt"],
        ["quokka", QUOKKA, "Hello, said the <b>quokka</b>.", "text.txt:1", "kvt"],
        ["zebra", ZEBRA, 'The <b>zebra</b> ran "round" the world.', "text.txt:2", "kvt"],
        ["world", "\u4e16\u754c", 'The zebra ran "round" the <b>world</b>.', "text.txt:2", "kvt"],
    ]
    check(rows == expected, "four cards, each with its sentence: %r" % rows)


def title_count(s):
    """The line count on the title row: (number, whether it is final)."""
    m = re.search(r" / +(\d+)(\+?)", s.row(0)[50:])
    return (int(m.group(1)), m.group(2) == "") if m else None


@scenario
def lines_counted_behind_the_first_page(workdir):
    # 3000 lines (more than the 64 KiB the encoding is told by), a gap of
    # 256 MiB of NUL bytes that the file does not store (a line of its own,
    # slow to read: the system fills it in page by page), then two lines.
    setup(workdir)
    before = 3000
    with open(os.path.join(workdir, "text.txt"), "wb") as f:
        f.write(b"".join(b"line %d before the gap\n" % i for i in range(1, before + 1)))
        f.seek(256 << 20, 1)
        f.write(b"\nthe first line behind the gap\nthe last line\n")
    total = before + 3
    v = Viewer(workdir, 80, 25)
    s = v.wait_for(lambda s: title_count(s) is not None and s.row(18).startswith("line 17 "), "the first page")
    count, final = title_count(s)
    check(not final and count <= before, "while the count goes on, the lines counted so far and a +: " + s.row(0))
    check(s.row(2).startswith("line 1 before the gap"), "the first line: " + s.row(2))
    # Keys are answered meanwhile, and go no further than the count has come.
    v.keys("Down", "Down", "Down")
    v.wait_for(lambda s: s.row(0)[50:].startswith(" line    4 /"), "Down while counting")
    v.type("2000g")
    s = v.wait_for(lambda s: s.row(0)[50:].startswith(" line 2000 /"), "line 2000 while counting")
    check(s.row(2).startswith("line 2000 before"), "line 2000 on top: " + s.row(2))
    # End needs the count: it waits for it, then shows the last page.
    v.keys("End")
    s = v.wait_for(on_line(total, total), "the last line and the final count")
    check(s.row(18).startswith("the last line") and s.row(17).startswith("the first line behind"), "the last page: " + s.row(18))
    check("+" not in s.row(0)[50:], "the final count has no +: " + s.row(0))
    v.keys("Home")
    s = v.wait_for(on_line(1, total), "the first line with the final count")
    v.keys("F1")
    check(v.wait_exit() == 0, "exit status 0")


@scenario
def empty_text_counts_no_line(workdir):
    setup(workdir, text="")
    v = Viewer(workdir, 80, 25)
    v.wait_for(on_line(0, 0), "the count of an empty text")
    v.keys("Down", "End")
    s = v.wait_for(lambda s: s.row(24).startswith(" Home/g"), "the keys answered")
    check(on_line(0, 0)(s), "no line under the cursor: " + s.row(0))
    v.keys("F1")
    check(v.wait_exit() == 0, "exit status 0")


def sparse_text(path, before, gap_mib, after):
    """A text with a gap of NUL bytes that the file does not store: the system
    fills it in page by page, so reading it is slow."""
    with open(path, "wb") as f:
        f.write(before)
        f.seek(gap_mib << 20, 1)
        f.write(after)


def pane_echoes(v):
    tty = v.tmux("display-message", "-p", "#{pane_tty}").strip()
    modes = subprocess.run(["stty", "-a", "-F", tty], capture_output=True, text=True).stdout.split()
    return "-echo" not in modes


@scenario
def keys_typed_while_the_text_loads(workdir):
    # The first line is a gap of 256 MiB: the first page waits for it.
    setup(workdir)
    sparse_text(os.path.join(workdir, "text.txt"), b"", 256, b"\nthe second line\n")
    v = Viewer(workdir, 80, 25)
    shell = str(v.pid())
    deadline = time.monotonic() + TIMEOUT
    while subprocess.run(["pgrep", "-P", shell, "-x", "kvtview"], capture_output=True).returncode != 0:
        check(time.monotonic() < deadline, "the viewer never started")
        time.sleep(0.01)
    # The viewer takes the keyboard at once; a moment is allowed for that.
    started = time.monotonic()
    while pane_echoes(v) and time.monotonic() < started + 0.2:
        time.sleep(0.01)
    v.keys("Down", "Right", "F1")
    s = v.screen()
    check("File name" not in s.text(), "the keys came before the first page (a faster load proves nothing)")
    check(s.text().strip() == "", "the keys are not echoed while the text loads: %r" % s.text())
    # They are read after the first page: F1 among them ends the viewer.
    check(v.wait_exit() == 0, "exit status 0")
    check("^[" not in v.final_text(), "no echo on the user's screen: %r" % v.final_text())


# 行を数えています (the … behind it is placed on its own, as every ambiguous-width character)
COUNTING = "\u884c\u3092\u6570\u3048\u3066\u3044\u307e\u3059"


@scenario
def waiting_for_the_count_is_noted(workdir):
    # 6000 lines (more than the 64 KiB the encoding is told by), then a gap
    # of 512 MiB that the count takes a while for: about half a second in a
    # release build, ten times that under the sanitizers on a busy machine,
    # so the last page is waited for longer than any other screen.
    setup(workdir, text="quokka\n")
    sparse_text(os.path.join(workdir, "text.txt"), b"quokka line\n" * 6000, 512, b"\nthe last line\n")
    log = os.path.join(workdir, "out.log")
    v = Viewer(workdir, 80, 25)
    v.tmux("pipe-pane", "-o", "cat >> " + shlex.quote(log))
    s = v.wait_for(lambda s: title_count(s) is not None and s.row(18).startswith("quokka"), "the first page")
    counting = not title_count(s)[1]
    v.type("u")
    v.keys("End")
    while_waiting = None
    deadline = time.monotonic() + 4 * TIMEOUT
    while not s.row(18).startswith("the last line"):
        check(time.monotonic() < deadline, "the last page never came; screen:\n" + s.text())
        s = v.screen()
        if COUNTING in s.row(24):
            while_waiting = s
    if while_waiting is not None:
        title_row = while_waiting.row(0)
        at = title_row.index(UNKNOWN)
        check(title_row[at - 2 : at] == "+ ", "one blank between the + and the label: " + title_row)
    if counting:
        with open(log, "rb") as f:
            shown = f.read().decode("utf-8", "replace")
        check(COUNTING in shown, "the note was shown while End waited")
    s = v.wait_for(lambda s: s.row(24).startswith(" Home/g") and title_count(s)[1], "the keys back on the bottom row")
    title_row = s.row(0)
    check(title_row[title_row.index(UNKNOWN) - 2 :].startswith("  " + UNKNOWN), "the label keeps its place: " + title_row)
    v.keys("F1")
    check(v.wait_exit() == 0, "exit status 0")


def sgr_codes(coloured_row):
    return {int(c) for params in re.findall(r"\x1b\[([0-9;]*)m", coloured_row) for c in params.split(";") if c}


@scenario
def attributes_left_by_the_shell_end_at_a_redraw(workdir):
    setup(workdir)
    v = Viewer(workdir, 80, 25, shell=True)
    v.wait_text("line    1")
    v.keys("C-z")
    v.wait_for(lambda s: "Stopped" in s.text(), "the shell")
    v.type("printf '\\033[7;4m'; fg")
    v.keys("Enter")
    v.wait_text("line    1")
    for what in ["after fg", "after a resize"]:
        s = v.wait_text("File name")
        coloured = v.tmux("capture-pane", "-p", "-e", "-N").split("\n")
        codes = sgr_codes(coloured[0])
        check(not codes & {4, 7}, "%s: no underline or reverse on the title row: %r" % (what, coloured[0][:80]))
        check(s.colour(0, 10) == (1, 7), "%s: the title's colours" % what)
        resize(v, 90, 26)
    v.keys("F1")
    check(v.shell_status() == 0, "exit status 0")


# Japanese for the phrase scenarios: 諦めた, 与えた, 上, 屈する, 譲る, 彼らは譲る.
GAVE_UP, GAVE, UP = "\u8ae6\u3081\u305f", "\u4e0e\u3048\u305f", "\u4e0a"
GIVE_IN_TO, YIELD, THEY_GIVE = "\u5c48\u3059\u308b", "\u8b72\u308b", "\u5f7c\u3089\u306f\u8b72\u308b"


@scenario
def enter_inside_a_phrase_shows_it(workdir):
    entries = {"G": ["gave:" + GAVE, "gave up:" + GAVE_UP], "U": ["up:" + UP]}
    setup(workdir, raw_dictionary=dictionary_bytes(entries), text="So he Gave\nup, and left.\n")
    v = Viewer(workdir, 80, 25)
    v.wait_text("line    1")
    # On "up", the first word of the next line inside the paragraph.
    v.keys("Down", "Enter")
    s = v.wait_text("up : " + UP)
    check(s.row(22).startswith("gave up : " + GAVE_UP), "the phrase beside the word: " + s.row(22))
    check(s.colour(22, 0) == (0, 7), "the phrase in black on white")
    v.keys("F6")
    s = v.wait_for(lambda s: s.row(22).strip() == "", "the phrase line gone with the answer")
    check(s.row(20).startswith("up : " + UP), "the entry stays: " + s.row(20))
    # On "so": no phrase holds it, and "left" stands behind a comma.
    v.keys("Up", "Enter")
    s = v.wait_text(ASK_REGISTER)
    check(s.row(22).strip() == "", "no phrase for so: " + s.row(22))
    v.keys("F6", "F1")
    check(v.wait_exit() == 0, "exit status 0")


@scenario
def a_phrase_selected_word_by_word_is_changed_and_registered(workdir):
    entries = {"G": ["give:" + YIELD, "give in to:" + GIVE_IN_TO]}
    raw = setup(workdir, raw_dictionary=dictionary_bytes(entries, ctrl_z=True), text="They give in to it.\n")
    v = Viewer(workdir, 80, 25)
    v.wait_text("line    1")
    v.keys(*(["Right"] * 5), "p")
    s = v.wait_text("\u53e5: give in")
    check(s.colour(2, 5) == (0, 6) and s.colour(2, 11) == (0, 6), "the selection marked: %r" % (s.colours[2][:16],))
    check(s.colour(2, 13) != (0, 6), "not the word behind it")
    v.keys("Escape")
    s = v.wait_for(lambda s: "\u53e5" not in s.row(24) and s.colour(2, 5) != (0, 6), "Esc forgets it")
    v.keys("p", "p", "p", "p", "p", "p")  # no further than the run: "it." ends it
    v.wait_text("\u53e5: give in to it ")
    v.keys("BSpace")  # no key of the selection: it is forgotten, the key passes
    v.wait_for(lambda s: "\u53e5" not in s.row(24), "any other key forgets it")
    v.keys("p", "p", "Enter")
    v.wait_text("give in to : " + GIVE_IN_TO)
    reply(v, "give in to", YIELD, 21)
    v.wait_for(lambda s: s.row(20).startswith(" give in to : " + YIELD), "the changed phrase")
    expected = bytearray(raw[:-1])
    expected[raw.index(b"give in to:")] = ord("#")
    expected += b"\r\ngive in to:" + sjis(YIELD) + b"\r\n"
    check(read_dictionary(workdir) == bytes(expected), "the old line retired, the new one appended: %r"
          % read_dictionary(workdir))
    # From "They": a phrase the dictionary lacks is registered.
    v.keys("Home", *(["Left"] * 5), "p", "Enter")
    v.wait_text(ASK_REGISTER)
    reply(v, "they give", THEY_GIVE, 20)
    expected += b"they give:" + sjis(THEY_GIVE) + b"\r\n"
    v.wait_for(lambda s: read_dictionary(workdir) == bytes(expected), "the new phrase appended")
    v.keys("F1")
    check(v.wait_exit() == 0, "exit status 0")


@scenario
def a_digit_picks_a_candidate_rendering(workdir):
    # 走る, 走行, 駆ける, 運営する
    run, running, dash, manage = "\u8d70\u308b", "\u8d70\u884c", "\u99c6\u3051\u308b", "\u904b\u55b6\u3059\u308b"
    entries = {"R": ["run:" + run, "run/n:" + running, "run/v:" + run, "run/*:" + run]}
    raw = setup(workdir, raw_dictionary=dictionary_bytes(entries), text="run hello\n")
    with open(os.path.join(workdir, "KVT.DIC.imported"), "wb") as f:
        f.write(b"# kvtimport\r\nrun:" + sjis(dash) + b"\r\n")
    v = Viewer(workdir, 80, 25)
    v.wait_text("line    1")
    v.keys("Enter")
    v.wait_text(ASK_CHANGE)
    v.keys("F5")
    s = v.wait_text(" run :")
    check(s.row(22).startswith(" 1 %s  2 %s" % (running, dash)), "the numbered candidates: " + s.row(22))
    check(s.colour(22, 1) == (1, 7), "the number in red on white")
    v.type("2")
    v.wait_for(lambda s: dash in s.row(21), "the pick echoed")
    v.keys("Enter")
    s = v.wait_for(lambda s: s.row(20).startswith(" run : " + dash), "the picked rendering written")
    check(s.row(22).strip() == "", "the candidates gone: " + s.row(22))
    check(read_dictionary(workdir).endswith(b"run:" + sjis(dash) + b"\r\n"), "appended")
    # Typing stays possible: a digit behind other characters is typed.
    v.keys("Enter", "F5")
    v.wait_text(" run :")
    v.type(manage + "1")
    v.keys("Enter")
    v.wait_for(lambda s: read_dictionary(workdir).endswith(b"run:" + sjis(manage + "1") + b"\r\n"), "typed")
    # Without a candidate the row stays blank and a digit is typed.
    v.keys(*(["Right"] * 4), "Enter")
    v.wait_text(ASK_REGISTER)
    v.keys("F5")
    s = v.wait_text(" hello :")
    check(s.row(22).strip() == "" and s.row(21).strip() == "", "no candidate row: " + s.row(22))
    v.type("1")
    v.keys("Enter")
    v.wait_for(lambda s: read_dictionary(workdir).endswith(b"hello:1\r\n"), "the digit typed")
    v.keys("F1")
    check(v.wait_exit() == 0, "exit status 0")


@scenario
def an_imported_entry_shows_the_sense_its_sentence_reads(workdir):
    # 基礎する (the imported entry), 見つけた (its past's sense); 仕事, 働く; 彼
    base, past = "\u57fa\u790e\u3059\u308b", "\u898b\u3064\u3051\u305f"
    job, work, he = "\u4ed5\u4e8b", "\u50cd\u304f", "\u5f7c"
    entries = {
        "F": ["found:" + base, "found/*:" + base, "found/d:" + past],
        "H": ["he:" + he],
        "J": ["job:" + job, "job/*:" + job, "job/v:" + work],
    }
    setup(workdir, raw_dictionary=dictionary_bytes(entries), text="He found a job.\n")
    v = Viewer(workdir, 80, 25)
    v.wait_text("line    1")
    v.keys("Right", "Right", "Right", "Enter")
    in_context = " \uff08\u6587\u8108\uff09" + past  # （文脈）
    s = v.wait_text(in_context)
    check(s.row(20).rstrip() == "found : " + base + in_context, "the reading beside the entry: " + s.row(20))
    at = s.column_of(20, in_context)
    check(s.colour(20, 0) == (0, 7) and s.colour(20, at + 1) == (3, 7), "the reading in yellow")
    v.keys("F6")
    # A word without sense lines, and a noun whose sense the dictionary lacks: the entry alone.
    for keys, shown in [(["Left"] * 3, "he : " + he), (["Right"] * 11, "job : " + job)]:
        v.keys(*keys, "Enter")
        s = v.wait_text(ASK_CHANGE)
        check(s.row(20).rstrip() == shown, "the entry alone: " + s.row(20))
        v.keys("F6")
    # Once the user has changed the entry it reads the same everywhere.
    v.keys(*(["Left"] * 6), "Enter")
    v.wait_text(in_context)
    reply(v, "found", past, 21)
    v.wait_for(lambda s: s.row(20).startswith(" found : " + past), "the changed entry")
    v.keys("Enter")
    s = v.wait_text(ASK_CHANGE)
    check(s.row(20).rstrip() == "found : " + past, "no reading beside a changed entry: " + s.row(20))
    v.keys("F6", "F1")
    check(v.wait_exit() == 0, "exit status 0")


@scenario
def the_gloss_line_glosses_a_phrase_as_kvt_does(workdir):
    entries = {"A": ["as:\u3068\u3057\u3066", "as well as:\u3068\u540c\u69d8\u306b"],  # として, と同様に
               "F": ["friend:\u53cb\u9054"], "G": ["gave:" + GAVE, "gave up:" + GAVE_UP],
               "H": ["he:\u5f7c", "his:\u5f7c\u306e"], "U": ["up:" + UP], "W": ["well:\u3088\u304f"]}
    setup(workdir, raw_dictionary=dictionary_bytes(entries), text="So He Gave Up, as well as his friend.\n")
    kvt = os.path.join(os.path.dirname(KVTVIEW), "kvt")
    done = subprocess.run([kvt, "--format=interlinear", "-o", "-", "text.txt"], cwd=workdir, env=kvt_env(workdir),
                          capture_output=True, timeout=30)
    pair = done.stdout.decode("cp932").split("\r\n")
    check(pair[1].startswith("   \u5f7c " + GAVE_UP), "kvt glosses the phrases: %r" % pair)
    v = Viewer(workdir, 80, 25)
    v.wait_text("line    1 /    1")
    v.keys("r")
    s = v.wait_for(lambda s: s.row(3).strip() != "", "the gloss row")
    check([s.row(2).rstrip(), s.row(3).rstrip()] == [line.rstrip() for line in pair[:2]],
          "the gloss line as kvt lays it out:\n%s\n%s\n---\n%s" % (s.row(2), s.row(3), "\n".join(pair[:2])))
    v.keys("F1")
    check(v.wait_exit() == 0, "exit status 0")


def main():
    """view_e2e.py KVTVIEW KVTIDX KVTIMPORT [--shard=K/N] [SCENARIO...]: every scenario, or
    those named, or every N-th from the K-th (0-based) on, so that shards run side by side."""
    if shutil.which("tmux") is None:
        print("tmux is missing")
        return 1
    named = sys.argv[4:]
    shard, shards = 0, 1
    if named and named[0].startswith("--shard="):
        shard, shards = (int(n) for n in named.pop(0)[len("--shard="):].split("/"))
    scenarios = [
        frame_and_start_up_help_at_80x25,
        double_byte_characters_keep_their_columns,
        change_an_entry_and_register_a_word,
        larger_screen_moves_the_lower_rows,
        resize_keeps_the_viewer_alive,
        small_terminal_is_refused,
        missing_file_is_named_once,
        missing_dictionary_is_told_at_start_and_the_text_is_read,
        dictionary_under_a_folder_without_its_slash,
        command_line_and_messages_off_a_terminal,
        termination_signal_restores_the_terminal,
        failed_write_leaves_the_dictionary,
        two_viewers_change_one_entry,
        import_while_the_viewer_waits_for_a_reply,
        stray_byte_in_a_reply_takes_nothing_with_it,
        reply_typed_in_an_euc_jp_locale,
        resize_while_browsing_asking_and_typing,
        home_end_line_numbers_and_search,
        enter_takes_the_whole_word,
        unknown_words_marked_and_found_with_tab,
        k_marks_a_word_known_and_kvt_follows,
        words_and_their_count_as_kvt_takes_them,
        utf8_text_shows_its_characters,
        ctrl_c_ends_and_ctrl_z_suspends,
        base_form_hint_and_the_look_up_log,
        a_look_up_logs_the_file_line_and_sentence,
        gloss_line_shown_paged_resized_and_hidden,
        look_up_log_turned_off,
        lines_counted_behind_the_first_page,
        empty_text_counts_no_line,
        keys_typed_while_the_text_loads,
        waiting_for_the_count_is_noted,
        attributes_left_by_the_shell_end_at_a_redraw,
        enter_inside_a_phrase_shows_it,
        a_phrase_selected_word_by_word_is_changed_and_registered,
        a_digit_picks_a_candidate_rendering,
        an_imported_entry_shows_the_sense_its_sentence_reads,
        a_reading_session_gives_its_study_cards,
        the_gloss_line_glosses_a_phrase_as_kvt_does,
    ]
    for number, run in enumerate(scenarios):
        if (not named or run.__name__ in named) and number % shards == shard:
            run()
    if FAILURES:
        print("failed: " + ", ".join(FAILURES))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
