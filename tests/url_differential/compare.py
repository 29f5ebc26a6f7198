"""The URL parser against Node's URL class (an independent implementation
of the URL Standard) on a generated corpus: every input is parsed by both,
and success, href and each component must agree, except where a known
difference below explains it.

Usage: compare.py PROBE NODE [--count N] [--seed S]"""

import argparse
import json
import random
import subprocess
import sys

# Pieces of URLs. A piece may carry a tag that names a known difference.
SCHEMES = ["https", "HTTP", "http", "ws", "wss", "ftp", "file", "sc", "a+b-c.d", "mailto", "data", "javascript",
           "blob"]
SEPARATORS = ["://", ":/", ":", ":\\\\", ":///", ":\\/", "://\t"]
USERINFO = ["", "user@", "user:pass@", "u:p:q@", "@", "a@b@", "%75ser@", "us er@", "u\u00e9@", ":@", "user:@"]
# (host, tag): tag "idna2008" marks a Unicode host that UTS #46 allows and
# IDNA2008, which libidn2 applies to Unicode labels, does not.
HOSTS = [
    ("example.com", None), ("EXAMPLE.com", None), ("example.com.", None), ("127.0.0.1", None), ("0x7f.1", None),
    ("0177.0.0.1", None), ("4294967295", None), ("4294967296", None), ("1.2.3.4.5", None), ("1..2", None),
    ("09.1", None), ("foo.09", None), ("foo.1a", None), ("0x", None), ("[::1]", None), ("[2001:DB8::1]", None),
    ("[::127.0.0.1]", None), ("[1::2::3]", None), ("[::1", None), ("b\u00fccher.de", None), ("fa\u00df.de", None),
    ("\uff25\uff38\uff21\uff2d\uff30\uff2c\uff25.com", None), ("xn--bcher-kva.de", None),
    ("XN--BCHER-KVA.de", None), ("xn--a.com", None), ("xn--", None), ("xn--zca.com", None),
    ("\u65e5\u672c.jp", None), ("\u043c\u0438\u0440.\u0440\u0444", None), ("ex%41mple.com", None),
    ("%C3%BC.de", None), ("%FF.de", None), ("a..b", None), (".", None), ("", None), ("localhost", None),
    ("LOCALHOST", None), ("a_b.com", None), ("%", None), ("a b", None), ("a<b", None), ("a%2Fb", None),
    ("\u00ad", None), ("a\u200cb.de", None), ("\u0627\u0644\u0639\u0631\u0628\u064a\u0629.com", None),
    ("\ud83d\udca9.la", "idna2008"), ("xn--ls8h.la", None), ("ab--c.\u00fc", "idna2008"),
    ("\u2665.com", "idna2008"), ("a_b\u00fc.de", "idna2008"), ("\u04ad`.de", "idna2008"),
    ("\u00c9COLE.fr", None), ("\u1e9e.de", None), ("a.\u3002b", None),
    ("\uff10\uff58\uff17\uff46.1", None), ("a ", None), ("x.0x1", None), ("a\u2024b", None), ("caf\u00e9.example", None),
]
PORTS = ["", ":80", ":443", ":8080", ":65535", ":65536", ":", ":0x10", ":00080", ":21", ":-1"]
PATHS = ["", "/", "/a/b", "/a/../b", "/./x", "/%2e%2E/c", "/a b", "/\u00e4", "/{}^`|", "\\a\\b", "/C:/x", "/C|/x",
         "/..", "//x", "/a/.%2e/", "/%zz", "/a\tb", "/\u00e4?"]
QUERIES = ["", "?", "?a=b", "?a b'\"<>", "?\u00e4", "?%zz", "?a=b?c"]
FRAGMENTS = ["", "#", "#f", "#a b`<>", "#\u00e4", "#%", "##"]
WRAPPERS = [("", ""), (" ", " "), ("\t", "\n"), ("\x01", "\x1f")]


def corpus(count, seed):
    """(input, host tag) pairs: every host once over https, then random mixes."""
    chooser = random.Random(seed)
    yield from ((f"https://{host}/", tag) for host, tag in HOSTS)
    yield from ((f"http://user@{host}:8080/p?q#f", tag) for host, tag in HOSTS)
    for _ in range(count):
        host, tag = chooser.choice(HOSTS)
        head, tail = chooser.choice(WRAPPERS)
        text = (head + chooser.choice(SCHEMES) + chooser.choice(SEPARATORS) + chooser.choice(USERINFO) + host
                + chooser.choice(PORTS) + chooser.choice(PATHS) + chooser.choice(QUERIES)
                + chooser.choice(FRAGMENTS) + tail)
        yield text, tag


def run(command, inputs):
    feed = "".join(json.dumps(text) + "\n" for text in inputs)
    result = subprocess.run(command, input=feed, capture_output=True, text=True, timeout=120, check=True)
    return [json.loads(line) for line in result.stdout.splitlines()]


SPECIAL = {"ftp:", "file:", "http:", "https:", "ws:", "wss:"}


def caret_in_paths(ours, theirs, text, tag):
    # The standard's 2025 edition added U+005E (^) to the path percent-encode
    # set, which the parser follows; Node 20 predates it.
    if not ours["ok"] or "%5E" not in ours["pathname"]:
        return None
    return {**ours, "pathname": ours["pathname"].replace("%5E", "^"), "href": ours["href"].replace("%5E", "^")}


def opaque_path_space(ours, theirs, text, tag):
    # Likewise the 2025 edition: a space that ends an opaque path before a
    # query or fragment is kept as "%20"; earlier editions (and Node 20)
    # keep it as a space.
    if not ours["ok"] or not ours["pathname"].endswith("%20") or ours["protocol"] in SPECIAL:
        return None
    cut = ours["pathname"][:-3] + " "
    return {**ours, "pathname": cut, "href": ours["href"].replace(ours["pathname"], cut, 1)}


def drive_like_file_segment(ours, theirs, text, tag):
    # Node does not let ".." remove a first file path segment that only
    # starts like a Windows drive letter ("u:p"); the standard keeps back
    # exactly a drive letter ("u:").
    if not (ours["ok"] and theirs["ok"]) or ours["protocol"] != "file:":
        return None
    first = theirs["pathname"].split("/")[1] if theirs["pathname"].count("/") >= 1 else ""
    if len(first) > 2 and first[0].isascii() and first[0].isalpha() and first[1] in ":|":
        return {**ours, "pathname": theirs["pathname"], "href": theirs["href"]}
    return None


def empty_segment_after_dot_dot(ours, theirs, text, tag):
    # "sc://h/..": the path state appends an empty segment after a ".." that
    # no slash follows, so the path is "/"; Node leaves it empty there.
    if not (ours["ok"] and theirs["ok"]) or ours["protocol"] in SPECIAL or ".." not in text.replace("%2e", ".").replace("%2E", "."):
        return None
    if ours["pathname"] == "/" and theirs["pathname"] == "":
        return {**ours, "pathname": "", "href": theirs["href"]}
    return None


def idna2008_stricter(ours, theirs, text, tag):
    # libidn2 applies IDNA2008 to Unicode labels, so code points that UTS #46
    # allows but IDNA2008 does not (emoji, symbols, "--" in the third and
    # fourth places) fail; so does a label with ASCII punctuation beyond
    # "-", whose A-label libidn2 writes but does not read back.
    if tag == "idna2008" and theirs["ok"] and not ours["ok"]:
        return theirs
    return None


KNOWN_DIFFERENCES = [caret_in_paths, opaque_path_space, drive_like_file_segment, empty_segment_after_dot_dot,
                     idna2008_stricter]


def known_differences(ours, theirs, text, tag):
    """The known differences that together explain why the two disagree on
    this input, or None when they do not."""
    reasons = []
    for difference in KNOWN_DIFFERENCES:
        adjusted = difference(ours, theirs, text, tag)
        if adjusted is not None and adjusted != ours:
            ours = adjusted
            reasons.append(difference.__name__)
        if ours == theirs:
            return reasons
    return None


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("probe")
    parser.add_argument("node")
    parser.add_argument("--count", type=int, default=6000)
    parser.add_argument("--seed", type=int, default=20240601)
    args = parser.parse_args()
    cases = list(dict.fromkeys(corpus(args.count, args.seed)))
    inputs = [text for text, _ in cases]
    ours = run([args.probe], inputs)
    theirs = run([args.node, __file__.replace("compare.py", "node_url.js")], inputs)
    assert len(ours) == len(theirs) == len(inputs)
    unexplained, explained = [], {}
    for (text, tag), mine, other in zip(cases, ours, theirs):
        if mine == other:
            continue
        reasons = known_differences(mine, other, text, tag)
        if reasons:
            for reason in reasons:
                explained[reason] = explained.get(reason, 0) + 1
        else:
            unexplained.append((text, mine, other))
    for reason, seen in explained.items():
        print(f"known difference ({seen} inputs): {reason}")
    for text, mine, other in unexplained[:25]:
        fields = sorted(key for key in set(mine) | set(other) if mine.get(key) != other.get(key))
        print(f"input {text!r}:")
        for field in fields:
            print(f"  {field}: ours {mine.get(field)!r}, node {other.get(field)!r}")
    failed = 1 if unexplained else 0
    print(f"{len(inputs) - len(unexplained)} passed, {len(unexplained)} failed")
    return failed


if __name__ == "__main__":
    sys.exit(main())
