#!/usr/bin/env python3
"""Html page benchmark: the seconds headless Chromium takes to load the page of
`kvt --format=html` and to scroll to its end, for texts of 1 and 10 MB; with
--peer, the same for another kvt (an older build) in the same run, as a ratio.
A text long enough for linked pages (NAME.html, NAME-2.html, ...) has each
page measured; the slowest page is reported, with the number of pages.

    bench/html_page_bench.py --kvt build/bin/kvt [--kvtidx build/bin/kvtidx]
                             [--peer old/kvt] [--sizes 1,10] [--timeout 600]

The text and dictionary are those of convert_bench.py (lines without blank
lines between them). A page not loaded and scrolled within --timeout seconds
is reported as such. Needs chromium, chromium-driver and python3-selenium.
"""
import os
import random
import shutil
import subprocess
import sys
import tempfile
import time

from selenium import webdriver
from selenium.common.exceptions import TimeoutException
from selenium.webdriver.chrome.service import Service

from convert_bench import bench_arguments, make_dictionary, make_words, programs, write_text

# Scrolls until the page's last line stands in the window: blocks that come
# into view take their real heights, which moves the end.
SCROLL_TO_END = """
const done = arguments[arguments.length - 1];
const main = document.querySelector('main');
const step = () => {
  window.scrollTo(0, document.documentElement.scrollHeight);
  requestAnimationFrame(() => requestAnimationFrame(() => {
    if (main.getBoundingClientRect().bottom <= window.innerHeight + 1) done(true);
    else step();
  }));
};
step();
"""


def browser(profile, timeout):
    options = webdriver.ChromeOptions()
    options.binary_location = shutil.which("chromium")
    for flag in ("--headless", "--disable-gpu", "--no-first-run", "--window-size=1000,800",
                 "--user-data-dir=" + profile):
        options.add_argument(flag)
    if os.geteuid() == 0:
        options.add_argument("--no-sandbox")
    b = webdriver.Chrome(service=Service(shutil.which("chromedriver")), options=options)
    b.set_page_load_timeout(timeout)
    b.set_script_timeout(timeout)
    return b


def page_seconds(page, profile, timeout):
    """Seconds to load the page and scroll to its end in a fresh browser, or None."""
    b = browser(profile, timeout)
    try:
        start = time.perf_counter()
        b.get("file://" + page)
        loaded = time.perf_counter() - start
        b.execute_async_script(SCROLL_TO_END)
        return loaded, time.perf_counter() - start
    except TimeoutException:
        return None
    finally:
        b.quit()


def make_pages(kvt, folder, text, name):
    """The pages of text, the first one first."""
    env = dict(os.environ, KVT=folder + "/", LC_ALL="C")
    shutil.copy(text, os.path.join(folder, name + ".txt"))
    subprocess.run([kvt, "--format=html", name + ".txt"], cwd=folder, env=env, check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    pages = [os.path.join(folder, name + ".html")]
    while os.path.exists(os.path.join(folder, f"{name}-{len(pages) + 1}.html")):
        pages.append(os.path.join(folder, f"{name}-{len(pages) + 1}.html"))
    return pages


def slowest_page(pages, profile, timeout):
    """The figures of the page that took longest to load and scroll, or None when one was not
    done within the timeout."""
    slowest = (0.0, 0.0)
    for i, page in enumerate(pages):
        got = page_seconds(page, f"{profile}-{i}", timeout)
        if got is None:
            return None
        slowest = max(slowest, got, key=lambda r: r[1])
    return slowest


def shown(result, timeout):
    return f"not done in {timeout} s" if result is None else f"load {result[0]:.2f} s, end {result[1]:.2f} s"


def main():
    p = bench_arguments(megabytes=10, runs=1)
    p.add_argument("--peer")
    p.add_argument("--sizes", default="1,10")
    p.add_argument("--timeout", type=int, default=600)
    a = p.parse_args()
    kvt, kvtidx = programs(a)
    work = tempfile.mkdtemp(prefix="kvt-html-bench-")
    try:
        rng = random.Random(1)
        words = make_words(a.entries, rng)
        make_dictionary(work, words, rng, kvtidx)
        for mb in (int(s) for s in a.sizes.split(",")):
            text = os.path.join(work, f"text{mb}.src")
            write_text(text, words, mb, random.Random(mb))
            results = {}
            for who, program in (("kvt", kvt), ("peer", a.peer and os.path.abspath(a.peer))):
                if not program:
                    continue
                pages = make_pages(program, work, text, f"{who}{mb}")
                best = None
                for run in range(a.runs):
                    got = slowest_page(pages, os.path.join(work, f"profile-{who}-{run}"), a.timeout)
                    if got is None or (best is not None and got[1] >= best[1]):
                        best = best or got
                        continue
                    best = got
                results[who] = best
                size = max(os.path.getsize(page) for page in pages) / 1e6
                print(f"{mb} MB text, {who}: {len(pages)} page(s), the largest {size:.1f} MB, "
                      f"slowest page {shown(best, a.timeout)}", flush=True)
            if "peer" in results and results["kvt"]:
                peer = results["peer"][1] if results["peer"] else a.timeout
                bound = "" if results["peer"] else "at least "
                print(f"{mb} MB text: peer / kvt = {bound}{peer / results['kvt'][1]:.1f}", flush=True)
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
