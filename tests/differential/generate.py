"""Random but nasty cases for the differential run of `kvt` and `kvtidx`.

A case is a recipe rather than a heap of bytes, so that a failing case can be
shrunk: the text and the dictionary are lists of pieces (lines with their line
ends), and the index is described in terms of the slots that the dictionary
gives, so that it follows the dictionary when lines are taken out of it.

Case fields:
  prog        "kvt" or "kvtidx"
  kvt_mode    "dir" (KVT is the run directory and "/"), "unset", "prefix"
              (KVT is the run directory and "/p_", so the files are p_KVT.DIC...),
              or "deep" (a long subdirectory of the run directory)
  args        the converter's arguments: in a quarter of the cases a
              --format=bracket|interlinear|tsv|html option first
  text_name   path of the input text in the run directory ("@/" stands for the
              run directory itself, as in an absolute argument), or None
  text        list of byte pieces of the input text
  dict        list of byte pieces of the dictionary, or None for no dictionary
  tail        list of byte pieces appended to the dictionary after its index was
              made, as the viewer appends: the tail behind slot 26
  index       None (no index file), ("raw", bytes), ("dir",) (a directory in its
              place), or ("slots", ops, layout): the slots of the dictionary
              without its tail, changed by ops and written out as layout says
  pre_output  what already stands at the output's name (bytes or
              model.DIRECTORY), or None
  tags        words that say what is special about the case
"""

import random
import re

import model

SJ = model.sj

# Words of the test vocabulary; a few share prefixes, a few hold digits.
VOCAB = (
    "a an and ant apple apples are as at b2b be book books but by can cat code "
    "day do dog done each end eye far fish for go good he her i if in is it "
    "jam job just kid king know left like long me mp3 my name new no not of on "
    "or out page pen queen quick quiet run read see she so the then they this "
    "to up us very view was we what x xray yes you young zebra zero zip zone"
).split()

JAPANESE = [
    SJ(s)
    for s in (
        "りんご",
        "本",
        "走る",
        "猫",
        "犬",
        "ソフト",  # second byte of ソ is a backslash
        "表示",  # second byte of 表 is a backslash
        "能力",
        "アイウ",  # second bytes are upper-case ASCII letters
        "ﾃｷｽﾄ",
        "日本語",
        "　",
        "ー",
        "の",
        "です",
        "赤い",
    )
] + [b"x", b"ABC", b"word", b" ", b"1", b"\\"]

PUNCT = b" ,.;:!?'\"()-_/\\[]{}<>@#$%^&*~`|+={}\x7f"

LINE_ENDS = [b"\r\n"] * 12 + [b"\n", b"\r\r\n", b"\n\r", b"\r\n\r"]


def _case_word(rng, word):
    style = rng.random()
    if style < 0.55:
        return word
    if style < 0.75:
        return word[:1].upper() + word[1:]
    if style < 0.85:
        return word.upper()
    return "".join(c.upper() if rng.random() < 0.5 else c for c in word)


def _random_word(rng, n=None):
    n = n or rng.randint(1, 9)
    letters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"
    return "".join(rng.choice(letters) for _ in range(n))


def _japanese(rng):
    r = rng.random()
    if r < 0.06:
        return b""
    if r < 0.1:
        return rng.choice(JAPANESE) + b":" + rng.choice(JAPANESE)  # a line with several colons
    if r < 0.12:
        return b"a:b::c:"
    if r < 0.14:
        return SJ("ア=")  # ends with an upper-case byte and '=': the builder takes it for a header
    if r < 0.16:
        return rng.choice(JAPANESE) + b"\x00" + rng.choice(JAPANESE)
    if r < 0.21:
        return rng.choice(JAPANESE) * rng.randint(60, 200)  # longer than any fixed line buffer
    if r < 0.24:
        return bytes(rng.choice([rng.randint(0x81, 0x9F), rng.randint(0xE0, 0xFC)]) for _ in range(1)) + bytes(
            [rng.randint(0x40, 0xFC)]
        )
    return b"".join(rng.choice(JAPANESE) for _ in range(rng.randint(1, 3)))


def _token(rng, vocab, long_words, hot):
    r = rng.random()
    if r < 0.45:
        pool = hot if hot and rng.random() < 0.3 else vocab
        return _case_word(rng, rng.choice(pool)).encode()
    if r < 0.55:
        return _random_word(rng).encode()
    if r < 0.6:
        return (rng.choice("0123456789") + rng.choice(vocab)).encode()  # never looked up
    if r < 0.63:
        return (rng.choice(vocab) + rng.choice("0123456789")).encode()
    if r < 0.8:
        return b" " * rng.randint(1, 3)
    if r < 0.86:
        return bytes([rng.choice(PUNCT)])
    if r < 0.9:
        return b"\t" * rng.randint(1, 2)
    if r < 0.92:
        return b"\x00"
    if r < 0.96:
        return rng.choice(JAPANESE[:12])
    if r < 0.972:
        return bytes([rng.randint(0x80, 0xFF)])
    if r < 0.975:
        # A lead byte right before a word: the word's first letter is the character's second byte.
        return bytes([rng.choice([0x81, 0x83, 0x88, 0x9F, 0xE0, 0xFC])]) + _case_word(rng, rng.choice(vocab)).encode()
    if r < 0.985:
        return bytes([rng.choice([1, 2, 7, 8, 11, 12, 27, 31])])
    if r < 0.99:
        return b"\r"  # a stray CR, dropped on reading
    if long_words:
        return rng.choice(["a" * rng.randint(80, 600), _random_word(rng, rng.randint(200, 400)), "Q" * 300]).encode()
    return rng.choice(vocab).encode()


def gen_text(rng, vocab, tags, hot=()):
    """Pieces of an input text: lines with their line ends."""
    long_lines = rng.random() < 0.08
    long_words = rng.random() < 0.1
    if long_lines:
        tags.append("long-lines")
    if long_words:
        tags.append("long-words")
    if rng.random() < 0.003:
        tags.append("many-lines")  # more lines than a 16-bit count holds
        return [rng.choice(vocab).encode() + b"\r\n" for _ in range(70000)]
    n = rng.choice([0, 1, 2, 3, 5, 8, 12, 20]) if rng.random() < 0.9 else rng.randint(30, 80)
    if n == 0:
        tags.append("empty-text")
    crlf_only = rng.random() < 0.5
    pieces = []
    for _ in range(n):
        if long_lines and rng.random() < 0.3:
            count = rng.randint(300, 2500)
        else:
            count = rng.choice([0, 1, 3, 6, 10, 20])
        line = b"".join(_token(rng, vocab, long_words, hot) for _ in range(count))
        end = b"\r\n" if crlf_only else rng.choice(LINE_ENDS)
        pieces.append(line + end)
    r = rng.random()
    if pieces and r < 0.2:
        tags.append("no-final-newline")
        pieces[-1] = pieces[-1].rstrip(b"\r\n")
    elif r < 0.27:
        tags.append("ctrl-z-end")
        pieces.append(b"\x1a")
    elif r < 0.34 and pieces:
        tags.append("ctrl-z-inside")
        at = rng.randrange(len(pieces))
        line = pieces[at]
        cut = rng.randint(0, len(line))
        pieces[at] = line[:cut] + b"\x1a" + line[cut:]
        pieces.append(b"hidden words after\r\napple\r\n")
    elif r < 0.38:
        tags.append("trailing-blank-lines")
        pieces.append(b"\r\n" * rng.randint(1, 3))
    return pieces


UTF8_PUNCT = ["\u2019", "\u201c", "\u201d", "\u2014", "\u00e9", "\u2026", "\u00a0", "\u65e5\u672c"]
# Characters of other display widths: wide, full-width, half-width, combining (none), and markup.
UTF8_WIDE = ["\u65e5\u672c\u8a9e", "\uff21\uff22", "\u3001", "\uff71", "e\u0301", "\u0301", "\U0001f363",
             "\u00e9\u0300", "<&>", '"', "\x1b[0m", "\u4e00 "]


def gen_utf8_text(rng, vocab, tags):
    """Pieces of a UTF-8 text with the punctuation of today's texts, LF or CR LF lines."""
    tags.append("utf8-text")
    end = b"\r\n" if rng.random() < 0.3 else b"\n"
    pieces = []
    for _ in range(rng.choice([1, 2, 5, 10])):
        words = []
        for _ in range(rng.randint(0, 12)):
            w = _case_word(rng, rng.choice(vocab))
            r = rng.random()
            if r < 0.2:
                w += rng.choice(UTF8_PUNCT) + rng.choice(["s", "t", "", "ll"])
            elif r < 0.3:
                w = rng.choice(UTF8_WIDE) + w + rng.choice(["", rng.choice(UTF8_WIDE)])
            elif r < 0.4:
                w = rng.choice(UTF8_PUNCT) + w
            elif r < 0.45:
                w += "\t"
            words.append(w)
        pieces.append(" ".join(words).encode() + end)
    if pieces and all(b < 0x80 for p in pieces for b in p):
        pieces[0] = "\u2014".encode() + pieces[0]
    return pieces


def _entry_line(rng, word):
    """An entry line, or one of the odd lines a hand-edited dictionary holds."""
    jap = _japanese(rng)
    r = rng.random()
    w = word.encode()
    if r < 0.72:
        return w + b":" + jap
    if r < 0.76:
        return w.upper() + b":" + jap  # never matches
    if r < 0.79:
        return w + b" :" + jap  # trailing blank in the English part: never matches
    if r < 0.82:
        return w  # colon-less line holding just the word
    if r < 0.84:
        return b""
    if r < 0.86:
        return b"#" + w[1:] + b":" + jap  # a retired entry
    if r < 0.88:
        return b"; a remark about " + w
    if r < 0.9:
        return w + b":" + jap + b"  "
    if r < 0.92:
        return w[:1] + b"\x00" + w[1:] + b":" + jap
    if r < 0.94:
        return w + b"\r:" + jap  # a CR inside the line: dropped, but it counts in the offsets
    if r < 0.96:
        return b":" + jap
    if r < 0.98:
        return w + b"::" + jap
    if r < 0.99:
        return w + b":" + jap + b":"
    # A sense line: the word table holds it, the replacement never finds it.
    return w + b"/" + bytes([rng.choice(b"nvgdarpc*")]) + b":" + jap


def gen_dict(rng, vocab, tags, hot=None):
    """Pieces of a dictionary: header and entry lines with their line ends.

    Words whose entries stand where a scan boundary decides whether they are
    found are added to `hot`, so that the text uses them more often.
    """
    hot = [] if hot is None else hot
    letters = [chr(c) for c in range(ord("A"), ord("Z") + 1)]
    headers = list(letters)
    r = rng.random()
    if r < 0.55:
        pass
    elif r < 0.68:
        tags.append("missing-headers")
        for _ in range(rng.randint(1, 26)):
            if headers:
                headers.remove(rng.choice(headers))
    elif r < 0.76:
        tags.append("duplicated-headers")
        for _ in range(rng.randint(1, 4)):
            at = rng.randrange(len(headers) + 1)
            headers.insert(at, rng.choice(letters))
    elif r < 0.84:
        tags.append("misordered-headers")
        for _ in range(rng.randint(1, 4)):
            i, j = rng.randrange(26), rng.randrange(26)
            headers[i], headers[j] = headers[j], headers[i]
    else:
        tags.append("odd-headers")
    odd = "odd-headers" in tags
    crlf_only = rng.random() < 0.55
    if not crlf_only:
        tags.append("mixed-line-ends")
    wrong_sections = rng.random() < 0.2
    density = rng.choice([0.2, 0.5, 0.9])
    lines = []
    for h in headers:
        head = (h + "=").encode()
        if odd and rng.random() < 0.25:
            head = rng.choice([head + b" ", head.lower(), b"xx" + head, head + b"=", b"=" + head, h.encode()])
        lines.append(head)
        words = [w for w in vocab if w[0].upper() == h and rng.random() < density]
        if wrong_sections and rng.random() < 0.3:
            words.append(rng.choice(vocab))
            hot.append(words[-1])
        if rng.random() < 0.1 and words:
            words.append(rng.choice(words))  # the same word twice: the first one wins
        if rng.random() < 0.05:
            words.append(h.lower() * rng.randint(80, 300))  # a very long English part
        rng.shuffle(words)
        prev = [w for w in vocab if ord(w[0]) == ord(h.lower()) - 1]
        if prev and rng.random() < 0.15:
            # An entry of the previous letter right behind this header: found only
            # if that letter's scan does not stop at this header line.
            words.insert(0, rng.choice(prev))
            hot.append(words[0])
        for w in words:
            lines.append(_entry_line(rng, w))
    pieces = [line + (b"\r\n" if crlf_only else rng.choice(LINE_ENDS)) for line in lines]
    r = rng.random()
    if r < 0.15 and pieces:
        tags.append("dict-no-final-line-end")
        last = [w for w in vocab if headers and w[0] == headers[-1].lower()] or vocab
        word = rng.choice(last)
        hot.append(word)
        pieces.append(word.encode() + b":" + _japanese(rng))
    elif r < 0.22:
        tags.append("dict-ctrl-z-end")
        pieces.append(b"\x1a")
    elif r < 0.3 and pieces:
        tags.append("dict-ctrl-z-inside")
        at = rng.randrange(len(pieces))
        line = pieces[at]
        cut = rng.randint(0, len(line))
        pieces[at] = line[:cut] + b"\x1a" + line[cut:]
        pieces.append(b"Q=\r\nquick:" + SJ("速い") + b"\r\nzebra:" + SJ("縞馬") + b"\r\n")
    elif r < 0.33:
        tags.append("dict-empty")
        pieces = []
    elif r < 0.36 and pieces:
        tags.append("dict-header-last-no-line-end")
        pieces.append(b"Z=")
    return pieces


_LIVE = re.compile(rb"[a-z][a-z0-9]*:")


def gen_tail(rng, vocab, body, tags, hot):
    """Pieces appended behind the indexed end, as the viewer appends them.

    A change in the viewer retires the old line (a '#' over its first byte,
    which keeps every offset) and appends the new entry; a registration just
    appends.  Some of the body's live entries in `body` are retired that way.
    Tail entries come in no letter order, may repeat a word (the first one
    wins), may be shadowed by a live section entry, and a Ctrl-Z may end the
    text among or before them.
    """
    if body is None or rng.random() < 0.45:
        return []
    tags.append("tail")
    lines = []
    live = [i for i, p in enumerate(body) if _LIVE.match(p)]
    for i in rng.sample(live, min(len(live), rng.randint(0, 4))):
        word = body[i][: body[i].index(b":")]
        body[i] = b"#" + body[i][1:]
        lines.append(word + b":" + _japanese(rng))
        hot.append(word.decode())
    for _ in range(rng.randint(0, 8)):
        word = rng.choice(vocab)
        hot.append(word)
        lines.append(_entry_line(rng, word))
        if rng.random() < 0.15:  # changed again: the tail line retired, a newer one behind it
            lines[-1] = b"#" + lines[-1][1:]
            lines.append(word.encode() + b":" + _japanese(rng))
    if rng.random() < 0.05:
        lines.append(rng.choice([b"Q=", b"queen:" + SJ("女王")]))
    rng.shuffle(lines)
    ends = [b"\r\n"] * 6 + [b"\n", b"\r\r\n"]
    pieces = [line + rng.choice(ends) for line in lines]
    r = rng.random()
    if r < 0.15 and pieces:
        tags.append("tail-no-final-line-end")
        pieces[-1] = pieces[-1].rstrip(b"\r\n")
    elif r < 0.25 and pieces:
        tags.append("tail-ctrl-z-inside")
        pieces.insert(rng.randrange(len(pieces) + 1), b"\x1a")
    elif r < 0.3:
        tags.append("tail-ctrl-z-end")
        pieces.append(b"\x1a")
    return pieces


def _slot_ops(rng, dict_len):
    """Changes to the slots that a fresh index would hold: a stale or hand-made index."""
    ops = []
    for _ in range(rng.randint(1, 4)):
        slot = rng.randrange(model.SLOTS)
        r = rng.random()
        if r < 0.35:
            ops.append(("add", slot, rng.randint(-12, 12)))
        elif r < 0.55:
            ops.append(("set", slot, rng.randint(0, dict_len + 10)))
        elif r < 0.7:
            ops.append(("swap", slot, rng.randrange(model.SLOTS)))
        elif r < 0.8:
            ops.append(("set", slot, model.SLOT_MAX))
        elif r < 0.9:
            ops.append(("set", slot, 0))
        else:
            ops.append(("set", slot, dict_len + rng.randint(1, 1000)))
    return ops


def _layout(rng, valid):
    """How the numbers of an index are laid out; a valid layout keeps 27 numbers."""
    if valid:
        r = rng.random()
        if r < 0.3:
            return {"sep": "newline"}
        if r < 0.5:
            return {"sep": "crlf", "trailer": b"\r\n\x1a"}
        if r < 0.7:
            return {"sep": "mixed", "lead": b" \t\r\n"}
        if r < 0.85:
            return {"sep": "space", "trailer": b"\x1a" + b"garbage behind the end of the text"}
        return {"sep": "space", "cr_inside": True}
    r = rng.random()
    if r < 0.25:
        return {"sep": "space", "count": rng.randint(0, 26)}
    if r < 0.4:
        return {"sep": "space", "replace": (rng.randrange(27), rng.choice([b"-1", b"-5", b"x", b"12a", b"a12", b"1.5"]))}
    if r < 0.55:
        return {"sep": "space", "replace": (rng.randrange(27), rng.choice([b"4294967296", b"99999999999999999999"]))}
    if r < 0.65:
        return {"sep": "space", "count": rng.randint(0, 26), "trailer": b"\x1a" + b"1 " * 27}
    if r < 0.75:
        return {"sep": "space", "glue": rng.randrange(26)}  # two numbers without white space between them
    if r < 0.85:
        return {"sep": "space", "replace": (rng.randrange(27), b"\x00")}
    return {"raw": rng.choice([b"", b" ", b"\r\n", b"\x1a", b"index", b"A=1"])}


def index_bytes(index, dict_bytes):
    """The bytes of the index file that a case's index recipe gives for a dictionary, or None."""
    if index is None:
        return None
    if index[0] == "raw":
        return index[1]
    _, ops, layout = index
    slots = model.build_slots(dict_bytes or b"")
    for op, slot, value in ops:
        if op == "add":
            slots[slot] = max(0, slots[slot] + value)
        elif op == "set":
            slots[slot] = value
        else:
            slots[slot], slots[value] = slots[value], slots[slot]
    if "raw" in layout:
        return layout["raw"]
    toks = [str(v).encode() for v in slots]
    if "replace" in layout:
        at, tok = layout["replace"]
        toks[at] = tok
    if "count" in layout:
        toks = toks[: layout["count"]]
    if layout.get("cr_inside"):
        toks = [t[:1] + b"\r" + t[1:] if len(t) > 1 else t for t in toks]
    sep = layout.get("sep", "space")
    if "glue" in layout:
        g = layout["glue"]
        toks[g : g + 2] = [toks[g] + toks[g + 1]]
    if sep == "space":
        body = b"".join(t + b" " for t in toks)
    elif sep == "newline":
        body = b"".join(t + b"\n" for t in toks)
    elif sep == "crlf":
        body = b"".join(t + b"\r\n" for t in toks)
    else:
        seps = [b" ", b"  ", b"\t", b"\n", b"\r\n", b" \r\n\t"]
        body = b"".join(t + seps[i % len(seps)] for i, t in enumerate(toks))
    return layout.get("lead", b"") + body + layout.get("trailer", b"")


INPUT_NAMES = [
    "in.txt",
    "story",
    "sub/Chapter-One.txt",
    ".plan",
    "a.b.c",
    "story.jap",
    "a-rather-long-file-name.text",
    "x.",
    "sub.d/readme",
    "sub/story.jap",
    "./in.txt",
    "@/abs/path/Story.TXT",  # @ stands for the run directory: an absolute path
    "@/in.txt",
    "caf\u00e9 notes.txt",  # a blank and UTF-8 bytes, written as they stand
    "tab\tname.txt",  # a control byte: shown as an escape on a terminal only
    "-dash.txt",  # reached behind "--"
    "./-dash.txt",
]


def gen_case(rng, ident):
    tags = []
    vocab = rng.sample(VOCAB, rng.randint(10, len(VOCAB)))
    case = {"id": ident, "tags": tags, "pre_output": None, "args": [], "text_name": None, "text": []}
    r = rng.random()
    case["kvt_mode"] = "dir" if r < 0.82 else "unset" if r < 0.88 else "prefix" if r < 0.94 else "deep"
    if case["kvt_mode"] != "dir":
        tags.append("kvt-" + case["kvt_mode"])
    hot = []
    case["dict"] = gen_dict(rng, vocab, tags, hot)
    case["tail"] = gen_tail(rng, vocab, case["dict"], tags, hot)
    dict_bytes = b"".join(case["dict"] + case["tail"])

    if rng.random() < 0.25:
        case["prog"] = "kvtidx"
        if rng.random() < 0.06:
            tags.append("no-dict")
            case["dict"] = None
        r = rng.random()
        if r < 0.4:
            case["index"] = ("raw", rng.choice([b"", b"old index", model.format_index([7] * 27)]))
            tags.append("old-index")
        elif r < 0.45:
            case["index"] = ("dir",)  # the index cannot be written
            tags.append("index-is-directory")
        else:
            case["index"] = None
        return case

    case["prog"] = "kvt"
    r = rng.random()
    if r < 0.5:
        case["index"] = ("slots", [], {})
    elif r < 0.62:
        tags.append("stale-index")
        other = gen_dict(rng, vocab, [])
        case["index"] = ("raw", model.format_index(model.build_slots(b"".join(other))))
    elif r < 0.77:
        tags.append("perturbed-index")
        case["index"] = ("slots", _slot_ops(rng, len(dict_bytes)), {})
    elif r < 0.81 and case["tail"]:
        # Slot 26 moved into a line of the tail or of the last section, or past the end.
        tags.append("moved-tail-start")
        end = len(dict_bytes) + rng.randint(1, 20)
        case["index"] = ("slots", [rng.choice([("add", 26, rng.randint(-30, 30)), ("set", 26, end)])], {})
    elif r < 0.85:
        tags.append("malformed-index")
        case["index"] = ("slots", [], _layout(rng, False))
    elif r < 0.92:
        tags.append("laid-out-index")
        case["index"] = ("slots", [], _layout(rng, True))
        if case["index"][2].get("cr_inside"):
            tags.append("cr-inside-index-numbers")
    elif r < 0.96:
        tags.append("no-index")
        case["index"] = None
    else:
        tags.append("no-dict")
        case["index"] = ("slots", [], {})
        case["dict"] = None

    name = rng.choice(INPUT_NAMES)
    # Most cases keep the replacement; the others write one of the other formats.
    fmt = rng.choice(model.FORMATS) if rng.random() < 0.25 else "replace"
    if fmt != "replace":
        tags.append("format-" + fmt)
    # UTF-8 texts more often for the formats, whose columns count display widths.
    utf8_share = 0.1 if fmt == "replace" else 0.3
    case["text"] = gen_utf8_text(rng, vocab, tags) if rng.random() < utf8_share else gen_text(rng, vocab, tags, hot)
    r = rng.random()
    if r < 0.02:
        tags.append("no-args")
    elif r < 0.05:
        tags.append("no-input")
        case["args"] = ["missing.txt"]
    else:
        case["args"] = (["--"] if name.startswith("-") else []) + [name]
        r = rng.random()
        if r < 0.05:
            case["args"] += ["extra", "args"]
        elif r < 0.1:
            tags.append("many-texts")
            more = rng.choice(["second.txt", "sub/third.text"])
            case["more_texts"] = {more: b"".join(gen_text(rng, vocab, tags, hot))}
            case["args"] += [more, name] if rng.random() < 0.2 else [more]
        case["text_name"] = name
    r = rng.random()
    if r < 0.2:
        tags.append("old-output")
        case["pre_output"] = b"old output\r\n"
    elif r < 0.23 and case["text_name"] and model.output_name(name, fmt) != in_run_dir(name):
        tags.append("output-is-directory")  # the output cannot be written
        case["pre_output"] = model.DIRECTORY
    if fmt != "replace":
        case["args"] = ["--format=" + fmt] + case["args"]
    return case


DEEP = "a-directory-whose-name-is-longer-than-any-fixed-path-buffer-" * 3


def kvt_rel(case):
    """The value of KVT relative to the run directory."""
    return {"dir": "", "unset": "", "prefix": "p_", "deep": DEEP + "/"}[case["kvt_mode"]]


def in_run_dir(path):
    """The path relative to the run directory of a name given on the command line."""
    if path.startswith("@/"):
        return path[2:]
    if path.startswith("./"):
        return path[2:]
    return path


def input_arg(case):
    """The input's name on the converter's command line, or None."""
    names = model.split_args(case["args"])[1]
    return names[0] if names else None


def materialize(case):
    """The files that a case puts in its run directory, and the KVT prefix relative to it."""
    rel = kvt_rel(case)
    files = {}
    body = None if case["dict"] is None else b"".join(case["dict"])
    if body is not None:
        files[rel + model.DIC_NAME] = body + b"".join(case["tail"])
    if case["index"] == ("dir",):
        files[rel + model.IDX_NAME] = model.DIRECTORY
    elif (idx := index_bytes(case["index"], body)) is not None:
        files[rel + model.IDX_NAME] = idx
    if case["prog"] == "kvt":
        name = input_arg(case)
        if case["pre_output"] is not None and name is not None:
            files[model.output_name(name, model.split_args(case["args"])[0])] = case["pre_output"]
        if case["text_name"] is not None:
            files[in_run_dir(case["text_name"])] = b"".join(case["text"])
        files.update(case.get("more_texts", {}))
    return files, rel


def generate(seed, count):
    rng = random.Random(seed)
    return [gen_case(rng, i) for i in range(count)]


if __name__ == "__main__":
    import sys

    n = int(sys.argv[1]) if len(sys.argv) > 1 else 5
    for c in generate(1, n):
        files, rel = materialize(c)
        print(c["id"], c["prog"], c["args"], c["tags"], {k: len(v) for k, v in files.items()})
