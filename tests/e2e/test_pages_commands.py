"""Page commands called from the service's root page in the main window:
replies, argument errors and the bridge's refusals, exactly as the page sees them."""

import os
import signal

import pytest
from support.product import VERSION

FULFILLED, REJECTED = "fulfilled", "rejected"


def missing(command, key):
    return (REJECTED, f"invalid args `{key}` for command `{command}`: command {command} missing required key {key}")


def bytes_payload(command, key):
    return (REJECTED, f"invalid args `{key}` for command `{command}`: "
                      f"command {command} expected a value for key {key} but the IPC call used a bytes payload")


def test_replies_and_argument_errors(client):
    page = client.main
    cases = [
        # command, arguments (omitted when absent), expected settlement
        ("versao_app", (), (FULFILLED, VERSION)),
        ("versao_app", ({},), (FULFILLED, VERSION)),
        ("versao_app", ({"qualquer": 1, "t": None},), (FULFILLED, VERSION)),
        ("versao_app", ([1, 2],), (FULFILLED, VERSION)),
        ("atualizar_widgets", (), (FULFILLED, None)),
        ("atualizar_widgets", ({"extra": "x"},), (FULFILLED, None)),
        ("avisar", ({},), missing("avisar", "titulo")),
        ("avisar", ({"corpo": "só o corpo"},), missing("avisar", "titulo")),
        ("avisar", ({"titulo": "só o título"},), missing("avisar", "corpo")),
        ("avisar", ("texto solto",), missing("avisar", "titulo")),
        ("avisar", (None,), missing("avisar", "titulo")),
        ("abrir_tavoru", ({},), missing("abrir_tavoru", "caminho")),
        ("ligar_widget", ({},), missing("ligar_widget", "t")),
        ("ligar_widget", ({"T": "demo01.0123456789abcdefABCDEF0123456789"},), missing("ligar_widget", "t")),
        ("ligar_widget", ({"t": ""},), (REJECTED, "código inválido")),
        ("ligar_widget", ({"t": "curto.0123456789abcdefABCDEF0123456789"},), (REJECTED, "código inválido")),
    ]
    for command, args, expected in cases:
        assert page.invoke(command, *args) == expected, (command, args)


@pytest.mark.parametrize("command,args,key", [
    ("avisar", {"titulo": 5, "corpo": "x"}, "titulo"),
    ("avisar", {"titulo": 5, "corpo": 6}, "titulo"),
    ("avisar", {"titulo": "x", "corpo": True}, "corpo"),
    ("abrir_tavoru", {"caminho": ["/"]}, "caminho"),
    ("ligar_widget", {"t": None}, "t"),
    ("ligar_widget", {"t": {"codigo": "x"}}, "t"),
])
def test_mistyped_arguments_name_the_key_and_the_expected_string(client, notifications, command, args, key):
    state, error = client.main.invoke(command, args)
    assert state == REJECTED
    prefix = f"invalid args `{key}` for command `{command}`: invalid type: "
    assert error.startswith(prefix) and error.endswith(", expected a string"), error
    assert notifications.none_within(0.5)


def test_raw_byte_arguments_are_refused_per_first_key(client):
    page = client.main
    assert page.invoke("avisar", raw_bytes=b"\x00\x01") == bytes_payload("avisar", "titulo")
    assert page.invoke("ligar_widget", raw_bytes=b"abc") == bytes_payload("ligar_widget", "t")
    assert page.invoke("abrir_tavoru", raw_bytes=b"/") == bytes_payload("abrir_tavoru", "caminho")
    # Commands without arguments never look at them.
    assert page.invoke("versao_app", raw_bytes=b"\xff") == (FULFILLED, VERSION)


@pytest.mark.parametrize("name", ["Avisar", "avisar ", " avisar", "AVISAR", "versao-app", "avisar_", "nao_existe", "",
                                  "avisar\0", "avisar\0x", "versao_app\0", "avisar\n"])
def test_names_other_than_the_six_are_refused_by_the_bridge(client, notifications, name):
    assert client.main.invoke(name, {"titulo": "t", "corpo": "c"}) == (REJECTED, f"Command {name} not allowed by ACL")
    assert notifications.none_within(0.3)


def test_identity_of_the_application(client):
    page = client.main
    assert page.eval("return [await tavoru.app.name(), await tavoru.app.version(), await tavoru.app.identifier()]") \
        == ["Tavoru", VERSION, "app.tavoru.windows"]


def test_answers_that_never_change_need_no_round_trip(client):
    # With the UI process stopped, the service's page still gets the answers
    # that never change, in its own process, also that of the widget refresh,
    # which never waits on the refresh; anything else waits for the program.
    page = client.main
    assert page.invoke("versao_app") == (FULFILLED, VERSION)
    os.kill(client.pid, signal.SIGSTOP)
    try:
        assert page.invoke("versao_app") == (FULFILLED, VERSION)
        assert page.invoke("app:identifier", {"qualquer": 1}) == (FULFILLED, "app.tavoru.windows")
        assert page.invoke("atualizar_widgets") == (FULFILLED, None)
        assert page.eval("""
          window.e2eNotice = tavoru.invoke('avisar', {titulo: 'Oi', corpo: 'depois'});
          return await Promise.race([window.e2eNotice, new Promise((done) => setTimeout(() => done('waiting'), 500))]);
        """) == "waiting"
    finally:
        os.kill(client.pid, signal.SIGCONT)
    assert page.eval("return await window.e2eNotice") is None
    assert client.running()
