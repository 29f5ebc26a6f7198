"""What the widget page shows for a widget code: an agenda and a few notices."""

import datetime
import re
import threading

WIDGET_CODE = re.compile(r"^[A-Za-z0-9]{6,128}\.[A-Za-z0-9_-]{32}$")

AGENDA = [
    ("08:30", "Reunião de equipe", "Sala Ipê"),
    ("10:00", "Revisão do orçamento", "On-line"),
    ("13:30", "Almoço com fornecedores", "Restaurante Jabuticaba"),
    ("15:00", "Entrega do relatório mensal", "Financeiro"),
    ("17:45", "Treino de vôlei", "Clube Aurora"),
]
NOTICES = [
    "Boleto do condomínio vence amanhã.",
    "Lembrete: atualizar a senha do portal até sexta.",
    "Nova mensagem de Marina: “Confirmado para as 15h!”",
    "Backup semanal concluído com sucesso.",
    "Previsão: chuva forte à tarde em São Paulo.",
    "Pedido nº 4821 saiu para entrega.",
]

_refreshes = {}
_lock = threading.Lock()


def for_code(code, refresh):
    """The widget data for `code`, or None when it is no widget code."""
    if not WIDGET_CODE.match(code):
        return None
    with _lock:
        count = _refreshes.get(code, 0) + (1 if refresh else 0)
        _refreshes[code] = count
    start = count % len(NOTICES)
    return {
        "nome": code.split(".")[0],
        "atualizacoes": count,
        "geradoEm": datetime.datetime.now().strftime("%H:%M:%S"),
        "agenda": [{"hora": h, "titulo": t, "local": l} for h, t, l in AGENDA],
        "avisos": [NOTICES[(start + i) % len(NOTICES)] for i in range(3)],
    }
