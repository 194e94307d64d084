"""A small dictd database for the end-to-end tests that run kvtimport."""
import string

DIGITS = string.ascii_uppercase + string.ascii_lowercase + string.digits + "+/"


def dictd_number(value):
    """A number in dictd's base-64 digits."""
    out = ""
    while True:
        out = DIGITS[value % 64] + out
        value //= 64
        if value == 0:
            return out


def write_dictd(stem, entries):
    """A plain dictd database stem.index with stem.dict beside it, from
    (headword, body) pairs; returns the index's path."""
    index, body = "", b""
    for headword, text in entries:
        data = text.encode("utf-8")
        index += "%s\t%s\t%s\n" % (headword, dictd_number(len(body)), dictd_number(len(data)))
        body += data
    with open(stem + ".index", "w", encoding="utf-8") as f:
        f.write(index)
    with open(stem + ".dict", "wb") as f:
        f.write(body)
    return stem + ".index"
