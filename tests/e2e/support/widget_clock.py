"""The demo's widget page made to draw anew every second."""

# In place of the page's clock, which changes once a minute, one that counts
# the seconds.
REDRAW_EVERY_SECOND = """
const clock = document.getElementById("hora");
let n = 0;
setInterval(() => { clock.textContent = String(++n); }, 1000);
return null
"""
