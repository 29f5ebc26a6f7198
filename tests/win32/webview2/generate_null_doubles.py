#!/usr/bin/env python3
"""Writes null implementations of the WebView2 SDK's COM interfaces for the
tests' doubles: every method of the interface and of its bases answers
E_NOTIMPL, so a double overrides only what the code under test calls.

Usage: generate_null_doubles.py WebView2.h OUTPUT.h Interface...
"""
import re
import sys

header, output, wanted = sys.argv[1], sys.argv[2], sys.argv[3:]
text = open(header, encoding="utf-8").read()

# Each interface's C++ block: "MIDL_INTERFACE(...)\n Name : public Base\n {...};"
blocks = {}
for match in re.finditer(r'MIDL_INTERFACE\("[^"]+"\)\s*(\w+)\s*:\s*public\s+(\w+)\s*\{(.*?)\n    \};', text, re.S):
    name, base, body = match.groups()
    methods = re.findall(r'virtual\s+(?:/\*.*?\*/\s*)?HRESULT\s+STDMETHODCALLTYPE\s+(\w+)\s*\((.*?)\)\s*=\s*0;', body, re.S)
    blocks[name] = (base, methods)

def chain(name):
    while name in blocks:
        yield name
        name = blocks[name][0]

lines = [
    "#pragma once",
    "// Generated from the SDK's WebView2.h by generate_null_doubles.py: do not edit.",
    '#include "platform/win32/webview2/webview2_sdk.h"',
    "#pragma GCC diagnostic push",
    '#pragma GCC diagnostic ignored "-Wunused-parameter"',
    "namespace tavoru::win32::webview2::testing {",
]
for name in wanted:
    if name not in blocks:
        sys.exit(f"{name}: not in {header}")
    lines.append(f"class Null{name} : public {name} {{")
    lines.append(" public:")
    for interface in chain(name):
        for method, parameters in blocks[interface][1]:
            parameters = re.sub(r"/\*.*?\*/", "", parameters, flags=re.S)
            parameters = " ".join(parameters.split())
            lines.append(f"  HRESULT STDMETHODCALLTYPE {method}({parameters}) override {{ return E_NOTIMPL; }}")
    lines.append("};")
lines += ["}  // namespace tavoru::win32::webview2::testing", "#pragma GCC diagnostic pop", ""]
open(output, "w", encoding="utf-8").write("\n".join(lines))
