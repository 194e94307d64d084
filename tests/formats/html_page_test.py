#!/usr/bin/env python3
"""The html page of `kvt --format=html` in a real headless browser (Chromium).

    html_page_test.py KVT KVTIDX

Checks with the page's layout that every rendering stands above its word, that
the page holds the whole text and shows its figures first, that unknown words
are marked and known words stand without their gloss, and that the page needs
nothing beyond itself. Exits with 77 (a skipped test) when Chromium, its driver
or Selenium is missing.
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

try:
    from selenium import webdriver
    from selenium.webdriver.chrome.service import Service
except ImportError:
    webdriver = None

KVT = KVTIDX = None
BROWSER = shutil.which("chromium")
DRIVER = shutil.which("chromedriver")

ENTRIES = {"morning": "朝", "sun": "太陽", "the": "その", "old": "古い", "town": "町",
           "line": "行", "over": "上に", "its": ""}

# Markup characters, indentation, a box-drawn table wider than the window,
# two lines without a known word, a blank line, Japanese, and a line long
# enough to wrap in the window; the last line has no line end, which kvt
# gives it, as to every line.
TEXT = ("The morning sun rose over the old town & its \"quiet\" <b>streets</b>.\n"
        "    Indented line, with an unknown word: zebra.\n"
        "\u250c" + "\u2500" * 60 + "\u2510\n"
        "\u2502 " + "yak gnu " * 15 + "\u2502\n"
        "\u2514" + "\u2500" * 60 + "\u2518\n"
        "Yak gnu.\n"
        "Gnu yak.\n"
        "日本の morning, 3rd line.\n"
        "\n"
        + "The sun over the old town, " * 12 + "\n"
        "Last line without its end: sun")


def dictionary():
    lines = []
    for letter in "abcdefghijklmnopqrstuvwxyz":
        lines.append(letter.upper() + "=")
        lines += [f"{w}:{j}" for w, j in ENTRIES.items() if w[0] == letter]
    return "".join(line + "\r\n" for line in lines).encode("cp932")


def figures(text):
    """The figures line the page must show for text."""
    words = [w for w in re.findall(r"[A-Za-z0-9]+", text) if w[0].isalpha()]
    found = sum(w.lower() in ENTRIES for w in words)
    unknown = {w.lower() for w in words if w.lower() not in ENTRIES}
    s = "" if len(unknown) == 1 else "s"
    return (f"{found:,} of {len(words):,} word tokens found ({100 * found / len(words):.1f} %); "
            f"{len(unknown):,} distinct word{s} unknown")


# The layout of the page as the browser has made it.
LAYOUT_SCRIPT = """
const rect = r => ({top: r.top, bottom: r.bottom, left: r.left, right: r.right});
const main = document.querySelector('main');
const text = main.cloneNode(true);
text.querySelectorAll('rt').forEach(e => e.remove());
const figures = document.querySelector('.figures');
return {
  title: document.title,
  text: text.textContent,
  figures: figures.textContent,
  figuresBox: rect(figures.getBoundingClientRect()),
  mainBox: rect(main.getBoundingClientRect()),
  rubies: [...main.querySelectorAll('ruby')].map(ruby => {
    const base = document.createRange();
    base.selectNodeContents(ruby.firstChild);
    const glyphs = document.createRange();
    glyphs.selectNodeContents(ruby.querySelector('rt'));
    return {word: ruby.firstChild.textContent, rendering: ruby.querySelector('rt').textContent,
            base: rect(base.getBoundingClientRect()),
            rt: rect(ruby.querySelector('rt').getBoundingClientRect()),
            glyphs: rect(glyphs.getBoundingClientRect())};
  }),
  // Each line of a preformatted block: how far apart its pieces' middles stand.
  blocks: [...main.querySelectorAll('.pre')].map(block => {
    const nodes = [];
    const walk = document.createTreeWalker(block, NodeFilter.SHOW_TEXT);
    for (let n; (n = walk.nextNode());) if (!n.parentElement.closest('rt')) nodes.push(n);
    const lines = [[]];
    for (const n of nodes) {
      const parts = n.textContent.split('\\n');
      parts.forEach((part, i) => {
        if (i > 0) lines.push([]);
        if (part) {
          const r = document.createRange();
          const at = parts.slice(0, i).join('\\n').length + (i > 0 ? 1 : 0);
          r.setStart(n, at); r.setEnd(n, at + part.length);
          lines[lines.length - 1].push(...[...r.getClientRects()].map(c => (c.top + c.bottom) / 2));
        }
      });
    }
    return {spreads: lines.filter(l => l.length).map(l => Math.max(...l) - Math.min(...l)),
            scrollWidth: block.scrollWidth, clientWidth: block.clientWidth};
  }),
  unknown: [...main.querySelectorAll('mark')].map(e => ({
    word: e.textContent, background: getComputedStyle(e).backgroundColor,
    top: e.getBoundingClientRect().top})),
  fontSize: parseFloat(getComputedStyle(main).fontSize),
  pageBackground: getComputedStyle(document.body).backgroundColor,
  outside: document.querySelectorAll('script, link, img, iframe, object, embed').length,
  requests: performance.getEntriesByType('resource').length,
};
"""


class HtmlPageTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.dir = tempfile.TemporaryDirectory()
        cls.root = cls.dir.name
        with open(os.path.join(cls.root, "KVT.DIC"), "wb") as f:
            f.write(dictionary())
        subprocess.run([KVTIDX], cwd=cls.root, env=cls.env(), check=True, capture_output=True)
        options = webdriver.ChromeOptions()
        options.binary_location = BROWSER
        for flag in ("--headless", "--disable-gpu", "--no-first-run",
                     "--disable-background-networking", "--disable-component-update",
                     "--disable-sync", "--window-size=1000,800",
                     "--user-data-dir=" + os.path.join(cls.root, "profile")):
            options.add_argument(flag)
        if os.geteuid() == 0:
            options.add_argument("--no-sandbox")
        cls.browser = webdriver.Chrome(service=Service(DRIVER), options=options)

    @classmethod
    def tearDownClass(cls):
        cls.browser.quit()
        cls.dir.cleanup()

    @classmethod
    def env(cls):
        return dict(os.environ, KVT=cls.root + "/", LC_ALL="C")

    def page_of(self, name, data):
        """Converts data (the file name) into a page and loads it; returns its layout."""
        self.load(name, data)
        # Blocks shown as they come into view are decided at a frame: the page
        # is measured as it stands once two frames have passed, as a reader sees it.
        self.browser.execute_async_script(
            "const done = arguments[arguments.length - 1];"
            "requestAnimationFrame(() => requestAnimationFrame(() => done()));")
        layout = self.browser.execute_script(LAYOUT_SCRIPT)
        if os.environ.get("KVT_PAGE_SHOT"):
            self.browser.save_screenshot(os.environ["KVT_PAGE_SHOT"] + name + ".png")
        return layout

    def load(self, name, data):
        """Converts data (the file name) into a page and loads it."""
        with open(os.path.join(self.root, name), "wb") as f:
            f.write(data)
        r = subprocess.run([KVT, "--format=html", name], cwd=self.root, env=self.env(),
                           capture_output=True)
        self.assertEqual(r.returncode, 0, r.stderr)
        page = os.path.join(self.root, os.path.splitext(name)[0] + ".html")
        with open(page, "rb") as f:
            f.read().decode("utf-8")  # strict: a page that is no UTF-8 fails here
        self.browser.get("file://" + page)

    def check(self, layout, name):
        self.assertEqual(layout["title"], name)
        self.assertEqual(layout["text"], TEXT + "\n")
        self.assertEqual(layout["figures"], figures(TEXT))
        self.assertLessEqual(layout["figuresBox"]["bottom"], layout["mainBox"]["top"])

        found = [w for w in re.findall(r"[A-Za-z0-9]+", TEXT) if ENTRIES.get(w.lower())]
        self.assertEqual([r["word"] for r in layout["rubies"]], found)
        for ruby in layout["rubies"]:
            base, rt = ruby["base"], ruby["rt"]
            self.assertEqual(ruby["rendering"], ENTRIES[ruby["word"].lower()])
            self.assertGreater(rt["bottom"] - rt["top"], 0, ruby)
            self.assertLessEqual(rt["bottom"], base["top"] + 0.5, ruby)  # above, not overlapping
            self.assertLess(rt["left"], base["right"], ruby)  # and over its word
            self.assertGreater(rt["right"], base["left"], ruby)
        # No rendering runs into a word, of its line or of the line above.
        bases = [r["base"] for r in layout["rubies"]]
        for ruby in layout["rubies"]:
            rt = ruby["rt"]
            for base in bases:
                self.assertFalse(rt["top"] < base["bottom"] and base["top"] < rt["bottom"] and
                                 rt["left"] < base["right"] and base["left"] < rt["right"], ruby)
        # Neighbouring renderings on a visual line stand apart.
        rubies = layout["rubies"]
        for left, right in zip(rubies, rubies[1:]):
            if abs(left["base"]["top"] - right["base"]["top"]) < 1:
                self.assertGreaterEqual(right["glyphs"]["left"] - left["glyphs"]["right"], 2,
                                        (left, right))
        # The indented line is a block, and the table another, each of its
        # lines one visual line however wide.
        blocks = layout["blocks"]
        self.assertEqual([len(b["spreads"]) for b in blocks], [4])
        for block in blocks:
            self.assertTrue(all(spread < 4 for spread in block["spreads"]), block)
        self.assertGreater(blocks[0]["scrollWidth"], blocks[0]["clientWidth"])
        # Lines without renderings take the text's height, no more than lines with them.
        tops = sorted({round(r["base"]["top"]) for r in rubies})
        ruby_pitch = min(b - a for a, b in zip(tops, tops[1:]))
        marks = [u for u in layout["unknown"] if u["word"] in ("Yak", "Gnu")]
        self.assertEqual(len(marks), 2)
        plain_pitch = marks[1]["top"] - marks[0]["top"]
        self.assertLessEqual(plain_pitch, ruby_pitch + 0.5)
        self.assertLess(plain_pitch, 2 * layout["fontSize"])
        # The long line wraps: some renderings stand over a later visual line.
        self.assertGreater(len({round(r["base"]["top"]) for r in layout["rubies"]}), 6)

        unknown = [w for w in re.findall(r"[A-Za-z0-9]+", TEXT)
                   if w[0].isalpha() and w.lower() not in ENTRIES]
        self.assertEqual([u["word"] for u in layout["unknown"]], unknown)
        for u in layout["unknown"]:
            self.assertNotIn(u["background"], ("rgba(0, 0, 0, 0)", layout["pageBackground"]), u)
        self.assertEqual(layout["outside"], 0)
        self.assertEqual(layout["requests"], 0)

    def test_utf8_text(self):
        self.check(self.page_of("story.txt", TEXT.encode("utf-8")), "story.txt")

    def test_shift_jis_text(self):
        # CR LF line ends, as a DOS text has them; the page is UTF-8 all the same.
        self.check(self.page_of("dos.txt", TEXT.replace("\n", "\r\n").encode("cp932")), "dos.txt")

    def test_long_text_opens_and_scrolls_to_its_end(self):
        # A megabyte: paragraphs, then a run of lines without a blank line.
        # Without blocks laid out as they come into view the browser takes
        # minutes over it; the bound only proves it opens.
        paragraph = "The old town, " * 5 + "\nthe morning sun over its line.\n\n"
        run = "The sun over the old town, a line of the morning.\n"
        text = paragraph * 8000 + run * 12000 + "zebra"
        self.browser.set_page_load_timeout(90)
        self.browser.set_script_timeout(90)
        self.load("long.txt", text.encode("utf-8"))
        # Scrolls until the last word stands in the window: blocks that come
        # into view take their real heights, which moves the end.
        seen = self.browser.execute_async_script("""
            const done = arguments[arguments.length - 1];
            const last = [...document.querySelectorAll('main mark')].pop();
            const step = () => {
              window.scrollTo(0, document.documentElement.scrollHeight);
              requestAnimationFrame(() => requestAnimationFrame(() => {
                const r = last.getBoundingClientRect();
                if (r.top >= 0 && r.bottom <= window.innerHeight) done(last.textContent);
                else step();
              }));
            };
            step();""")
        self.assertEqual(seen, "zebra")

    # Paragraphs of numbered lines, so that a page's text tells where it was cut.
    PAGED = "".join(f"The sun over the old town {i}.\nA line of the morning {i}.\n\n"
                    for i in range(40)) + "Last zebra"
    PAGE_TEXT = 600

    def convert_paged(self, name, *options):
        with open(os.path.join(self.root, name), "wb") as f:
            f.write(self.PAGED.encode("utf-8"))
        env = dict(self.env(), KVT_HTML_PAGE_TEXT=str(self.PAGE_TEXT))
        return subprocess.run([KVT, "--format=html", *options, name], cwd=self.root, env=env,
                              capture_output=True)

    def pages_of(self, stem):
        pages = [stem + ".html"]
        while os.path.exists(os.path.join(self.root, f"{stem}-{len(pages) + 1}.html")):
            pages.append(f"{stem}-{len(pages) + 1}.html")
        return pages

    def shown_page(self):
        return self.browser.execute_script("""
            const main = document.querySelector('main').cloneNode(true);
            main.querySelectorAll('rt').forEach(e => e.remove());
            return {
              text: main.textContent,
              figures: document.querySelector('.figures').textContent,
              navs: [...document.querySelectorAll('nav.pages')].map(nav => ({
                text: nav.textContent,
                links: Object.fromEntries([...nav.querySelectorAll('a')].map(
                    a => [a.textContent, a.getAttribute('href')])),
              })),
              mainTop: document.querySelector('main').getBoundingClientRect().top,
              navBottom: document.querySelector('nav.pages').getBoundingClientRect().bottom,
            };""")

    def test_long_text_goes_into_linked_pages(self):
        r = self.convert_paged("paged.txt")
        self.assertEqual(r.returncode, 0, r.stderr)
        pages = self.pages_of("paged")
        count = len(pages)
        self.assertGreater(count, 3)
        texts = []
        for n, page in enumerate(pages, 1):
            self.browser.get("file://" + os.path.join(self.root, page))
            shown = self.shown_page()
            self.assertEqual(shown["figures"], figures(self.PAGED), page)
            self.assertLessEqual(shown["navBottom"], shown["mainTop"], page)
            first, previous, after, last = "paged.html", pages[max(n - 2, 0)], pages[min(n, count - 1)], pages[-1]
            expected = {"first": first if n > 1 else None, "previous": previous if n > 1 else None,
                        "next": after if n < count else None, "last": last if n < count else None}
            # Above the text and below it.
            self.assertEqual(shown["navs"], [{"text": f"Page {n} of {count} first previous next last",
                                              "links": expected}] * 2, page)
            texts.append(shown["text"])
        # The pages hold the text in order, each cut behind a paragraph (of at most 54 bytes
        # besides its line ends) once it holds the page size's bytes of text, line ends not
        # counted; the last one holds what is left.
        self.assertEqual("".join(texts), self.PAGED + "\n")
        for text in texts[:-1]:
            self.assertGreaterEqual(len(text.replace("\n", "")), self.PAGE_TEXT, text)
            self.assertLess(len(text.replace("\n", "")), self.PAGE_TEXT + 55, text)
            self.assertTrue(text.endswith(".\n"), text)
        # Following the links: next from the first page to the last, first back again.
        self.browser.get("file://" + os.path.join(self.root, pages[0]))
        for n in range(2, count + 1):
            self.browser.find_element("css selector", "nav.pages a[href]:nth-of-type(3)").click()
            self.assertTrue(self.browser.current_url.endswith("/" + pages[n - 1]))
        self.browser.find_element("css selector", "nav.pages a:nth-of-type(1)").click()
        self.assertTrue(self.browser.current_url.endswith("/paged.html"))

    def test_known_words_stand_without_their_gloss(self):
        # Known: a word in another case, a word by an inflected form, a word the dictionary
        # lacks; a comment line names a word that stays glossed.
        known = os.path.join(self.root, "KVT.KNW")
        with open(known, "w") as f:
            f.write("# town\nOld\nline\nzebra\nsun\n")
        self.addCleanup(os.remove, known)
        text = "The old town and the Sun over the zebra, lines of a quokka.\n"
        self.load("known.txt", text.encode("utf-8"))
        page = self.browser.execute_script(LAYOUT_SCRIPT)
        self.assertEqual(page["text"], text)
        self.assertEqual([(r["word"], r["rendering"]) for r in page["rubies"]],
                         [("The", "その"), ("town", "町"), ("the", "その"), ("over", "上に"),
                          ("the", "その")])
        self.assertEqual([u["word"] for u in page["unknown"]], ["and", "of", "a", "quokka"])
        self.assertEqual(page["figures"],
                         "9 of 13 word tokens found (69.2 %); 4 distinct words unknown")

    def test_pages_need_a_file(self):
        # Standard output takes the whole text as one page.
        r = self.convert_paged("piped.txt", "-o", "-")
        self.assertEqual(r.returncode, 0, r.stderr)
        page = r.stdout.decode("utf-8")
        self.assertNotIn("<nav", page)
        self.assertIn("<mark>zebra</mark>\n</div></main>", page)
        self.assertFalse(os.path.exists(os.path.join(self.root, "piped-2.html")))
        self.assertFalse(os.path.exists(os.path.join(self.root, "--2.html")))


if __name__ == "__main__":
    missing = [what for what, there in (("chromium", BROWSER), ("chromium-driver", DRIVER),
                                        ("python3-selenium", webdriver)) if not there]
    if missing:
        print("skipped: missing " + ", ".join(missing), file=sys.stderr)
        sys.exit(77)
    KVT, KVTIDX = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    unittest.main(argv=sys.argv[:1] + sys.argv[3:], verbosity=2)
