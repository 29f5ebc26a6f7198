"""Without a GPU the UI process draws the engine's pages from shared memory and
loads no GL at all, while the web process keeps its own; programs the client
starts see the environment it was started with."""

import os
import pathlib

import pytest

from support import x11
from support.processes import children_named
from support.waiting import wait_until
from support.windows import MAIN_TITLE, wait_window

GL_LIBRARIES = ("libLLVM", "_dri.so", "libGLX_mesa", "libEGL_mesa")
GL_SETTINGS = {"GDK_GL", "__EGL_VENDOR_LIBRARY_FILENAMES"}


def has_render_node():
    try:
        return any(name.startswith("renderD") for name in os.listdir("/dev/dri"))
    except FileNotFoundError:
        return False


pytestmark = pytest.mark.skipif(has_render_node(), reason="this machine has a GPU")


def gl_libraries_in(pid):
    maps = pathlib.Path(f"/proc/{pid}/maps").read_text()
    return sorted({line.rsplit("/", 1)[-1] for line in maps.splitlines()
                   if any(library in line for library in GL_LIBRARIES)})


def test_pages_are_drawn_without_gl_in_the_ui_process(client):
    window = wait_window(client, MAIN_TITLE)
    page = client.main
    page.eval("document.documentElement.style.background = '#12ab34';"
              " document.body.style.background = '#12ab34'; return null")
    wait_until(lambda: x11.pixel(window, 40, 200) == "#12ab34", 15, message="the page drawn in its new colour")
    assert gl_libraries_in(client.pid) == []
    web_processes = children_named(client.pid, "WebKitWebProces")
    assert web_processes and all(gl_libraries_in(pid) for pid in web_processes)


def test_programs_the_client_starts_get_no_gl_settings_of_its_own(client, opened_urls):
    assert client.main.invoke("atualizar_app") == ("fulfilled", None)
    opened_urls.wait(1)
    [names] = opened_urls.environment_variables()
    assert names & GL_SETTINGS == set()


def test_a_gl_setting_of_the_users_own_is_kept_and_passed_on(launch, desktop, opened_urls):
    vendors = "/usr/share/glvnd/egl_vendor.d/50_mesa.json"
    desktop.env["__EGL_VENDOR_LIBRARY_FILENAMES"] = vendors
    client = launch()
    wait_window(client, MAIN_TITLE)
    assert client.main.invoke("atualizar_app") == ("fulfilled", None)
    opened_urls.wait(1)
    [names] = opened_urls.environment_variables()
    assert names & GL_SETTINGS == {"__EGL_VENDOR_LIBRARY_FILENAMES"}
    assert gl_libraries_in(client.pid) != []
