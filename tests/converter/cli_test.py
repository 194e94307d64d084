#!/usr/bin/env python3
"""End-to-end tests of kvt and kvtidx: messages, exit status and files on disk."""
import os
import pty
import select
import signal
import stat
import subprocess
import sys
import tempfile
import time
import unittest

KVT = KVTIDX = None


def sj(text):
    return text.encode("cp932")


HEADERS = [f"{chr(c)}=" for c in range(ord("A"), ord("Z") + 1)]


def dictionary(entries):
    """A dictionary with all headers and entries filed under their letters."""
    lines = []
    for header in HEADERS:
        lines.append(sj(header))
        lines += [sj(f"{w}:{j}") for w, j in entries if w[0] == header[0].lower()]
    return b"".join(line + b"\r\n" for line in lines)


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
        env = dict(os.environ, LC_ALL="C")
        env["KVT"] = self.dic if kvt is None else kvt
        return subprocess.run(args, cwd=self.work, env=env, stdin=subprocess.DEVNULL,
                              capture_output=True)

    def index(self):
        r = self.run_prog([KVTIDX])
        self.assertEqual(r.returncode, 0, r.stdout)


class ConverterTest(Workspace):
    def setUp(self):
        super().setUp()
        self.write(self.dic + "KVT.DIC", dictionary([("i", "私"), ("am", "です"), ("book", "本")]))
        self.index()

    def test_converts_into_the_current_directory(self):
        os.mkdir(os.path.join(self.root, "notes"))
        src = os.path.join(self.root, "notes", "Chapter-One.txt")
        self.write(src, b"I am\r\n\tA Book!")
        r = self.run_prog([KVT, src, "ignored"])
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
        cases = [
            ("no argument", [KVT], None, None, b"Error !!\nKVT filename\n"),
            ("input missing", [KVT, "nope.txt"], None, None, b"nope.txt not open!!\n"),
            ("dictionary missing", [KVT, "in.txt"], "KVT.DIC", None, sj("辞書File not open!!\n")),
            ("index missing", [KVT, "in.txt"], "KVT.IDX", None, sj("索引File not open!!\n")),
            ("index malformed", [KVT, "in.txt"], None, b"1 2 3", sj("索引File error!!\n")),
        ]
        for what, args, remove, index_bytes, message in cases:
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
                self.assertEqual(self.read(old), b"old")
                self.assertEqual(sorted(os.listdir(self.work)), ["in.jap", "in.txt"])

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


class TerminalTest(Workspace):
    """kvt on a terminal: the alternate screen, the progress count, signals."""

    def setUp(self):
        super().setUp()
        self.write(self.dic + "KVT.DIC", dictionary([("am", "です")]))
        self.index()

    def run_on_pty(self, args, kill_after=None):
        pid, fd = pty.fork()
        if pid == 0:
            os.chdir(self.work)
            os.environ.update(KVT=self.dic, LC_ALL="C", TERM="xterm")
            os.execv(args[0], args)
        out = b""
        deadline = time.monotonic() + 30
        killed = False
        while time.monotonic() < deadline:
            if kill_after and not killed and kill_after in out:
                os.kill(pid, signal.SIGTERM)
                killed = True
            ready, _, _ = select.select([fd], [], [], 0.05)
            if ready:
                try:
                    chunk = os.read(fd, 65536)
                except OSError:
                    break
                if not chunk:
                    break
                out += chunk
        _, status = os.waitpid(pid, 0)
        os.close(fd)
        return status, out

    def test_progress_on_the_alternate_screen(self):
        self.write(os.path.join(self.work, "in.txt"), b"am\n" * 3000)
        status, out = self.run_on_pty([KVT, "in.txt"])
        self.assertEqual(os.waitstatus_to_exitcode(status), 0)
        self.assertTrue(out.startswith(b"\x1b[?1049h"), out[:40])
        self.assertTrue(out.endswith(b"\x1b[?1049l"), out[-40:])
        self.assertIn(b"\x1b[13;11H", out)  # column 10, row 12
        self.assertTrue(out.rstrip(b"\x1b[?1049l").endswith(sj("処理済み  2999 行")), out[-60:])

    def test_failure_message_stands_behind_the_alternate_screen(self):
        status, out = self.run_on_pty([KVT, "missing\x1b[2J.txt"])
        self.assertEqual(os.waitstatus_to_exitcode(status), 1)
        left = out.index(b"\x1b[?1049l")
        self.assertIn(b"missing\\x1B[2J.txt not open!!", out[left:])  # control bytes shown, not sent

    def test_terminate_gives_the_screen_back_and_leaves_nothing(self):
        self.write(os.path.join(self.work, "big.txt"), b"am am am am\n" * 2000000)
        status, out = self.run_on_pty([KVT, "big.txt"], kill_after=sj("処理済み"))
        self.assertTrue(os.WIFSIGNALED(status) or os.waitstatus_to_exitcode(status) == 0)
        self.assertTrue(out.endswith(b"\x1b[?1049l"), out[-40:])
        if os.WIFSIGNALED(status):
            self.assertEqual(sorted(os.listdir(self.work)), ["big.txt"])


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


if __name__ == "__main__":
    KVT, KVTIDX = sys.argv[1], sys.argv[2]
    unittest.main(argv=sys.argv[:1] + sys.argv[3:], verbosity=2)
