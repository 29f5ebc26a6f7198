"""A page call's body is capped, and a call the page may not make is refused
before its body is read: a hostile frame cannot make the client buffer
without bound."""

from support.devserver import FOREIGN
from support.waiting import wait_until

MIB = 1024 * 1024
LIMIT = 4 * MIB


def peak_memory_kib(pid):
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
    raise AssertionError("no VmHWM")


def send_big(page, command, size):
    return page.eval(f"""
      const text = 'x'.repeat({size});
      return tavoru.invoke({command!r}, {{titulo: text, corpo: ''}}).then(
        (value) => ['fulfilled', value], (error) => ['rejected', String(error)]);
    """, timeout=60)


def test_bodies_over_the_cap_are_refused_and_smaller_ones_pass(client, notifications):
    page = client.main
    assert send_big(page, "avisar", 3 * MIB) == ["fulfilled", None]
    assert notifications.wait(1)[0]["summary"] == "x" * 120
    assert send_big(page, "avisar", LIMIT + 1) == ["rejected", f"Command avisar arguments exceed {LIMIT} bytes"]
    assert len(notifications.all()) == 1


def test_a_foreign_frame_sending_huge_bodies_leaves_peak_memory_flat(client, notifications):
    service_page = client.main
    service_page.navigate(service_page.href + "parceiros")
    frame = client.wait_page(origin=FOREIGN, top=False, path="/quadro")
    # One call settles what the engine allocates once.
    assert send_big(frame, "avisar", MIB)[0] == "rejected"
    before = peak_memory_kib(client.pid)
    body_mib = 48
    for _ in range(3):
        assert send_big(frame, "avisar", body_mib * MIB) == ["rejected", "Command avisar not allowed by ACL"]
    grown_mib = (peak_memory_kib(client.pid) - before) / 1024
    # The engine hands the request over with its body already in the UI
    # process, which costs about three times the body (measured: 141 MiB for
    # 48 MiB); reading it as well took a fourth (187 MiB). Repeated calls do
    # not add up.
    assert grown_mib < 3.4 * body_mib, f"the UI process's peak memory grew by {grown_mib:.0f} MiB"
    assert notifications.none_within(0.5)
