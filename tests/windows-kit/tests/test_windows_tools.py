"""What the driver reads from Windows' own tools, from outputs in the tools'
own formats, and the judges of the system cases on right and wrong answers."""

import unittest

from tavoru_kit.cases import desktop_layer
from tavoru_kit.windows import parse_reg_query, parse_tasklist, parse_windows

REG_RUN = ("\r\nHKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Run\r\n"
           "    Tavoru    REG_SZ    \"C:\\Users\\Ana Lúcia\\kit\\cliente\\tavoru.exe\" --minimizado\r\n\r\n")
REG_RUNTIME = ("\r\nHKEY_LOCAL_MACHINE\\SOFTWARE\\WOW6432Node\\Microsoft\\EdgeUpdate\\Clients\\"
               "{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}\r\n    pv    REG_SZ    131.0.2903.112\r\n\r\n")
TASKLIST = ('"tavoru.exe","4312","Console","1","42,180 K"\r\n'
            '"tavoru.exe","5120","Console","1","9,004 K"\r\n')
TASKLIST_NONE = "INFO: No tasks are running which match the specified criteria.\r\n"
WINDOWS = ("132456\tTavoru\tapp.tavoru.windows-web\t1\t560,240,1360,840\t#32769\t\r\n"
           "132460\tTavoru · Widgets\tapp.tavoru.windows-web\t1\t1500,60,1860,460\tWorkerW\t\r\n"
           "garbage line\r\n")


class ToolOutputTest(unittest.TestCase):
    def test_reg_query_values(self):
        self.assertEqual(parse_reg_query(REG_RUN, "Tavoru"), '"C:\\Users\\Ana Lúcia\\kit\\cliente\\tavoru.exe" --minimizado')
        self.assertEqual(parse_reg_query(REG_RUNTIME, "pv"), "131.0.2903.112")
        self.assertIsNone(parse_reg_query(REG_RUN, "Outro"))
        self.assertIsNone(parse_reg_query("ERROR: The system was unable to find the specified registry key or value.", "pv"))

    def test_tasklist_processes(self):
        self.assertEqual(parse_tasklist(TASKLIST), [4312, 5120])
        self.assertEqual(parse_tasklist(TASKLIST_NONE), [])

    def test_window_lines(self):
        windows = parse_windows(WINDOWS)
        self.assertEqual([w["title"] for w in windows], ["Tavoru", "Tavoru · Widgets"])
        self.assertEqual(windows[1]["rect"], (1500, 60, 1860, 460))
        self.assertTrue(windows[0]["visible"])

    def test_the_desktop_layer_is_the_shells_wallpaper_windows(self):
        main, widgets = parse_windows(WINDOWS)
        self.assertEqual(desktop_layer(widgets), "filha de WorkerW")
        self.assertEqual(desktop_layer(dict(main, owner_class="Progman")), "de posse de Progman")
        # An ordinary top-level window (its parent is the desktop window) is not on the layer.
        self.assertIsNone(desktop_layer(main))


if __name__ == "__main__":
    unittest.main()
