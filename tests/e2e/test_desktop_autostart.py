"""Launch at login: the first start writes the autostart entry once; the
user's later choice to remove it is kept."""

import os
import shutil

import gi

gi.require_version("GLib", "2.0")
gi.require_version("Gio", "2.0")
from gi.repository import Gio, GLib  # noqa: E402

from desktop_support import binary, desktop_env, sni_watcher, start_running_instance, wait_for  # noqa: E402

__all__ = ["desktop_env", "sni_watcher"]


def exec_arguments(entry_path):
    """The command line the session would run for the entry, parsed the way
    the Desktop Entry format says."""
    assert Gio.DesktopAppInfo.new_from_filename(str(entry_path)) is not None, "the session would not accept the entry"
    key_file = GLib.KeyFile()
    key_file.load_from_file(str(entry_path), GLib.KeyFileFlags.NONE)
    assert key_file.get_string("Desktop Entry", "Name") == "Tavoru"
    assert key_file.get_string("Desktop Entry", "Type") == "Application"
    _ok, arguments = GLib.shell_parse_argv(key_file.get_string("Desktop Entry", "Exec").replace("%%", "%"))
    return arguments


def stop(item, process):
    item.click_menu("Sair")
    assert process.wait(timeout=15) == 0


def test_first_start_enables_launch_at_login_once(desktop_env, sni_watcher):
    process, item = start_running_instance(desktop_env, "--minimizado")
    wait_for(lambda: desktop_env.read_state("autostart.txt") == "1", what="autostart.txt")
    assert exec_arguments(desktop_env.autostart_entry) == [binary(), "--minimizado"]
    stop(item, process)

    desktop_env.autostart_entry.unlink()
    process, item = start_running_instance(desktop_env)
    stop(item, process)
    assert not desktop_env.autostart_entry.exists()
    assert desktop_env.read_state("autostart.txt") == "1"


def test_entry_starts_an_executable_whose_path_needs_quoting(desktop_env, sni_watcher, tmp_path):
    # No '%': the entry doubles it as the format asks, but GLib then looks for
    # the doubled path and refuses the entry; quoting is all that is checked.
    folder = tmp_path / "Meus programas $HOME \"x\" it's \\ `y`"
    folder.mkdir()
    copy = folder / "tavoru"
    shutil.copy2(binary(), copy)
    # The executable loads its backend module from beside itself.
    shutil.copy2(os.path.join(os.path.dirname(binary()), "tavoru-gtk.so"), folder / "tavoru-gtk.so")
    process = desktop_env.start_executable(str(copy), "--minimizado")
    wait_for(lambda: desktop_env.read_state("autostart.txt") == "1", what="autostart.txt")
    assert exec_arguments(desktop_env.autostart_entry) == [str(copy), "--minimizado"]
    process.kill()
