#!/usr/bin/env python3
"""kvtexport as a user runs it, on hand-written look-up logs: the cards file
read back by the rules of Anki's text import (header lines beginning with #
at the top, fields in double quotes with their quotes doubled, a line
beginning with # a comment), and the cards added through a stand-in for
AnkiConnect.

usage: export_test.py KVTEXPORT
"""
import csv
import io
import os
import socket
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import anki_connect_server  # noqa: E402

KVTEXPORT = None


def log_line(stamp, what, word, japanese=None, place=None):
    line = "%s %s %s" % (stamp, what, word)
    if japanese is not None:
        line += " : " + japanese
    if place is not None:
        line += "\t%s\t%d\t%s" % place
    return line


# A reading session in the viewer: three words looked up (hello twice), two
# registrations (quokka, missing at first, and hello's new rendering).
SESSION = [
    log_line("2026-12-20 13:05:12", "found", "hello", "こんにちは",
             ("story.txt", 12, '"Hello," he said.')),
    log_line("2026-12-20 13:05:20", "missing", "quokka", None,
             ("story.txt", 14, "A quokka smiled.")),
    log_line("2026-12-20 13:05:31", "registered", "quokka", "クオッカ",
             ("story.txt", 14, "A quokka smiled.")),
    log_line("2026-12-20 13:05:50", "found", "world", "世界",
             ("story.txt", 20, "The world & its <people>.")),
    log_line("2026-12-20 13:05:58", "found", "hello", "こんにちは",
             ("story.txt", 30, "Hello again.")),
    log_line("2026-12-20 13:06:02", "changed", "hello", "やあ",
             ("story.txt", 30, "Hello again.")),
]

SESSION_CARDS = [
    ["hello", "こんにちは", '"<b>Hello</b>," he said.', "story.txt:12", "kvt"],
    ["quokka", "クオッカ", "A <b>quokka</b> smiled.", "story.txt:14", "kvt"],
    ["world", "世界", "The <b>world</b> &amp; its &lt;people&gt;.", "story.txt:20", "kvt"],
    ["hello", "やあ", "<b>Hello</b> again.", "story.txt:30", "kvt"],
]


def read_cards(text, separator):
    """The headers and the records of a cards file, as Anki's import reads it."""
    lines = text.split("\n")
    headers = {}
    while lines and lines[0].startswith("#"):
        key, _, value = lines.pop(0)[1:].partition(":")
        headers[key] = value
    records = [r for r in csv.reader(io.StringIO("\n".join(lines), newline=""),
                                     delimiter=separator, quotechar='"', doublequote=True,
                                     strict=True)
               if r and not r[0].startswith("#")]
    return headers, records


def read_bytes(path):
    with open(path, "rb") as f:
        return f.read()


class Folder:
    """A folder named by KVT, holding KVT.LOG (Shift-JIS, CR LF) and KVT.KNW;
    removed when the test ends."""

    def __init__(self, test, log_lines, known=None):
        self.dir = tempfile.TemporaryDirectory()
        test.addCleanup(self.dir.cleanup)
        self.path = self.dir.name + "/"
        with open(self.path + "KVT.LOG", "wb") as f:
            f.write("".join(l + "\r\n" for l in log_lines).encode("cp932"))
        if known is not None:
            with open(self.path + "KVT.KNW", "w") as f:
                f.write(known)

    def run(self, *args):
        env = dict(os.environ, KVT=self.path, LANG="C.UTF-8", LC_ALL="C.UTF-8")
        return subprocess.run([KVTEXPORT, *args], capture_output=True, env=env,
                              cwd=self.dir.name)


def assert_fails_writing_nothing(test, folder, cases):
    """Each (arguments, message) of cases, run with --output: exit status 1, the
    message alone on standard error, and no file."""
    for args, message in cases:
        with test.subTest(args=args):
            run = folder.run(*args, "--output=" + folder.path + "cards.txt")
            test.assertEqual((run.returncode, run.stdout, run.stderr.decode()), (1, b"", message))
            test.assertFalse(os.path.exists(folder.path + "cards.txt"))


class CardsFileTest(unittest.TestCase):
    def test_a_reading_session_gives_four_cards_with_their_sentences(self):
        folder = Folder(self, SESSION)
        run = folder.run()
        self.assertEqual(run.returncode, 0, run.stderr)
        self.assertEqual(run.stderr, b"")
        headers, records = read_cards(run.stdout.decode("utf-8"), "\t")
        self.assertEqual(headers, {"separator": "tab", "html": "true",
                                   "columns": "Word\tRendering\tSentence\tSource\tTags",
                                   "tags column": "5"})
        self.assertEqual(records, SESSION_CARDS)

    def test_the_options_shape_the_file(self):
        cases = [
            (["--csv"], ",", {"separator": "comma", "html": "true",
                              "columns": "Word,Rendering,Sentence,Source,Tags",
                              "tags column": "5"}, SESSION_CARDS),
            (["--deck=English::Story", "--notetype", "Study card"], "\t",
             {"separator": "tab", "html": "true", "notetype": "Study card",
              "deck": "English::Story", "columns": "Word\tRendering\tSentence\tSource\tTags",
              "tags column": "5"}, SESSION_CARDS),
            (["--since=2026-12-20 13:05:50"], "\t", None,
             [SESSION_CARDS[2], ["hello", "こんにちは", "<b>Hello</b> again.", "story.txt:30", "kvt"],
              SESSION_CARDS[3]]),
            (["--since", "2026-12-21"], "\t", None, []),
            (["--known"], "\t", None, [SESSION_CARDS[1], SESSION_CARDS[2]]),
        ]
        folder = Folder(self, SESSION, known="# marked known\nHello\n")
        for args, separator, expected_headers, cards in cases:
            with self.subTest(args=args):
                run = folder.run(*args)
                self.assertEqual(run.returncode, 0, run.stderr)
                headers, records = read_cards(run.stdout.decode("utf-8"), separator)
                if expected_headers:
                    self.assertEqual(headers, expected_headers)
                self.assertEqual(records, cards)

    def test_fields_come_back_whole_by_the_import_rules(self):
        # Sentences that would split a record or a field, or read as markup.
        cases = [
            ('She said "yes".', 'She said "yes".'),
            ("one\ttwo cat", "one\ttwo <b>cat</b>"),
            ("a, b; cat", "a, b; <b>cat</b>"),
            ("#cat first", "#<b>cat</b> first"),
            ("<i>cat</i> & co", "&lt;i&gt;<b>cat</b>&lt;/i&gt; &amp; co"),
            ('"', '"'),
            ("日本の cat です。", "日本の <b>cat</b> です。"),
            ("cat\\ ソ表", "<b>cat</b>\\ ソ表"),  # trail bytes that read as a backslash
        ]
        # A word of its own for each sentence: one card per word and rendering.
        lines = [log_line("2026-12-20 13:05:12", "found", "cat%d" % n, '猫 "ねこ"',
                          ("my story, part 1.txt", n + 1, sentence.replace("cat", "cat%d" % n)))
                 for n, (sentence, _) in enumerate(cases)]
        folder = Folder(self, lines)
        for separator, args in [("\t", []), (",", ["--csv"])]:
            run = folder.run(*args)
            self.assertEqual(run.returncode, 0, run.stderr)
            _, records = read_cards(run.stdout.decode("utf-8"), separator)
            self.assertEqual(len(records), len(cases))
            for n, (record, (_, marked)) in enumerate(zip(records, cases)):
                with self.subTest(separator=separator, sentence=cases[n][0]):
                    self.assertEqual(record, ["cat%d" % n, '猫 "ねこ"',
                                              marked.replace("cat", "cat%d" % n),
                                              "my story, part 1.txt:%d" % (n + 1), "kvt"])

    def test_a_bad_line_is_named_and_passed_over(self):
        folder = Folder(self, SESSION[:1] + ["2026-12-20 13:05 found broken : x"] + SESSION[1:])
        run = folder.run()
        self.assertEqual(run.returncode, 0)
        self.assertEqual(run.stderr.decode(),
                         "kvtexport: warning: %sKVT.LOG:2: no time stamp (YYYY-MM-DD HH:MM:SS) "
                         "at its start; the line is passed over\n" % folder.path)
        self.assertEqual(read_cards(run.stdout.decode(), "\t")[1], SESSION_CARDS)


class OutputFileTest(unittest.TestCase):
    def test_the_file_is_written_whole_and_left_alone_on_failure(self):
        folder = Folder(self, SESSION)
        out = folder.path + "cards.txt"
        run = folder.run("--output=" + out)
        self.assertEqual((run.returncode, run.stdout, run.stderr), (0, b"", b""))
        with open(out, encoding="utf-8") as f:
            self.assertEqual(read_cards(f.read(), "\t")[1], SESSION_CARDS)
        # Failures after the file was named: the old file stays, nothing else appears.
        failures = [
            (lambda: os.remove(folder.path + "KVT.LOG"), [],
             "kvtexport: cannot open %sKVT.LOG: No such file or directory "
             "(kvtview writes it as you look words up)\n" % folder.path),
            (lambda: os.remove(folder.path + "KVT.LOG") or os.mkdir(folder.path + "KVT.LOG"), [],
             "kvtexport: cannot open %sKVT.LOG: it is a folder "
             "(kvtview writes it as you look words up)\n" % folder.path),
            (lambda: os.mkdir(folder.path + "KVT.KNW"), ["--known"],
             "kvtexport: cannot open %sKVT.KNW: it is a folder\n" % folder.path),
        ]
        before = read_bytes(out)
        for prepare, args, message in failures:
            with self.subTest(message=message):
                for name in ["KVT.LOG", "KVT.KNW"]:
                    path = folder.path + name
                    if os.path.isdir(path):
                        os.rmdir(path)
                with open(folder.path + "KVT.LOG", "wb") as f:
                    f.write("".join(l + "\r\n" for l in SESSION[:1]).encode("cp932"))
                prepare()
                run = folder.run("--output=" + out, *args)
                self.assertEqual(run.returncode, 1)
                self.assertEqual(run.stderr.decode(), message)
                self.assertEqual(read_bytes(out), before)
                self.assertEqual([n for n in os.listdir(folder.path) if n.startswith(".")], [])

    def test_standard_output_that_cannot_be_written_is_named(self):
        folder = Folder(self, SESSION)
        for args in [[], ["--output=-"]]:
            with self.subTest(args=args), open("/dev/full", "wb") as full:
                env = dict(os.environ, KVT=folder.path, LC_ALL="C.UTF-8")
                run = subprocess.run([KVTEXPORT, *args], stdout=full, stderr=subprocess.PIPE,
                                     env=env, cwd=folder.dir.name)
                self.assertEqual((run.returncode, run.stderr.decode()),
                                 (1, "kvtexport: cannot write standard output: "
                                     "No space left on device\n"))
        run = folder.run("-o", "-")
        self.assertEqual(read_cards(run.stdout.decode(), "\t")[1], SESSION_CARDS)

    def test_a_wrong_command_line_writes_nothing(self):
        folder = Folder(self, SESSION)
        cases = [
            (["--since=2026-02-30x"],
             "kvtexport: --since needs a date YYYY-MM-DD[ HH:MM[:SS]]: 2026-02-30x "
             "(kvtexport --help lists the options)\n"),
            (["--bogus"], "kvtexport: unknown option --bogus (kvtexport --help lists the options)\n"),
            (["--ankiconnect=http://192.168.1.2:8765"],
             "kvtexport: cannot use the address http://192.168.1.2:8765: it is no address of "
             "this machine (localhost, 127.0.0.0/8, [::1])\n"),
        ]
        assert_fails_writing_nothing(self, folder, cases)


class AnkiConnectTest(unittest.TestCase):
    def setUp(self):
        self.collection = anki_connect_server.Collection()
        self.server = anki_connect_server.start(self.collection)
        self.url = "http://127.0.0.1:%d" % self.server.server_address[1]

    def tearDown(self):
        self.server.shutdown()
        self.server.server_close()

    def test_cards_are_added_once(self):
        # Anki's duplicate check compares the first field, the word: hello's second
        # rendering is refused as a duplicate of its first.
        folder = Folder(self, SESSION)
        run = folder.run("--ankiconnect=" + self.url)
        self.assertEqual((run.returncode, run.stdout), (0, b""), run.stderr)
        self.assertEqual(run.stderr.decode(), "kvtexport: 3 cards added to Anki, 1 it had already\n")
        self.assertEqual(len(self.collection.requests), 4)
        for request in self.collection.requests:
            self.assertEqual((request["action"], request["version"]), ("addNote", 6))
            note = request["params"]["note"]
            self.assertEqual(note["options"]["allowDuplicate"], False)
            self.assertEqual((note["deckName"], note["modelName"], note["tags"]),
                             ("Default", "Basic", ["kvt"]))
        self.assertEqual(self.collection.notes[0]["fields"], {
            "Front": "hello",
            "Back": 'こんにちは<br>"<b>Hello</b>," he said.<br><small>story.txt:12</small>'})
        # Again, with the file too: Anki has every card already.
        run = folder.run("--ankiconnect=" + self.url, "--output=" + folder.path + "cards.txt")
        self.assertEqual(run.returncode, 0, run.stderr)
        self.assertEqual(run.stderr.decode(), "kvtexport: 0 cards added to Anki, 4 it had already\n")
        self.assertEqual(len(self.collection.notes), 3)
        with open(folder.path + "cards.txt", encoding="utf-8") as f:
            self.assertEqual(read_cards(f.read(), "\t")[1], SESSION_CARDS)

    def test_a_named_note_type_gets_the_fields_by_name(self):
        # localhost is tried as 127.0.0.1 first, where the stand-in listens.
        folder = Folder(self, SESSION)
        url = "http://localhost:%d/" % self.server.server_address[1]
        run = folder.run("--ankiconnect=" + url, "--notetype=Study card", "--deck=English")
        self.assertEqual(run.returncode, 0, run.stderr)
        self.assertEqual([n["fields"] for n in self.collection.notes],
                         [dict(zip(["Word", "Rendering", "Sentence", "Source"], card[:4]))
                          for card in SESSION_CARDS[:3]])
        self.assertEqual({n["deckName"] for n in self.collection.notes}, {"English"})

    def test_a_failure_is_named_and_ends_the_run(self):
        closed = socket.socket()
        closed.bind(("127.0.0.1", 0))
        closed_url = "http://127.0.0.1:%d" % closed.getsockname()[1]
        closed.close()
        cases = [
            (["--ankiconnect=" + self.url, "--deck=Nowhere"],
             "kvtexport: 0 cards added to Anki, 0 it had already\n"
             "kvtexport: AnkiConnect at %s: cannot add the card of \"hello\": deck was not "
             "found: Nowhere\n" % self.url),
            (["--ankiconnect=" + self.url + "/other"],
             "kvtexport: 0 cards added to Anki, 0 it had already\n"
             "kvtexport: AnkiConnect at %s/other: HTTP status 404\n" % self.url),
            (["--ankiconnect=" + closed_url],
             "kvtexport: 0 cards added to Anki, 0 it had already\n"
             "kvtexport: cannot connect to 127.0.0.1:%s: Connection refused\n"
             % closed_url.rsplit(":", 1)[1]),
        ]
        folder = Folder(self, SESSION)
        assert_fails_writing_nothing(self, folder, cases)


if __name__ == "__main__":
    KVTEXPORT = os.path.abspath(sys.argv.pop(1))
    unittest.main()
