#!/usr/bin/env python3
"""End-to-end tests of kvt and kvtidx: messages, exit status and files on disk."""
import errno
import fcntl
import os
import pty
import select
import shutil
import signal
import stat
import struct
import subprocess
import sys
import tempfile
import termios
import time
import tty
import unittest

KVT = KVTIDX = None


def sj(text):
    return text.encode("cp932")


HEADERS = [f"{chr(c)}=" for c in range(ord("A"), ord("Z") + 1)]


def dictionary(entries):
    """A dictionary with all headers and entries filed under their letters."""
    lines = []
    for header in HEADERS:
        lines.append(header)
        lines += [f"{w}:{j}" for w, j in entries if w[0] == header[0].lower()]
    return dos_lines(lines)


def dos_lines(lines):
    """CR LF lines; str lines are encoded as Shift-JIS, bytes stay as they are."""
    return b"".join((line if isinstance(line, bytes) else sj(line)) + b"\r\n" for line in lines)


NO_FILE = os.strerror(errno.ENOENT)
SLASH_HINT = "a folder needs its trailing /"


class Workspace(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.root = self.dir.name
        self.dic = os.path.join(self.root, "dic") + "/"
        os.mkdir(self.dic)
        self.work = os.path.join(self.root, "work")
        os.mkdir(self.work)

    def tearDown(self):
        self.dir.cleanup()

    def write(self, path, data):
        with open(path, "wb") as f:
            f.write(data)

    def read(self, path):
        with open(path, "rb") as f:
            return f.read()

    def run_prog(self, args, kvt=None):
        """Runs a program in the work folder; KVT is the dictionary folder, or kvt ("" unsets it)."""
        env = dict(os.environ, LC_ALL="C")
        env["KVT"] = self.dic if kvt is None else kvt
        if not env["KVT"]:
            del env["KVT"]
        return subprocess.run(args, cwd=self.work, env=env, stdin=subprocess.DEVNULL,
                              capture_output=True)

    def index(self):
        r = self.run_prog([KVTIDX])
        self.assertEqual(r.returncode, 0, r.stdout)

    def snapshot(self):
        """Every file of the dictionary and work folders with its bytes and modification time."""
        out = {}
        for folder in (self.dic, self.work):
            for name in os.listdir(folder):
                path = os.path.join(folder, name)
                data = self.read(path) if os.path.isfile(path) else None
                out[path] = (data, os.stat(path).st_mtime_ns)
        return out

    def assert_one_error_line(self, r, *parts):
        """stderr is one line that holds every part."""
        err = r.stderr.decode("utf-8", "replace")
        self.assertEqual(err.count("\n"), 1, err)
        self.assertTrue(err.endswith("\n"), err)
        for part in parts:
            self.assertIn(part, err)


class ContextTest(Workspace):
    """Words read in their sentence: the sense lines of an imported entry."""

    def setUp(self):
        super().setUp()
        self.write(self.dic + "KVT.DIC", dictionary([
            ("he", "彼"), ("left", "左"), ("left/*", "左"), ("left/d", "去る"), ("left/a", "左の"),
            ("clay", "粘土"), ("clay/*", "粘土"), ("clay/p", ""), ("mrs", "夫人")]))
        self.index()
        self.write(os.path.join(self.work, "in.txt"), b"He left Mrs Clay.\n")

    def converted(self, *options):
        r = self.run_prog([KVT, *options, "-o", "out.jap", "in.txt"])
        self.assertEqual((r.returncode, r.stderr), (0, b""), options)
        return self.read(os.path.join(self.work, "out.jap")).decode("cp932")

    def test_each_conversion_reads_as_its_options_say(self):
        cases = [
            ((), "彼 左 夫人 粘土.\r\n"),  # the designed replacement
            (("-j", "1"), "彼 左 夫人 粘土.\r\n"),
            (("--words",), "彼 左 夫人 粘土.\r\n"),
            (("--context", "-j", "1"), "彼 去る 夫人 Clay.\r\n"),
            (("--context", "-j", "4"), "彼 去る 夫人 Clay.\r\n"),
            (("--format=bracket",), "He(彼) left(去る) Mrs(夫人) Clay.\r\n"),
            (("--format=bracket", "--words"), "He(彼) left(左) Mrs(夫人) Clay(粘土).\r\n"),
        ]
        for options, expected in cases:
            self.assertEqual(self.converted(*options), expected, options)

    def test_texts_converted_side_by_side_read_in_context_too(self):
        # The texts of one call behind the first are converted ahead of their
        # turn on the threads: they read as the first does, their known words too.
        self.write(self.dic + "KVT.KNW", b"he\n")
        names = ["t%d.txt" % i for i in range(4)]
        os.mkdir(os.path.join(self.work, "out"))
        for name in names:
            self.write(os.path.join(self.work, name), b"He left Mrs Clay.\n")
        for options in (("--format=bracket",), ("--context", "--known", self.dic + "KVT.KNW")):
            r = self.run_prog([KVT, *options, "-j", "4", "-o", "out/", *names])
            self.assertEqual(r.returncode, 0, r.stderr)
            for name in names:
                self.assertEqual(self.read(os.path.join(self.work, "out", name[:-4] + ".jap")),
                                 "He left(去る) Mrs(夫人) Clay.\r\n".encode("cp932")
                                 if options[0] == "--format=bracket" else
                                 "He 去る 夫人 Clay.\r\n".encode("cp932"), (options, name))

    def test_a_changed_entry_is_used_in_every_context(self):
        self.write(self.dic + "KVT.DIC", dictionary([
            ("he", "彼"), ("left", "ひだり"), ("left/*", "左"), ("left/d", "去る"),
            ("clay", "クレイ"), ("clay/*", "粘土"), ("clay/p", ""), ("mrs", "夫人")]))
        self.index()
        self.assertEqual(self.converted("--format=bracket"),
                         "He(彼) left(ひだり) Mrs(夫人) Clay(クレイ).\r\n")


class ConverterTest(Workspace):
    def setUp(self):
        super().setUp()
        self.write(self.dic + "KVT.DIC", dictionary([("i", "私"), ("am", "です"), ("book", "本")]))
        self.index()

    def test_converts_into_the_current_directory(self):
        os.mkdir(os.path.join(self.root, "notes"))
        src = os.path.join(self.root, "notes", "Chapter-One.txt")
        self.write(src, b"I am\r\n\tA Book!")
        r = self.run_prog([KVT, src])
        self.assertEqual(r.returncode, 0)
        self.assertEqual(self.read(os.path.join(self.work, "Chapter-One.jap")),
                         sj("私 です\r\n    A 本!\r\n"))
        self.assertIn(sj(" ( 2  行 )\n"), r.stdout)
        self.assertIn(sj(" 出力ファイル　　=  Chapter-One.jap\n"), r.stdout)
        self.assertNotIn(b"\x1b", r.stdout)  # no control sequence off a terminal
        self.assertNotIn(sj("処理済み"), r.stdout)

    def test_input_named_like_its_output_is_replaced(self):
        path = os.path.join(self.work, "story.jap")
        self.write(path, b"book\n" * 1000)
        self.assertEqual(self.run_prog([KVT, "story.jap"]).returncode, 0)
        self.assertEqual(self.read(path), sj("本\r\n") * 1000)

    def test_reads_a_pipe(self):
        r = subprocess.run(f"printf 'am\\n' | KVT={self.dic} LC_ALL=C {KVT} /dev/stdin",
                           shell=True, cwd=self.work, capture_output=True)
        self.assertEqual(r.returncode, 0, r.stdout)
        self.assertEqual(self.read(os.path.join(self.work, "stdin.jap")), sj("です\r\n"))

    def test_failures_leave_no_output_and_keep_an_old_one(self):
        self.write(os.path.join(self.work, "in.txt"), b"am\n")
        old = os.path.join(self.work, "in.jap")
        self.write(old, b"old")
        dic, idx = self.dic + "KVT.DIC", self.dic + "KVT.IDX"
        cases = [  # what, arguments, file removed, index written, stdout's end, parts of the stderr line
            ("no argument", [KVT], None, None, b"Error !!\nKVT filename\n", ()),
            ("input missing", [KVT, "nope.txt"], None, None, b"nope.txt not open!!\n",
             ("nope.txt", NO_FILE)),
            ("dictionary missing", [KVT, "in.txt"], "KVT.DIC", None, sj("辞書File not open!!\n"),
             (dic, NO_FILE)),
            ("index missing", [KVT, "in.txt"], "KVT.IDX", None, sj("索引File not open!!\n"),
             (idx, NO_FILE)),
            ("index malformed", [KVT, "in.txt"], None, b"1 2 3", sj("索引File error!!\n"), (idx,)),
        ]
        for what, args, remove, index_bytes, message, parts in cases:
            with self.subTest(what):
                saved = {n: self.read(self.dic + n) for n in ("KVT.DIC", "KVT.IDX")}
                if remove:
                    os.remove(self.dic + remove)
                if index_bytes is not None:
                    self.write(self.dic + "KVT.IDX", index_bytes)
                r = self.run_prog(args)
                for n, data in saved.items():
                    self.write(self.dic + n, data)
                self.assertEqual(r.returncode, 1)
                self.assertTrue(r.stdout.endswith(message), r.stdout)
                self.assert_one_error_line(r, "kvt: ", *parts)
                self.assertNotIn(SLASH_HINT, r.stderr.decode())  # KVT has its slash
                self.assertEqual(self.read(old), b"old")
                self.assertEqual(sorted(os.listdir(self.work)), ["in.jap", "in.txt"])

    def test_failure_line_names_the_path_and_hints_at_a_missing_slash(self):
        self.write(os.path.join(self.work, "in.txt"), b"am\n")
        self.write(os.path.join(self.work, "blocked.txt"), b"am\n")
        os.mkdir(os.path.join(self.work, "blocked.jap"))  # the output cannot be written
        no_slash = self.root + "/dic"  # names root/dicKVT.DIC, which does not exist
        cases = [  # arguments, KVT ("" unset), path and cause in the line, whether the hint is given
            ([KVT, "in.txt"], no_slash, no_slash + "KVT.DIC", NO_FILE, True),
            ([KVTIDX], no_slash, no_slash + "KVT.DIC", NO_FILE, True),
            ([KVT, "in.txt"], self.root + "/none/", self.root + "/none/KVT.DIC", NO_FILE, False),
            ([KVTIDX], self.root + "/none/", self.root + "/none/KVT.DIC", NO_FILE, False),
            ([KVT, "in.txt"], "", "KVT.DIC", NO_FILE, False),
            ([KVT, "nope.txt"], no_slash, "nope.txt", NO_FILE, False),  # the input is not under KVT
            ([KVT, "blocked.txt"], no_slash, "blocked.jap", "", False),  # nor is the output
        ]
        for args, kvt, path, cause, hint in cases:
            with self.subTest(args=args[1:], kvt=kvt):
                r = self.run_prog(args, kvt=kvt)
                self.assertEqual(r.returncode, 1, r.stdout)
                self.assert_one_error_line(r, path + ":", cause)
                self.assertEqual(SLASH_HINT in r.stderr.decode(), hint, r.stderr)

    def test_options(self):
        self.write(os.path.join(self.work, "in.txt"), b"am\n")
        cases = [  # arguments, exit status, the start of stdout (None: not looked at)
            ([KVT, "--help"], 0, b"usage: kvt "),
            ([KVTIDX, "--help"], 0, b"usage: kvtidx "),
            ([KVT, "--version"], 0, b"kvt "),
            ([KVTIDX, "--version"], 0, b"kvtidx "),
            ([KVT, "-x", "in.txt"], 1, None),
            ([KVT, "--frobnicate", "in.txt"], 1, None),
            ([KVTIDX, "--frobnicate"], 1, None),
        ]
        for args, status, out in cases:
            with self.subTest(args=args):
                before = self.snapshot()
                r = self.run_prog(args)
                self.assertEqual(r.returncode, status, r.stderr)
                self.assertEqual(self.snapshot(), before)  # no output, the index untouched
                if status == 0:
                    self.assertTrue(r.stdout.startswith(out), r.stdout)
                    self.assertEqual(r.stderr, b"")
                else:
                    self.assert_one_error_line(r, args[1])

    def test_a_name_that_begins_with_a_dash(self):
        self.write(os.path.join(self.work, "-name.txt"), b"book\n")
        for args in (["--", "-name.txt"], ["./-name.txt"]):
            with self.subTest(args=args):
                r = self.run_prog([KVT] + args)
                self.assertEqual(r.returncode, 0, r.stderr)
                self.assertEqual(self.read(os.path.join(self.work, "-name.jap")), sj("本\r\n"))
                os.remove(os.path.join(self.work, "-name.jap"))

    def test_entries_in_the_tail_are_found(self):
        # Appended behind the indexed end, as the viewer does: "am" retired and
        # changed twice (the first change wins), "zoo" registered; the
        # section's "book" wins over the tail's.
        with open(self.dic + "KVT.DIC", "r+b") as f:
            data = f.read()
            at = data.index(b"\nam:") + 1
            f.seek(at)
            f.write(b"#")
            f.seek(0, os.SEEK_END)
            f.write(dos_lines(["zoo:動物園", "am:だ", "book:書物", "am:である"]))
        self.write(os.path.join(self.work, "in.txt"), b"I am a book in the zoo\n")
        r = self.run_prog([KVT, "in.txt"])
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertEqual(self.read(os.path.join(self.work, "in.jap")), sj("私 だ a 本 in the 動物園\r\n"))

    def test_kvt_prefix_is_joined_without_separator(self):
        os.rename(self.dic + "KVT.DIC", self.root + "/dicKVT.DIC")
        os.rename(self.dic + "KVT.IDX", self.root + "/dicKVT.IDX")
        self.write(os.path.join(self.work, "a.txt"), b"I\n")
        r = self.run_prog([KVT, "a.txt"], kvt=self.root + "/dic")
        self.assertEqual(r.returncode, 0, r.stdout)
        self.assertEqual(self.read(os.path.join(self.work, "a.jap")), sj("私\r\n"))

    def test_running_out_of_memory_is_reported(self):
        self.write(os.path.join(self.work, "in.txt"), b"am\n")
        limit = "ulimit -v 200000; exec \"$0\" in.txt"
        if self.run_prog(["sh", "-c", limit, KVT]).returncode != 0:
            self.skipTest("kvt does not run under an address-space limit (sanitizer build)")
        os.remove(os.path.join(self.work, "in.jap"))
        with open(self.dic + "KVT.DIC", "r+b") as f:  # sparse: costs no disk
            f.truncate(400 * 1000 * 1000)
        r = self.run_prog(["sh", "-c", limit, KVT])
        self.assertEqual(r.returncode, 1)
        self.assertTrue(r.stdout.endswith(sj("メモリ不足!!\n")), r.stdout)
        self.assertEqual(sorted(os.listdir(self.work)), ["in.txt"])

    def test_empty_input_still_needs_the_dictionary(self):
        self.write(os.path.join(self.work, "empty"), b"")
        self.assertEqual(self.run_prog([KVT, "empty"]).returncode, 0)
        self.assertEqual(self.read(os.path.join(self.work, "empty.jap")), b"")

    def test_another_users_link_in_a_shared_folder_is_not_followed(self):
        if os.geteuid() != 0:
            self.skipTest("planting another user's link needs root, to plant it as 65534")
        os.chmod(self.root, 0o755)
        os.chmod(self.work, 0o1777)
        self.write(os.path.join(self.work, "story.txt"), b"I am\n")
        victim = os.path.join(self.root, "important.conf")
        cases = [  # what, arguments, the planted link, what it names, whether the victim exists
            ("output over a file", [KVT, "story.txt"], "story.jap", victim, True),
            ("output over a device", [KVT, "story.txt"], "story.jap", "/dev/null", False),
            ("output creating a file", [KVT, "story.txt"], "story.jap", victim, False),
            ("unknown list creating a file", [KVT, "--unknown=list.tsv", "-o", "out.jap", "story.txt"],
             "list.tsv", victim, False),
        ]
        for what, args, link, named, exists in cases:
            with self.subTest(what):
                if os.path.exists(victim):
                    os.remove(victim)
                if exists:
                    self.write(victim, b"precious")
                link_path = os.path.join(self.work, link)
                subprocess.run(["ln", "-s", named, link_path], user=65534, group=65534, check=True)
                r = self.run_prog(args)
                os.remove(link_path)
                self.assertEqual(r.returncode, 1, r.stdout)
                self.assert_one_error_line(r, "kvt: ", link, "link of another user")
                self.assertEqual(os.path.exists(victim), exists)
                if exists:
                    self.assertEqual(self.read(victim), b"precious")


class RunTest(Workspace):
    """Many texts, standard input and output, UTF-8 texts and the word figures."""

    def setUp(self):
        super().setUp()
        self.write(self.dic + "KVT.DIC", dictionary(
            [("i", "私"), ("am", "です"), ("book", "本"), ("gnome", "ノーム"), ("s", "の")]))
        self.index()

    def run_with_input(self, args, data):
        env = dict(os.environ, LC_ALL="C", KVT=self.dic)
        return subprocess.run(args, cwd=self.work, env=env, input=data, capture_output=True)

    def test_standard_input_to_standard_output_is_the_file_run(self):
        text = b"I am a book.\r\n\tThe Book\n" * 50
        self.write(os.path.join(self.work, "t.txt"), text)
        self.assertEqual(self.run_prog([KVT, "t.txt"]).returncode, 0)
        r = self.run_with_input([KVT, "-"], text)
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertEqual(r.stdout, self.read(os.path.join(self.work, "t.jap")))
        self.assertIn(sj("変換処理中!!"), r.stderr)  # the messages go to standard error
        self.assertEqual(sorted(os.listdir(self.work)), ["t.jap", "t.txt"])
        r = self.run_prog([KVT, "-o", "-", "t.txt"])
        self.assertEqual(r.stdout, self.read(os.path.join(self.work, "t.jap")))

    def test_parallel_pipe_gives_the_bytes_of_one_run(self):
        lines = [f"I am book {n}, {'gnome ' * (n % 7)}and\tmore" for n in range(4000)]
        cases = [("ascii", "\n".join(lines).encode() + b"\n", []),
                 ("utf-8", "\n".join(line + " GNOME\u2019s" for line in lines).encode() + b"\n",
                  ["--encoding=utf-8"])]
        for name, text, options in cases:
            whole = self.run_with_input([KVT, *options, "-"], text)
            self.assertEqual(whole.returncode, 0, whole.stderr)
            pieces = self.run_with_input(
                ["parallel", "--pipe", "--keep-order", "--block", "20k", KVT, *options, "-"], text)
            self.assertEqual(pieces.returncode, 0, pieces.stderr[-300:])
            self.assertEqual(pieces.stdout, whole.stdout, name)

    def test_many_texts_one_failing(self):
        self.write(os.path.join(self.work, "a.txt"), b"I am\n")
        self.write(os.path.join(self.work, "b.txt"), b"a book\n")
        os.mkdir(os.path.join(self.work, "out"))
        r = self.run_prog([KVT, "a.txt", "missing.txt", "-o", "out/", "b.txt"])
        self.assertEqual(r.returncode, 1)
        self.assertEqual(sorted(os.listdir(os.path.join(self.work, "out"))), ["a.jap", "b.jap"])
        self.assertEqual(self.read(os.path.join(self.work, "out", "b.jap")), sj("a 本\r\n"))
        self.assert_one_error_line(r, "missing.txt", NO_FILE)
        # One output file cannot take two texts.
        r = self.run_prog([KVT, "-o", "one.jap", "a.txt", "b.txt"])
        self.assertEqual(r.returncode, 1)
        self.assertFalse(os.path.exists(os.path.join(self.work, "one.jap")))

    def test_many_texts_on_threads_give_what_one_job_gives(self):
        # With --words the formats but html go on the threads too.
        self.check_many_texts_on_threads(
            [("replace", [])] + [(fmt, ["--words"]) for fmt in ("bracket", "html")])

    def test_many_texts_in_lines_of_glosses_on_threads_give_what_one_job_gives(self):
        self.check_many_texts_on_threads([(fmt, ["--words"]) for fmt in ("interlinear", "tsv")])

    def test_many_texts_read_in_context_give_on_threads_what_one_job_gives(self):
        # Without --words the formats read in context on one thread, where the texts of
        # several chunks would only repeat -j 1's pass (at great cost under the
        # sanitizers): the small texts around the big one still go ahead on the threads.
        self.check_many_texts_on_threads(
            [(fmt, []) for fmt in ("bracket", "interlinear", "html", "tsv")],
            left_out={"chunks.txt", "u-chunks.txt"})

    def check_many_texts_on_threads(self, combinations, left_out=frozenset()):
        """Texts of every kind in one run for each (format, options) of combinations, but the
        texts left out: small ones are converted several at a time on the threads, the others
        in their turn; messages, files and status are those of -j 1."""
        texts = [
            ("a.txt", b"I am a book\n"),
            ("crlf.txt", b"I am\r\na book\r\n"),
            ("open.txt", b"no line end, a book"),
            ("ctrlz.txt", b"I am\n\x1aa book\n"),
            ("tabs.txt", b"I\tam\ta\tbook\n\tbook\n"),
            ("empty.txt", b""),
            ("crs.txt", b"\r\r"),
            ("u1.txt", "na\u00efve book\n".encode()),
            ("u2.txt", "caf\u00e9 am\tbook\n".encode()),
            ("latin.txt", "caf\xe9 book\n".encode("latin-1")),
            ("sjis.txt", sj("私 am book\n")),
            ("big.txt", b"I am a book\n" * 100000),
            # Several chunks: a glued word ("\x81A" is a character), tabs, a line longer
            # than a chunk, CR LF and a last line without its line end.
            ("chunks.txt", b"I am a book,\t\x81Abook am 12\n" * 40000 + b"a book " * 200000
             + b"\n" + b"\tI am\r\n" * 30000 + b"a book"),
            ("u-chunks.txt", "gnome\u2019s book\tam \u672c\n".encode() * 150000),
            ("sub/a.txt", b"a clash\n"),
            ("x.txt", b"its output is a folder\n"),
        ]
        for name, data in texts:
            os.makedirs(os.path.dirname(os.path.join(self.work, name)), exist_ok=True)
            self.write(os.path.join(self.work, name), data)
        names = [n for n, _ in texts] * 2  # each again: each output written twice, no clash
        names[len(texts):len(texts)] = ["missing.txt"]
        # later.txt is a link to an output that the text before it writes.
        names = names + [f"a{k}.txt" for k in range(40)] + ["later.txt"]
        for k in range(40):
            self.write(os.path.join(self.work, f"a{k}.txt"), b"book %d am\n" % k)
        run_names = [n for n in names if n not in left_out]
        for fmt, words in combinations:
            runs = {}
            for jobs in ("1", "4"):
                out = os.path.join(self.work, "out" + jobs)
                ext = "jap" if fmt in ("replace", "bracket", "interlinear") else fmt
                os.makedirs(os.path.join(out, "x." + ext))
                os.symlink(f"out{jobs}/a39.{ext}", os.path.join(self.work, "later.txt"))
                r = self.run_prog([KVT, "-j", jobs, "--format=" + fmt, "--stats", "--unknown",
                                   *words, "-o", f"out{jobs}/", *run_names])
                files = {n: self.read(os.path.join(out, n)) for n in sorted(os.listdir(out))
                         if os.path.isfile(os.path.join(out, n))}
                runs[jobs] = (r.returncode, r.stdout.replace(b"out" + jobs.encode(), b"out"),
                              r.stderr.replace(b"out" + jobs.encode(), b"out"), files)
                shutil.rmtree(out)
                os.remove(os.path.join(self.work, "later.txt"))
            self.assertEqual(runs["4"][0], 1, fmt)
            self.assertIn(b"the output of a.txt too", runs["4"][2], fmt)
            for part, one, four in zip(("status", "stdout", "stderr"), runs["1"], runs["4"]):
                self.assertEqual(four, one, (fmt, words, part))
            self.assertEqual(sorted(runs["4"][3]), sorted(runs["1"][3]), fmt)
            for n in runs["1"][3]:
                self.assertEqual(runs["4"][3][n], runs["1"][3][n], (fmt, words, n))

    def test_a_plain_run_on_cores_reads_what_the_texts_before_wrote(self):
        # A plain run (no option) may replace a text of the run: link.txt names b.jap, which
        # b.txt's output replaces before link.txt is read, on every core as on one.
        names = [f"f{k}.txt" for k in range(3)] + ["b.txt", "link.txt", "c.txt", "c.txt"]
        runs = []
        for cores in (["taskset", "-c", "0"], []):
            for name in os.listdir(self.work):
                os.remove(os.path.join(self.work, name))
            for k in range(3):
                self.write(os.path.join(self.work, f"f{k}.txt"), b"book %d\n" % k)
            self.write(os.path.join(self.work, "b.txt"), b"I am\n")
            self.write(os.path.join(self.work, "b.jap"), b"a book\n")
            os.symlink("b.jap", os.path.join(self.work, "link.txt"))
            self.write(os.path.join(self.work, "c.txt"), b"am\n")
            r = self.run_prog(cores + [KVT, *names])
            runs.append((r.returncode, r.stdout, r.stderr,
                         {n: self.read(os.path.join(self.work, n)) for n in sorted(os.listdir(self.work))}))
        self.assertEqual(runs[0][3]["link.jap"], sj("私 です\r\n"))  # not "a 本": the old b.jap
        for part, one, every in zip(("status", "stdout", "stderr", "files"), *runs):
            self.assertEqual(every, one, part)

    def test_a_utf8_text_converts_into_utf8(self):
        utf8 = "GNOME\u2019s book \u2014 I am\n".encode()
        self.write(os.path.join(self.work, "u.txt"), utf8)
        r = self.run_prog([KVT, "u.txt"])
        self.assertEqual(r.returncode, 0, r.stderr)
        out = self.read(os.path.join(self.work, "u.jap"))
        self.assertEqual(out.decode("utf-8"), "ノーム\u2019の 本 \u2014 私 です\n")
        # The Shift-JIS text without the two punctuation marks finds the same words.
        self.write(os.path.join(self.work, "s.txt"), b"GNOME's book - I am\n")
        self.assertEqual(self.run_prog([KVT, "s.txt"]).returncode, 0)
        self.assertEqual(self.read(os.path.join(self.work, "s.jap")), sj("ノーム'の 本 - 私 です\r\n"))
        # The detection can be overridden, for the text and for the output.
        r = self.run_prog([KVT, "--output-encoding=utf-8", "-o", "s8.jap", "s.txt"])
        self.assertEqual(self.read(os.path.join(self.work, "s8.jap")),
                         "ノーム'の 本 - 私 です\n".encode())  # UTF-8 output: the text's line ends
        # Shift-JIS output has CR LF; what has no Shift-JIS form is a '?', and said so.
        self.write(os.path.join(self.work, "e.txt"), "caf\u00e9 book\n".encode())
        r = self.run_prog([KVT, "--output-encoding=shift-jis", "e.txt"])
        self.assertEqual(self.read(os.path.join(self.work, "e.jap")), sj("caf? 本\r\n"))
        self.assertIn(b"1 character has no form", r.stderr)
        r = self.run_prog([KVT, "--encoding=shift-jis", "-o", "raw.jap", "u.txt"])
        self.assertIn(sj("ノーム") + "\u2019".encode(), self.read(os.path.join(self.work, "raw.jap")))

    def test_an_eight_bit_text_is_read_in_its_encoding(self):
        bad_pair = sj("これは日本語の本です。\r\n") + b"I am \x82 a book\r\n"
        cases = [  # name, text, output, the line on standard error (None: none)
            ("curly quotes", "\u201cI am a book,\u201d GNOME\u2019s\n".encode("cp1252"),
             "\u201c私 です a 本,\u201d ノーム\u2019の\n".encode(), b"t.txt read as WINDOWS-1252"),
            ("accented names", "Rapha\u00ebl and Zo\u00eb: a book\n".encode("cp1252"),
             "Rapha\u00ebl and Zo\u00eb: a 本\n".encode(), b"t.txt read as WINDOWS-1252"),
            ("one odd byte", b"I am 50\xb0 north\n", "私 です 50\u00b0 north\n".encode(),
             b"t.txt read as WINDOWS-1252"),
            ("half-width katakana", sj("ｱｲｳ ﾃｽﾄ book\n"), sj("ｱｲｳ ﾃｽﾄ 本\r\n"), None),
            ("a pair no Shift-JIS character has", bad_pair,
             sj("これは日本語の本です。\r\n私 です ") + b"\x82 a " + sj("本\r\n"),
             b"warning: t.txt: line 2 holds bytes that no Shift-JIS character has"),
        ]
        for name, text, output, told in cases:
            self.write(os.path.join(self.work, "t.txt"), text)
            for jobs in ("-j1", "-j4"):
                r = self.run_prog([KVT, jobs, "-o", "-", "t.txt"])
                self.assertEqual(r.returncode, 0, name)
                self.assertEqual(r.stdout, output, name)
                lines = [line for line in r.stderr.split(b"\n") if line.startswith(b"kvt: ")]
                self.assertEqual(lines, [b"kvt: " + told] if told else [], name)
        # Every format reads the converted text; --encoding takes any name iconv knows.
        self.write(os.path.join(self.work, "t.txt"), "na\u00efve book\n".encode("latin1"))
        r = self.run_prog([KVT, "--format=tsv", "-o", "-", "t.txt"])
        self.assertIn("1\t7\tbook\t本\t\n".encode(), r.stdout)
        r = self.run_prog([KVT, "--encoding=latin1", "--format=bracket", "-o", "-", "t.txt"])
        self.assertEqual(r.stdout, "na\u00efve book(本)\n".encode())
        self.assertNotIn(b"read as", r.stderr)

    def test_no_output_replaces_a_text_an_earlier_output_or_a_list(self):
        for name in ("a.txt", "data.tsv", "sub/a.txt"):
            os.makedirs(os.path.dirname(os.path.join(self.work, name)), exist_ok=True)
            self.write(os.path.join(self.work, name), b"I am\n")
        cases = [
            ([KVT, "--format=tsv", "data.tsv"], "data.tsv", "one of the texts"),
            ([KVT, "--stats", "a.txt", "sub/a.txt"], "a.jap", "the output of a.txt"),
            ([KVT, "--unknown=sub/a.txt", "-o", "x.jap", "sub/a.txt"], "sub/a.txt", "one of the texts"),
        ]
        for args, spared, why in cases:
            before = self.read(os.path.join(self.work, spared)) if os.path.exists(
                os.path.join(self.work, spared)) else None
            r = self.run_prog(args)
            self.assertEqual(r.returncode, 1, args)
            self.assertIn(why.encode(), r.stderr, args)
            if before is not None and spared != "a.jap":
                self.assertEqual(self.read(os.path.join(self.work, spared)), before, args)
        self.assertEqual(self.read(os.path.join(self.work, "a.jap")), sj("私 です\r\n"))
        # A list the user may be filling in stays as it is.
        self.write(os.path.join(self.work, "unknown.tsv"), b"am\t\xe3\x81\xa7\t1\n")
        r = self.run_prog([KVT, "--unknown", "a.txt"])
        self.assertEqual(r.returncode, 1)
        self.assertEqual(self.read(os.path.join(self.work, "unknown.tsv")), b"am\t\xe3\x81\xa7\t1\n")
        # The list on standard output holds the list alone.
        r = self.run_prog([KVT, "--unknown=-", "sub/a.txt", "-o", "out.jap"])
        self.assertTrue(r.stdout.startswith(b"# "), r.stdout[:40])
        self.assertNotIn(sj("変換"), r.stdout)

    def test_figures_and_the_unknown_words(self):
        self.write(os.path.join(self.work, "t.txt"), b"I am a quokka, a Quokka and a book\n")
        r = self.run_prog([KVT, "--stats", "--unknown", "t.txt"])
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertIn(b"t.jap: 3 of 9 word tokens found (33.3 %); 3 distinct words unknown\n",
                      r.stdout)
        listed = self.read(os.path.join(self.work, "unknown.tsv")).decode().splitlines()
        self.assertEqual([line for line in listed if not line.startswith("#")],
                         ["a\t\t3", "quokka\t\t2", "and\t\t1"])

    def test_figures_of_texts_without_words(self):
        # No share of found words where there was nothing to look up.
        for name, text in [("empty", b""), ("digits and signs", b"12 + 34 = 46\n"), ("blank lines", b"\n\n")]:
            self.write(os.path.join(self.work, "t.txt"), text)
            for args in (["--stats"], ["--stats", "--unknown"]):
                if os.path.exists(os.path.join(self.work, "unknown.tsv")):
                    os.remove(os.path.join(self.work, "unknown.tsv"))
                r = self.run_prog([KVT] + args + ["t.txt"])
                self.assertEqual(r.returncode, 0, (name, r.stderr))
                self.assertIn(b"t.jap: no words to look up\n", r.stdout, (name, args))
                self.assertNotIn(b"%", r.stdout, (name, args))

    def run_on_columns(self, args, columns):
        """Runs kvt with standard output on a terminal of `columns` columns (a pipe when
        None) and standard error to a pipe; the exit status and what came out."""
        if columns is None:
            r = self.run_prog([KVT] + args)
            return r.returncode, r.stdout
        master, slave = pty.openpty()
        tty.setraw(slave)  # the bytes as kvt writes them, no CR put before an LF
        fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", 24, columns, 0, 0))
        env = dict(os.environ, LC_ALL="C", KVT=self.dic)
        with subprocess.Popen([KVT] + args, cwd=self.work, env=env, stdin=subprocess.DEVNULL,
                              stdout=slave, stderr=subprocess.PIPE) as p:
            os.close(slave)
            out = b""
            while True:
                try:
                    chunk = os.read(master, 65536)
                except OSError:  # EIO: the terminal's last writer has gone
                    break
                if not chunk:
                    break
                out += chunk
            p.communicate()
        os.close(master)
        return p.returncode, out

    def test_interlinear_wraps_at_the_terminals_width_only_when_the_output_goes_to_it(self):
        words = 20
        self.write(os.path.join(self.work, "t.txt"), b" ".join([b"book"] * words) + b"\n")

        def rows(per_row):
            """The interlinear output of t.txt with per_row words to a pair of rows."""
            out = b""
            for first in range(0, words, per_row):
                n = min(per_row, words - first)
                out += b" ".join([b"book"] * n) + b"\r\n" + b"   ".join([sj("本")] * n) + b"\r\n"
            return out

        # A word and its blank take 5 columns: 7 words fill 34 columns, 16 fit in 80.
        for name, args, columns, per_row in [
            ("a terminal of 34 columns", ["-o", "-"], 34, 7),
            ("a terminal of 33 columns", ["-o", "-"], 33, 6),
            ("--width before the terminal's", ["--width=14", "-o", "-"], 34, 3),
            ("a pipe", ["-o", "-"], None, 16),
            ("a file while standard output is a terminal", [], 34, 16),
        ]:
            with self.subTest(name):
                jap = os.path.join(self.work, "t.jap")
                if os.path.exists(jap):
                    os.remove(jap)
                status, out = self.run_on_columns(["--format=interlinear"] + args + ["t.txt"],
                                                  columns)
                self.assertEqual(status, 0)
                self.assertEqual(out if "-o" in args else self.read(jap), rows(per_row))

    def test_word_table_follows_the_dictionary(self):
        self.write(os.path.join(self.work, "in.txt"), b"I am\n")
        table = self.dic + "KVT.TBL"

        def dictionary_of(am):
            self.write(self.dic + "KVT.DIC", dictionary([("i", "私"), ("am", am), ("book", "本")]))
            time.sleep(0.2)  # a table is kept only of a dictionary that has stood a moment

        def converted(*options):
            r = self.run_prog([KVT, *options, "-o", "out.jap", "in.txt"])
            self.assertEqual((r.returncode, r.stderr), (0, b""))
            return self.read(os.path.join(self.work, "out.jap")).decode("cp932")

        dictionary_of("です")
        self.index()
        self.assertTrue(os.path.exists(table))  # kvtidx wrote it
        self.assertEqual(converted(), "私 です\r\n")
        # The same size and the same index: only the dictionary's times tell.
        dictionary_of("でし")
        self.assertEqual(converted("-j", "1"), "私 でし\r\n")
        os.remove(table)
        self.assertEqual(converted(), "私 でし\r\n")
        self.assertTrue(os.path.exists(table))  # kvt wrote it again
        with open(table, "r+b") as f:  # a damaged table is built anew
            f.truncate(100)
        self.assertEqual(converted(), "私 でし\r\n")
        if os.geteuid() != 0:  # root writes into any folder
            os.remove(table)
            os.chmod(self.dic, 0o555)
            try:
                self.assertEqual(converted(), "私 でし\r\n")  # in memory, silently
            finally:
                os.chmod(self.dic, 0o755)

    def test_check_tells_the_word_table(self):
        self.write(self.dic + "KVT.DIC", dictionary([("i", "私"), ("am", "です")]))
        time.sleep(0.2)
        self.index()
        table = self.dic + "KVT.TBL"

        def told():
            r = self.run_prog([KVTIDX, "--check"])
            self.assertEqual(r.returncode, 0, r.stdout)  # the table is a cache: no problem
            lines = [l for l in r.stdout.decode("cp932").splitlines() if l.startswith(table)]
            self.assertEqual(len(lines), 1, r.stdout)
            return lines[0][len(table):]

        self.assertEqual(told(), ": the word table is current and whole")
        with open(table, "r+b") as f:  # a byte of the body
            f.seek(-20, os.SEEK_END)
            f.write(b"\x01")
        self.assertEqual(told(), ": the word table is damaged: kvt builds it again")
        os.remove(table)
        self.assertEqual(told(), ": no word table: kvt builds it at its next start")
        self.write(self.dic + "KVT.DIC", dictionary([("i", "私"), ("am", "でし")]))
        time.sleep(0.2)
        self.index()
        self.write(self.dic + "KVT.DIC", dictionary([("i", "私"), ("am", "です")]))
        self.assertIn("of another dictionary", told())

    def test_phrases(self):
        self.write(self.dic + "KVT.DIC", dictionary(
            [("he", "彼"), ("gave", "与えた"), ("up", "上へ"), ("gave up", "諦めた"),
             ("as", "として"), ("well", "よく"), ("as well as", "と同様に"), ("hope", "希望")]))
        self.index()
        text = b"He gave up hope,\r\nas well as\r\nhope. He gave\r\nup.\r\n" * 300
        self.write(os.path.join(self.work, "t.txt"), text)
        cases = [  # options, the output's first lines
            ([], "彼 与えた 上へ 希望,\r\nとして よく として\r\n希望. 彼 与えた\r\n上へ.\r\n"),
            (["--phrases"], "彼 諦めた 希望,\r\nと同様に\r\n希望. 彼 諦めた\r\n.\r\n"),
            (["--phrases", "-j", "4"], "彼 諦めた 希望,\r\nと同様に\r\n希望. 彼 諦めた\r\n.\r\n"),
            (["--format=bracket"], "He(彼) gave up(諦めた) hope(希望),\r\nas well as(と同様に)\r\n"
                                   "hope(希望). He(彼) gave up(諦めた)\r\n.\r\n"),
            (["--format=bracket", "--words"],
             "He(彼) gave(与えた) up(上へ) hope(希望),\r\nas(として) well(よく) as(として)\r\n"
             "hope(希望). He(彼) gave(与えた)\r\nup(上へ).\r\n"),
        ]
        for options, first in cases:
            with self.subTest(options):
                r = self.run_prog([KVT, *options, "-o", "-", "t.txt"])
                self.assertEqual(r.returncode, 0, r.stderr)
                self.assertEqual(r.stdout, sj(first) * 300)
        rows = self.run_prog([KVT, "--format=tsv", "-o", "-", "t.txt"]).stdout.decode("cp932")
        self.assertEqual(rows.splitlines()[1:5], ["1\t1\tHe\t彼\t", "1\t4\tgave up\t諦めた\t",
                                                   "1\t12\thope\t希望\t",
                                                   "2\t1\tas well as\tと同様に\t"])
        r = self.run_prog([KVT, "--phrases", "--words", "t.txt"])
        self.assertEqual(r.returncode, 1)
        self.assertIn(b"--phrases and --words", r.stderr)

    def test_bad_options(self):
        for args in (["--format=poem", "t.txt"], ["--encoding=no-such-code", "t.txt"], ["-o"],
                     ["-j", "0", "t.txt"], ["--jobs=x", "t.txt"], ["-j2x", "t.txt"], ["-j"],
                     ["--width=x", "t.txt"], ["--width=-1", "t.txt"], ["--width=100001", "t.txt"],
                     ["--level=x", "t.txt"], ["--level=1000001", "t.txt"], ["--known=", "t.txt"], ["--level"]):
            r = self.run_prog([KVT, *args])
            self.assertEqual(r.returncode, 1, args)
            self.assertTrue(r.stderr.startswith(b"kvt: "), args)
            self.assertEqual(os.listdir(self.work), [], args)


class KnownWordsTest(Workspace):
    """KVT.KNW, --known and --level: the words the reader knows go out without a gloss."""

    TEXT = b"I am a gnome; the gnomes read books, and a book reads me.\n" * 3

    def setUp(self):
        super().setUp()
        self.write(self.dic + "KVT.DIC", dictionary(
            [("i", "私"), ("am", "です"), ("book", "本"), ("gnome", "ノーム"), ("gnomes", "ノームたち"),
             ("read", "読む"), ("reads", "読む"), ("the", "その")]))
        self.index()
        self.write(os.path.join(self.work, "t.txt"), self.TEXT)
        # The commonest first: "the", "i", "a", "am", then others.
        self.write(self.dic + "KVT.RNK", b"# ranks\nthe\ni\na\nam\nand\nme\n")

    def kvt(self, *args):
        r = self.run_prog([KVT, *args, "-o", "-", "t.txt"])
        self.assertEqual(r.returncode, 0, r.stderr)
        return r

    def test_replace_stays_as_it_was_unless_asked(self):
        plain = self.kvt()
        self.write(self.dic + "KVT.KNW", b"gnome\nbook\n")
        for args in ([], ["--known=none"], ["--level=0"], ["-j", "3"]):
            r = self.kvt(*args)
            self.assertEqual((r.stdout, r.stderr), (plain.stdout, plain.stderr), args)
        graded = self.kvt("--level=2").stdout
        self.assertIn(sj("I です a gnome; the gnomes 読む books, and a book 読む me."), graded)
        self.assertEqual(self.kvt("--known=" + self.dic + "KVT.KNW").stdout,
                         self.kvt("--known=" + self.dic + "KVT.KNW", "-j", "4").stdout)

    def test_known_words_and_their_forms_lose_their_gloss_in_every_format(self):
        self.write(self.dic + "KVT.KNW", b"# mine\ngnome\nBook\n")
        cases = [
            (["--format=bracket"], "I(私) am(です) a gnome; the(その) gnomes read(読む) books, and a book reads(読む) me."),
            (["--format=bracket", "--known=none"], "a gnome(ノーム); the(その) gnomes(ノームたち)"),
            (["--format=bracket", "--level=3"], "I am(です) a gnome; the gnomes read(読む)"),
            (["--format=bracket", "--level=0"], "a gnome(ノーム); the(その) gnomes(ノームたち)"),
            (["--format=tsv"], "1\t8\tgnome\t\t1\r\n1\t15\tthe\tその\t\r\n"),
            (["--format=interlinear"], "I  am a gnome; the gnomes read books, and a book reads me.\r\n"
                                       "私 です        その       読む                   読む\r\n"),
        ]
        for args, expected in cases:
            self.assertIn(sj(expected), self.kvt(*args).stdout, args)
        page = self.kvt("--format=html").stdout.decode()
        self.assertIn("<ruby>read<rt>読む</ruby> books, <mark>and</mark> <mark>a</mark> book <ruby>", page)
        # A known word counts as found, the reader needs nothing for it: books is not marked.
        self.assertIn("27 of 39 word tokens found (69.2 %); 3 distinct words unknown", page)
        self.assertIn("<mark>a</mark> gnome;", page)
        self.assertNotIn("<mark>books", page)

    def test_stats_give_the_reading_shares(self):
        self.write(self.dic + "KVT.KNW", b"gnome\nbook\n")
        r = self.kvt("--stats", "--format=bracket", "--level=2")
        # Of 13 tokens a line: known I, gnome, the, gnomes, books, book (books not found);
        # glossed am, read, reads; unknown a, and, a, me.
        self.assertIn(b"-: 24 of 39 word tokens found (61.5 %); 4 distinct words unknown\n"
                      b"  known 18 (46.2 %), glossed 9 (23.1 %), unknown 12 (30.8 %) of the word tokens\n"
                      b"  known + glossed 69.2 %: adequate reading (95 %) not reached, comfortable reading (98 %)"
                      b" not reached\n", r.stderr)
        self.assertNotIn(b"glossed", self.kvt("--stats").stderr)

    def test_a_missing_list_or_rank_file_is_named(self):
        os.remove(self.dic + "KVT.RNK")
        for args, missing, hint in (
                (["--level=100"], self.dic + "KVT.RNK", b"kvtimport writes the rank file"),
                (["--known=nothing.knw", "--format=tsv"], "nothing.knw", b"--known=none")):
            r = self.run_prog([KVT, *args, "t.txt"])
            self.assertEqual(r.returncode, 1, args)
            self.assertIn(f"kvt: cannot open {missing}: {NO_FILE}".encode(), r.stderr, args)
            self.assertIn(hint, r.stderr, args)
            self.assertEqual(os.listdir(self.work), ["t.txt"], args)
        os.mkfifo(self.dic + "KVT.KNW")
        r = self.run_prog([KVT, "--format=tsv", "t.txt"])
        self.assertEqual(r.returncode, 1)
        self.assertIn(b"KVT.KNW", r.stderr)
        self.assertIn(b"FIFO", r.stderr)


class TerminalTest(Workspace):
    """kvt on a terminal: the alternate screen, the progress count, signals."""

    def setUp(self):
        super().setUp()
        self.write(self.dic + "KVT.DIC", dictionary([("am", "です")]))
        self.index()

    def spawn_on_pty(self, args):
        pid, fd = pty.fork()
        if pid == 0:
            os.chdir(self.work)
            os.environ.update(KVT=self.dic, LC_ALL="C", TERM="xterm")
            os.execv(args[0], args)
        return pid, fd

    def read_pty(self, fd, until=None, timeout=30):
        """What the program writes, up to its end or until `until` has been seen."""
        out = b""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline and not (until and until in out):
            ready, _, _ = select.select([fd], [], [], 0.05)
            if ready:
                try:
                    chunk = os.read(fd, 65536)
                except OSError:
                    break
                if not chunk:
                    break
                out += chunk
        return out

    def run_on_pty(self, args):
        pid, fd = self.spawn_on_pty(args)
        out = self.read_pty(fd)
        _, status = os.waitpid(pid, 0)
        os.close(fd)
        return status, out

    def test_progress_on_the_alternate_screen(self):
        self.write(os.path.join(self.work, "in.txt"), b"am\n" * 3000)
        status, out = self.run_on_pty([KVT, "in.txt"])
        self.assertEqual(os.waitstatus_to_exitcode(status), 0)
        self.assertTrue(out.startswith(b"\x1b[?1049h"), out[:40])
        screen, left, summary = out.rpartition(b"\x1b[?1049l")
        self.assertTrue(left, out[-80:])
        self.assertIn(b"\x1b[13;11H", screen)  # column 10, row 12
        self.assertTrue(screen.endswith(sj("処理済み  2999 行")), screen[-60:])
        # What stays in view once the screen is given back: the output and its figures.
        self.assertEqual(summary, b"in.jap: 3,000 of 3,000 word tokens found (100.0 %); "
                                  b"0 distinct words unknown\r\n")

    def test_failure_message_stands_behind_the_alternate_screen(self):
        status, out = self.run_on_pty([KVT, "missing\x1b[2J.txt"])
        self.assertEqual(os.waitstatus_to_exitcode(status), 1)
        left = out.index(b"\x1b[?1049l")
        self.assertIn(b"missing\\x1B[2J.txt not open!!", out[left:])  # control bytes shown, not sent

    def test_a_signal_mid_run_leaves_the_old_output(self):
        lines = 2000000
        self.write(os.path.join(self.work, "big.txt"), b"am am am am\n" * lines)
        old = os.path.join(self.work, "big.jap")
        for sig, screen_back in ((signal.SIGTERM, True), (signal.SIGINT, True), (signal.SIGKILL, False)):
            with self.subTest(signal=sig.name):
                self.write(old, b"old")
                pid, fd = self.spawn_on_pty([KVT, "big.txt"])
                out = self.read_pty(fd, until=sj("処理済み"))
                self.assertIn(sj("処理済み"), out)  # the conversion has begun
                # Ctrl-S stops the terminal's output: the next progress count,
                # and the one that ends the pass, wait for it.
                os.write(fd, b"\x13")
                time.sleep(0.3)
                self.assertEqual(os.waitpid(pid, os.WNOHANG), (0, 0))  # not finished
                os.kill(pid, sig)
                os.write(fd, b"\x11")  # Ctrl-Q: what the signal handler writes may go out
                out += self.read_pty(fd)
                _, status = os.waitpid(pid, 0)
                os.close(fd)
                self.assertTrue(os.WIFSIGNALED(status), status)
                self.assertEqual(os.WTERMSIG(status), sig)
                self.assertNotIn(sj("処理済み %5d 行" % (lines - 1)), out)
                self.assertEqual(out.endswith(b"\x1b[?1049l"), screen_back, out[-40:])
                self.assertEqual(self.read(old), b"old")
                self.assertEqual(sorted(os.listdir(self.work)), ["big.jap", "big.txt"])


# A dictionary in order, one line per item: line 1 is "A=", line 2 "apple:りんご",
# line 3 "B=", line 4 "book:本", line 5 "C=", ... line 28 "Z=".
CLEAN = ["A=", "apple:りんご", "B=", "book:本"] + HEADERS[2:]


def edited(at, remove=0, insert=()):
    """CLEAN with `remove` lines taken out at line number `at` and `insert` put there."""
    lines = list(CLEAN)
    lines[at - 1 : at - 1 + remove] = list(insert)
    return lines


class IndexerTest(Workspace):
    def test_worked_example(self):
        self.write(self.dic + "KVT.DIC", b"A=\r\napple:" + sj("りんご") + b"\r\nB=\r\n")
        r = self.run_prog([KVTIDX])
        self.assertEqual(r.returncode, 0)
        self.assertEqual(self.read(self.dic + "KVT.IDX"), b"4 22 " + b"22 " * 25)
        expected = (sj("辞書ファイル KVT.DIC の索引作成\n\n辞書ファイル　= ") + self.dic.encode()
                    + b"KVT.DIC\n" + sj("索引ファイル　= ") + self.dic.encode() + b"KVT.IDX\n"
                    + sj("索引作成処理中!!\n"))
        self.assertEqual(r.stdout, expected)

    def test_missing_dictionary_keeps_the_old_index(self):
        self.write(self.dic + "KVT.IDX", b"old")
        r = self.run_prog([KVTIDX])
        self.assertEqual(r.returncode, 1)
        self.assertTrue(r.stdout.endswith(sj("辞書File not open!!\n")))
        self.assertEqual(self.read(self.dic + "KVT.IDX"), b"old")

    @unittest.skipIf(os.geteuid() == 0, "root may write anything")
    def test_write_protected_index(self):
        self.write(self.dic + "KVT.DIC", b"A=\r\n")
        self.write(self.dic + "KVT.IDX", b"old")
        os.chmod(self.dic + "KVT.IDX", stat.S_IRUSR)
        r = self.run_prog([KVTIDX])
        self.assertEqual(r.returncode, 1)
        self.assertTrue(r.stdout.endswith(sj("索引File not open!!\n")))

    def test_unwritable_folder(self):
        self.write(self.dic + "KVT.DIC", b"A=\r\n")
        r = self.run_prog([KVTIDX], kvt="/proc/")
        self.assertEqual(r.returncode, 1)
        r = self.run_prog([KVTIDX], kvt=self.dic + "no-such-folder/")
        self.assertEqual(r.returncode, 1)


    def test_warns_about_headers_and_still_writes_the_index(self):
        cases = [  # what, dictionary, what the warning names (None: no warning)
            ("clean", CLEAN, None),
            ("missing", edited(19, remove=1), "Q="),
            ("repeated", edited(6, insert=["C="]), "C="),
        ]
        for what, lines, header in cases:
            with self.subTest(what):
                self.write(self.dic + "KVT.DIC", dos_lines(lines))
                self.write(self.dic + "KVT.IDX", b"old")
                r = self.run_prog([KVTIDX])
                self.assertEqual(r.returncode, 0, r.stderr)
                self.assertNotEqual(self.read(self.dic + "KVT.IDX"), b"old")
                if header is None:
                    self.assertEqual(r.stderr, b"")
                else:
                    self.assertIn(header, r.stderr.decode())

    def test_check(self):
        fresh = "fresh"  # the index of the dictionary; a list: of the dictionary of those lines
        stale = edited(3, insert=["#retired:古い"])
        cases = [  # what, dictionary, index, lines appended behind it, exit status, parts of a report line
            ("clean", CLEAN, fresh, [], 0, ("2 entries", "no problems")),
            # The viewer's changes: "apple" retired and registered again, "cat" registered.
            ("tail and retired", edited(2, 1, ["#pple:りんご"]), fresh, ["apple:林檎", "cat:猫"], 0,
             ("3 entries", "2 in the tail", "1 retired", "no problems")),
            ("header missing", edited(19, remove=1), fresh, [], 1, ("Q=", "missing")),
            # Without Z= the last letter's slot is the indexed end, which the tail lies behind.
            ("last header missing, a tail", edited(28, remove=1), fresh, ["zoo:動物園"], 1,
             ("Z=", "missing")),
            ("header repeated", edited(6, insert=["C="]), fresh, [], 1,
             ("KVT.DIC:6:", "C=", "again")),
            ("headers out of order", edited(6, 2, ["E=", "D="]), fresh, [], 1,
             ("KVT.DIC:7:", "D=", "after E=")),
            ("entry outside its section", edited(3, insert=["zebra:縞馬"]), fresh, [], 1,
             ("KVT.DIC:3:", "zebra", "section")),
            ("line over 80 bytes", edited(2, 1, ["apple:" + "あ" * 40]), fresh, [], 1,
             ("KVT.DIC:2:", "80")),
            ("no Shift-JIS", edited(2, 1, [b"apple:\xff"]), fresh, [], 1, ("KVT.DIC:2:", "Shift-JIS")),
            ("shadowed", edited(3, insert=["apple:林檎"]), fresh, [], 1,
             ("KVT.DIC:3:", "shadowed by line 2")),
            ("header out of place", edited(5, insert=["see X="]), fresh, [], 1, ("KVT.DIC:5:", "X=")),
            ("stale index", CLEAN, stale, [], 1, ("stale",)),
            ("index of a longer dictionary", CLEAN, CLEAN + ["zoo:動物園"], [], 1, ("stale",)),
            ("no index", CLEAN, None, [], 1, ("index", "cannot be read", "No such file")),
        ]
        for what, lines, index, tail, status, parts in cases:
            with self.subTest(what):
                if os.path.exists(self.dic + "KVT.IDX"):
                    os.remove(self.dic + "KVT.IDX")
                if index is not None:
                    self.write(self.dic + "KVT.DIC", dos_lines(lines if index == fresh else index))
                    self.index()
                self.write(self.dic + "KVT.DIC", dos_lines(lines) + dos_lines(tail))
                files = self.snapshot()
                r = self.run_prog([KVTIDX, "--check"])
                self.assertEqual(r.returncode, status, r.stdout)
                self.assertEqual(self.snapshot(), files)  # nothing written
                report = r.stdout.decode("cp932").splitlines()
                if parts:
                    self.assertTrue(any(all(p in line for p in parts) for line in report), report)
                self.assertEqual(any("stale" in line for line in report), "stale" in parts, report)


def selected_tests(names):
    """The tests of this file that names pick: each name a class or Class.test; a
    name behind "-" leaves those out; no name but those picks every other test."""
    every = unittest.defaultTestLoader.loadTestsFromModule(sys.modules[__name__])
    tests = [t for group in every for t in group]
    picked = [n for n in names if not n.startswith("-")]
    left_out = [n[1:] for n in names if n.startswith("-")]

    def named(test, name):
        return test.id().split(".", 1)[1] == name or test.id().split(".")[1] == name

    return unittest.TestSuite(t for t in tests
                              if (not picked or any(named(t, n) for n in picked))
                              and not any(named(t, n) for n in left_out))


if __name__ == "__main__":
    KVT, KVTIDX = sys.argv[1], sys.argv[2]
    result = unittest.TextTestRunner(verbosity=2).run(selected_tests(sys.argv[3:]))
    sys.exit(0 if result.wasSuccessful() else 1)
