// Talks to the desktop client when the page runs inside it.
window.aplicativo = {
  disponivel() {
    return typeof window.tavoru === "object" && window.tavoru !== null && typeof window.tavoru.invoke === "function";
  },
  // Settles with {ok, valor}: the client's reply, or why there was none.
  async chamar(comando, args) {
    if (!this.disponivel()) return { ok: false, valor: "aplicativo não encontrado" };
    try {
      return { ok: true, valor: await window.tavoru.invoke(comando, args) };
    } catch (erro) {
      return { ok: false, valor: typeof erro === "string" ? erro : String(erro) };
    }
  },
};
document.addEventListener("DOMContentLoaded", () => {
  const conectado = window.aplicativo.disponivel();
  document.body.classList.toggle("sem-aplicativo", !conectado);
  const selo = document.getElementById("selo");
  if (selo) {
    selo.textContent = conectado ? "Aplicativo para Windows" : "Navegador";
    selo.classList.toggle("conectado", conectado);
  }
});
