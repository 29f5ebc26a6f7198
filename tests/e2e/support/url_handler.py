"""A recording default handler for web and other addresses.

Installs a desktop entry in $XDG_DATA_HOME/applications whose command appends
its argument to a file, and makes it the default for the schemes below in
$XDG_CONFIG_HOME/mimeapps.list.
"""

import pathlib

from support.waiting import stays_false, wait_until

DESKTOP_ID = "tavoru-e2e-recorder.desktop"
SCHEMES = ["https", "http", "mailto", "tel"]


class UrlRecorder:
    def __init__(self, data_home, config_home, folder):
        folder = pathlib.Path(folder)
        self.record = folder / "opened-urls.txt"
        self.environments = folder / "opened-environments"
        self.environments.mkdir(exist_ok=True)
        script = folder / "record-url"
        script.write_text(f"#!/bin/sh\nenv > '{self.environments}/'$$\nprintf '%s\\n' \"$1\" >> '{self.record}'\n")
        script.chmod(0o755)
        applications = pathlib.Path(data_home) / "applications"
        applications.mkdir(parents=True, exist_ok=True)
        mime_types = "".join(f"x-scheme-handler/{scheme};" for scheme in SCHEMES)
        (applications / DESKTOP_ID).write_text(
            "[Desktop Entry]\nType=Application\nName=Recording browser\n"
            f"Exec={script} %u\nMimeType={mime_types}\nNoDisplay=true\n")
        defaults = "".join(f"x-scheme-handler/{scheme}={DESKTOP_ID}\n" for scheme in SCHEMES)
        pathlib.Path(config_home, "mimeapps.list").write_text("[Default Applications]\n" + defaults)

    def urls(self):
        return self.record.read_text().splitlines() if self.record.exists() else []

    def wait(self, count=1, timeout=10):
        return wait_until(lambda: len(self.urls()) >= count and self.urls(), timeout,
                          message=f"{count} URL(s) handed to the default handler")

    def environment_variables(self):
        """The names in each started handler's environment."""
        return [{line.split("=", 1)[0] for line in path.read_text().splitlines() if "=" in line}
                for path in sorted(self.environments.iterdir())]

    def none_within(self, seconds):
        return stays_false(self.urls, seconds)
