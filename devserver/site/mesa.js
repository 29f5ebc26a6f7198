const codigo = new URLSearchParams(location.search).get("t") || "";
const diaDaSemana = new Intl.DateTimeFormat("pt-BR", { weekday: "long", day: "numeric", month: "long" });
const horaEMinuto = new Intl.DateTimeFormat("pt-BR", { hour: "2-digit", minute: "2-digit" });

// Rewriting a text, even with the same words, has the page laid out and
// drawn again.
function escrever(id, texto) {
  const elemento = document.getElementById(id);
  if (elemento.textContent !== texto) elemento.textContent = texto;
}

// The clock shows minutes, so it wakes when the next minute begins: a
// timer every second would keep the page, and the desktop, busy all day.
function atualizarRelogio() {
  const agora = new Date();
  escrever("hora", horaEMinuto.format(agora));
  escrever("data", diaDaSemana.format(agora));
  setTimeout(atualizarRelogio, 60000 - (agora.getTime() % 60000));
}

function itemDeAgenda({ hora, titulo, local }) {
  const item = document.createElement("li");
  const agora = new Date().toTimeString().slice(0, 5);
  if (hora < agora) item.className = "passado";
  const quando = document.createElement("span");
  quando.className = "quando";
  quando.textContent = hora;
  const texto = document.createElement("span");
  texto.textContent = titulo;
  const onde = document.createElement("span");
  onde.className = "onde";
  onde.textContent = local;
  texto.append(onde);
  item.append(quando, texto);
  return item;
}

async function carregar(motivo) {
  const estado = document.getElementById("estado");
  try {
    const resposta = await fetch("/api/mesa?t=" + encodeURIComponent(codigo) + (motivo ? "&motivo=" + motivo : ""),
                                 { cache: "no-store" });
    if (!resposta.ok) throw new Error("código de widgets inválido");
    const dados = await resposta.json();
    document.getElementById("agenda").replaceChildren(...dados.agenda.map(itemDeAgenda));
    document.getElementById("avisos").replaceChildren(...dados.avisos.map((texto) => {
      const item = document.createElement("li");
      item.textContent = texto;
      return item;
    }));
    estado.className = "estado";
    estado.textContent = "Atualizado às " + dados.geradoEm +
      (dados.atualizacoes ? " · " + dados.atualizacoes + (dados.atualizacoes === 1 ? " atualização" : " atualizações") : "");
    return dados;
  } catch (erro) {
    estado.className = "estado erro";
    estado.textContent = "Não foi possível carregar: " + erro.message;
    return null;
  }
}

// The desktop client calls this when the service asks for fresh widgets.
window.tudoTavoru = async () => {
  for (const widget of document.querySelectorAll(".widget")) widget.classList.add("piscando");
  setTimeout(() => document.querySelectorAll(".widget").forEach((w) => w.classList.remove("piscando")), 1200);
  const dados = await carregar("atualizacao");
  if (window.e2eReport) window.e2eReport("tudoTavoru", { t: codigo, atualizacoes: dados && dados.atualizacoes });
};

atualizarRelogio();
carregar("");
