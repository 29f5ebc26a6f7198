"""Gathers the Windows test kit into one zip: the test build of the client,
the devserver with the certificate the build trusts, the driver and LEIA-ME.txt."""

import argparse
import pathlib
import zipfile

HERE = pathlib.Path(__file__).resolve().parent
ROOT = HERE.parents[1]
TOP = "tavoru-windows-kit"
# What the kit holds, as checked by check-here.sh.
LAYOUT = [
    "LEIA-ME.txt", "executar.cmd",
    "cliente/tavoru.exe", "cliente/WebView2Loader.dll",
    "devserver/devserver.py", "devserver/certificado/cert.pem", "devserver/certificado/key.pem",
    "driver/run.py", "driver/serve_devserver.py", "driver/tavoru_kit/cdp.py", "driver/tavoru_kit/websocket.py",
]


def entries(client, certificates):
    yield "LEIA-ME.txt", (HERE / "LEIA-ME.txt").read_bytes().replace(b"\r\n", b"\n").replace(b"\n", b"\r\n")
    yield "executar.cmd", (HERE / "executar.cmd").read_bytes().replace(b"\r\n", b"\n").replace(b"\n", b"\r\n")
    for name in ("tavoru.exe", "WebView2Loader.dll"):
        yield f"cliente/{name}", (client / name).read_bytes()
    for path in sorted((ROOT / "devserver").rglob("*")):
        if path.is_file() and "__pycache__" not in path.parts:
            yield f"devserver/{path.relative_to(ROOT / 'devserver').as_posix()}", path.read_bytes()
    for name in ("cert.pem", "key.pem"):
        yield f"devserver/certificado/{name}", (certificates / name).read_bytes()
    for path in sorted((HERE / "driver").rglob("*.py")):
        if "__pycache__" not in path.parts:
            yield f"driver/{path.relative_to(HERE / 'driver').as_posix()}", path.read_bytes()


def main():
    options = argparse.ArgumentParser(description=__doc__)
    options.add_argument("--client", required=True, type=pathlib.Path, help="build folder of the test build")
    options.add_argument("--certificates", required=True, type=pathlib.Path)
    options.add_argument("--output", required=True, type=pathlib.Path)
    options = options.parse_args()
    partial = options.output.with_suffix(".partial")
    with zipfile.ZipFile(partial, "w", zipfile.ZIP_DEFLATED) as kit:
        for name, data in entries(options.client, options.certificates):
            kit.writestr(f"{TOP}/{name}", data)
    partial.replace(options.output)
    print(options.output)


if __name__ == "__main__":
    main()
