"""The service's text fields are checked for spelling in Portuguese as one
types: a misspelt word is underlined, and its context menu offers the
dictionary's corrections."""

import re
import subprocess

from support import x11
from support.waiting import stays_false, wait_until
from support.windows import MAIN_TITLE, visible_windows, wait_window

# Word and the dictionary's first correction (hunspell-pt-br).
MISSPELT, CORRECTED = "comessa", "começa"


def marker_pixels(window, box):
    """How many pixels of `box` (x, y, width, height inside the window) are of
    the strong red the engine underlines misspelt words with."""
    x, y, width, height = box
    text = subprocess.run(["import", "-window", str(window), "-crop", f"{width}x{height}+{x}+{y}", "-depth", "8",
                           "txt:-"], capture_output=True, text=True, check=True, timeout=30).stdout
    count = 0
    for red, green, blue in re.findall(r"\((\d+),(\d+),(\d+)", text):
        if int(red) > 170 and int(green) < 110 and int(blue) < 110:
            count += 1
    return count


def test_a_misspelt_word_in_a_text_field_is_marked_and_its_menu_corrects_it(client):
    window = wait_window(client, MAIN_TITLE)
    page = client.main  # the service's panel
    # The message field, emptied and focused; its box in window pixels.
    left, top, width, height, pad_left, pad_top, font = page.eval("""
      const field = document.getElementById('corpo');
      field.value = '';
      field.scrollIntoView({block: 'center'});
      field.focus();
      const box = field.getBoundingClientRect();
      const style = getComputedStyle(field);
      return [box.left, box.top, box.width, box.height, parseFloat(style.paddingLeft),
              parseFloat(style.paddingTop), parseFloat(style.fontSize)].map(Math.round);
    """)
    box = (left, top, width, height)
    subprocess.run(["xdotool", "windowactivate", "--sync", str(window)], check=True, timeout=10)
    assert marker_pixels(window, box) == 0

    # Typed as a user does; the check runs once the word is ended.
    subprocess.run(["xdotool", "type", "--delay", "30", MISSPELT + " "], check=True, timeout=20)
    wait_until(lambda: page.eval("return document.getElementById('corpo').value") == MISSPELT + " ", 5,
               message="the word in the field")
    wait_until(lambda: marker_pixels(window, box) >= 5, 10, message="the misspelt word underlined")

    # A right click on the word opens the engine's menu with the corrections
    # first; the first one replaces the word.
    before = set(visible_windows(client))
    subprocess.run(["xdotool", "mousemove", "--window", str(window), str(left + pad_left + font),
                    str(top + pad_top + font // 2), "click", "3"], check=True, timeout=10)
    assert not stays_false(lambda: bool(set(visible_windows(client)) - before), 3), "no menu opened"
    subprocess.run(["xdotool", "key", "Down", "Return"], check=True, timeout=10)
    wait_until(lambda: page.eval("return document.getElementById('corpo').value") == CORRECTED + " ", 5,
               message=f"{MISSPELT!r} replaced by {CORRECTED!r}")
    wait_until(lambda: marker_pixels(window, box) == 0, 10, message="the underline gone")
