"""Starts the kit's devserver with the certificate made when the kit was
built: a Windows machine has no openssl to make one, and the test build
trusts that certificate alone."""

import pathlib
import sys

KIT = pathlib.Path(__file__).resolve().parents[1]
sys.path.insert(0, str(KIT / "devserver"))
import certificate  # noqa: E402
import devserver  # noqa: E402


def shipped_certificate(folder):
    cert, key = certificate.certificate_paths(folder)
    if not (cert.is_file() and key.is_file()):
        raise SystemExit(f"the kit's certificate is missing from {folder}")
    return cert, key


devserver.ensure_certificate = shipped_certificate
sys.exit(devserver.main(sys.argv[1:]))
