#!/usr/bin/env python3
"""Writes the game's manual page (section 6, gzip-compressed) from its --help text.

Usage: manpage.py EXECUTABLE VERSION OUT.6.gz

Every line of --help that starts with two spaces and a dash opens an option; the indented lines
after it continue its description. The page says nothing that --help does not, so the two never
disagree.
"""
import gzip
import re
import subprocess
import sys


def escape(text):
    text = text.replace("\\", "\\e")
    text = text.replace("-", "\\-")
    # A line starting with "." or "'" would be read as a request.
    if text.startswith((".", "'")):
        text = "\\&" + text
    return text


def options(usage):
    """(option text, description) pairs from the --help lines."""
    out = []
    for line in usage.splitlines():
        m = re.match(r"^  (-\S.*?)(?:\s{2,}(.*))?$", line)
        if m:
            out.append([m.group(1).strip(), (m.group(2) or "").strip()])
        elif out and line.startswith("   ") and line.strip():
            out[-1][1] = (out[-1][1] + " " + line.strip()).strip()
    return out


def page(usage, version):
    lines = [
        '.TH SEEKWELL 6 "" "Seekwell %s" "Games"' % escape(version),
        ".SH NAME",
        "seekwell \\- a casual hidden\\-object game",
        ".SH SYNOPSIS",
        ".B seekwell",
        "[\\fIoptions\\fR]",
        ".SH DESCRIPTION",
        "Each level shows a large illustrated crime scene: pan it by dragging, zoom it with the",
        "mouse wheel, and click the items that the panel of wanted items asks for before the timer",
        "runs out. H asks for a hint, P or Space pauses, Escape goes back, F11 switches full screen.",
        ".SH OPTIONS",
    ]
    for name, text in options(usage):
        lines += [".TP", "\\fB%s\\fR" % escape(name), escape(text)]
    lines += [
        ".SH FILES",
        ".TP",
        "\\fI$XDG_DATA_HOME/seekwell/\\fR (default \\fI~/.local/share/seekwell/\\fR)",
        "prefs.db (the player's progress and settings), downloaded content, statistics.jsonl",
        ".TP",
        "\\fI$XDG_STATE_HOME/seekwell/\\fR (default \\fI~/.local/state/seekwell/\\fR)",
        "output.log and window.txt (the window's size, place and full\\-screen state)",
        ".SH EXIT STATUS",
        "0 when the game ended normally, 2 for bad arguments.",
    ]
    return "\n".join(lines) + "\n"


def main():
    exe, version, out = sys.argv[1:4]
    usage = subprocess.run([exe, "--help"], check=True, capture_output=True, text=True).stdout
    text = page(usage, version)
    if not options(usage):
        sys.exit("manpage.py: no options found in the --help text")
    # mtime 0: the same input gives the same bytes.
    with open(out, "wb") as f, gzip.GzipFile(fileobj=f, mode="wb", mtime=0, filename="") as z:
        z.write(text.encode())


if __name__ == "__main__":
    main()
