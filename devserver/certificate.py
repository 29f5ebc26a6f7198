"""The devserver's self-signed certificate, made once per folder with openssl."""

import pathlib
import subprocess

SUBJECT_ALT_NAMES = "IP:127.0.0.1,IP:127.0.0.2,IP:127.0.0.3,IP:127.0.0.4,DNS:localhost"


def certificate_paths(folder):
    folder = pathlib.Path(folder)
    return folder / "cert.pem", folder / "key.pem"


def _still_valid(cert):
    # Renew a certificate that expires within a day, or that a change of the
    # name list above has made stale.
    checked = subprocess.run(
        ["openssl", "x509", "-in", str(cert), "-noout", "-checkend", "86400", "-ext", "subjectAltName"],
        capture_output=True, text=True)
    if checked.returncode != 0:
        return False
    listed = checked.stdout.replace("IP Address:", "IP:").replace(" ", "")
    return all(name in listed for name in SUBJECT_ALT_NAMES.split(","))


def ensure_certificate(folder):
    """Returns (cert.pem, key.pem) in `folder`, making them when missing or stale."""
    cert, key = certificate_paths(folder)
    cert.parent.mkdir(parents=True, exist_ok=True)
    if cert.exists() and key.exists() and _still_valid(cert):
        return cert, key
    subprocess.run(
        ["openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
         "-nodes", "-days", "825", "-subj", "/CN=Tavoru devserver",
         "-addext", f"subjectAltName={SUBJECT_ALT_NAMES}",
         "-addext", "extendedKeyUsage=serverAuth",
         "-keyout", str(key), "-out", str(cert)],
        check=True, capture_output=True)
    key.chmod(0o600)
    return cert, key
