#!/usr/bin/env python3
"""Makes the Windows program's kymora-help.html from the game's one help
document: what is true of the desktop window alone, between the comments
<!-- desktop --> and <!-- /desktop -->, and what the web page says instead,
in a comment that begins with the word "page", are left out; what the
Windows program says instead, in a comment that begins with the word
"windows", is taken in; the other comments are dropped.

    windows_help.py <help document> <kymora-help.html>

A marker left open stops the build rather than make a help that says the
wrong thing.
"""
import re
import sys


def windows_help(text):
    if text.count("<!-- desktop -->") != text.count("<!-- /desktop -->"):
        sys.exit("windows_help: a passage for the desktop is not closed")
    text = re.sub(r"<!-- desktop -->.*?<!-- /desktop -->\n?", "", text, flags=re.S)
    text = re.sub(r"<!-- page\s.*?-->\n?", "", text, flags=re.S)
    text = re.sub(r"<!-- windows\s(.*?)-->", lambda m: m.group(1).strip(), text, flags=re.S)
    text = re.sub(r"<!--.*?-->\n?", "", text, flags=re.S)
    if "<!--" in text or "-->" in text:
        sys.exit("windows_help: a comment is left open")
    return text


def main(argv):
    if len(argv) != 3:
        sys.exit("usage: windows_help.py <help document> <kymora-help.html>")
    with open(argv[1], encoding="utf-8") as f:
        text = f.read()
    with open(argv[2], "w", encoding="utf-8", newline="\n") as f:
        f.write(windows_help(text))


if __name__ == "__main__":
    main(sys.argv)
