"use strict";
// The catalog page's reader. Each disc's folders and entries are in a data
// block of the page (JSON, read once); the page draws from them only the
// lines on the screen, in a space as tall as all of them, so that a page of a
// million entries holds a few hundred elements, and the browser's own find
// never has more than those to look through. Every name goes into the page as
// text (textContent), never as markup.
document.documentElement.classList.add("js");
(function () {
  var plain = /^[\x20-\x7e]*$/;
  /** Text as the search compares it: without accents, case folded in full
      (upper case then lower: "Straße" as "strasse"). */
  function fold(text) {
    if (plain.test(text)) return text.toLowerCase();
    return text.normalize("NFD").toUpperCase().toLowerCase().replace(/\p{M}+/gu, "")
      .replace(/ς/g, "σ");
  }
  /** The folded text with, for each of its code units, the place in `text` of
      the character it comes from: for marking what a search found. */
  function foldWithPlaces(text) {
    var folded = "", places = [], at = 0;
    for (var character of text) {
      var part = fold(character);
      for (var k = 0; k < part.length; k++) places.push(at);
      folded += part;
      at += character.length;
    }
    places.push(text.length);
    return { text: folded, places: places };
  }

  // The catalog: discs, folders and entries, each in arrays by number.
  var discs = [];
  var fPath = [], fKey = [], fDisc = [], fDepth = [], fParent = [], fFirst = [], fEnd = [];
  var fFiles = [], fBytes = [], fTreeFiles = [], fTreeBytes = [], fTreeEnd = [], fOpen = [];
  var eName = [], eSize = [], eTime = [], eFolder = [], eTarget = {}, eExact = {}, eDayOnly = {};
  var hay = "", hayStart = null;  // the folded names, one a line, and where each begins

  function readData() {
    var blocks = document.querySelectorAll("script.disc-data");
    for (var b = 0; b < blocks.length; b++) {
      var data = JSON.parse(blocks[b].textContent);
      blocks[b].remove();  // its text is held once, here
      var disc = {
        number: b + 1, name: data[0], label: data[1], serial: data[2], listing: data[3],
        isFolder: data[4] === 1, firstFolder: fPath.length, endFolder: 0, files: 0, bytes: 0
      };
      var stack = [];
      for (var i = 5; i < data.length;) {
        if (typeof data[i] === "number") {  // a folder: its depth and path
          var depth = data[i], f = fPath.length;
          stack.length = depth;
          fPath.push(data[i + 1]);
          fDisc.push(discs.length);
          fDepth.push(depth);
          fParent.push(depth ? stack[depth - 1] : -1);
          fFirst.push(eName.length);
          fEnd.push(eName.length);
          fFiles.push(0); fBytes.push(0); fTreeFiles.push(0); fTreeBytes.push(0);
          fTreeEnd.push(f + 1);
          fOpen.push(1);
          stack.push(f);
          i += 2;
          continue;
        }
        var e = eName.length, size = data[i + 1];
        eName.push(data[i]);
        if (typeof size === "string") { eExact[e] = size; size = Number(size); }
        eSize.push(size);
        var time = data[i + 2];
        if (typeof time === "string") { eDayOnly[e] = true; time = Number(time); }
        eTime.push(time === null ? NaN : time);
        eFolder.push(fPath.length - 1);
        fEnd[fPath.length - 1] = e + 1;
        if (size === -3) { eTarget[e] = data[i + 3]; i += 4; } else i += 3;
        if (size >= -1) {
          fFiles[fPath.length - 1]++;
          fBytes[fPath.length - 1] += Math.max(size, 0);
        }
      }
      disc.endFolder = fPath.length;
      // Each folder's totals with its subfolders', last to first.
      for (var g = disc.endFolder - 1; g >= disc.firstFolder; g--) {
        fTreeFiles[g] += fFiles[g];
        fTreeBytes[g] += fBytes[g];
        disc.files += fFiles[g];
        disc.bytes += fBytes[g];
        var up = fParent[g];
        if (up >= 0) {
          fTreeFiles[up] += fTreeFiles[g];
          fTreeBytes[up] += fTreeBytes[g];
          fTreeEnd[up] = Math.max(fTreeEnd[up], fTreeEnd[g]);
        }
      }
      // Folded below the first level where a disc has more than a screen of folders.
      if (disc.endFolder - disc.firstFolder > 40) {
        for (var h = disc.firstFolder; h < disc.endFolder; h++) fOpen[h] = fDepth[h] === 0 ? 1 : 0;
      }
      disc.key = fold(disc.label + "\n" + disc.serial + "\n" + disc.name);
      discs.push(disc);
    }
  }
  /** The search's text of every name, made once, when the page is shown: all
      the names in lower case, one a line, each run of characters beyond ASCII
      folded as fold() does (once for each different run), and where each
      line begins. */
  function makeHay() {
    if (hayStart) return;
    var runs = new Map();
    hay = eName.join("\n").toLowerCase().replace(/[^\n -~]+/g, function (run) {
      var folded = runs.get(run);
      if (folded === undefined) runs.set(run, folded = fold(run));
      return folded;
    }) + "\n";
    hayStart = new Int32Array(eName.length + 1);
    for (var e = 1, at = hay.indexOf("\n"); e <= eName.length; at = hay.indexOf("\n", at + 1)) {
      hayStart[e++] = at + 1;
    }
    for (var f = 0; f < fPath.length; f++) fKey.push(fold(fPath[f]));
  }

  // Sizes and dates as the page shows them.
  var UNITS = ["KB", "MB", "GB", "TB", "PB", "EB"];
  function readableSize(bytes) {
    if (bytes < 1024) return bytes + " B";
    var unit = 0;
    while (unit + 1 < UNITS.length && bytes >= Math.pow(1024, unit + 2)) unit++;
    var below = Math.floor(bytes / Math.pow(1024, unit));
    var tenths = Math.floor((below * 10 + 512) / 1024);
    if (tenths < 1000) return Math.floor(tenths / 10) + "." + (tenths % 10) + " " + UNITS[unit];
    var whole = Math.floor((below + 512) / 1024);
    if (whole < 1024 || unit + 1 === UNITS.length) return whole + " " + UNITS[unit];
    return "1.0 " + UNITS[unit + 1];
  }
  var grouping = new Intl.NumberFormat("en-US");
  function exactBytes(e) {
    var digits = eExact[e] || String(eSize[e]);
    var text = digits.length > 15 ? digits.replace(/\B(?=(\d{3})+$)/g, ",") : grouping.format(eSize[e]);
    return text + (digits === "1" ? " byte" : " bytes");
  }
  function sizeText(e) {
    var size = eSize[e];
    return size === -2 ? "folder" : size === -3 ? "link" : size === -1 ? "" : readableSize(size);
  }
  function two(n) { return n < 10 ? "0" + n : String(n); }
  function dateText(e) {
    var minutes = eTime[e];
    if (minutes !== minutes) return "";
    var d = new Date(minutes * 60000);
    var day = d.getUTCFullYear() + "-" + two(d.getUTCMonth() + 1) + "-" + two(d.getUTCDate());
    return eDayOnly[e] ? day : day + " " + two(d.getUTCHours()) + ":" + two(d.getUTCMinutes());
  }
  function count(n, one, many) { return n + " " + (n === 1 ? one : many); }
  function filesAndSize(files, bytes) {
    return count(files, "file", "files") + ", " + readableSize(bytes);
  }
  function folderTotals(f) {
    var text = filesAndSize(fFiles[f], fBytes[f]);
    if (fTreeEnd[f] > f + 1) text += "; with subfolders " + filesAndSize(fTreeFiles[f], fTreeBytes[f]);
    return text;
  }
  function discFacts(disc) {
    return (disc.label ? "" : "No volume label · ")
      + (disc.serial ? "Serial number " + disc.serial + " · " : "")
      + (disc.isFolder ? "Folder " : "Listing ") + disc.listing + " · "
      + count(disc.endFolder - disc.firstFolder, "folder", "folders") + ", "
      + filesAndSize(disc.files, disc.bytes);
  }
  /** A folder's name beside its parent's: its path beyond the parent's. */
  function folderName(f) {
    var path = fPath[f];
    if (!path) return "(ahead of the first folder)";
    var up = fParent[f];
    if (up < 0) return path;
    return path.slice(fPath[up].replace(/[\\/]+$/, "").length).replace(/^[\\/]+/, "") || path;
  }

  // Addresses: #disc=N, #disc=N&folder=PATH[&entry=K], #q=TEXT, #duplicates.
  function folderAddress(f) {
    return "#disc=" + (fDisc[f] + 1) + "&folder=" + encodeURIComponent(fPath[f]);
  }
  function entryAddress(e) {
    return folderAddress(eFolder[e]) + "&entry=" + (e - fFirst[eFolder[e]]);
  }
  var folderByPath = null;
  function findFolder(disc, path) {
    if (!folderByPath) {
      folderByPath = new Map();
      for (var f = fPath.length - 1; f >= 0; f--) folderByPath.set(fDisc[f] + "\n" + fPath[f], f);
    }
    var found = folderByPath.get(disc + "\n" + path);
    return found === undefined ? -1 : found;
  }
  /** The folder that an entry of type folder names, or -1. */
  function subfolderOf(e) {
    var f = eFolder[e], base = fPath[f].replace(/[\\/]+$/, "");
    var separator = base.indexOf("\\") < 0 && base.indexOf("/") >= 0 ? "/" : "\\";
    return findFolder(fDisc[f], base + separator + eName[e]);
  }

  // Elements, always with text as text.
  function element(tag, className, text) {
    var made = document.createElement(tag);
    if (className) made.className = className;
    if (text !== undefined) made.textContent = text;
    return made;
  }
  function link(href, text, className) {
    var made = element("a", className, text);
    made.href = href;
    return made;
  }

  // What the page shows: its folders, the hits of a search, or the duplicates.
  var view = "folders", query = "", words = [], hits = new Int32Array(0), order = null;
  var lines = new Int32Array(0), kinds = new Uint8Array(0), lineCount = 0, tops = null;
  var DISC = 0, FOLDER = 1, ENTRY = 2, HIT = 3, GROUP = 4, PLACE = 5, HEAD = 6;
  var heights = [0, 0, 0, 0, 0, 0, 0], marked = -1;
  var groups = null, groupFiles = 0;  // the duplicates, once found

  function reserve(size) {
    if (lines.length < size) { lines = new Int32Array(size); kinds = new Uint8Array(size); }
  }
  function add(kind, value) { kinds[lineCount] = kind; lines[lineCount++] = value; }

  function makeFolderLines() {
    reserve(discs.length + fPath.length + eName.length);
    lineCount = 0;
    for (var d = 0; d < discs.length; d++) {
      add(DISC, d);
      for (var f = discs[d].firstFolder; f < discs[d].endFolder;) {
        add(FOLDER, f);
        if (fOpen[f]) {
          for (var e = fFirst[f]; e < fEnd[f]; e++) add(ENTRY, e);
          f++;
        } else {
          f = fTreeEnd[f];
        }
      }
    }
  }
  function makeHitLines() {
    reserve(hits.length + 1);
    lineCount = 0;
    add(HEAD, 0);
    for (var h = 0; h < hits.length; h++) add(HIT, order ? order[h] : hits[h]);
  }
  function makeDuplicateLines() {
    var size = 1;
    for (var g = 0; g < groups.length; g++) size += 1 + groups[g].length;
    reserve(size);
    lineCount = 0;
    add(HEAD, 0);
    for (g = 0; g < groups.length; g++) {
      add(GROUP, g);
      for (var p = 0; p < groups[g].length; p++) add(PLACE, groups[g][p]);
    }
  }
  function makeLines() {
    if (view === "search") makeHitLines();
    else if (view === "duplicates") makeDuplicateLines();
    else makeFolderLines();
    measureTops();
  }
  function measureTops() {
    linesMade++;
    tops = new Float64Array(lineCount + 1);
    var at = 0;
    for (var i = 0; i < lineCount; i++) { tops[i] = at; at += heights[kinds[i]]; }
    tops[lineCount] = at;
  }

  // The search.
  function search(text) {
    makeHay();
    query = text;
    words = fold(text).split(/\s+/).filter(Boolean);
    if (!words.length) { hits = new Int32Array(0); order = null; return; }
    var E = eName.length, got = new Uint8Array(E);
    for (var w = 0; w < words.length; w++) {
      var word = words[w], stamp = w + 1;
      // Names: each place of the word in the text of names, and the entry there.
      for (var at = hay.indexOf(word), e = 0; at >= 0; at = hay.indexOf(word, hayStart[e + 1])) {
        while (hayStart[e + 1] <= at) e++;
        if (got[e] === w) got[e] = stamp;
      }
      // Folder paths, then disc labels and serials: every entry in them.
      for (var f = 0; f < fPath.length; f++) {
        var inDisc = discs[fDisc[f]].key.indexOf(word) >= 0;
        if (!inDisc && fKey[f].indexOf(word) < 0) continue;
        for (var k = fFirst[f]; k < fEnd[f]; k++) if (got[k] === w) got[k] = stamp;
      }
    }
    var found = 0, all = words.length;
    for (var i = 0; i < E; i++) if (got[i] === all) found++;
    hits = new Int32Array(found);
    for (i = 0, found = 0; i < E; i++) if (got[i] === all) hits[found++] = i;
    order = sortKey ? sortedHits() : null;
  }
  var sortKey = "", sortDown = false;
  var collator = new Intl.Collator(undefined, { numeric: true, sensitivity: "base" });
  function sortedHits() {
    var sorted = Array.prototype.slice.call(hits), compare;
    if (sortKey === "name") {
      compare = sorted.length <= 50000 ? function (a, b) { return collator.compare(eName[a], eName[b]); }
        : function (a, b) { return eName[a] < eName[b] ? -1 : eName[a] > eName[b] ? 1 : 0; };
    } else {
      var keys = sortKey === "size" ? eSize : eTime;
      compare = function (a, b) {
        var x = keys[a], y = keys[b];
        if (x !== x) return y !== y ? 0 : -1;
        if (y !== y) return 1;
        return x - y;
      };
    }
    sorted.sort(sortDown ? function (a, b) { return compare(b, a); } : compare);
    return Int32Array.from(sorted);
  }
  function matchesText(n) {
    return n === 0 ? "No matches" : n === 1 ? "1 match" : n + " matches";
  }

  /** The name of `e` with the parts that the search found marked. */
  function markedName(name) {
    var holder = document.createDocumentFragment();
    if (!words.length) { holder.append(name); return holder; }
    var folded = foldWithPlaces(name), marks = new Uint8Array(name.length + 1);
    for (var w = 0; w < words.length; w++) {
      for (var at = folded.text.indexOf(words[w]); at >= 0; at = folded.text.indexOf(words[w], at + 1)) {
        var from = folded.places[at], to = folded.places[at + words[w].length];
        for (var c = from; c < to; c++) marks[c] = 1;
      }
    }
    for (var start = 0; start < name.length;) {
      var end = start;
      while (end < name.length && marks[end] === marks[start]) end++;
      var part = name.slice(start, end);
      holder.append(marks[start] ? element("mark", "", part) : part);
      start = end;
    }
    return holder;
  }

  // The lines on the screen.
  var main, space, drawn, discBar, detail, field, matchesOut, summaryLine;
  var MOST_HEIGHT = 30000000;  // below the tallest box a browser lays out (2^25 px)
  function scale() {
    var height = tops[lineCount], screen = window.innerHeight;
    if (height <= MOST_HEIGHT) return 1;
    return (height - screen) / (MOST_HEIGHT - screen);
  }
  function firstLineAt(y) {
    var low = 0, high = lineCount;
    while (low < high) {
      var middle = (low + high) >> 1;
      if (tops[middle + 1] <= y) low = middle + 1; else high = middle;
    }
    return low;
  }
  function breadcrumbs(f, into) {
    var chain = [];
    for (var up = fParent[f]; up >= 0; up = fParent[up]) chain.push(up);
    chain.reverse();
    if (chain.length > 4) chain.splice(1, chain.length - 4, -1);
    for (var c = 0; c < chain.length; c++) {
      into.append(chain[c] < 0 ? element("span", "more", "…")
        : link(folderAddress(chain[c]), folderName(chain[c]), "crumb"));
      into.append(element("span", "step", " › "));
    }
  }
  function indent(line, depth) {
    line.style.setProperty("--depth", String(Math.min(depth, 8)));
  }
  function entryLine(e, hit) {
    var line = element("div", hit ? "line hit" : "line entry");
    var size = eSize[e];
    if (size === -2) line.classList.add("is-folder");
    var name = element("span", "name");
    var to = size === -2 && !hit ? subfolderOf(e) : -1;
    var target = link(hit ? entryAddress(e) : to >= 0 ? folderAddress(to) : entryAddress(e));
    target.append(markedName(eName[e]));
    name.append(target);
    if (size === -3 && eTarget[e]) name.append(element("span", "t", " → " + eTarget[e]));
    line.append(name);
    var facts = element("span", "facts");
    var sizeBox = element(size >= 0 ? "button" : "span", "size", sizeText(e));
    if (size >= 0) {
      sizeBox.type = "button";
      sizeBox.title = exactBytes(e);
      sizeBox.setAttribute("aria-label", sizeText(e) + ", " + exactBytes(e));
      sizeBox.dataset.entry = String(e);
    }
    facts.append(sizeBox, element("span", "date", dateText(e)));
    line.append(facts);
    if (hit) {
      var f = eFolder[e], place = element("span", "place");
      place.append(element("span", "label", discs[fDisc[f]].name), " › ",
        markedName(fPath[f] || "(ahead of the first folder)"));
      line.append(place);
    } else {
      indent(line, fDepth[eFolder[e]] + 1);
    }
    if (e === marked) line.classList.add("marked");
    return line;
  }
  function drawLine(i) {
    var kind = kinds[i], value = lines[i], line;
    if (kind === DISC) {
      var disc = discs[value];
      line = element("div", "line disc-line");
      var heading = element("h2", "", "");
      heading.append(link("#disc=" + disc.number, disc.name));
      line.append(heading, element("p", "facts", discFacts(disc)));
    } else if (kind === FOLDER) {
      line = element("div", "line folder-line");
      indent(line, fDepth[value]);
      var title = element("div", "heading");
      title.setAttribute("role", "heading");
      title.setAttribute("aria-level", String(Math.min(3 + fDepth[value], 9)));
      breadcrumbs(value, title);
      var toggle = element("button", "toggle", folderName(value));
      toggle.type = "button";
      toggle.setAttribute("aria-expanded", fOpen[value] ? "true" : "false");
      toggle.dataset.folder = String(value);
      title.append(toggle);
      line.append(title, element("p", "totals", folderTotals(value)));
    } else if (kind === ENTRY || kind === HIT) {
      line = entryLine(value, kind === HIT);
    } else if (kind === GROUP) {
      var group = groups[value], first = group[0], size = eSize[first];
      line = element("div", "line group");
      line.append(element("span", "name", eName[first]), element("span", "facts",
        group.length + " places · " + readableSize(size) + " each · "
        + readableSize(size * group.length) + " in all"));
    } else if (kind === PLACE) {
      var f = eFolder[value];
      line = element("div", "line place-line");
      line.append(link(entryAddress(value), discs[fDisc[f]].name + " › "
        + (fPath[f] || "(ahead of the first folder)") + " › " + eName[value]));
    } else {
      line = headLine();
    }
    return line;
  }
  function headLine() {
    var line = element("div", "line head");
    if (view === "duplicates") {
      line.append(element("span", "", groups.length ? count(groupFiles, "file", "files")
        + " found on more than one disc, the same name and size" : "No file is on more than one disc"));
      return line;
    }
    line.append(element("span", "", "Sort by"));
    [["name", "Name"], ["size", "Size"], ["date", "Modified"]].forEach(function (key) {
      var button = element("button", "sort", key[1]);
      button.type = "button";
      button.dataset.sort = key[0];
      button.setAttribute("aria-pressed", sortKey === key[0] ? "true" : "false");
      if (sortKey === key[0]) button.classList.add(sortDown ? "down" : "up");
      line.append(" ", button);
    });
    return line;
  }

  var pending = false, linesMade = 0, drawnFor = -1, drawnLines = new Map(), barWasHidden = null;
  function draw() {
    pending = false;
    var ratio = scale();
    var spaceTop = space.getBoundingClientRect().top + window.scrollY;
    var height = tops[lineCount];
    space.style.height = (ratio === 1 ? height : MOST_HEIGHT) + "px";
    var offset = Math.max(0, window.scrollY - spaceTop);
    var top = offset * ratio, screen = window.innerHeight;
    var first = Math.max(0, firstLineAt(top) - 4);
    var last = Math.min(lineCount, firstLineAt(top + screen) + 6);
    // The lines still on the screen keep their elements (and so a click or
    // the focus on them); the others go, and those that come are made.
    var focused = document.activeElement;
    var again = focused && drawn.contains(focused)
      ? focused.getAttribute("href") || focused.dataset.folder : null;
    if (drawnFor !== linesMade) {
      drawnFor = linesMade;
      drawnLines = new Map();
      drawn.replaceChildren();
    }
    var kept = new Map(), wanted = [];
    for (var i = first; i < last; i++) {
      var key = kinds[i] * 4294967296 + lines[i];
      var line = drawnLines.get(key) || drawLine(i);
      kept.set(key, line);
      wanted.push(line);
    }
    drawnLines.forEach(function (line, key) { if (!kept.has(key)) line.remove(); });
    drawnLines = kept;
    for (var w = 0, next = drawn.firstChild; w < wanted.length; w++) {
      if (wanted[w] === next) next = next.nextSibling; else drawn.insertBefore(wanted[w], next);
    }
    drawn.style.transform = "translateY(" + (offset + tops[first] - top) + "px)";
    if (again && !drawn.contains(focused)) {
      var same = drawn.querySelector("[href=\"" + CSS.escape(again) + "\"], [data-folder=\""
        + CSS.escape(again) + "\"]");
      if (same) same.focus({ preventScroll: true });
    }
    // The disc of the first line on the screen stays in sight.
    var at = firstLineAt(top + stickyHeight());
    var disc = -1;
    if (at < lineCount && view === "folders") {
      disc = kinds[at] === DISC ? lines[at] : fDisc[kinds[at] === FOLDER ? lines[at] : eFolder[lines[at]]];
    }
    if (disc >= 0 && (at > 0 || offset > 0)) {
      discBar.hidden = false;
      if (discBar.catalogDisc !== disc) {
        discBar.catalogDisc = disc;
        discBar.replaceChildren(link("#disc=" + (disc + 1), discs[disc].name),
          element("span", "facts", " · " + discFacts(discs[disc])));
      }
    } else {
      discBar.hidden = true;
    }
    if (discBar.hidden !== barWasHidden) { barWasHidden = discBar.hidden; padScroll(); }
  }
  function redraw() {
    if (!pending) { pending = true; requestAnimationFrame(draw); }
  }
  /** Keeps what has the focus clear of the sticky bars. */
  function padScroll() {
    var bars = document.querySelector(".search").getBoundingClientRect().height
      + discBar.getBoundingClientRect().height;
    document.documentElement.style.scrollPaddingTop = Math.ceil(bars + 8) + "px";
  }
  function stickyHeight() {
    return document.querySelector(".search").getBoundingClientRect().height
      + (discBar.hidden ? 0 : discBar.getBoundingClientRect().height);
  }
  /** Scrolls so that line `i` is on the screen, under the sticky bars, where
      it is not; `before` lines before it show too. */
  function scrollToLine(i, before) {
    var spaceTop = space.getBoundingClientRect().top + window.scrollY;
    var ratio = scale();
    var top = spaceTop + tops[i] / ratio - window.scrollY;
    if (top >= stickyHeight() && top + heights[kinds[i]] <= window.innerHeight) return;
    var bar = document.querySelector(".search").getBoundingClientRect().height + 48;
    var from = Math.max(0, i - before);
    window.scrollTo(0, Math.max(0, spaceTop + tops[from] / ratio - bar));
    draw();
  }
  function measure() {
    // One line of each kind, drawn out of sight, tells the height of all of its kind.
    var probe = element("div", "probe");
    var samples = [element("div", "line disc-line"), element("div", "line folder-line"),
      element("div", "line entry"), element("div", "line hit"), element("div", "line group"),
      element("div", "line place-line"), element("div", "line head")];
    samples[0].append(element("h2", "", "X"), element("p", "facts", "X"));
    samples[1].append(element("div", "heading", "X"), element("p", "totals", "X"));
    samples[2].append(element("span", "name", "X"), element("span", "facts", "X"));
    samples[3].append(element("span", "name", "X"), element("span", "facts", "X"),
      element("span", "place", "X"));
    samples[4].append(element("span", "name", "X"), element("span", "facts", "X"));
    samples[5].append(element("a", "", "X"));
    samples[6].append(element("button", "sort", "X"));
    probe.append.apply(probe, samples);
    main.append(probe);
    for (var k = 0; k < samples.length; k++) heights[k] = samples[k].getBoundingClientRect().height;
    probe.remove();
  }

  function show(newView) {
    view = newView;
    document.documentElement.dataset.view = view;
    makeLines();
    matchesOut.textContent = view === "search" ? matchesText(hits.length) : "";
    draw();
  }
  function setAddress(hash) {
    history.replaceState(null, "", hash ? hash : location.pathname + location.search);
  }
  function onInput() {
    search(field.value);
    marked = -1;
    setAddress(words.length ? "#q=" + encodeURIComponent(field.value) : "");
    show(words.length ? "search" : "folders");
    window.scrollTo(0, Math.min(window.scrollY, space.getBoundingClientRect().top + window.scrollY));
  }
  function openTo(f) {
    for (var up = fParent[f]; up >= 0; up = fParent[up]) fOpen[up] = 1;
  }
  /** Shows the place that the address names. */
  function route() {
    var params = new URLSearchParams(location.hash.slice(1));
    hideDetail();
    if (params.has("q")) {
      field.value = params.get("q");
      search(field.value);
      return show(words.length ? "search" : "folders");
    }
    if (params.has("duplicates")) { findDuplicates(); return show("duplicates"); }
    if (field.value) { field.value = ""; search(""); }
    var disc = Number(params.get("disc")) - 1;
    if (!(disc >= 0 && disc < discs.length)) { marked = -1; return show("folders"); }
    var f = params.has("folder") ? findFolder(disc, params.get("folder")) : -1;
    var e = f >= 0 && params.has("entry") ? fFirst[f] + Number(params.get("entry")) : -1;
    if (f >= 0) {
      openTo(f);
      fOpen[f] = 1;
      if (!(e >= fFirst[f] && e < fEnd[f])) e = -1;
    }
    marked = e;
    show("folders");
    var wanted = e >= 0 ? ENTRY : f >= 0 ? FOLDER : DISC, value = e >= 0 ? e : f >= 0 ? f : disc;
    for (var i = 0; i < lineCount; i++) {
      if (kinds[i] === wanted && lines[i] === value) { scrollToLine(i, e >= 0 ? 3 : 0); break; }
    }
    if (e >= 0) showDetail(e);
  }

  // An entry's details: its whole name, its place and its exact bytes.
  function showDetail(e) {
    var f = eFolder[e];
    detail.replaceChildren(element("p", "name", eName[e]),
      element("p", "", discs[fDisc[f]].name + " › " + (fPath[f] || "(ahead of the first folder)")),
      element("p", "", [eSize[e] >= 0 ? exactBytes(e) : sizeText(e), dateText(e)]
        .filter(Boolean).join(" · ") + (eTarget[e] ? " · → " + eTarget[e] : "")));
    var close = element("button", "close", "Close");
    close.type = "button";
    detail.append(close);
    detail.hidden = false;
  }
  function hideDetail() { if (detail) detail.hidden = true; }

  // Files on more than one disc: the same name (case and accents aside) and
  // size. The files are taken by size a slice at a time while the page waits
  // for its reader, or all at once when the reader asks for them first.
  var bySize = new Map(), sized = 0;
  function takeSizes(most) {
    for (var end = Math.min(eName.length, sized + most); sized < end; sized++) {
      var size = eSize[sized];
      if (size < 0) continue;
      var same = bySize.get(size);
      if (same === undefined) bySize.set(size, sized);
      else if (typeof same === "number") bySize.set(size, [same, sized]);
      else same.push(sized);
    }
    return sized === eName.length;
  }
  function findDuplicates() {
    if (groups) return;
    makeHay();
    takeSizes(Infinity);
    groups = [];
    groupFiles = 0;
    bySize.forEach(function (same) {
      if (typeof same === "number") return;
      var byName = new Map();
      for (var s = 0; s < same.length; s++) {
        var key = hay.slice(hayStart[same[s]], hayStart[same[s] + 1] - 1);
        var list = byName.get(key);
        if (list) list.push(same[s]); else byName.set(key, [same[s]]);
      }
      byName.forEach(function (list) {
        var first = fDisc[eFolder[list[0]]];
        if (list.some(function (x) { return fDisc[eFolder[x]] !== first; })) {
          groups.push(list);
          groupFiles++;
        }
      });
    });
    bySize = null;
    groups.sort(function (a, b) { return eSize[b[0]] * b.length - eSize[a[0]] * a.length; });
    summaryLine.append("; " + count(groupFiles, "file", "files") + " on more than one disc");
    duplicatesButton.textContent = "Duplicates (" + groupFiles + ")";
  }
  function findInSlices() {
    if (groups) return;
    if (takeSizes(100000)) findDuplicates(); else setTimeout(findInSlices, 0);
  }

  var duplicatesButton;
  function tools() {
    var bar = element("p", "tools");
    var buttons = [["folders", "Folders"], ["duplicates", "Duplicates"], ["close", "Collapse all folders"],
      ["open", "Expand all folders"]];
    buttons.forEach(function (b) {
      var button = element("button", "", b[1]);
      button.type = "button";
      button.dataset.tool = b[0];
      bar.append(button, " ");
      if (b[0] === "duplicates") duplicatesButton = button;
    });
    return bar;
  }

  function start() {
    readData();
    main = document.getElementById("catalog");
    field = document.getElementById("search");
    matchesOut = document.getElementById("matches");
    summaryLine = document.querySelector(".summary p");
    // The index's discs as links to them.
    var rows = document.querySelectorAll(".index tbody tr");
    for (var r = 0; r < rows.length; r++) {
      var cell = rows[r].cells[0], to = link("#disc=" + (r + 1));
      to.append(cell.firstChild);
      cell.prepend(to);
    }
    // The summary and the index, written after the discs, go under the
    // heading for readers that follow the page's order rather than its layout.
    document.querySelector("body > header").after(document.querySelector("body > .summary"),
      document.querySelector("body > .index"));
    var table = document.querySelector(".index-table");
    if (table) table.tabIndex = 0;
    discBar = element("div", "disc-bar");
    discBar.hidden = true;
    space = element("div", "space");
    drawn = element("div", "drawn");
    space.append(drawn);
    detail = element("div", "detail");
    detail.setAttribute("role", "region");
    detail.setAttribute("aria-label", "Entry");
    detail.setAttribute("aria-live", "polite");
    detail.hidden = true;
    main.setAttribute("aria-label", "Folders and files");
    main.append(tools(), discBar, space, detail);
    measure();
    window.addEventListener("scroll", redraw, { passive: true });
    window.addEventListener("resize", function () {
      measure();
      measureTops();
      padScroll();
      redraw();
    });
    window.addEventListener("hashchange", route);
    if (location.hash) route(); else show("folders");
    // The search's text of the names, and the duplicates, once the page shows.
    requestAnimationFrame(function () {
      setTimeout(function () { makeHay(); setTimeout(findInSlices, 0); }, 0);
    });
  }

  document.addEventListener("input", function (event) {
    if (event.target.id === "search") onInput();
  });
  document.addEventListener("click", function (event) {
    var target = event.target.closest && event.target.closest("button, a");
    if (!target || !main || !main.contains(target)) return;
    var data = target.dataset;
    if (data.folder) {
      var f = Number(data.folder);
      fOpen[f] = fOpen[f] ? 0 : 1;
      makeLines();
      draw();
    } else if (data.sort) {
      sortDown = sortKey === data.sort ? !sortDown : false;
      sortKey = data.sort;
      order = sortedHits();
      show("search");
    } else if (data.entry) {
      showDetail(Number(data.entry));
    } else if (data.tool === "folders" || data.tool === "duplicates") {
      location.hash = data.tool === "duplicates" ? "duplicates" : "";
      if (data.tool === "folders") route();
    } else if (data.tool === "open" || data.tool === "close") {
      for (var g = 0; g < fOpen.length; g++) fOpen[g] = data.tool === "open" ? 1 : 0;
      if (view !== "folders") { field.value = ""; search(""); setAddress(""); }
      show("folders");
    } else if (target.classList.contains("close")) {
      hideDetail();
    }
  });
  document.addEventListener("keydown", function (event) {
    var target = event.target, key = event.key;
    var typing = target.isContentEditable || /^(INPUT|TEXTAREA|SELECT)$/.test(target.tagName);
    // Ctrl+F (Cmd+F) goes to the page's search; from there, to the browser's find.
    if ((key === "f" || key === "F") && (event.ctrlKey || event.metaKey) && !event.altKey
        && !event.shiftKey && field && target !== field) {
      event.preventDefault();
      field.focus();
      field.select();
      return;
    }
    if (target === field && key === "Enter" && hits.length) {
      event.preventDefault();
      location.hash = entryAddress(order ? order[0] : hits[0]).slice(1);
      return;
    }
    if (target === field && key === "Escape") {
      event.preventDefault();
      field.value = "";
      onInput();
      return;
    }
    if (key === "Escape") hideDetail();
    if (key !== "/" || event.ctrlKey || event.metaKey || event.altKey || typing) return;
    event.preventDefault();
    field.focus();
    field.select();
  });

  // In print, what is shown as a list, and the query of a filtered print.
  var printed = null;
  window.addEventListener("beforeprint", function () {
    if (!main) return;
    printed = element("div", "printed");
    if (view === "search") printed.append(element("p", "filter", "Search: " + query + " · " + matchesText(hits.length)));
    var most = Math.min(lineCount, 20000);
    for (var i = 0; i < most; i++) printed.append(drawLine(i));
    if (most < lineCount) printed.append(element("p", "filter", "The first " + most + " of " + lineCount + " lines"));
    main.append(printed);
  });
  window.addEventListener("afterprint", function () {
    if (printed) printed.remove();
    printed = null;
  });

  document.addEventListener("DOMContentLoaded", start);
})();
