"""Reference model of what `kvt` and `kvtidx` do, as seen from outside.

The model is written from the file formats and the rules of the tool set, not
from the C++ code, so that a differential run can catch faults in either.
Everything is bytes: texts, dictionaries and messages are Shift-JIS, and under
the C locale with standard output not a terminal the messages reach standard
output unchanged, without progress count and without control sequences.

A run is modelled on a small file system: a dict that maps paths relative to
the working directory to file contents.  The result gives the exit status, the
standard output and the complete file system after the run.
"""

import re

CTRL_Z = b"\x1a"


def sj(text):
    """The Shift-JIS bytes of a message text."""
    return text.encode("cp932")


# Messages of the converter.
BANNER = sj("英語＞日本語 変換プログラム\n") + sj("[注意] これは変換であって翻訳ではありません\n\n")
USAGE = b"Error !!\n" + b"KVT filename\n"
NOT_OPEN = b" not open!!\n"  # behind the name as typed
COUNT_HEAD = sj(" 読込みファイル　=  ")
OUTPUT_HEAD = sj(" 出力ファイル　　=  ")
CONVERTING = sj("変換処理中!!\n")
DICT_NOT_OPEN = sj("辞書File not open!!\n")
INDEX_NOT_OPEN = sj("索引File not open!!\n")
INDEX_ERROR = sj("索引File error!!\n")

# Messages of the index builder.
IDX_BANNER = sj("辞書ファイル KVT.DIC の索引作成\n\n")
IDX_DICT_HEAD = sj("辞書ファイル　= ")
IDX_INDEX_HEAD = sj("索引ファイル　= ")
IDX_WORKING = sj("索引作成処理中!!\n")

# Stands in the file system of a run for a directory (a name that cannot be written as a file).
DIRECTORY = "<directory>"

DIC_NAME = "KVT.DIC"
IDX_NAME = "KVT.IDX"
SLOTS = 27
SLOT_MAX = 4294967295
TAB_WIDTH = 4


def count_line(name, lines):
    return COUNT_HEAD + name + b" ( " + str(lines).encode() + b"  " + sj("行") + b" )\n"


# ---------------------------------------------------------------- DOS text


def dos_text(data):
    """What a DOS text-mode reader sees: the bytes up to the first Ctrl-Z, every CR dropped."""
    cut = data.find(CTRL_Z)
    if cut >= 0:
        data = data[:cut]
    return data.replace(b"\r", b"")


def text_end(data):
    """Physical offset at which the readable text of a file ends (its first Ctrl-Z or its length)."""
    cut = data.find(CTRL_Z)
    return len(data) if cut < 0 else cut


# ---------------------------------------------------------------- line store


def expand_tabs(line):
    """A tab advances to the next multiple of 4 columns, on every line; every byte is one column."""
    out = bytearray()
    for b in line:
        if b == 9:
            out += b" " * (TAB_WIDTH - len(out) % TAB_WIDTH)
        else:
            out.append(b)
    return bytes(out)


def load_lines(data):
    """The lines of a text file without their line ends, tabs expanded.

    A last line without a newline is a line like the others; a NUL is an ordinary byte.
    """
    text = dos_text(data)
    if not text:
        return []
    parts = text.split(b"\n")
    if parts[-1] == b"":
        parts.pop()
    return [expand_tabs(p) for p in parts]


# ---------------------------------------------------------------- splitter

_TOKEN = re.compile(rb"[A-Za-z0-9]+|.", re.DOTALL)


def divide(line):
    """Tokens of a line: maximal runs of ASCII letters and digits, every other byte a token of its own."""
    return _TOKEN.findall(line)


_LOWER = bytes.maketrans(b"ABCDEFGHIJKLMNOPQRSTUVWXYZ", b"abcdefghijklmnopqrstuvwxyz")


def lower(token):
    return token.translate(_LOWER)


# ---------------------------------------------------------------- dictionary


def entry_of(line):
    """(English part, Japanese part) of a dictionary line (CRs already dropped), or None.

    A line without a colon is no entry.  The English part ends at the first
    colon; the Japanese part is the rest with any further colon left out.
    """
    colon = line.find(b":")
    if colon < 0:
        return None
    return line[:colon], line[colon + 1 :].replace(b":", b"")


def scanned_lines(dic, start, end=None):
    """The dictionary lines that the converter compares in a range that starts at `start`.

    The scan reads from physical offset `start` (possibly inside a line) and
    ends after the first line whose end, the offset just behind its LF, is at
    or behind `end`, or at the end of the text when `end` is None; a last line
    without a line end (before the physical end or the first Ctrl-Z) is
    compared too.  Nothing behind the first Ctrl-Z is ever read.  Yields the
    lines with their CRs dropped.
    """
    stop = text_end(dic)
    p = start
    while p < stop:
        lf = dic.find(b"\n", p, stop)
        if lf < 0:
            yield dic[p:stop].replace(b"\r", b"")
            return
        yield dic[p:lf].replace(b"\r", b"")
        if end is not None and lf + 1 >= end:
            return
        p = lf + 1


def first_entries(lines):
    """The map English part -> Japanese part of some lines, the first entry of a word winning."""
    table = {}
    for line in lines:
        e = entry_of(line)
        if e is not None and e[0] not in table:
            table[e[0]] = e[1]
    return table


def letter_tables(dic, slots):
    """For each letter a..z, the entries of its section (from its slot up to the next one)."""
    return [first_entries(scanned_lines(dic, slots[k], slots[k + 1])) for k in range(26)]


def tail_table(dic, slots):
    """The entries of the tail: the lines from slot 26, wherever it points, to the end of the text.

    A word whose section has no entry is taken from here.
    """
    return first_entries(scanned_lines(dic, slots[26]))


def convert_line(line, tables, tail):
    out = []
    for tok in divide(line):
        word = lower(tok)
        first = word[0]
        if 0x61 <= first <= 0x7A:
            found = tables[first - 0x61].get(word)
            if found is None:
                found = tail.get(word)
            out.append(tok if found is None else found)
        else:
            out.append(tok)
    return b"".join(out)


def is_utf8(text):
    """A text is UTF-8 when what a reader sees of it is valid UTF-8 with a byte from 0x80 on."""
    readable = text[: text_end(text)]
    if all(b < 0x80 for b in readable):
        return False
    try:
        readable.decode("utf-8", "strict")
    except UnicodeDecodeError:
        return False
    return True


def first_line_end_is_crlf(text):
    readable = text[: text_end(text)]
    lf = readable.find(b"\n")
    return lf > 0 and readable[lf - 1] == 0x0D


def sjis_to_utf8(data):
    """Shift-JIS (code page 932) to UTF-8, each byte sequence without a character one '?'.

    A lead byte takes the byte behind it with it, whether the pair is a character or not.
    """
    out = bytearray()
    i = 0
    while i < len(data):
        b = data[i]
        if b < 0x80:
            out.append(b)
            i += 1
        elif 0xA1 <= b <= 0xDF:
            out += bytes([b]).decode("cp932").encode()
            i += 1
        elif (0x81 <= b <= 0x9F or 0xE0 <= b <= 0xFC) and i + 1 < len(data):
            try:
                out += data[i : i + 2].decode("cp932").encode()
            except UnicodeDecodeError:
                out += b"?"
            i += 2
        else:
            out += b"?"
            i += 1
    return bytes(out)


def convert(text, dic, slots):
    """The output file of the converter: one line per text line.

    A Shift-JIS (or ASCII) text gives CR LF lines. A UTF-8 text gives UTF-8:
    the renderings converted, the line ends as the text's first one is.
    """
    tables, tail = letter_tables(dic, slots), tail_table(dic, slots)
    end = b"\r\n"
    if is_utf8(text):
        tables = [{w: sjis_to_utf8(j) for w, j in t.items()} for t in tables]
        tail = {w: sjis_to_utf8(j) for w, j in tail.items()}
        end = b"\r\n" if first_line_end_is_crlf(text) else b"\n"
    return b"".join(convert_line(line, tables, tail) + end for line in load_lines(text))


# ---------------------------------------------------------------- index


_SPACE = b" \t\n\v\f\r"


def parse_index(data):
    """The 27 slots of an index file, or None when it is malformed.

    The index is a DOS text file holding 27 decimal numbers in 0..4294967295
    separated by white space; white space around them is allowed.  Anything
    else (fewer numbers, a sign, other characters, a number out of range) is
    malformed.
    """
    fields = dos_text(data).split()
    if len(fields) != SLOTS:
        return None
    slots = []
    for f in fields:
        if not f.isdigit():
            return None
        v = int(f)
        if v > SLOT_MAX:
            return None
        slots.append(v)
    return slots


def build_slots(dic):
    """The 27 slots that the index builder computes for a dictionary.

    The header recogniser runs over the text as read (CR dropped, up to the
    first Ctrl-Z); a header is an upper-case letter directly followed by an
    equals sign and the line end, and its slot is the physical offset behind
    the LF.  A later header of a letter wins.  A letter without a header gets
    the value of the next letter that has one, or slot 26, the physical length
    of the file.
    """
    slots = [None] * SLOTS
    state = 0
    pending = 0
    stop = text_end(dic)
    for pos in range(stop):
        c = dic[pos]
        if c == 0x0D:
            continue
        if 0x41 <= c <= 0x5A:
            pending = c - 0x41
            state = 1
        elif state == 1 and c == 0x3D:
            state = 2
        elif state == 2 and c == 0x0A:
            slots[pending] = pos + 1
            state = 0
        else:
            state = 0
    slots[26] = len(dic)
    for k in range(25, -1, -1):
        if slots[k] is None:
            slots[k] = slots[k + 1]
    return slots


def format_index(slots):
    return b"".join(str(v).encode() + b" " for v in slots)


# ---------------------------------------------------------------- programs


class Result:
    def __init__(self, status, stdout, files):
        self.status = status
        self.stdout = stdout
        self.files = files

    def __repr__(self):
        return "Result(status=%r, stdout=%r, files=%r)" % (self.status, self.stdout, sorted(self.files))


def output_name(arg):
    """The converter's output file: the argument's base name with its extension replaced by .jap.

    The extension starts at the last dot of the base name unless that dot is
    its first character.
    """
    base = arg[arg.rfind("/") + 1 :]
    dot = base.rfind(".")
    if dot > 0:
        base = base[:dot]
    return base + ".jap"


def kvt_paths(kvt_value, kvt_rel):
    """Message paths and file-system keys of the dictionary and the index.

    `kvt_value` is the value of KVT as the program sees it (None when unset);
    `kvt_rel` is the same prefix relative to the working directory.
    """
    prefix = "" if kvt_value is None else kvt_value
    rel = "" if kvt_value is None else kvt_rel
    return (prefix + DIC_NAME, prefix + IDX_NAME, rel + DIC_NAME, rel + IDX_NAME)


def _key(name, cwd):
    """The file-system key of a path name as given on the command line."""
    if cwd and name.startswith(cwd + "/"):
        return name[len(cwd) + 1 :]
    return name[2:] if name.startswith("./") else name


def run_kvt(args, files, kvt_value, kvt_rel, cwd=None):
    """Model of `kvt ARGS` with working directory `files` (whose absolute path is `cwd`)."""
    files = dict(files)
    out = bytearray(BANNER)
    # "--" ends the options; every name behind it is a text, converted in turn.
    names = args[1:] if args[:1] == ["--"] else args
    if not names:
        out += USAGE
        return Result(1, bytes(out), files)
    status = 0
    for number, name in enumerate(names, 1):
        if len(names) > 1:
            out += b"(%d/%d)\n" % (number, len(names))
        bname = name.encode()
        text = files.get(_key(name, cwd))
        if not isinstance(text, bytes):
            out += bname + NOT_OPEN
            status = 1
            continue
        lines = load_lines(text)
        out += count_line(bname, len(lines))
        oname = output_name(name)
        out += OUTPUT_HEAD + oname.encode() + b"\n"
        if files.get(oname) == DIRECTORY:
            out += oname.encode() + NOT_OPEN
            status = 1
            continue
        # A dictionary or an index that cannot be read ends the whole run.
        _, _, dkey, ikey = kvt_paths(kvt_value, kvt_rel)
        if dkey not in files:
            out += DICT_NOT_OPEN
            return Result(1, bytes(out), files)
        if ikey not in files:
            out += INDEX_NOT_OPEN
            return Result(1, bytes(out), files)
        slots = parse_index(files[ikey])
        if slots is None:
            out += INDEX_ERROR
            return Result(1, bytes(out), files)
        out += CONVERTING
        files[oname] = convert(text, files[dkey], slots)
    return Result(status, bytes(out), files)


def run_kvtidx(files, kvt_value, kvt_rel):
    """Model of `kvtidx` with working directory `files`."""
    files = dict(files)
    dpath, ipath, dkey, ikey = kvt_paths(kvt_value, kvt_rel)
    out = bytearray(IDX_BANNER)
    out += IDX_DICT_HEAD + dpath.encode() + b"\n"
    out += IDX_INDEX_HEAD + ipath.encode() + b"\n"
    if dkey not in files:
        out += DICT_NOT_OPEN
        return Result(1, bytes(out), files)
    if files.get(ikey) == DIRECTORY:
        out += INDEX_NOT_OPEN
        return Result(1, bytes(out), files)
    out += IDX_WORKING
    files[ikey] = format_index(build_slots(files[dkey]))
    return Result(0, bytes(out), files)


# ---------------------------------------------------------------- self test


def selftest():
    """Checks of the model against the worked examples of the file formats and rules."""
    ringo = sj("りんご")
    dic = b"A=\r\napple:" + ringo + b"\r\nB=\r\n" + b"".join(bytes([c]) + b"=\r\n" for c in b"CDEFGHIJKLMNOPQRSTUVWXYZ")
    slots = build_slots(dic)
    assert slots[0] == 4 and slots[1] == 22, slots
    assert slots[25] == slots[26] == len(dic)
    assert divide(b"Hello, world.") == [b"Hello", b",", b" ", b"world", b"."]
    assert divide(b"abc123 3rd e-mail") == [b"abc123", b" ", b"3rd", b" ", b"e", b"-", b"mail"]
    assert divide(b"a\x00b") == [b"a", b"\x00", b"b"]
    assert expand_tabs(b"ab\tc") == b"ab  c"
    assert expand_tabs(b"a\t\tb") == b"a       b"
    assert expand_tabs(b"abcd\te") == b"abcd    e"
    assert expand_tabs(b"\tx") == b"    x"
    assert expand_tabs(b"then\tdone") == b"then    done"
    assert load_lines(b"") == []
    assert load_lines(b"a\r\nb") == [b"a", b"b"]
    assert load_lines(b"a\r\n\x1ab\r\n") == [b"a"]
    assert load_lines(b"a\r\r\nb\rc\n") == [b"a", b"bc"]
    assert load_lines(b"\n\n") == [b"", b""]
    assert output_name("notes/Chapter-One.txt") == "Chapter-One.jap"
    assert output_name(".plan") == ".plan.jap"
    assert output_name("letter") == "letter.jap"
    assert output_name("a.b.c") == "a.b.jap"
    text = b"An Apple, APPLE and apples.\n"
    assert convert(text, dic, slots) == b"An " + ringo + b", " + ringo + b" and apples.\r\n"
    # A colon-less line never matches and leaves nothing behind.
    dic2 = b"A=\r\napple\r\n:x\r\nB=\r\n"
    s2 = build_slots(dic2)
    assert convert(b"apple", dic2, s2) == b"apple\r\n"
    # A last line without a line end is still compared; later colons are dropped.
    dic3 = b"Z=\r\nzip:a:b:c"
    assert convert(b"zip", dic3, build_slots(dic3)) == b"abc\r\n"
    # The scan ends after the first unequal line that ends at or behind the next slot.
    dic4 = b"A=\r\nant:1\r\nB=\r\nant:2\r\n"
    s4 = build_slots(dic4)
    assert convert(b"ant", dic4, s4) == b"1\r\n"
    s4[0] = s4[1]
    assert convert(b"ant", dic4, s4) == b"2\r\n"
    # The tail: behind slot 26 to the end of the text, read only for a word its section lacks.
    body = b"A=\r\n#nt:old\r\napple:1\r\n" + b"".join(bytes([c]) + b"=\r\n" for c in b"BCDEFGHIJKLMNOPQRSTUVWXYZ")
    s5 = build_slots(body)
    tail = b"bee:2\r\nant:3\r\napple:4\r\nant:5\r\nzoo:6"
    assert convert(b"ant apple bee zoo", body + tail, s5) == b"3 1 2 6\r\n"
    s5[26] += 2  # inside "bee:2": the tail starts with "e:2"
    assert convert(b"bee e", body + tail, s5) == b"bee 2\r\n"
    s5[26] = len(body + tail) + 5
    assert convert(b"ant bee", body + tail, s5) == b"ant bee\r\n"
    assert convert(b"ant zoo", body + b"ant:3\x1azoo:6\r\n", build_slots(body)) == b"3 zoo\r\n"
    assert parse_index(format_index(slots)) == slots
    assert parse_index(b"1 2 3") is None
    assert parse_index(b" ".join([b"4294967296"] * 27)) is None
    assert parse_index(b" ".join([b"4294967295"] * 27)) == [SLOT_MAX] * 27
    assert parse_index(b"\r\n".join([b"0"] * 27) + b"\r\n\x1a") == [0] * 27
    files = {"in.txt": text, "-in.txt": text, "KVT.DIC": dic, "KVT.IDX": format_index(slots)}
    r = run_kvt(["in.txt"], files, "/d/", "")
    assert r.status == 0 and "in.jap" in r.files, r
    assert r.stdout == BANNER + sj(" 読込みファイル　=  in.txt ( 1  行 )\n 出力ファイル　　=  in.jap\n変換処理中!!\n")
    assert run_kvt(["--", "-in.txt"], files, "/d/", "").files["-in.jap"] == r.files["in.jap"]
    assert run_kvt(["--"], files, "/d/", "").stdout == BANNER + USAGE
    r = run_kvt(["in.txt"], {"in.txt": text, "KVT.DIC": dic, "KVT.IDX": b"1 2"}, "/d/", "")
    assert r.status == 1 and r.stdout.endswith(INDEX_ERROR) and "in.jap" not in r.files
    r = run_kvtidx({"KVT.DIC": b"A=\r\n"}, None, "")
    assert r.files["KVT.IDX"] == (b"4 " * 26) + b"4 "
    print("model self-test passed")


if __name__ == "__main__":
    selftest()
