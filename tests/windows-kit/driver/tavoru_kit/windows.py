"""The system's side, read with Windows' own tools: reg.exe, tasklist,
taskkill and PowerShell (windows, screenshots, the notification history).
`launcher` runs the tools through another program (["wine"] on Linux)."""

import csv
import io
import os
import pathlib
import subprocess

NATIVE = r"""
Add-Type -TypeDefinition @'
using System; using System.Text; using System.Runtime.InteropServices;
public static class TavoruKit {
  public delegate bool EnumProc(IntPtr h, IntPtr l);
  [DllImport("user32.dll")] public static extern bool SetProcessDPIAware();
  [DllImport("user32.dll")] public static extern bool EnumWindows(EnumProc p, IntPtr l);
  [DllImport("user32.dll")] public static extern bool EnumChildWindows(IntPtr h, EnumProc p, IntPtr l);
  [DllImport("user32.dll")] public static extern uint GetWindowThreadProcessId(IntPtr h, out uint pid);
  [DllImport("user32.dll", CharSet = CharSet.Unicode)] public static extern int GetWindowText(IntPtr h, StringBuilder s, int n);
  [DllImport("user32.dll", CharSet = CharSet.Unicode)] public static extern int GetClassName(IntPtr h, StringBuilder s, int n);
  [DllImport("user32.dll")] public static extern bool IsWindowVisible(IntPtr h);
  [DllImport("user32.dll")] public static extern IntPtr GetAncestor(IntPtr h, uint flags);
  [DllImport("user32.dll")] public static extern IntPtr GetWindow(IntPtr h, uint command);
  [DllImport("user32.dll")] public static extern bool ShowWindow(IntPtr h, int command);
  [DllImport("user32.dll")] public static extern bool GetWindowRect(IntPtr h, out RECT r);
  public struct RECT { public int L, T, R, B; }
  static string Text(IntPtr h) { var s = new StringBuilder(512); GetWindowText(h, s, 512); return s.ToString(); }
  static string Class(IntPtr h) { if (h == IntPtr.Zero) return ""; var s = new StringBuilder(256); GetClassName(h, s, 256); return s.ToString(); }
  static string Line(IntPtr h) {
    RECT r; GetWindowRect(h, out r);
    return h.ToInt64() + "\t" + Text(h).Replace("\t", " ") + "\t" + Class(h) + "\t" + (IsWindowVisible(h) ? 1 : 0) + "\t" +
      r.L + "," + r.T + "," + r.R + "," + r.B + "\t" + Class(GetAncestor(h, 1)) + "\t" + Class(GetWindow(h, 4));
  }
  public static string Windows(uint pid) {
    var lines = new StringBuilder();
    EnumWindows((h, l) => {
      uint owner; GetWindowThreadProcessId(h, out owner);
      if (owner == pid) lines.AppendLine(Line(h));
      string c = Class(h);
      if (c == "WorkerW" || c == "Progman") EnumChildWindows(h, (k, m) => {
        uint child; GetWindowThreadProcessId(k, out child);
        if (child == pid) lines.AppendLine(Line(k));
        return true; }, IntPtr.Zero);
      return true; }, IntPtr.Zero);
    return lines.ToString();
  }
}
'@
[void][TavoruKit]::SetProcessDPIAware()
"""

SCREENSHOT = r"""
Add-Type -AssemblyName System.Windows.Forms, System.Drawing
$b = [System.Windows.Forms.SystemInformation]::VirtualScreen
$image = New-Object System.Drawing.Bitmap $b.Width, $b.Height
$g = [System.Drawing.Graphics]::FromImage($image)
$g.CopyFromScreen($b.Left, $b.Top, 0, 0, $image.Size)
$scale = [double]$env:TAVORU_KIT_SCALE
if ($scale -lt 1) {
  # Scaled down with averaging: a small image whose pixels are the screen's means.
  $small = New-Object System.Drawing.Bitmap ([int][Math]::Max(1, $b.Width * $scale)), ([int][Math]::Max(1, $b.Height * $scale))
  $s = [System.Drawing.Graphics]::FromImage($small)
  $s.InterpolationMode = [System.Drawing.Drawing2D.InterpolationMode]::HighQualityBilinear
  $s.DrawImage($image, 0, 0, $small.Width, $small.Height)
  $image = $small
}
$image.Save($env:TAVORU_KIT_SHOT, [System.Drawing.Imaging.ImageFormat]::Png)
"""

TOAST_HISTORY = r"""
[void][Windows.UI.Notifications.ToastNotificationManager, Windows.UI.Notifications, ContentType = WindowsRuntime]
foreach ($t in [Windows.UI.Notifications.ToastNotificationManager]::History.GetHistory($env:TAVORU_KIT_APP)) {
  $t.Content.GetXml() -replace "`r|`n", " "
}
"""


def parse_reg_query(output, value):
    """The data of `value` in `reg query KEY /v VALUE` output, or None."""
    for line in output.splitlines():
        parts = line.strip().split(None, 2)
        if len(parts) >= 2 and parts[0].lower() == value.lower() and parts[1].startswith("REG_"):
            return parts[2] if len(parts) == 3 else ""
    return None


def parse_tasklist(output):
    """Process ids from `tasklist /FO CSV /NH` output (none: an INFO line)."""
    pids = []
    for row in csv.reader(io.StringIO(output)):
        if len(row) >= 2 and row[1].strip().isdigit():
            pids.append(int(row[1]))
    return pids


def parse_windows(output):
    windows = []
    for line in output.splitlines():
        fields = line.rstrip("\r").split("\t")
        if len(fields) != 7 or not fields[0].lstrip("-").isdigit():
            continue
        rect = tuple(int(n) for n in fields[4].split(","))
        windows.append({"handle": int(fields[0]), "title": fields[1], "class": fields[2], "visible": fields[3] == "1",
                        "rect": rect, "parent_class": fields[5], "owner_class": fields[6]})
    return windows


class WindowsHost:
    def __init__(self, launcher=(), scratch=None):
        self.launcher = list(launcher)
        self.scratch = pathlib.Path(scratch or os.environ.get("TEMP", "."))
        self.registered_toast_app = None
        self._toast_registration = None

    def run(self, args, timeout=60, env=None):
        return subprocess.run(self.launcher + list(args), capture_output=True, text=True, timeout=timeout,
                              env=dict(os.environ, **(env or {})), errors="replace")

    def powershell(self, script, timeout=90, env=None):
        done = self.run(["powershell.exe", "-NoProfile", "-NonInteractive", "-ExecutionPolicy", "Bypass",
                         "-Command", script], timeout, env)
        if done.returncode != 0:
            raise RuntimeError(f"PowerShell: {done.stderr.strip()[:400]}")
        return done.stdout

    def reg_query(self, key, value):
        done = self.run(["reg.exe", "query", key, "/v", value])
        return parse_reg_query(done.stdout, value) if done.returncode == 0 else None

    def reg_delete(self, key):
        self.run(["reg.exe", "delete", key, "/f"])

    def processes(self, image):
        return parse_tasklist(self.run(["tasklist.exe", "/FI", f"IMAGENAME eq {image}", "/FO", "CSV", "/NH"]).stdout)

    def kill_tree(self, pid):
        self.run(["taskkill.exe", "/PID", str(pid), "/T", "/F"])

    def windows(self, pid):
        return parse_windows(self.powershell(NATIVE + f"[TavoruKit]::Windows({int(pid)})"))

    def hide_window(self, handle):
        self.powershell(NATIVE + f"[void][TavoruKit]::ShowWindow([IntPtr]{int(handle)}, 0)")

    def show_desktop(self):
        self.powershell("(New-Object -ComObject Shell.Application).MinimizeAll()")

    def screenshot(self, scale=1.0):
        """The whole desktop as PNG, scaled down by `scale` (for reading pixels
        in Python; a screen's full image is for people)."""
        path = self.scratch / "tavoru-kit-screen.png"
        self.powershell(NATIVE + SCREENSHOT, env={"TAVORU_KIT_SHOT": str(path), "TAVORU_KIT_SCALE": str(scale)})
        data = path.read_bytes()
        path.unlink()
        return data

    def downloads_folder(self):
        found = self.powershell("(New-Object -ComObject Shell.Application).NameSpace('shell:Downloads').Self.Path")
        return pathlib.Path(found.strip())

    def state_folder(self):
        return pathlib.Path(os.environ["APPDATA"]) / "app.tavoru.windows"

    @staticmethod
    def list_folder(folder):
        return [entry.name for entry in pathlib.Path(folder).iterdir()] if pathlib.Path(folder).is_dir() else []

    @staticmethod
    def read_text(folder, name):
        path = pathlib.Path(folder) / name
        return path.read_text(encoding="utf-8", errors="replace") if path.is_file() else None

    def webview2_runtime(self):
        """The installed WebView2 Runtime's version, or None (where Microsoft's
        guide for distributing it says to look)."""
        client = r"\Microsoft\EdgeUpdate\Clients\{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}"
        for key in (r"HKLM\SOFTWARE\WOW6432Node" + client, r"HKLM\SOFTWARE" + client, r"HKCU\Software" + client):
            version = self.reg_query(key, "pv")
            if version and version != "0.0.0.0":
                return version
        return None

    def toast_registration(self, app_id):
        """How the shell knows the program's AppUserModelID; registers it for
        the run when nothing does (an uninstalled kit has no shortcut). Asked
        before the client starts, so that its notifier finds the id known."""
        if self._toast_registration is None:
            self._toast_registration = self._register_toast_app(app_id)
        return self._toast_registration

    def _register_toast_app(self, app_id):
        listed = self.powershell(f"Get-StartApps | Where-Object AppID -eq '{app_id}' | ForEach-Object Name").strip()
        if listed:
            return f"atalho do menu Iniciar ({listed})"
        key = rf"HKCU\Software\Classes\AppUserModelId\{app_id}"
        name = self.reg_query(key, "DisplayName")
        if name:
            return f"{key} (DisplayName {name})"
        self.run(["reg.exe", "add", key, "/v", "DisplayName", "/t", "REG_SZ", "/d", "Tavoru (kit de teste)", "/f"])
        self.registered_toast_app = key
        return f"nenhum; o kit registrou {key} para o teste"

    def toast_history(self, app_id):
        return [line for line in self.powershell(TOAST_HISTORY, env={"TAVORU_KIT_APP": app_id}).splitlines() if line]

    def clean_up(self):
        if self.registered_toast_app:
            self.reg_delete(self.registered_toast_app)
