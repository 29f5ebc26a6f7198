const respostas = document.getElementById("respostas");
const valorDe = (id) => document.getElementById(id).value;

function registrar(comando, args, resposta) {
  if (respostas.querySelector(".vazio")) respostas.textContent = "";
  const item = document.createElement("li");
  const hora = document.createElement("span");
  hora.className = "hora";
  hora.textContent = new Date().toLocaleTimeString("pt-BR");
  const chamada = document.createElement("code");
  chamada.textContent = comando;
  chamada.title = JSON.stringify(args ?? {});
  const resultado = document.createElement("span");
  resultado.className = "resultado " + (resposta.ok ? "ok" : "erro");
  resultado.textContent = resposta.ok
    ? (resposta.valor === null ? "ok" : "ok: " + JSON.stringify(resposta.valor))
    : "erro: " + resposta.valor;
  item.append(hora, chamada, resultado);
  respostas.prepend(item);
}

async function enviar(comando, args) {
  const resposta = await window.aplicativo.chamar(comando, args);
  registrar(comando, args, resposta);
  return resposta;
}

const botoes = {
  "ligar-widget": () => enviar("ligar_widget", { t: valorDe("codigo") }),
  "atualizar-widgets": () => enviar("atualizar_widgets", {}),
  "avisar": () => enviar("avisar", { titulo: valorDe("titulo"), corpo: valorDe("corpo") }),
  "abrir-tavoru": () => enviar("abrir_tavoru", { caminho: valorDe("caminho") }),
  "versao-app": () => enviar("versao_app", {}),
  "atualizar-app": () => enviar("atualizar_app", {}),
};
for (const [id, acao] of Object.entries(botoes)) {
  document.getElementById(id).addEventListener("click", acao);
}
