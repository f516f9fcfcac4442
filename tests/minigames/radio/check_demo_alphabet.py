#!/usr/bin/python3
"""The demo radio's alphabet against the International Morse code of ITU-R M.1677-1 (part I, 1.1.1
letters and 1.1.2 figures): the language texts of data/en.xml, read by ElementTree from
windows-1251, are given to the radio's own reading (radio_alphabet_driver), which must find every
letter A to Z and figure 0 to 9 with its code and nothing else, each shown in the table; and the
demo's message must need "... --- ..." (SOS).

    check_demo_alphabet.py <radio_alphabet_driver> <data folder>
"""
import os
import subprocess
import sys
import xml.etree.ElementTree as ET

ITU = {
    "A": ".-", "B": "-...", "C": "-.-.", "D": "-..", "E": ".", "F": "..-.", "G": "--.", "H": "....",
    "I": "..", "J": ".---", "K": "-.-", "L": ".-..", "M": "--", "N": "-.", "O": "---", "P": ".--.",
    "Q": "--.-", "R": ".-.", "S": "...", "T": "-", "U": "..-", "V": "...-", "W": ".--", "X": "-..-",
    "Y": "-.--", "Z": "--..",
    "1": ".----", "2": "..---", "3": "...--", "4": "....-", "5": ".....",
    "6": "-....", "7": "--...", "8": "---..", "9": "----.", "0": "-----",
}


def main():
    driver, data = sys.argv[1], sys.argv[2]
    with open(os.path.join(data, "en.xml"), "rb") as f:
        root = ET.fromstring(f.read())
    radio = root.find("study_radio")
    if radio is None:
        sys.exit("no menu/study_radio in en.xml")
    alphabet, message = radio.findtext("alphabet"), radio.findtext("message")
    out = subprocess.run([driver], input=(alphabet + "\n" + message + "\n").encode("utf-8"), stdout=subprocess.PIPE,
                         check=True).stdout.decode("ascii").splitlines()
    read = {}
    for line in out[:-1]:
        key, letter, code, first = line.split()
        read[chr(int(key))] = (chr(int(letter)), "" if code == "_" else code, first == "1")
    want = {c.lower(): (c, code, True) for c, code in ITU.items()}
    failures = []
    for key in sorted(set(read) | set(want)):
        if read.get(key) != want.get(key):
            failures.append("%r: read %r, ITU %r" % (key, read.get(key), want.get(key)))
    sent = out[-1].split()
    if sent[0] != "message" or " ".join(sent[1:]) != "... --- ...":
        failures.append("the message needs %r, not SOS" % " ".join(sent[1:]))
    if failures:
        sys.exit("\n".join(failures))
    print("%d letters and figures as ITU-R M.1677-1; the message is SOS" % len(read))


main()
