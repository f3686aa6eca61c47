#!/usr/bin/env python3
"""Renders a catalog page to a PNG in headless Chromium, for the README.

usage: catalog_screenshot.py PAGE PNG [--search TEXT] [--dark]

Make the page first, for instance of the example listings (a shelf of 17
discs), and show its index and a search:
  build/cdlistpage --format catalog -o build/examples.html examples/*.txt
  /usr/bin/python3 tests/catalog_screenshot.py build/examples.html docs/catalog.png \
    --search live
Run it with Debian's /usr/bin/python3 (python3-selenium, chromium, chromium-driver).
"""

import argparse
import os
import pathlib
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import catalog_pages  # noqa: E402


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("page", type=pathlib.Path)
    parser.add_argument("png", type=pathlib.Path)
    parser.add_argument("--search", help="text typed into the search field first")
    parser.add_argument("--dark", action="store_true", help="dark colours")
    parser.add_argument("--width", type=int, default=1000)
    parser.add_argument("--height", type=int, default=900)
    args = parser.parse_args()
    missing = catalog_pages.browser_missing()
    if missing:
        sys.exit(f"catalog_screenshot: {missing}")
    with tempfile.TemporaryDirectory() as work:
        driver = catalog_pages.chromium_driver(pathlib.Path(work), width=args.width,
                                               height=args.height)
        try:
            if args.dark:
                driver.execute_cdp_cmd("Emulation.setEmulatedMedia", {
                    "features": [{"name": "prefers-color-scheme", "value": "dark"}]})
            driver.get(args.page.resolve().as_uri())
            if args.search:
                from selenium.webdriver.common.by import By
                driver.find_element(By.ID, "search").send_keys(args.search)
            # The frame after, where the page has drawn what it shows.
            driver.execute_async_script("const done = arguments[0];"
                                        "requestAnimationFrame(() => setTimeout(done, 0));")
            args.png.parent.mkdir(parents=True, exist_ok=True)
            driver.save_screenshot(str(args.png))
        finally:
            driver.quit()
    print(f"catalog_screenshot: {args.png}")


if __name__ == "__main__":
    main()
