"""The ambient sound list as an ElementTree walk sees it, independently of our attribute reader:
the keys below the root element ("sounds/sound<i>/@<attribute>"), then the sounds a level plays,
sound0 upwards until one lacks fname, looped or time_interval. One line per sound:
"<fname>\t<looped>\t<time_interval>".

  amb_keys.py <list.xml> <out>
"""
import sys
import xml.etree.ElementTree as ElementTree


def keys(root):
    found = {}

    def walk(element, path):
        for name, value in element.attrib.items():
            found[path + "/@" + name] = value
        for child in element:
            walk(child, (path + "/" if path else "") + child.tag)

    walk(root, "")
    return found


def main():
    found = keys(ElementTree.parse(sys.argv[1]).getroot())
    lines = []
    i = 0
    while all("sounds/sound%d/@%s" % (i, a) in found for a in ("fname", "looped", "time_interval")):
        k = "sounds/sound%d/@" % i
        lines.append("%s\t%s\t%s" % (found[k + "fname"], found[k + "looped"], found[k + "time_interval"]))
        i += 1
    with open(sys.argv[2], "w") as out:
        out.write("".join(line + "\n" for line in lines))


if __name__ == "__main__":
    main()
