// Partner pages: the button tries to raise a notice through the client and
// shows what the client answered. The texts come from the button's data.
document.addEventListener("DOMContentLoaded", () => {
  const botao = document.getElementById("tentar");
  const saida = document.getElementById("resultado");
  botao.addEventListener("click", async () => {
    if (typeof window.tavoru !== "object") { saida.textContent = "Sem acesso ao aplicativo."; return; }
    try {
      await window.tavoru.invoke("avisar", { titulo: botao.dataset.titulo, corpo: botao.dataset.corpo });
      saida.textContent = "O aviso foi aceito.";
    } catch (erro) {
      saida.textContent = "Recusado: " + erro;
    }
  });
});
