#!/usr/bin/env python3
"""Opens catalog pages in headless Chromium through Selenium and checks what a
reader sees and can do: every entry in its folder with its size and date, the
heading and the summary under it, the search (case and accents ignored, the
match count, folders and discs without a match hidden, `/`), sorting by a
column heading, collapsing and expanding a disc's folders, names that hold
markup shown as text with no script run and no request made, the page without
JavaScript, in print and in dark colours, and axe-core's findings.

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
        Folder("D:\\Musique\\Live", [Entry("Niño & <Niña>.mp3", "file", 3000000000, None)]),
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

    def __init__(self, driver, path, javascript=True):
        from selenium.webdriver.common.by import By
        self.driver, self.by, self.javascript = driver, By, javascript
        driver.get("about:blank")
        driver.get_log("performance")  # what came before this page
        driver.get(path.as_uri())
        self.uri = path.as_uri()
        self.urls = []

    def all(self, selector, within=None):
        return (within or self.driver).find_elements(self.by.CSS_SELECTOR, selector)

    def one(self, selector, within=None):
        return (within or self.driver).find_element(self.by.CSS_SELECTOR, selector)

    def folders(self, disc=None):
        return self.all("div.folder", disc)

    def rows(self, folder):
        return self.all(":scope > details > table > tbody > tr", folder)

    def shown(self, element):
        """Whether a reader sees the element: Selenium's is_displayed(), and
        checkVisibility(), which also knows the content of a closed <details>
        and of a box whose content is hidden, and a box of some size."""
        return element.is_displayed() and self.driver.execute_script(
            "const box = arguments[0].getBoundingClientRect();"
            "return arguments[0].checkVisibility({contentVisibilityAuto: arguments[1]})"
            "  && box.width > 0 && box.height > 0", element, self.javascript)

    def reveal(self, element):
        """Scrolls the element into view, as a reader would, and waits for the
        frame after, where a folder that comes into view is rendered and the
        page's script shows or hides its rows. (A page without JavaScript runs
        no frame callback; its rows are all there, rendered or not.)"""
        if not self.javascript:
            return
        self.driver.execute_async_script(
            "const [element, done] = arguments; element.scrollIntoView();"
            "requestAnimationFrame(() => requestAnimationFrame(() => done()));", element)

    def shown_rows(self, folder):
        self.reveal(folder)
        return [[cell.text for cell in self.all("td", row)] for row in self.rows(folder)
                if self.shown(row)]

    def path(self, folder):
        return self.one(":scope > details > summary > .path", folder).get_attribute("textContent")

    def totals(self, folder):
        return self.one(":scope > .totals", folder).text

    def folder(self, path):
        return next(f for f in self.folders() if self.path(f) == path)

    def type(self, text):
        field = self.one("#search")
        field.clear()
        field.send_keys(text)
        if not text:  # clear() sends no input event
            field.send_keys("x")
            field.send_keys("\b")
        return self.one("#matches").text

    def requests(self):
        """The URLs that the page has asked for."""
        urls = self.urls
        for entry in self.driver.get_log("performance"):
            message = json.loads(entry["message"])["message"]
            if message["method"] == "Network.requestWillBeSent":
                urls.append(message["params"]["request"]["url"])
        return urls


def check_entries(check, page, discs, what, only_with_entries=False):
    """Every entry of every disc, in its folder, with its size and date; of the
    folders without entries, only those that `discs` name."""
    sections = page.all("section.disc")
    check.equal(f"{what}: discs", len(sections), len(discs))
    for section, disc in zip(sections, discs):
        check.equal(f"{what}: disc name", page.one("h2", section).text, disc.name)
        folders = page.folders(section)
        if only_with_entries:
            folders = [f for f in folders if page.rows(f)]
        check.equal(f"{what}: folders of {disc.name}", [page.path(f) for f in folders],
                    [f.path for f in disc.folders])
        for element, folder in zip(folders, disc.folders):
            check.equal(f"{what}: rows of {folder.path}", page.shown_rows(element),
                        [shown_cells(e) for e in folder.entries])
            for row, entry in zip(page.rows(element), folder.entries):
                if entry.kind == "file" and entry.size is not None:
                    check.equal(f"{what}: bytes of {entry.name}",
                                page.all("td", row)[1].get_attribute("title"),
                                f"{entry.size:,} byte{'' if entry.size == 1 else 's'}")


def check_injections(check, page, what):
    from selenium.common.exceptions import NoAlertPresentException
    try:
        page.driver.switch_to.alert
        check.true(f"{what}: an alert was shown", False)
    except NoAlertPresentException:
        pass
    counts = page.driver.execute_script(
        "return [document.scripts.length, document.querySelectorAll('img, b, a').length]")
    check.equal(f"{what}: scripts and elements from names", counts, [1, 0])
    urls = page.requests()
    check.true(f"{what}: requests beyond the page: {urls}",
               urls and all(url == page.uri for url in urls))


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


def check_catalog(check, driver, page_path, axe_source):
    page = Page(driver, page_path)
    what = "catalog"
    check.equal("title", driver.title, "MP3s on these CDs")
    heading = page.one("h1")
    check.equal("heading", heading.text, "MP3s on these CDs")
    summary = page.one(".summary")
    folders = sum(len(d.folders) for d in DISCS)
    files = [e for d in DISCS for f in d.folders for e in f.entries if e.kind == "file"]
    check.equal("summary", summary.text,
                f"{len(DISCS)} discs, {folders} folders, {len(files)} files, "
                + catalog_pages.shown_size(sum(e.size for e in files)))
    search = page.one(".search")
    check.true("summary under the heading, above the search",
               heading.location["y"] < summary.location["y"] < search.location["y"])
    check_entries(check, page, DISCS, what)
    root = page.folder("D:\\")
    check.equal("folder totals with subfolders", page.totals(root),
                "1 file, 731 B; with subfolders 4 files, 15.4 MB")
    check.equal("folder totals on the summary's line",
                page.one(":scope > .totals", root).location["y"],
                page.one(":scope > details > summary", root).location["y"])
    second = page.all("section.disc")[1]
    check.equal("disc facts", page.one(".facts", second).text,
                "No volume label · Listing cds/accents.txt")
    check.equal("disc totals", page.one(".disc-totals", second).text,
                "3 folders, 6 files, 2.8 GB")
    check.true("disc totals under its facts", page.one(".facts", second).location["y"]
               < page.one(".disc-totals", second).location["y"]
               < page.one(".tools", second).location["y"])
    check_injections(check, page, what)

    # The search.
    musique, live = page.folder("D:\\Musique"), page.folder("D:\\Musique\\Live")
    sections = page.all("section.disc")
    check.equal("'cafe' count", page.type("cafe"), "1 match")
    check.equal("'cafe' rows", page.shown_rows(musique), [shown_cells(DISCS[1].folders[0].entries[0])])
    check.equal("'cafe' discs shown", [page.shown(s) for s in sections], [False, True, False])
    check.equal("'cafe' folders shown", [page.shown(f) for f in page.folders(sections[1])],
                [True, False, False])
    check.equal("'CAFÉ' count", page.type("CAFÉ"), "1 match")
    check.equal("'uber' count", page.type("uber"), "1 match")
    check.equal("'uber' rows", page.shown_rows(musique), [shown_cells(DISCS[1].folders[0].entries[1])])
    check.equal("'nina' in a subfolder", page.type("nina"), "1 match")
    check.true("'nina': the subfolder and its parent shown, not the parent's rows",
               page.shown(live) and page.shown(musique) and not page.shown_rows(musique))
    check.equal("'country': the folder's path matches its entries", page.type("country"),
                "3 matches")
    check.equal("'country' rows", page.shown_rows(page.folder("D:\\Country")),
                [shown_cells(e) for e in DISCS[0].folders[1].entries])
    check.equal("no match", page.type("zzzz"), "No matches")
    check.true("no match: no disc shown", not any(page.shown(s) for s in sections))
    check.equal("empty search", page.type(""), "")
    check_entries(check, page, DISCS, "after the search")

    # The slash key moves to the search field.
    page.one("h1").click()
    page.one("body").send_keys("/")
    check.equal("'/' focuses the search field",
                driver.execute_script("return [document.activeElement.id, "
                                      "document.activeElement.value]"), ["search", ""])

    # Collapsing and expanding a disc's folders.
    first = sections[0]
    page.one("button[data-all=close]", first).click()
    check.true("collapsed: no rows shown",
               not any(page.shown_rows(f) for f in page.folders(first)))
    check.equal("collapsed: the top folder's totals shown", page.totals(root),
                "1 file, 731 B; with subfolders 4 files, 15.4 MB")
    check.true("collapsed: the other discs stay open", page.shown_rows(musique))
    check.equal("collapsed: summaries still shown",
                [page.shown(f) for f in page.folders(first)][:1], [True])

    # In print, every folder open and no search.
    driver.execute_cdp_cmd("Emulation.setEmulatedMedia", {"media": "print"})
    check.true("print: no search field", not page.shown(search))
    # Selenium's visible text leaves out a closed <details>; the browser's own
    # innerText tells what the print shows.
    check.equal("print: collapsed folders open", driver.execute_script(
        "return [...arguments[0].querySelectorAll('tbody tr')].filter(r => r.checkVisibility())"
        ".map(r => [...r.cells].map(c => c.innerText))", page.folder("D:\\Country")),
                [shown_cells(e) for e in DISCS[0].folders[1].entries])
    driver.execute_cdp_cmd("Emulation.setEmulatedMedia", {"media": ""})
    page.one("button[data-all=open]", first).click()
    check_entries(check, page, DISCS, "expanded again")

    # Sorting by a column heading, and again to reverse.
    sort_folder = page.folder("D:\\Sort")
    headings = page.all("th button", sort_folder)
    for column, ascending in ((0, ["a9.mp3", "a10.mp3", "b.mp3"]),
                              (1, ["a10.mp3", "a9.mp3", "b.mp3"]),
                              (2, ["b.mp3", "a9.mp3", "a10.mp3"])):
        for order in ("ascending", "descending"):
            headings[column].click()
            names = [row[0] for row in page.shown_rows(sort_folder)]
            check.equal(f"sorted by column {column}, {order}", names,
                        ascending if order == "ascending" else ascending[::-1])
            check.equal(f"aria-sort of column {column}",
                        page.all("th", sort_folder)[column].get_attribute("aria-sort"), order)
    check.equal("after sorting, a search", page.type("a1"), "1 match")
    page.type("")

    check_axe(check, page, axe_source, "light colours")
    driver.execute_cdp_cmd("Emulation.setEmulatedMedia", {
        "media": "", "features": [{"name": "prefers-color-scheme", "value": "dark"}]})
    check.equal("dark colours", driver.execute_script(
        "return getComputedStyle(document.body).backgroundColor"), "rgb(18, 18, 18)")
    check_axe(check, page, axe_source, "dark colours")
    driver.execute_cdp_cmd("Emulation.setEmulatedMedia", {"media": "", "features": []})
    check_injections(check, page, "after all")


def check_examples(check, driver, cdlistpage, examples, work, axe_source):
    """The page of every example listing, against their JSON Lines."""
    page_path, discs = catalog_pages.example_pages(cdlistpage, examples, work)
    check.true("examples: some entries", sum(len(f.entries) for d in discs for f in d.folders))
    page = Page(driver, page_path)
    check_entries(check, page, discs, "examples", only_with_entries=True)
    # Searches for a word of the last file and for a folder's name: the count
    # is that of the entries whose name or folder path holds it.
    last = [e for f in discs[-1].folders for e in f.entries if e.kind == "file"][-1]
    folder_name = next(name for d in discs for f in d.folders
                       for name in [re.split(r"[\\/]", f.path.rstrip("\\/"))[-1]]
                       if len(name) > 2 and not name.endswith(":"))
    for query in (last.name.split()[0][:4].upper(), folder_name, "cafe", "CRUE", "калинка"):
        expected = sum(folded(query) in folded(e.name) or folded(query) in folded(f.path)
                       for d in discs for f in d.folders for e in f.entries)
        check.equal(f"examples: search {query!r}", page.type(query),
                    f"{expected} matches" if expected != 1 else "1 match")
        shown = [row[0] for f in page.folders() for row in page.shown_rows(f)]
        check.equal(f"examples: rows shown for {query!r}", len(shown), expected)
        if query in ("cafe", "CRUE", "калинка"):  # accents and case ignored
            check.true(f"examples: {query!r} finds {shown}",
                       expected >= 1 and all(folded(query) in folded(name) for name in shown))
    page.type("")
    check_axe(check, page, axe_source, "examples")
    check_injections(check, page, "examples")


def main():
    feed, axe_path = sys.argv[1], pathlib.Path(sys.argv[2])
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
        catalog = catalog_pages.write_page(feed, DISCS, work / "catalog.html")
        title = "<b>Mine</b> & \"yours\" — Ça"
        titled = catalog_pages.write_page(feed, DISCS[:1], work / "titled.html", title)
        # A tall window, so that every folder of these pages is on the screen.
        driver = catalog_pages.chromium_driver(work, height=4000)
        try:
            check_catalog(check, driver, catalog, axe_source)
            if examples:
                check_examples(check, driver, *examples, work, axe_source)
            page = Page(driver, titled)
            check.equal("given title", [driver.title, page.one("h1").text], [title, title])
            check.equal("one disc", page.one(".summary").text.split(",")[0], "1 disc")
            check_injections(check, page, "given title")
        finally:
            driver.quit()
        driver = catalog_pages.chromium_driver(work, javascript=False, height=4000)
        try:
            page = Page(driver, catalog, javascript=False)
            check_entries(check, page, DISCS, "without JavaScript")
            check.true("without JavaScript: no search field, no buttons",
                       not page.shown(page.one(".search")) and not page.shown(page.one(".tools")))
        finally:
            driver.quit()
    print("catalog browser test: " + (f"{check.failures} failed" if check.failures
                                      else "all passed"))
    return 1 if check.failures else 0


if __name__ == "__main__":
    sys.exit(main())
