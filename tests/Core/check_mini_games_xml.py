#!/usr/bin/python3
"""The demo's mini-games document against xmllint: it is well formed (xmllint --noout), and every
attribute the game's getters read has the text xmllint's XPath gives it, converted to the integer,
unsigned and float values (or refused) as a whole-text reading in Python gives them; every game
element's screen skin is "menu/" and its screen_skin_name. Also a document of awkward texts made
here.

usage: check_mini_games_xml.py <mini_games_xml_driver> <levels folder>
"""
import os
import re
import struct
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ElementTree


def xpath(document, path):
    text = subprocess.run(["xmllint", "--xpath", f"string({path})", document], check=True, capture_output=True
                          ).stdout.decode("utf-8")
    # xmllint prints UTF-8 and ends with a line end.
    return text[:-1] if text.endswith("\n") else text


def number_text(text):
    """The text a number may be read from: one leading "+" dropped unless a "-" follows it."""
    if text.startswith("+") and not text.startswith("+-"):
        return text[1:]
    return None if text.startswith("+") else text


def expected_numbers(text):
    body = number_text(text)
    as_int = as_uint = as_float = "error"
    if body is not None and re.fullmatch(r"-?[0-9]+", body) and -2**31 <= int(body) < 2**31:
        as_int = str(int(body))
    if body is not None and re.fullmatch(r"[0-9]+", body) and int(body) < 2**32:
        as_uint = str(int(body))
    if body and re.fullmatch(r"[0-9+\-.eE]+", body):
        try:
            value = struct.unpack("f", struct.pack("f", float(body)))[0]
            if value not in (float("inf"), float("-inf")):
                as_float = "%.9g" % value
        except (ValueError, OverflowError):
            pass
    return as_int, as_uint, as_float


def attributes(document):
    """(key of the game's reader, XPath) of every attribute below the root element."""
    root = ElementTree.parse(document).getroot()
    found = []

    def walk(element, key, path):
        for name in element.attrib:
            found.append((f"{key}/@{name}" if key else f"@{name}", f"{path}/@{name}"))
        for child in element:
            walk(child, f"{key}/{child.tag}" if key else child.tag, f"{path}/{child.tag}")

    for child in root:
        walk(child, child.tag, f"/{root.tag}/{child.tag}")
    return root, found


def check(driver, folder, failures):
    document = os.path.join(folder, "mini_games.xml")
    lint = subprocess.run(["xmllint", "--noout", document], capture_output=True, text=True)
    if lint.returncode != 0:
        failures.append(f"xmllint --noout {document}: {lint.stderr.strip()}")
    root, found = attributes(document)
    games = [child.tag for child in root]
    questions = [f"value {key}" for key, _ in found] + [f"skin {game}" for game in games]
    out = subprocess.run([driver, folder], input=("\n".join(questions) + "\n").encode("cp1251"), check=True,
                         capture_output=True
                         ).stdout.decode("cp1251").split("\n")
    for (key, path), line in zip(found, out):
        text = xpath(document, path)
        expected = "\t".join((text,) + expected_numbers(text))
        if line != expected:
            failures.append(f"{document} {key}: the getters give {line!r}, xmllint {expected!r}")
    for game, line in zip(games, out[len(found):]):
        name = xpath(document, f"/{root.tag}/{game}/@screen_skin_name")
        expected = "menu/" + name if name else "menu/MiniGameScreen"
        if line != expected:
            failures.append(f"{document} {game}: screen skin {line!r}, expected {expected!r}")
    return len(found)


AWKWARD = """<?xml version="1.0" encoding="windows-1251"?>
<mini_games>
  <numbers screen_skin_name="Numbers" a="12" b="+7" c="-3" d="2.5" e="1e3" f="12abc" g="" h="4294967295"
           i="2147483648" j="-2147483648" k="+-1" l="0x10" m="1." n=".5" o="-0" p="007" q="1e40"/>
  <nested><deeper size="3;4" name="&#1087;&#1091;&#1090;&#1100;"/></nested>
</mini_games>
"""


def main():
    driver, folder = sys.argv[1], sys.argv[2]
    failures = []
    compared = check(driver, folder, failures)
    with tempfile.TemporaryDirectory() as awkward:
        with open(os.path.join(awkward, "mini_games.xml"), "w", encoding="cp1251") as out:
            out.write(AWKWARD)
        compared += check(driver, awkward, failures)
    print(f"{compared} attributes compared with xmllint")
    for f in failures[:20]:
        print("FAIL:", f)
    return 1 if failures or compared < 10 else 0


if __name__ == "__main__":
    sys.exit(main())
