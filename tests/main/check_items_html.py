#!/usr/bin/python3
"""The objects list for translators against Python's html.parser and ImageMagick's identify.

The page is parsed by html.parser: it must declare UTF-8, and its items (the text key, the title,
the pair title and the picture's source) must be exactly the titled presentations of the
program's data: every presentation of the objects documents and of the campaign's levels whose
"menu/objs/" + title_key names a text of the language file, read here with ElementTree, the pair
title from the key's "pair" child, and whose picture exists. Every picture the page shows must exist, and identify must
give it the size of the presentation's own picture, which Pillow reads (the demo's titled
presentations are stills whose parts lie inside them).

usage: check_items_html.py <program folder>
Exits 0 when everything agrees, 1 with the differences listed otherwise.
"""
import glob
import os
import subprocess
import sys
import xml.etree.ElementTree as ET
from html.parser import HTMLParser

from PIL import Image


class Page(HTMLParser):
    def __init__(self):
        super().__init__()
        self.lines, self.sources, self.charset = [], [], None

    def handle_starttag(self, tag, attrs):
        attrs = dict(attrs)
        if tag == "meta":
            self.charset = attrs.get("charset")
        elif tag == "img":
            self.lines.append(("img", attrs.get("src")))

    def handle_data(self, data):
        for line in data.split("\n"):
            if line.strip():
                self.lines.append(("text", line))


def items_of(page):
    items, current = [], {}
    prefixes = {"Language file path: ": "key", "Title: ": "title", "Pair title: ": "pair"}
    for kind, value in page.lines:
        if kind == "img":
            current["src"] = value
            items.append(current)
            current = {}
            continue
        for prefix, field in prefixes.items():
            if value.startswith(prefix) or value == prefix.rstrip():
                current[field] = value[len(prefix):] if value.startswith(prefix) else ""
                break
        else:
            raise ValueError(f"a line outside any item: {value!r}")
    # An item whose pair title is empty has no text node for it.
    for item in items:
        item.setdefault("pair", "")
    return items


def language_texts(data):
    with open(os.path.join(data, "language_id.xml"), "rb") as f:
        root = ET.fromstring(f.read())
    language = root.get("lang") or root.find(".//*[@lang]").get("lang")
    with open(os.path.join(data, language + ".xml"), "rb") as f:
        return ET.fromstring(f.read())


def text_at(root, key):
    # "menu/objs/obj/cup" below the root element <menu>.
    parts = key.split("/")
    if parts[0] != root.tag:
        return None
    node = root
    for part in parts[1:]:
        node = node.find(part)
        if node is None:
            return None
    return node.text or ""


def presentations(data):
    files = sorted(glob.glob(os.path.join(data, "logic", "objects", "*.xml")))
    files += sorted(glob.glob(os.path.join(data, "logic", "levels", "*", "*.xml")))
    found = {}
    for path in files:
        with open(path, "rb") as f:
            try:
                root = ET.fromstring(f.read())
            except ET.ParseError:
                continue
        for node in root.iter("presentation"):
            if node.get("title_key") and node.get("file_name"):
                found[node.get("id") or node.get("file_name")] = (node.get("title_key"), node.get("file_name"))
    return found


def picture_name(file_name):
    cut = max(file_name.rfind("/"), file_name.rfind("\\"))
    folder, name = file_name[: cut + 1], file_name[cut + 1 :]
    stem = name[: name.rfind(".")] if "." in name else name
    return folder + "/" + stem


def main():
    folder = sys.argv[1]
    data = os.path.join(folder, "data")
    failures = []
    with open(os.path.join(folder, "items.html"), "rb") as f:
        raw = f.read()
    page = Page()
    page.feed(raw.decode("utf-8"))
    page.close()
    if page.charset != "utf-8":
        failures.append(f"charset {page.charset!r}")
    items = items_of(page)

    texts = language_texts(data)
    expected, sizes = [], {}
    for title_key, file_name in presentations(data).values():
        key = "menu/objs/" + title_key
        title = text_at(texts, key)
        if title is None:
            continue
        source = os.path.join(data, "gui", "objects", file_name)
        # A presentation without its picture draws nothing, and the page leaves it out.
        if not os.path.isfile(source):
            continue
        pair = text_at(texts, key + "/pair") or ""
        src = "./ObjsLocalizeImages/" + picture_name(file_name) + ".jpg"
        expected.append({"key": key, "title": title, "pair": pair, "src": src})
        with Image.open(source) as picture:
            sizes[src] = picture.size
    order = lambda item: (item["key"], item["src"], item["title"], item["pair"])
    if sorted(items, key=order) != sorted(expected, key=order):
        failures.append(f"items {sorted(items, key=order)}\n  expected {sorted(expected, key=order)}")
    if not items:
        failures.append("no item")

    for item in items:
        path = os.path.join(folder, item["src"])
        if not os.path.isfile(path):
            failures.append(f"{item['src']}: missing")
            continue
        shown = subprocess.run(["identify", "-format", "%m %w %h", path], capture_output=True, text=True, check=True)
        kind, width, height = shown.stdout.split()
        if kind != "JPEG" or (int(width), int(height)) != sizes.get(item["src"]):
            failures.append(f"{item['src']}: {kind} {width} x {height}, the presentation {sizes.get(item['src'])}")

    for failure in failures:
        print(failure)
    print(f"{len(items)} items, {len(failures)} differences")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
