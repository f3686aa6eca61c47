"use strict";
// The catalog page's search, sorting and folder controls. Every entry is in
// the page's own markup; this script only reads it and hides, shows, opens
// and orders what is there.
document.documentElement.classList.add("js");
(function () {
  var plain = /^[\x20-\x7e]*$/;
  /** Text as the search compares it: lower case, without accents. */
  function fold(text) {
    return plain.test(text) ? text.toLowerCase()
      : text.normalize("NFD").replace(/\p{M}+/gu, "").toLowerCase();
  }
  function nameOf(row) {
    var first = row.cells[0].firstChild;
    return first && first.nodeType === 3 ? first.nodeValue : "";
  }

  // The folders and their rows, read from the page a slice at a time once it
  // has loaded, or at once when the search needs them first.
  var folders = [], discs = [], read = 0, list = null, ready = false;
  function readFolder(element) {
    var details = element.firstElementChild;
    var table = details.querySelector(":scope > table");
    var rows = table ? Array.prototype.slice.call(table.tBodies[0].rows) : [];
    var keys = new Array(rows.length);
    for (var i = 0; i < rows.length; i++) keys[i] = fold(nameOf(rows[i]));
    var up = element.parentElement.closest("div.folder");
    var section = element.closest("section.disc");
    if (!section.catalogDisc) {
      section.catalogDisc = { element: section, shown: true, matches: 0 };
      discs.push(section.catalogDisc);
    }
    var folder = {
      element: element, details: details, table: table, rows: rows, keys: keys,
      shown: new Uint8Array(rows.length).fill(1), hits: new Uint8Array(rows.length), stale: false,
      path: fold(details.querySelector(":scope > summary > .path").textContent),
      parent: up ? up.catalogFolder : null, disc: section.catalogDisc,
      wasOpen: details.open, childMatches: false
    };
    element.catalogFolder = folder;
    folders.push(folder);
  }
  function readSome(deadline) {
    // While the page loads, more folders come; the list is taken again.
    if (!list || !ready && document.readyState === "loading") {
      list = document.querySelectorAll("div.folder");
    }
    while (read < list.length && (deadline === 0 || performance.now() < deadline)) {
      readFolder(list[read++]);
    }
    ready = read === list.length && document.readyState !== "loading";
    return ready;
  }
  function readInSlices() {
    if (!readSome(performance.now() + 30)) setTimeout(readInSlices, 0);
  }

  // A folder off the screen is not rendered (content-visibility: auto); its
  // rows are shown or hidden once it comes into view.
  document.addEventListener("contentvisibilityautostatechange", function (event) {
    var element = event.target;
    element.catalogSkipped = event.skipped;
    if (!event.skipped && element.catalogFolder && element.catalogFolder.stale) {
      showRows(element.catalogFolder);
    }
  }, true);
  function showRows(folder) {
    var hits = folder.hits, shown = folder.shown, rows = folder.rows;
    for (var i = 0; i < rows.length; i++) {
      if (shown[i] !== hits[i]) { shown[i] = hits[i]; rows[i].hidden = !hits[i]; }
    }
    folder.stale = false;
  }

  var searching = false;
  function setShown(element, shown) {
    if (element.hidden === shown) element.hidden = !shown;
  }
  function search(text) {
    if (!ready) readSome(0);
    var query = fold(text.trim());
    var count = document.getElementById("matches");
    var f, folder, i;
    if (!searching && !query) return;
    if (!searching) {
      for (f = 0; f < folders.length; f++) folders[f].wasOpen = folders[f].details.open;
      searching = true;
    }
    var total = 0;
    for (f = 0; f < folders.length; f++) folders[f].childMatches = false;
    for (f = 0; f < discs.length; f++) discs[f].matches = 0;
    // Last to first, so that each folder's subfolders are done before it.
    for (f = folders.length - 1; f >= 0; f--) {
      folder = folders[f];
      var all = !query || folder.path.indexOf(query) !== -1, keys = folder.keys, hits = folder.hits;
      var matches = 0;
      for (i = 0; i < keys.length; i++) {
        var hit = all || keys[i].indexOf(query) !== -1 ? 1 : 0;
        hits[i] = hit;
        matches += hit;
      }
      // A folder without a match is hidden whole; its rows are left as they are.
      if (matches) {
        if (folder.element.catalogSkipped) folder.stale = true; else showRows(folder);
      }
      if (folder.table) setShown(folder.table, matches > 0 || !query);
      var visible = matches > 0 || folder.childMatches || !query;
      // A folder without a match keeps its boxes, unrendered and of no size:
      // showing it again costs no more than drawing it.
      if (folder.element.classList.contains("miss") === visible) {
        folder.element.classList.toggle("miss", !visible);
      }
      if (visible) {
        var open = query ? true : folder.wasOpen;
        if (folder.details.open !== open) folder.details.open = open;
        if (folder.parent) folder.parent.childMatches = true;
        folder.disc.matches += matches;
      }
      total += matches;
    }
    for (f = 0; f < discs.length; f++) setShown(discs[f].element, discs[f].matches > 0 || !query);
    if (!query) {
      searching = false;
      count.textContent = "";
    } else {
      count.textContent = total === 0 ? "No matches" : total === 1 ? "1 match" : total + " matches";
    }
  }

  var collator = new Intl.Collator(undefined, { numeric: true, sensitivity: "base" });
  function sizeOf(row) {
    var title = row.cells[1].title;
    return title ? Number(title.replace(/\D/g, "")) : -1;
  }
  function sortBy(heading) {
    var table = heading.closest("table"), column = heading.cellIndex;
    var order = heading.getAttribute("aria-sort") === "ascending" ? "descending" : "ascending";
    var headings = heading.parentElement.cells;
    for (var h = 0; h < headings.length; h++) headings[h].removeAttribute("aria-sort");
    heading.setAttribute("aria-sort", order);
    var body = table.tBodies[0];
    var rows = Array.prototype.map.call(body.rows, function (row) {
      return { row: row, key: column === 0 ? nameOf(row) : column === 1 ? sizeOf(row)
        : row.cells[2].textContent };
    });
    var compare = column === 0 ? function (a, b) { return collator.compare(a.key, b.key); }
      : function (a, b) { return a.key < b.key ? -1 : a.key > b.key ? 1 : 0; };
    rows.sort(order === "ascending" ? compare : function (a, b) { return compare(b, a); });
    var sorted = document.createDocumentFragment();
    for (var r = 0; r < rows.length; r++) sorted.appendChild(rows[r].row);
    body.appendChild(sorted);
  }

  document.addEventListener("input", function (event) {
    if (event.target.id === "search") search(event.target.value);
  });
  document.addEventListener("click", function (event) {
    var button = event.target.closest && event.target.closest("button");
    if (!button) return;
    if (button.parentElement.tagName === "TH") return sortBy(button.parentElement);
    var all = button.getAttribute("data-all");
    if (all) {
      var open = all === "open";
      var inDisc = button.closest("section.disc").querySelectorAll("div.folder > details");
      for (var d = 0; d < inDisc.length; d++) if (inDisc[d].open !== open) inDisc[d].open = open;
    }
  });
  document.addEventListener("keydown", function (event) {
    var target = event.target;
    if (event.key !== "/" || event.ctrlKey || event.metaKey || event.altKey) return;
    if (target.isContentEditable || /^(INPUT|TEXTAREA|SELECT)$/.test(target.tagName)) return;
    event.preventDefault();
    var field = document.getElementById("search");
    field.focus();
    field.select();
  });

  // Every folder open in print, as it was after.
  var openBeforePrint = null;
  window.addEventListener("beforeprint", function () {
    for (var f = 0; f < folders.length; f++) if (folders[f].stale) showRows(folders[f]);
    openBeforePrint = [];
    var all = document.querySelectorAll("div.folder > details");
    for (var d = 0; d < all.length; d++) {
      if (!all[d].open) { openBeforePrint.push(all[d]); all[d].open = true; }
    }
  });
  window.addEventListener("afterprint", function () {
    if (openBeforePrint) openBeforePrint.forEach(function (d) { d.open = false; });
    openBeforePrint = null;
  });

  document.addEventListener("DOMContentLoaded", function () {
    // The summary, written after the discs, goes under the heading for
    // readers that follow the page's order rather than its layout.
    var summary = document.querySelector("body > .summary");
    var header = document.querySelector("body > header");
    if (summary && header) header.after(summary);
    var field = document.getElementById("search");
    if (field.value) search(field.value);
  });
  window.addEventListener("load", function () { setTimeout(readInSlices, 0); });
})();
