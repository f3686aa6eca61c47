#!/usr/bin/env python3
"""Opens catalog pages in headless Chromium through Selenium and checks what a
reader sees and can do: every entry in its folder with its size and date, the
heading, the summary and the disc index under it and its links, folding, the
search (names, folder paths, disc labels and serials, several words, case and
accents ignored and case folded in full, the matches marked and sorted, Enter,
Esc, `/`, Ctrl+F, a click on a hit, the address), the duplicates, folders
1,000 deep, the widths of a phone, half a laptop and a desktop, names that
hold markup shown as text with no script run and no request made, the page
without JavaScript, in print and in dark colours, and axe-core's findings.

usage: catalog_browser_test.py CATALOG_FEED AXE_JS [CDLISTPAGE EXAMPLES_DIR]

With CDLISTPAGE and EXAMPLES_DIR, the page of all the example listings is
checked too (cdlistpage --format catalog), against their JSON Lines. Run under Debian's /usr/bin/python3 with
python3-selenium, chromium and chromium-driver; without them the test is
skipped (exit status 77), except under CI=true, where it fails.
"""

import json
import os
import pathlib
import re
import sys
import tempfile
import unicodedata

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from catalog_pages import Disc, Entry, Folder, SKIPPED  # noqa: E402
import catalog_pages  # noqa: E402

INJECTIONS = ["</script><script>alert(1)</script>", "<img src=x onerror=alert(1)>", "\"'><b>",
              "javascript:alert(1)"]

DISCS = [
    Disc("windows98-us.txt", "SUMMER_99", "SUMMER_99", "2C17-09E4", [
        Folder("D:\\", [Entry("Country", "folder", None, "1999-08-21T19:02"),
                        Entry("Jazz", "folder", None, "1999-08-21T19:02"),
                        Entry("Live Blues.mp3", "file", 1, "1999-08-21T19:03"),
                        Entry("playlist.m3u", "file", 731, "1999-08-21T19:10")]),
        Folder("D:\\Country", [Entry("01 - Back Road Blues.mp3", "file", 5242880,
                                     "1999-08-19T11:48"),
                               Entry("02 - River & Rail.mp3", "file", 4104448,
                                     "1999-08-19T11:53")]),
        Folder("D:\\Jazz", [Entry("Softly, As In A Morning Sunrise.mp3", "file", 6815744,
                                  "1999-08-20T21:05")]),
    ]),
    Disc("cds/accents.txt", "accents", "", "", [
        Folder("D:\\Musique", [Entry("Café del Mar.mp3", "file", 1000, "2001-02-03T04:05"),
                               Entry("Über alles.mp3", "file", 2048000, "2001-02-03T04:06"),
                               Entry("Latest", "link", None, "2001-02-03T04:07",
                                     "D:\\Musique\\Café del Mar.mp3")]),
        Folder("D:\\Musique\\Live", [Entry("Niño & <Niña>.mp3", "file", 3000000000, None),
                                     Entry("Straße.mp3", "file", 4096, "2004-04-04T04:04")]),
        Folder("D:\\Blues\\Live", [Entry("x.mp3", "file", 500, "2001-01-01T00:00")]),
        Folder("D:\\Sort", [Entry("b.mp3", "file", 300, "2001-01-01T00:00"),
                            Entry("a10.mp3", "file", 100, "2003-01-01T00:00"),
                            Entry("a9.mp3", "file", 200, "2002-01-01T00:00")]),
    ]),
    Disc(INJECTIONS[2] + ".txt", INJECTIONS[0], INJECTIONS[0], "0000-0000", [
        Folder("D:\\" + INJECTIONS[1], [Entry(name, "file", 1, "2020-12-31T23:59")
                                        for name in INJECTIONS]
               + [Entry("Tab\there\x07.mp3", "file", 2, "2020-12-31T23:59")]),
    ]),
]
SHOWN_NAMES = {"Tab\there\x07.mp3": "Tab\u2409here\u2407.mp3"}


def folded(text):
    """Text as the search compares it: without accents, in lower case."""
    return "".join(c for c in unicodedata.normalize("NFD", text)
                   if not unicodedata.combining(c)).lower()


def shown_cells(entry):
    """The cells of an entry's row as the page shows them."""
    name = SHOWN_NAMES.get(entry.name, entry.name)
    if entry.target:
        name += " → " + entry.target
    size = ("folder" if entry.kind == "folder" else "link" if entry.kind == "link"
            else catalog_pages.shown_size(entry.size) if entry.size is not None else "")
    return [name, size, (entry.modified or "").replace("T", " ")]



class Page:
    """One page open in the browser."""

    def __init__(self, driver, path, javascript=True, fragment=""):
        from selenium.webdriver.common.by import By
        self.driver, self.by, self.javascript = driver, By, javascript
        driver.get("about:blank")
        driver.get_log("performance")  # what came before this page
        driver.get(path.as_uri() + fragment)
        self.uri = path.as_uri()
        self.urls = []
        self.frame()

    def all(self, selector, within=None):
        return (within or self.driver).find_elements(self.by.CSS_SELECTOR, selector)

    def one(self, selector, within=None):
        return (within or self.driver).find_element(self.by.CSS_SELECTOR, selector)

    def frame(self):
        """Waits for the page's next two frames, where what it draws is drawn."""
        if self.javascript:
            self.driver.execute_async_script(
                "const done = arguments[0];"
                "requestAnimationFrame(() => requestAnimationFrame(() => done()));")

    def lines(self, placed=False):
        """The lines drawn, each as its kind and its fields' text; where
        `placed`, each after its place on the page, as [top, fields]."""
        return self.driver.execute_script("""
            const placed = arguments[0];
            const fields = line => {
              const text = (selector) => {
                const found = line.querySelector(selector);
                return found ? found.textContent : null;
              };
              const kind = line.classList[1];
              if (kind === 'disc-line') return ['disc', text('h2'), text('.facts')];
              if (kind === 'folder-line') return ['folder', text('.toggle'), text('.totals')];
              if (kind === 'entry' || kind === 'hit')
                return [kind, text('.name'), text('.size'), text('.date'), text('.place')];
              return [kind, line.textContent];
            };
            return [...document.querySelectorAll('.drawn > .line')].map(line => placed
              ? [Math.round(line.getBoundingClientRect().top
                            - line.parentElement.parentElement.getBoundingClientRect().top),
                 fields(line)]
              : fields(line));""", placed)

    def all_lines(self):
        """Every line of the view, drawn a screen at a time from the top: each
        once, by its place on the page, as the screens overlap."""
        seen, at = {}, 0
        self.driver.execute_script("window.scrollTo(0, 0)")
        while True:
            self.frame()
            seen.update((top, line) for top, line in self.lines(placed=True))
            top = self.driver.execute_script(
                "return [window.scrollY, document.documentElement.scrollHeight, innerHeight]")
            if top[0] + top[2] >= top[1] - 2 or at > 200:
                return [seen[place] for place in sorted(seen)]
            at += 1
            self.driver.execute_script("window.scrollBy(0, innerHeight - 100)")

    def type(self, text):
        field = self.one("#search")
        field.clear()
        field.send_keys(text)
        if not text:  # clear() sends no input event
            field.send_keys("x")
            field.send_keys("\b")
        self.frame()
        return self.one("#matches").text

    def requests(self):
        """The URLs that the page has asked for."""
        urls = self.urls
        for entry in self.driver.get_log("performance"):
            message = json.loads(entry["message"])["message"]
            if message["method"] == "Network.requestWillBeSent":
                urls.append(message["params"]["request"]["url"])
        return urls


def shown_name(entry):
    name = SHOWN_NAMES.get(entry.name, entry.name)
    return name + (" → " + entry.target if entry.target else "")


def folder_name(path, parent):
    if not path:
        return "(ahead of the first folder)"
    if parent is None:
        return path
    return path[len(parent.rstrip("\\/")):].lstrip("\\/") or path


def expected_lines(discs):
    """Every line of the folders' view with all folders open."""
    lines = []
    for disc in discs:
        lines.append(["disc", disc.name, None])
        open_paths = []
        for folder in disc.folders:
            while open_paths and not folder.path.startswith(open_paths[-1].rstrip("\\/") + "\\"):
                open_paths.pop()
            lines.append(["folder", folder_name(folder.path, open_paths[-1] if open_paths
                                                else None), None])
            open_paths.append(folder.path)
            for e in folder.entries:
                cells = shown_cells(e)
                lines.append(["entry", shown_name(e), cells[1], cells[2], None])
    return lines


def comparable(lines):
    """Lines without the texts that expected_lines leaves to other checks."""
    return [[line[0], line[1]] + ([None] if line[0] != "entry" else line[2:4] + [None])
            for line in lines]


def check_injections(check, page, what):
    from selenium.common.exceptions import NoAlertPresentException
    try:
        page.driver.switch_to.alert
        check.true(f"{what}: an alert was shown", False)
    except NoAlertPresentException:
        pass
    counts = page.driver.execute_script(
        "return [[...document.scripts].filter(s => !s.type).length,"
        " document.querySelectorAll('img, b, script[src], iframe').length]")
    check.equal(f"{what}: scripts and elements from names", counts, [1, 0])
    urls = page.requests()
    check.true(f"{what}: requests beyond the page: {urls}",
               urls and all(url.split("#")[0] == page.uri for url in urls))


def check_axe(check, page, axe_source, what):
    page.driver.execute_script(axe_source + "\n;return true;")
    result = page.driver.execute_async_script(
        "const done = arguments[0];"
        "axe.run(document, {resultTypes: ['violations']}).then("
        "  r => done({version: axe.version, violations: r.violations.map("
        "    v => ({id: v.id, impact: v.impact, nodes: v.nodes.length}))}),"
        "  e => done({error: String(e)}));")
    if "error" in result:
        return check.true(f"{what}: axe-core failed: {result['error']}", False)
    print(f"{what}: axe-core {result['version']}: "
          f"{result['violations'] or 'no violations'}")
    serious = [v for v in result["violations"] if v["impact"] in ("serious", "critical")]
    check.equal(f"{what}: axe-core serious or critical violations", serious, [])


def hit_names(page):
    return [line[1] for line in page.lines() if line[0] == "hit"]


def check_catalog(check, driver, page_path, axe_source):
    page = Page(driver, page_path)
    check.equal("title", driver.title, "MP3s on these CDs")
    heading = page.one("h1")
    check.equal("heading", heading.text, "MP3s on these CDs")
    summary = page.one(".summary")
    folders = sum(len(d.folders) for d in DISCS)
    files = [e for d in DISCS for f in d.folders for e in f.entries if e.kind == "file"]
    check.equal("summary", summary.text,
                f"{len(DISCS)} discs, {folders} folders, {len(files)} files, "
                + catalog_pages.shown_size(sum(e.size for e in files))
                + "; 0 files on more than one disc")
    search = page.one(".search")
    index = page.one(".index")
    check.true("summary and index under the heading, above the search",
               heading.location["y"] < summary.location["y"] < index.location["y"]
               < search.location["y"])
    check.equal("index", [[c.get_attribute("textContent").strip() for c in page.all("th, td", row)]
                          for row in page.all(".index tbody tr")][1],
                ["accents · no volume label", "", "cds/accents.txt", "4", "8", "2.8 GB",
                 "64% of 4.7 GB"])
    check.equal("every line", comparable(page.all_lines()), expected_lines(DISCS))
    root = next(line for line in page.lines() if line[:2] == ["folder", "D:\\"])
    check.equal("folder totals with subfolders", root[2],
                "2 files, 732 B; with subfolders 5 files, 15.4 MB")
    check.equal("disc facts", next(line for line in page.all_lines() if line[:2] == [
        "disc", "accents"])[2], "No volume label · Listing cds/accents.txt · 4 folders, "
                "8 files, 2.8 GB")
    check_injections(check, page, "catalog")

    # The index's links, and the address of a disc.
    page.one(".index tbody tr:nth-child(3) a").click()
    page.frame()
    check.true("index link: the address names the disc", driver.current_url.endswith("#disc=3"))
    top = driver.execute_script(
        "const line = [...document.querySelectorAll('.drawn .disc-line')].find("
        "  l => l.querySelector('h2').textContent === arguments[0]);"
        "return line ? [line.getBoundingClientRect().top, innerHeight] : null", DISCS[2].name)
    check.true(f"index link: the disc on the screen ({top})", top and 0 <= top[0] < top[1])

    # The search.
    for query, count in (("cafe", "1 match"), ("CAFÉ", "1 match"), ("uber", "1 match"),
                         ("nina", "1 match"), ("strasse", "1 match"), ("STRASSE", "1 match"),
                         ("country", "3 matches"),  # a folder entry, and its two files by path
                         ("sunrise jazz", "1 match"),  # a name and a path
                         ("summer_99", "7 matches"), ("2c17-09e4", "7 matches"),  # label, serial
                         ("blues live", "2 matches"), ("live blues", "2 matches"),
                         ("zzzz", "No matches")):
        check.equal(f"search {query!r}", page.type(query), count)
    page.type("blues live")
    check.equal("'blues live' hits", sorted(hit_names(page)), ["Live Blues.mp3", "x.mp3"])
    check.equal("'blues live': the hit's place", [line[4] for line in page.lines()
                                                  if line[0] == "hit" and line[1] == "x.mp3"],
                ["accents › D:\\Blues\\Live"])
    check.equal("the matched parts marked", driver.execute_script(
        "return [...document.querySelectorAll('.drawn .hit .name mark')].map(m => m.textContent)"),
        ["Live", "Blues"])
    check.equal("'strasse' marks 'Straße'", [page.type("strasse"), driver.execute_script(
        "return [...document.querySelectorAll('.drawn .hit .name mark')].map(m => m.textContent)")],
        ["1 match", ["Straße"]])
    check.equal("the query in the address", driver.current_url.split("#")[1], "q=strasse")

    # The hits sorted by name, size and date, and reversed.
    page.type("mp3")
    mp3s = [e for d in DISCS for f in d.folders for e in f.entries if "mp3" in e.name.lower()]
    for key, label in (("name", "Name"), ("size", "Size"), ("date", "Modified")):
        button = page.one(f".head button[data-sort={key}]")
        button.click()
        page.frame()
        names = hit_names(page)
        if key == "size":
            sizes = [next(e.size for e in mp3s if shown_name(e) == n) for n in names]
            check.true(f"sorted by size: {names}", sizes == sorted(sizes))
        elif key == "date":
            dates = [next(e.modified or "" for e in mp3s if shown_name(e) == n) for n in names]
            check.true(f"sorted by date: {names}", dates == sorted(dates))
        else:
            check.equal("sorted by name", names[:3], ["01 - Back Road Blues.mp3",
                                                      "02 - River & Rail.mp3", "a9.mp3"])
        page.one(f".head button[data-sort={key}]").click()
        page.frame()
        reversed_names = hit_names(page)
        keys = {"name": lambda n: n, "size": lambda n: next(e.size for e in mp3s
                                                            if shown_name(e) == n),
                "date": lambda n: next(e.modified or "" for e in mp3s if shown_name(e) == n)}[key]
        check.true(f"sorted by {key}, reversed: {reversed_names}",
                   sorted(reversed_names) == sorted(names)
                   and [keys(n) for n in reversed_names] == [keys(n) for n in names][::-1])

    # Enter goes to the first hit, in its folder; Back to the search.
    page.type("river")
    page.one("#search").send_keys("\n")
    page.frame()
    check.true("Enter: the address names the hit's folder",
               "#disc=1&folder=D%3A%5CCountry&entry=1" in driver.current_url)
    marked = driver.execute_script(
        "const line = document.querySelector('.drawn .marked');"
        "return line && [line.querySelector('.name').textContent,"
        "  line.getBoundingClientRect().top, innerHeight]")
    check.true(f"Enter: the hit marked on the screen ({marked})",
               marked and marked[0] == "02 - River & Rail.mp3" and 0 < marked[1] < marked[2])
    check.equal("Enter: the hit's details with its exact bytes",
                page.one(".detail").text.splitlines()[:3],
                ["02 - River & Rail.mp3", "SUMMER_99 › D:\\Country",
                 "4,104,448 bytes · 1999-08-19 11:53"])
    driver.back()
    page.frame()
    check.equal("Back: the search again", [page.one("#search").get_attribute("value"),
                                           page.one("#matches").text], ["river", "1 match"])
    # A click on a hit shows it in its folder.
    page.type("café")
    page.one(".drawn .hit .name a").click()
    page.frame()
    check.true("a click on a hit: its folder's address",
               "#disc=2&folder=D%3A%5CMusique&entry=0" in driver.current_url)
    check.equal("a click on a hit: marked in its folder",
                driver.execute_script("return document.querySelector('.drawn .marked .name')"
                                      ".textContent"), "Café del Mar.mp3")
    # Esc clears the search.
    page.type("jazz")
    page.one("#search").send_keys("\ue00c")  # Escape
    page.frame()
    check.equal("Esc: the search cleared", [page.one("#search").get_attribute("value"),
                                            page.one("#matches").text, page.lines()[0][0]],
                ["", "", "disc"])

    # The keys: `/`, then Ctrl+F to the page's search, and again to the browser's find.
    driver.execute_script("window.addEventListener('keydown',"
                          " e => { window.lastPrevented = e.defaultPrevented; })")
    page.one("h1").click()
    page.one("body").send_keys("/")
    check.equal("'/' focuses the search field", driver.execute_script(
        "return document.activeElement.id"), "search")
    page.one("h1").click()
    from selenium.webdriver.common.keys import Keys
    from selenium.webdriver.common.action_chains import ActionChains
    ActionChains(driver).key_down(Keys.CONTROL).send_keys("f").key_up(Keys.CONTROL).perform()
    check.equal("Ctrl+F focuses the search field", driver.execute_script(
        "return [document.activeElement.id, window.lastPrevented]"), ["search", True])
    ActionChains(driver).key_down(Keys.CONTROL).send_keys("f").key_up(Keys.CONTROL).perform()
    check.equal("Ctrl+F again: left to the browser", driver.execute_script(
        "return [document.activeElement.id, window.lastPrevented]"), ["search", False])

    # Folding a folder, and all of them.
    page.type("")
    page.one(".drawn .folder-line .toggle").click()
    page.frame()
    check.equal("folded: the root's lines gone", [line[:2] for line in page.lines()[:4]],
                [["disc", "SUMMER_99"], ["folder", "D:\\"], ["disc", "accents"],
                 ["folder", "D:\\Musique"]])
    check.equal("folded: its state told", page.one(".drawn .toggle").get_attribute(
        "aria-expanded"), "false")
    page.one("button[data-tool=close]").click()
    page.frame()
    check.equal("collapsed: only the top folders", [line[0] for line in page.all_lines()],
                ["disc", "folder", "disc", "folder", "folder", "folder", "disc", "folder"])
    page.one("button[data-tool=open]").click()
    check.equal("expanded again", comparable(page.all_lines()), expected_lines(DISCS))

    # A click on a name on the screen shows its details where it is.
    driver.execute_script("window.scrollTo(0, 40)")
    page.frame()
    before = driver.execute_script("return scrollY")
    next(a for a in page.all(".drawn .entry .name a") if a.text == "playlist.m3u").click()
    page.frame()
    check.equal("a click on a name: the page stays, the details show",
                [driver.execute_script("return scrollY"),
                 page.one(".detail").text.splitlines()[0]], [before, "playlist.m3u"])

    # A folder entry is a link to its folder; a folder's address opens it.
    driver.execute_script("window.scrollTo(0, 0)")
    page.frame()
    link = next(a for a in page.all(".drawn .entry.is-folder .name a") if a.text == "Jazz")
    link.click()
    page.frame()
    check.true("a folder's row links to the folder",
               driver.current_url.endswith("#disc=1&folder=D%3A%5CJazz"))
    check.equal("breadcrumbs of a folder", driver.execute_script(
        "return [...document.querySelectorAll('.drawn .folder-line')].map("
        "  l => l.querySelector('.heading').textContent).find(t => t.endsWith('Jazz'))"),
        "D:\\ › Jazz")

    # In print: what is shown, as a list; a filtered print says its query.
    page.type("blues")
    driver.execute_cdp_cmd("Emulation.setEmulatedMedia", {"media": "print"})
    driver.execute_script("window.dispatchEvent(new Event('beforeprint'))")
    check.true("print: no search field", not page.one(".search").is_displayed())
    check.equal("print: the query and the hits", driver.execute_script(
        "const printed = document.querySelector('.printed');"
        "return [printed.querySelector('.filter').innerText,"
        "  [...printed.querySelectorAll('.hit .name')].map(n => n.innerText).sort()]"),
        ["Search: blues · 3 matches", ["01 - Back Road Blues.mp3", "Live Blues.mp3", "x.mp3"]])
    driver.execute_script("window.dispatchEvent(new Event('afterprint'))")
    driver.execute_cdp_cmd("Emulation.setEmulatedMedia", {"media": ""})
    check.equal("after print: nothing printed left", len(page.all(".printed")), 0)
    page.type("")

    check_axe(check, page, axe_source, "light colours")
    page.type("blues")
    check_axe(check, page, axe_source, "a search")
    page.type("")
    driver.execute_cdp_cmd("Emulation.setEmulatedMedia", {
        "media": "", "features": [{"name": "prefers-color-scheme", "value": "dark"}]})
    check.equal("dark colours", driver.execute_script(
        "return getComputedStyle(document.body).backgroundColor"), "rgb(18, 18, 18)")
    check_axe(check, page, axe_source, "dark colours")
    driver.execute_cdp_cmd("Emulation.setEmulatedMedia", {"media": "", "features": []})
    check_injections(check, page, "after all")

    # The address of a search, opened.
    page = Page(driver, page_path, fragment="#q=blues")
    check.equal("#q=blues opened", [page.one("#search").get_attribute("value"),
                                    page.one("#matches").text, sorted(hit_names(page))],
                ["blues", "3 matches", ["01 - Back Road Blues.mp3", "Live Blues.mp3", "x.mp3"]])


DUPLICATES = [
    Disc("a.txt", "A", "A", "", [Folder("D:\\", [
        Entry("Song.mp3", "file", 100, "2000-01-01T00:00"),
        Entry("Other.mp3", "file", 7, "2000-01-01T00:00"),
        Entry("Same disc.mp3", "file", 9, "2000-01-01T00:00"),
        Entry("Same disc.mp3", "file", 9, "2000-01-01T00:00")])]),
    Disc("b.txt", "B", "B", "", [Folder("E:\\Copies", [
        Entry("SONG.MP3", "file", 100, "2001-01-01T00:00"),
        Entry("Other.mp3", "file", 8, "2000-01-01T00:00"),  # another size
        Entry("Café.mp3", "file", 5, "2000-01-01T00:00")])]),
    Disc("c.txt", "C", "C", "", [Folder("F:\\", [
        Entry("song.mp3", "file", 100, None), Entry("Cafe.mp3", "file", 5, None)])]),
]


def check_duplicates(check, driver, work):
    path = catalog_pages.write_page(FEED, DUPLICATES, work / "duplicates.html")
    page = Page(driver, path)
    check.equal("duplicates: in the summary", page.one(".summary").text,
                "3 discs, 3 folders, 9 files, 343 B; 2 files on more than one disc")
    page.one("button[data-tool=duplicates]").click()
    page.frame()
    check.true("duplicates: the address", driver.current_url.endswith("#duplicates"))
    check.equal("duplicates: the groups and their places", [line[1] for line in page.lines()], [
        "2 files found on more than one disc, the same name and size",
        "Song.mp33 places · 100 B each · 300 B in all",
        "A › D:\\ › Song.mp3", "B › E:\\Copies › SONG.MP3", "C › F:\\ › song.mp3",
        "Café.mp32 places · 5 B each · 10 B in all",
        "B › E:\\Copies › Café.mp3", "C › F:\\ › Cafe.mp3"])
    page.one(".drawn .place-line a").click()
    page.frame()
    check.equal("duplicates: a place opens in its folder", driver.execute_script(
        "return document.querySelector('.drawn .marked .name').textContent"), "Song.mp3")


def check_depth(check, driver, work, axe_source):
    """Folders nested 1,000 deep: shown, folded, unfolded and searched."""
    path, folders = "D:", []
    for depth in range(1000):
        path += f"\\level {depth}"
        folders.append(Folder(path, [Entry(f"deep {depth}.mp3", "file", depth + 1,
                                           "2010-10-10T10:10")]))
    page = Page(driver, catalog_pages.write_page(FEED, [Disc("deep.txt", "DEEP", "DEEP", "",
                                                             folders)], work / "deep.html"))
    check.equal("depth: folded below the first level", [line[:2] for line in page.lines()], [
        ["disc", "DEEP"], ["folder", "D:\\level 0"], ["entry", "deep 0.mp3"],
        ["folder", "level 1"]])
    page.one("button[data-tool=open]").click()
    lines = page.all_lines()
    check.equal("depth: every folder and entry when unfolded", [line[1] for line in lines[1:]],
                [x for depth in range(1000) for x in (f"D:\\level 0" if depth == 0
                                                      else f"level {depth}",
                                                      f"deep {depth}.mp3")])
    check.true("depth: nothing past the right edge", driver.execute_script(
        "return document.documentElement.scrollWidth <= innerWidth"))
    check.equal("depth: search", page.type("deep 999"), "1 match")
    page.one(".drawn .hit .name a").click()
    page.frame()
    check.equal("depth: the hit in its folder, with its breadcrumbs", driver.execute_script(
        "const marked = document.querySelector('.drawn .marked');"
        "const folder = [...document.querySelectorAll('.drawn .folder-line .heading')].pop();"
        "return [marked.querySelector('.name').textContent, folder.textContent]"),
        ["deep 999.mp3", "D:\\level 0 › … › level 996 › level 997 › level 998 › level 999"])
    check_axe(check, page, axe_source, "depth")


def check_widths(check, work, page_path):
    """At a phone's, half a laptop's and a desktop's width: nothing past the
    right edge, no line over another, the totals on their own line."""
    for width in (390, 683, 1366):
        # A screen lower than every line of the page, so that each disc comes
        # under the sticky bars in turn.
        driver = catalog_pages.chromium_driver(work, width=max(width, 800), height=600)
        try:
            # The window's own width has a floor; the page's is set as a phone's is.
            driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", {
                "width": width, "height": 600, "deviceScaleFactor": 1, "mobile": width < 600})
            page = Page(driver, page_path)
            check.equal(f"width {width}: the page's width", driver.execute_script(
                "return innerWidth"), width)
            for query in ("", "live"):
                page.type(query)
                what = f"width {width}, search {query!r}"
                check.true(f"{what}: nothing past the right edge", driver.execute_script(
                    "return document.documentElement.scrollWidth <= innerWidth"))
                overlaps = driver.execute_script("""
                    const boxes = [...document.querySelectorAll('.drawn > .line')].map(
                      l => l.getBoundingClientRect());
                    const out = [];
                    for (let i = 1; i < boxes.length; i++)
                      if (boxes[i].top < boxes[i - 1].bottom - 0.5) out.push(i);
                    for (const line of document.querySelectorAll('.drawn > .line')) {
                      const box = line.getBoundingClientRect();
                      for (const part of line.children) {
                        const p = part.getBoundingClientRect();
                        if (p.bottom > box.bottom + 0.5 || p.right > box.right + 0.5)
                          out.push(line.textContent);
                      }
                      const heading = line.querySelector('.heading'), totals = line.querySelector('.totals');
                      if (heading && totals && totals.getBoundingClientRect().top
                          < heading.getBoundingClientRect().bottom - 0.5) out.push('totals');
                    }
                    return out;""")
                check.equal(f"{what}: lines and their parts within their boxes", overlaps, [])
            # The disc of the first line under the sticky bars stays in sight,
            # wherever the page is scrolled to.
            page.type("")
            seen = []
            for where in ("document.querySelector('.space').offsetTop + 150",
                          "document.documentElement.scrollHeight"):
                driver.execute_script(f"window.scrollTo(0, {where})")
                page.frame()
                bar, line = driver.execute_script("""
                    const bar = document.querySelector('.disc-bar');
                    const bottom = Math.max(...[...document.querySelectorAll('.search, .disc-bar')]
                      .map(b => b.getBoundingClientRect().bottom));
                    // (a top folder's line has no link; the line after it is of its disc)
                    const line = [...document.querySelectorAll('.drawn > .line')].find(
                      l => l.getBoundingClientRect().bottom > bottom + 1 && l.querySelector('a[href]'));
                    const disc = href => href.match(/#disc=\\d+/)[0];
                    return [bar.hidden ? null : disc(bar.querySelector('a').getAttribute('href')),
                            disc(line.querySelector('a[href]').getAttribute('href'))];""")
                check.equal(f"width {width}: the disc's label stays on the screen", bar, line)
                seen.append(line)
            check.equal(f"width {width}: the label of each disc in turn", seen,
                        ["#disc=1", "#disc=2"])
            # Shift+Tab from the end: the focus never under the sticky bars.
            page.type("")
            driver.execute_script("window.scrollTo(0, document.documentElement.scrollHeight)")
            page.frame()
            driver.execute_script("arguments[0].focus()", page.all(".drawn a")[-1])
            from selenium.webdriver.common.action_chains import ActionChains
            from selenium.webdriver.common.keys import Keys
            under = []
            for _ in range(70):  # past every line to the top
                ActionChains(driver).key_down(Keys.SHIFT).send_keys(Keys.TAB).key_up(
                    Keys.SHIFT).perform()
                page.frame()
                under += driver.execute_script("""
                    const focused = document.activeElement;
                    if (!focused.closest('.drawn')) return [];
                    const bars = [...document.querySelectorAll('.search, .disc-bar')]
                      .filter(b => !b.hidden).map(b => b.getBoundingClientRect().bottom);
                    const top = focused.getBoundingClientRect().top;
                    return top < Math.max(...bars) - 1 ? [focused.textContent] : [];""")
            check.equal(f"width {width}: Shift+Tab: focus under the sticky bars", under, [])
            if width == 390:
                page.type("")
                entry = page.one(".drawn .entry")
                check.true("width 390: the size under the name", driver.execute_script(
                    "const e = arguments[0];"
                    "return e.querySelector('.facts').getBoundingClientRect().top"
                    " >= e.querySelector('.name').getBoundingClientRect().bottom - 0.5", entry))
                size = next(b for b in page.all(".drawn .entry button.size") if b.text)
                size.click()
                page.frame()
                check.true("width 390: a tap on a size shows its exact bytes",
                           "1 byte ·" in page.one(".detail").text.splitlines()[2])
        finally:
            driver.quit()


def check_examples(check, driver, cdlistpage, examples, work, axe_source):
    """The page of every example listing, against their JSON Lines."""
    page_path, discs = catalog_pages.example_pages(cdlistpage, examples, work)
    check.true("examples: some entries", sum(len(f.entries) for d in discs for f in d.folders))
    page = Page(driver, page_path)
    expected = [e for d in discs for f in d.folders for e in f.entries]
    shown = [line for line in page.all_lines() if line[0] == "entry"]
    check.equal("examples: every entry", [line[1:4] for line in shown],
                [[shown_name(e)] + shown_cells(e)[1:] for e in expected])
    for query in ("cafe", "CRUE", "калинка"):
        count = sum(folded(query) in folded(e.name) or folded(query) in folded(f.path)
                    or folded(query) in folded(d.name) for d in discs for f in d.folders
                    for e in f.entries)
        check.equal(f"examples: search {query!r}", page.type(query),
                    f"{count} matches" if count != 1 else "1 match")
        check.true(f"examples: {query!r} finds some", count >= 1)
    page.type("")
    check_axe(check, page, axe_source, "examples")
    check_injections(check, page, "examples")


FEED = None


def main():
    global FEED
    FEED, axe_path = sys.argv[1], pathlib.Path(sys.argv[2])
    examples = sys.argv[3:5]
    missing = catalog_pages.browser_missing() or (
        None if axe_path.is_file() else f"{axe_path} is missing (npm package axe-core)")
    if missing:
        print("catalog browser test:", missing)
        return 1 if os.environ.get("CI") == "true" else SKIPPED
    axe_source = axe_path.read_text(encoding="utf-8")
    check = catalog_pages.Check()
    with tempfile.TemporaryDirectory() as work_name:
        work = pathlib.Path(work_name)
        catalog = catalog_pages.write_page(FEED, DISCS, work / "catalog.html")
        title = "<b>Mine</b> & \"yours\" — Ça"
        titled = catalog_pages.write_page(FEED, DISCS[:1], work / "titled.html", title)
        driver = catalog_pages.chromium_driver(work, height=4000)
        try:
            check_catalog(check, driver, catalog, axe_source)
            check_duplicates(check, driver, work)
            check_depth(check, driver, work, axe_source)
            if examples:
                check_examples(check, driver, *examples, work, axe_source)
            page = Page(driver, titled)
            check.equal("given title", [driver.title, page.one("h1").text], [title, title])
            check.equal("one disc", page.one(".summary").text.split(",")[0], "1 disc")
            check_injections(check, page, "given title")
        finally:
            driver.quit()
        check_widths(check, work, catalog)
        driver = catalog_pages.chromium_driver(work, javascript=False, height=4000)
        try:
            page = Page(driver, catalog, javascript=False)
            check.equal("without JavaScript: the page says what needs it",
                        page.one(".no-script").text, "The search and the folders of this page "
                        "need JavaScript; without it, the page shows its discs.")
            check.equal("without JavaScript: the index with its totals",
                        [[c.text for c in page.all("th, td", row)][3:6]
                         for row in page.all(".index tbody tr")],
                        [["3", "5", "15.4 MB"], ["4", "8", "2.8 GB"], ["1", "5", "6 B"]])
            check.equal("without JavaScript: no controls shown",
                        [e for e in page.all("button, input, a") if e.is_displayed()], [])
        finally:
            driver.quit()
    print("catalog browser test: " + (f"{check.failures} failed" if check.failures
                                      else "all passed"))
    return 1 if check.failures else 0


if __name__ == "__main__":
    sys.exit(main())
