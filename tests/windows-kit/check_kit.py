"""Checks the kit's zip: every file in its place, a 64-bit Windows client that
carries the devserver's certificate, and a production build (when there is
one beside it) that carries none."""

import pathlib
import struct
import sys
import zipfile

from make_kit import LAYOUT, TOP


def certificate_line(pem):
    return pem.decode().splitlines()[1].encode()


def machine(executable):
    offset = struct.unpack_from("<I", executable, 0x3C)[0]
    assert executable[offset:offset + 4] == b"PE\0\0", "not a PE file"
    return struct.unpack_from("<H", executable, offset + 4)[0]


def main(kit_path, production=None):
    with zipfile.ZipFile(kit_path) as kit:
        names = set(kit.namelist())
        missing = [name for name in LAYOUT if f"{TOP}/{name}" not in names]
        assert not missing, f"missing from the kit: {missing}"
        stray = [name for name in names if not name.startswith(TOP + "/") or "__pycache__" in name]
        assert not stray, f"stray entries: {stray}"
        client = kit.read(f"{TOP}/cliente/tavoru.exe")
        line = certificate_line(kit.read(f"{TOP}/devserver/certificado/cert.pem"))
        leia = kit.read(f"{TOP}/LEIA-ME.txt").decode("utf-8")
    assert machine(client) == 0x8664, "the client is not a 64-bit Windows program"
    assert line in client, "the test build does not carry the devserver's certificate"
    assert "executar.cmd" in leia and "WebView2" in leia
    if production and pathlib.Path(production).exists():
        built = pathlib.Path(production).read_bytes()
        assert line not in built and b"tavorupem" not in built, "the production build carries the test certificate"
        print(f"{production}: no test certificate")
    print(f"{kit_path}: {len(names)} files, layout as expected")


if __name__ == "__main__":
    main(*sys.argv[1:])
