"""Reference model of what `kvt` and `kvtidx` do, as seen from outside.

The model is written from the file formats and the rules of the tool set, not
from the C++ code, so that a differential run can catch faults in either.
Everything is bytes: texts, dictionaries and messages are Shift-JIS, and under
the C locale with standard output not a terminal the messages reach standard
output unchanged, without progress count and without control sequences.

Besides the replacement, the model writes the formats bracket, interlinear
and tsv byte for byte; of an html page it knows the structure and the text
(PageCheck).

A run is modelled on a small file system: a dict that maps paths relative to
the working directory to file contents.  The result gives the exit status, the
standard output and the complete file system after the run.
"""

import re
import unicodedata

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


def expand_tabs(line, utf8=False):
    """A tab advances to the next multiple of 4 columns, on every line.

    Every byte is one column; in a UTF-8 text every character is (its
    continuation bytes take none).
    """
    out = bytearray()
    column = 0
    for b in line:
        if b == 9:
            spaces = TAB_WIDTH - column % TAB_WIDTH
            out += b" " * spaces
            column += spaces
        else:
            out.append(b)
            column += 0 if utf8 and b & 0xC0 == 0x80 else 1
            if utf8 and out.endswith(b"\xef\xbb\xbf"):
                column -= 1  # a byte order mark takes no column
    return bytes(out)


def load_lines(data, utf8=False):
    """The lines of a text file without their line ends, tabs expanded.

    A last line without a newline is a line like the others; a NUL is an ordinary byte.
    """
    text = dos_text(data)
    if not text:
        return []
    parts = text.split(b"\n")
    if parts[-1] == b"":
        parts.pop()
    return [expand_tabs(p, utf8) for p in parts]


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


def letter_beyond_ascii(ch):
    """A letter an English word may hold beyond ASCII: accented Latin, combining accents, Greek, Cyrillic."""
    cp = ord(ch)
    if 0xC0 <= cp <= 0x24F:
        return cp not in (0xD7, 0xF7)
    return 0x300 <= cp <= 0x36F or 0x370 <= cp <= 0x52F or 0x1E00 <= cp <= 0x1EFF


def part_of_longer_word(line, start, end):
    """In a UTF-8 line: the ASCII run line[start:end] has such a letter right before or after it."""
    before = line[:start].decode("utf-8", "replace")[-1:]
    after = line[end:].decode("utf-8", "replace")[:1]
    return any(ch and letter_beyond_ascii(ch) for ch in (before, after))


def utf8_tokens(line, utf8):
    """(token, looked up) for the tokens of a line; in a UTF-8 line résumé holds no word."""
    at = 0
    for tok in divide(line):
        start, at = at, at + len(tok)
        yield tok, not (utf8 and tok[0] < 0x80 and part_of_longer_word(line, start, at))


def convert_line(line, tables, tail, utf8=False):
    out = []
    for tok, word_like in utf8_tokens(line, utf8):
        word = lower(tok)
        first = word[0]
        if 0x61 <= first <= 0x7A and word_like:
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
    utf8 = is_utf8(text)
    return b"".join(convert_line(line, tables, tail, utf8) + end for line in load_lines(text, utf8))


# ---------------------------------------------------------------- formats

# The output file's extension of each format.
EXTENSIONS = {"replace": ".jap", "bracket": ".jap", "interlinear": ".jap", "tsv": ".tsv", "html": ".html"}
FORMATS = ("bracket", "interlinear", "tsv", "html")


def is_sjis_lead(c):
    return 0x81 <= c <= 0x9F or 0xE0 <= c <= 0xFC


def is_sjis_trail(c):
    return 0x40 <= c <= 0xFC and c != 0x7F


def char_width(ch):
    """Columns of a character: East Asian wide or full-width two, a combining mark none, any other one."""
    if unicodedata.category(ch) in ("Mn", "Me"):
        return 0
    return 2 if unicodedata.east_asian_width(ch) in ("W", "F") else 1


def display_width(data, utf8):
    """Columns of bytes: in Shift-JIS a lead byte and the byte behind it two, any other byte one."""
    if utf8:
        return sum(char_width(ch) for ch in data.decode("utf-8", "replace"))
    cols = i = 0
    while i < len(data):
        if is_sjis_lead(data[i]) and i + 1 < len(data):
            cols, i = cols + 2, i + 2
        else:
            cols, i = cols + 1, i + 1
    return cols


def look_up(tok, tables, tail):
    """The rendering of a word token, or None when the dictionary lacks it."""
    word = lower(tok)
    found = tables[word[0] - 0x61].get(word)
    return tail.get(word) if found is None else found


def gloss_items(line, utf8, tables, tail):
    """The tokens of a line as the gloss formats see them.

    ("word", token, column, rendering or None) for a word token, whose first
    byte is a letter; one that begins on the second byte of a Shift-JIS
    double-byte character (a lead byte takes whatever byte follows it) gives
    that byte to the character, and the rest is the word. ("other", bytes) for
    everything else.  Columns count from 0.
    """
    items = []
    cols = 0
    lead = False  # Shift-JIS: the bytes so far end with a lead byte
    wide = b""  # UTF-8: the non-ASCII bytes since the last ASCII token
    for tok, word_like in utf8_tokens(line, utf8):
        c = tok[0]
        if utf8 and c >= 0x80:
            wide += tok
            items.append(("other", tok))
            continue
        if wide:
            cols += display_width(wide, True)
            wide = b""
        is_letter = lambda b: 0x41 <= b <= 0x5A or 0x61 <= b <= 0x7A
        if is_letter(c) and lead:
            # The first byte completes the character; the rest is a word of its own.
            items.append(("other", tok[:1]))
            lead, cols = False, cols + 2
            rest = tok[1:]
            if rest and is_letter(rest[0]):
                items.append(("word", rest, cols, look_up(rest, tables, tail)))
            elif rest:
                items.append(("other", rest))
            cols += len(rest)
            continue
        if is_letter(c) and word_like:
            items.append(("word", tok, cols, look_up(tok, tables, tail)))
        else:
            items.append(("other", tok))
        if utf8:
            cols += len(tok)
            continue
        for b in tok:
            if lead:
                lead, cols = False, cols + 2
            elif is_sjis_lead(b):
                lead = True
            else:
                cols += 1
    return items


def bracket_line(items):
    out = bytearray()
    for it in items:
        out += it[1]
        if it[0] == "word" and it[3]:
            out += b"(" + it[3] + b")"
    return bytes(out)


def interlinear_rows(items, utf8, width=80):
    """The pairs of lines of a text line: each rendering starts in its word's column in both lines.

    A rendering wider than the room pushes the next glossed word right, one
    blank beyond it, the blanks going into the last blank run since the last
    glossed word (else in front of the word). A run of non-blank text that
    would reach beyond width in either line begins the next pair, the blank
    run in front of it dropped; alone on its pair it may reach beyond.
    """
    pieces = []  # [kind, bytes, rendering]: "blank", "text" or "unit"
    for it in items:
        if it[0] == "word" and it[3]:
            pieces.append(["unit", bytes(it[1]), it[3].replace(b"\t", b" ")])
            continue
        for run in re.findall(rb"[ \t]+|[^ \t]+", it[1]):
            kind = "blank" if run[:1] in (b" ", b"\t") else "text"
            if pieces and pieces[-1][0] == kind:
                pieces[-1][1] += run
            else:
                pieces.append([kind, run, None])
    rows = []
    row = dict(text=b"", gloss=b"", col=0, end=0, glossed=False, pad=None, filled=False)

    def place(row, blanks, chunk):
        row = dict(row)
        for b in blanks:
            step = TAB_WIDTH - row["col"] % TAB_WIDTH if b == 9 else 1
            row["text"] += b" " * step
            row["col"] += step
        if blanks:
            row["pad"] = len(row["text"])
        for kind, text, rendering in chunk:
            if kind == "unit":
                start = max(row["col"], row["end"] + 1 if row["glossed"] else 0)
                at = len(row["text"]) if row["pad"] is None else row["pad"]
                row["text"] = row["text"][:at] + b" " * (start - row["col"]) + row["text"][at:]
                row["gloss"] += b" " * (start - row["end"]) + rendering
                row.update(col=start, end=start + display_width(rendering, utf8), glossed=True)
            row["text"] += text
            row["col"] += display_width(text, utf8)
            row["filled"] = True
            if kind == "unit":
                row["pad"] = None
        return row

    blanks, i = b"", 0
    while i < len(pieces):
        if pieces[i][0] == "blank":
            blanks, i = pieces[i][1], i + 1
            continue
        j = i
        while j < len(pieces) and pieces[j][0] != "blank":
            j += 1
        tried = place(row, blanks, pieces[i:j])
        if width and max(tried["col"], tried["end"]) > width and row["filled"]:
            rows.append((row["text"], row["gloss"]))
            tried = place(dict(text=b"", gloss=b"", col=0, end=0, glossed=False, pad=None, filled=False),
                          b"", pieces[i:j])
        row, blanks, i = tried, b"", j
    row = place(row, blanks, [])
    rows.append((row["text"], row["gloss"]))
    return rows


def with_thousands(n):
    return "{:,}".format(n)


def figures(items):
    words = [it for it in items if it[0] == "word"]
    found = sum(1 for it in words if it[3] is not None)
    unknown = len({lower(it[1]) for it in words if it[3] is None})
    if not words:
        return "no words to look up"
    share = found * 100.0 / len(words)
    return "%s of %s word tokens found (%.1f %%); %s distinct %s unknown" % (
        with_thousands(found),
        with_thousands(len(words)),
        share,
        with_thousands(unknown),
        "word" if unknown == 1 else "words",
    )


def _picture(c):
    return "\u2421" if c == 0x7F else chr(0x2400 + c)


def page_text(data, utf8):
    """What a page shows of bytes of the text or of a rendering (already UTF-8 in a UTF-8 text).

    Control bytes but the tab show as their pictures (ESC as U+241B).  In
    Shift-JIS a lead byte and a trail byte are one character ('?' when the
    table has none), a lead byte without a trail byte is U+FFFD and the byte
    behind it stands alone; a byte that is no character is '?'.
    """
    if utf8:
        return "".join(_picture(ord(ch)) if ord(ch) < 0x20 and ch != "\t" or ch == "\x7f" else ch
                       for ch in data.decode("utf-8", "replace"))
    out = []
    i = 0
    while i < len(data):
        c = data[i]
        if is_sjis_lead(c):
            if i + 1 < len(data) and is_sjis_trail(data[i + 1]):
                try:
                    out.append(data[i : i + 2].decode("cp932"))
                except UnicodeDecodeError:
                    out.append("?")
                i += 2
                continue
            out.append("\ufffd")
        elif c < 0x20 and c != 9 or c == 0x7F:
            out.append(_picture(c))
        elif c < 0x80:
            out.append(chr(c))
        elif 0xA1 <= c <= 0xDF:
            out.append(bytes([c]).decode("cp932"))
        else:
            out.append("?")
        i += 1
    return "".join(out)


_PAGE_TAG = re.compile(r"(<[^<>]*>)")
_PAGE_BLOCK = re.compile(r'<div style="contain-intrinsic-block-size:auto [0-9]+\.[0-9]em">')
_PAGE_REF = re.compile(r"&(?:(amp|lt|gt|quot|apos)|#x([0-9A-Fa-f]{1,6})|#([0-9]{1,7}));")
_NAMED = {"amp": "&", "lt": "<", "gt": ">", "quot": '"', "apos": "'"}


def decode_refs(s):
    """The text of a page's text with its character references decoded; None when a bare '&' stands in it."""
    if "&" in _PAGE_REF.sub("", s):
        return None

    def one(m):
        if m.group(1):
            return _NAMED[m.group(1)]
        return chr(int(m.group(2), 16) if m.group(2) else int(m.group(3)))

    return _PAGE_REF.sub(one, s)


def _first_difference(want, got):
    n = next((i for i, (a, b) in enumerate(zip(want, got)) if a != b), min(len(want), len(got)))
    return "at character %d: expected %r, got %r" % (n, want[max(0, n - 30) : n + 30], got[max(0, n - 30) : n + 30])


class PageCheck:
    """What the model knows of an html page: checked by structure, not byte by byte.

    The page is valid UTF-8 and opens with <!DOCTYPE html>; its lines end as
    `eol`; its title and heading show the text's name; it holds the figures
    line; the text of its <main>, tags taken out, references decoded and the
    renderings left out, is the text's lines; each <ruby>word<rt>rendering</ruby>
    is a found word with its rendering, each <mark>word</mark> a word the
    dictionary lacks, in the text's order.
    """

    def __init__(self, title, eol, text, rubies, marks, summary):
        self.title, self.eol, self.text, self.rubies, self.marks, self.summary = title, eol, text, rubies, marks, summary

    def __eq__(self, other):
        return isinstance(other, PageCheck) and vars(self) == vars(other)

    def with_title(self, title):
        return PageCheck(title, self.eol, self.text, self.rubies, self.marks, self.summary)

    def describe(self):
        return ("title %r\nline end %r\nfigures %s\nrubies %r\nmarks %r\ntext:\n%s" % (
            self.title, self.eol, self.summary, self.rubies, self.marks, self.text)).encode()

    def problems(self, page):
        try:
            doc = page.decode("utf-8")
        except UnicodeDecodeError as e:
            return ["not valid UTF-8 at byte %d: %r" % (e.start, page[max(0, e.start - 30) : e.start + 30])]
        out = []
        eol = self.eol
        if not doc.startswith("<!DOCTYPE html>" + eol):
            out.append("does not open with <!DOCTYPE html> and %r: %r" % (eol, doc[:40]))
        if "\r" in doc.replace(eol, "") or (eol == "\r\n" and "\n" in doc.replace(eol, "")):
            out.append("a line end that is not %r" % eol)
        if not doc.endswith(eol):
            out.append("the last line has no line end")
        for open_, close in (("<title>", "</title>"), ("<h1>", "</h1>")):
            a = doc.find(open_)
            b = doc.find(close, a)
            if a < 0 or b < 0:
                out.append("no %s...%s" % (open_, close))
            elif self.title is not None and decode_refs(doc[a + len(open_) : b]) != self.title:
                out.append("%s shows %r, not %r" % (open_, doc[a + len(open_) : b], self.title))
        figures_at = doc.find('<p class="figures">%s</p>' % self.summary)
        a, b = doc.find("<main>"), doc.rfind("</main>")
        if figures_at < 0:
            at = doc.find('<p class="figures">')
            out.append("figures line %r, expected %r" % (doc[at : doc.find("</p>", at) + 4] if at >= 0 else None, self.summary))
        if a < 0 or b < a or doc.count("<main>") != 1:
            return out + ["no single <main>...</main>"]
        if figures_at > a:
            out.append("the figures line stands behind <main>")
        text, rubies, marks = [], [], []
        state, word, rendering = "text", "", ""
        divs = []  # the divs open: "block", then "pre" inside one
        at_line_start = True  # the text so far ends with a line end
        for n, piece in enumerate(_PAGE_TAG.split(doc[a + len("<main>") : b])):
            if n % 2 == 0 and piece and not divs:
                out.append("text outside a block: %r" % piece[:80])
            if n % 2 == 1 and state == "text" and (_PAGE_BLOCK.fullmatch(piece) or piece == '<div class="pre">' or piece == "</div>"):
                # Blocks hold whole lines of the text, and a block a run of preformatted lines.
                kind = "block" if piece.startswith("<div style") else "pre" if piece.startswith("<div") else None
                if kind and (divs != ([] if kind == "block" else ["block"]) or not at_line_start):
                    out.append("%s where %r was open, %s a line's start" % (piece, divs, "at" if at_line_start else "not at"))
                    break
                if not kind and not divs:
                    out.append("</div> with no div open")
                    break
                divs = divs + [kind] if kind else divs[:-1]
                continue
            if n % 2 == 0:
                plain = decode_refs(piece)
                if plain is None:
                    out.append("a bare '&' in the text: %r" % piece[:80])
                    plain = piece
                if "<" in piece or ">" in piece:
                    out.append("a bare '<' or '>' in the text: %r" % piece[:80])
                if state == "rt":
                    rendering += plain
                else:
                    text.append(plain)
                    at_line_start = plain.endswith("\n") if plain else at_line_start
                    if state != "text":
                        word += plain
                continue
            step = {("text", "<ruby>"): "base", ("base", "<rt>"): "rt", ("rt", "</ruby>"): "text",
                    ("text", "<mark>"): "mark", ("mark", "</mark>"): "text"}.get((state, piece))
            if step is None:
                out.append("tag %s where %s was open" % (piece, state))
                break
            if piece == "</ruby>":
                rubies.append((word, rendering))
                word, rendering = "", ""
            elif piece == "</mark>":
                marks.append(word)
                word = ""
            state = step
        text = "".join(text)
        if state != "text":
            out.append("<main> ends inside a %s" % state)
        if divs:
            out.append("<main> ends inside %r" % divs)
        if text != self.text:
            out.append("the text of <main> differs " + _first_difference(self.text, text))
        for what, want, got in (("ruby", self.rubies, rubies), ("mark", self.marks, marks)):
            if want != got:
                n = next((i for i, (x, y) in enumerate(zip(want, got)) if x != y), min(len(want), len(got)))
                out.append("%s %d: expected %r, got %r (%d expected, %d found)" % (
                    what, n, want[n] if n < len(want) else None, got[n] if n < len(got) else None, len(want), len(got)))
        return out


def convert_format(fmt, text, dic, slots, name):
    """The output of a format other than replace: bytes, or a PageCheck for html.

    The lines, the renderings and the line ends are those of the replacement
    (a UTF-8 text in UTF-8, renderings converted); every text line ends with
    a line end, the last one too.
    """
    tables, tail = letter_tables(dic, slots), tail_table(dic, slots)
    end = b"\r\n"
    utf8 = is_utf8(text)
    if utf8:
        tables = [{w: sjis_to_utf8(j) for w, j in t.items()} for t in tables]
        tail = {w: sjis_to_utf8(j) for w, j in tail.items()}
        end = b"\r\n" if first_line_end_is_crlf(text) else b"\n"
    if fmt == "html":
        # A page is UTF-8, so its line ends are the text's own, as in any UTF-8 output.
        end = b"\r\n" if first_line_end_is_crlf(text) else b"\n"
    lines = [gloss_items(line, utf8, tables, tail) for line in load_lines(text, utf8)]
    if fmt == "bracket":
        return b"".join(bracket_line(items) + end for items in lines)
    if fmt == "interlinear":
        return b"".join(text + end + gloss + end for items in lines for text, gloss in interlinear_rows(items, utf8))
    if fmt == "tsv":
        out = bytearray(b"line\tcolumn\tword\trendering\tknown" + end)
        for number, items in enumerate(lines, 1):
            for it in items:
                if it[0] == "word":
                    rendering = (it[3] or b"").replace(b"\t", b" ")
                    out += b"%d\t%d\t%s\t%s\t%s" % (number, it[2] + 1, it[1], rendering, end)
        return bytes(out)
    assert fmt == "html", fmt
    eol = end.decode()
    try:
        title = name.encode().decode("utf-8")
    except UnicodeError:
        title = None
    body = "".join(page_text(b"".join(it[1] for it in items), utf8) + eol for items in lines)
    words = [it for items in lines for it in items if it[0] == "word"]
    rubies = [(it[1].decode(), page_text(it[3], utf8)) for it in words if it[3]]
    marks = [it[1].decode() for it in words if it[3] is None]
    return PageCheck(title, eol, body, rubies, marks, figures([it for items in lines for it in items]))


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


def output_name(arg, fmt="replace"):
    """The converter's output file: the argument's base name with its extension replaced.

    The extension starts at the last dot of the base name unless that dot is
    its first character; the new one is the format's (.jap, .tsv, .html).
    """
    base = arg[arg.rfind("/") + 1 :]
    dot = base.rfind(".")
    if dot > 0:
        base = base[:dot]
    return base + EXTENSIONS[fmt]


def split_args(args):
    """(format, text names) of the converter's arguments: --format=X options, then "--", then names."""
    fmt = "replace"
    i = 0
    while i < len(args) and args[i].startswith("--format="):
        fmt = args[i][len("--format=") :]
        i += 1
    if args[i : i + 1] == ["--"]:
        i += 1
    return fmt, args[i:]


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
    fmt, names = split_args(args)
    if not names:
        out += USAGE
        return Result(1, bytes(out), files)
    status = 0
    # With an option the run spares its texts: no output replaces one. Two
    # texts never share an output.
    plain = len(args) == len(names) + (1 if args[:1] == ["--"] else 0)
    onames = [output_name(name, fmt) for name in names]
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
        oname = output_name(name, fmt)
        out += OUTPUT_HEAD + oname.encode() + b"\n"
        if (not plain and _key(name, cwd) == oname) or oname in onames[: number - 1]:
            out += oname.encode() + NOT_OPEN
            status = 1
            continue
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
        if fmt == "replace":
            files[oname] = convert(text, files[dkey], slots)
        else:
            files[oname] = convert_format(fmt, text, files[dkey], slots, name)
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
    _selftest_formats()
    print("model self-test passed")


def _selftest_formats():
    """The formats' worked examples: each a text, its output in UTF-8, its encoding (u8: UTF-8)."""
    words = {"morning": "朝", "sun": "太陽", "an": "ひとつ", "of": "", "tab": "x\ty", "lt": "<&>"}
    dic = b"".join(
        bytes([c]) + b"=\r\n" + b"".join(w.encode() + b":" + sj(j) + b"\r\n" for w, j in sorted(words.items()) if w[0] == chr(c + 32))
        for c in range(0x41, 0x5B)
    )
    slots = build_slots(dic)

    def out(fmt, text, u8):
        got = convert_format(fmt, text.encode() if u8 else sj(text), dic, slots, "t.txt")
        return got if fmt == "html" else got.decode("utf-8" if u8 else "cp932")

    head = "line\tcolumn\tword\trendering\tknown"
    cases = [
        ("bracket", "The morning sun(s).\n", False, "The morning(朝) sun(太陽)(s).\r\n"),
        # A dropped word stands alone; "3an" begins with a digit; the token "An" begins
        # inside 、 (0x81 0x41): its "A" belongs to the character, "n" is a word.
        ("bracket", "Morning of 3an 、n 、an\n", False, "Morning(朝) of 3an 、n 、an(ひとつ)\r\n"),
        ("interlinear", "an an an", False, "an     an     an\r\nひとつ ひとつ ひとつ\r\n"),
        ("interlinear", "日本の sun\n\ntab sun\n", True, "日本の sun\n       太陽\n\n\ntab sun\nx y 太陽\n"),
        ("interlinear", "日本の sun\n", False, "日本の sun\r\n       太陽\r\n"),
        ("tsv", "The sun.\r\n日本 e\u0301 sun\n", True, head + "\r\n1\t1\tThe\t\t\r\n1\t5\tsun\t太陽\t\r\n"
         "2\t8\tsun\t太陽\t\r\n"),  # e with a combining accent is no word e
        ("tsv", "、n of\n\ntab", False, head + "\r\n1\t3\tn\t\t\r\n1\t5\tof\t\t\r\n3\t1\ttab\tx y\t\r\n"),
    ]
    for fmt, text, u8, want in cases:
        got = out(fmt, text, u8)
        assert got == want, (fmt, text, got)
    page = out("html", "The morning sun(s) \x1b lt.\nof\n", False)
    assert page.summary == "4 of 6 word tokens found (66.7 %); 2 distinct words unknown", page.summary
    assert page.rubies == [("morning", "朝"), ("sun", "太陽"), ("lt", "<&>")] and page.marks == ["The", "s"]
    body = ('<div style="contain-intrinsic-block-size:auto 4.8em"><mark>The</mark> <ruby>morning<rt>朝</ruby> '
            "<ruby>sun<rt>太陽</ruby>(<mark>s</mark>) &#x241B; <ruby>lt<rt>&lt;&amp;&gt;</ruby>.\nof\n</div>")
    # A page has the text's own line ends, here LF.
    doc = ("<!DOCTYPE html>\n<title>t.txt</title><h1>t.txt</h1>\n<p class=\"figures\">%s</p>\n<main>%s</main>\n"
           % (page.summary, body))
    assert page.problems(doc.encode()) == [], page.problems(doc.encode())
    for wrong in ("<rt>太陽", "<rt>太陰"), ("of\n", "off\n"), ("&#x241B;", "\x1b"), ("<mark>s</mark>", "s"), ("\n</div>", "</div>\n"), ("of\n", '<div class="pre">of\n'):
        assert page.problems(doc.replace(*wrong).encode()), wrong
    assert page_text(b"\x81<\x81A\x85\x40\xa0\xb1\x81", False) == "\ufffd<\u3001??\uff71\ufffd"
    assert figures([("word", b"The", 0, None), ("word", b"THE", 4, None)]).endswith("; 1 distinct word unknown")


if __name__ == "__main__":
    selftest()
