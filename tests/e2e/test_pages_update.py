"""`atualizar_app` hands the installer's address to the default handler."""

import time

from support.product import VERSION

INSTALLER = "https://127.0.0.1:8443/baixar/tavoru-windows.exe"


def test_download_address_goes_to_the_default_handler_once_per_call(client, opened_urls):
    assert client.main.invoke("atualizar_app") == ("fulfilled", None)
    assert opened_urls.wait(1) == [INSTALLER]
    assert client.main.invoke("atualizar_app", {"versao": "9.9.9"}) == ("fulfilled", None)
    assert opened_urls.wait(2) == [INSTALLER, INSTALLER]
    time.sleep(0.3)
    assert opened_urls.urls() == [INSTALLER, INSTALLER]
    assert client.running()


def test_without_a_handler_the_page_gets_the_failure_and_the_client_goes_on(launch, desktop, opened_urls):
    (desktop.config_home / "mimeapps.list").unlink()
    for entry in (desktop.data_home / "applications").iterdir():
        entry.unlink()
    client = launch()
    state, error = client.main.invoke("atualizar_app")
    assert state == "rejected"
    assert isinstance(error, str) and error.strip()
    assert opened_urls.urls() == []
    assert client.running()
    assert client.main.invoke("versao_app") == ("fulfilled", VERSION)
