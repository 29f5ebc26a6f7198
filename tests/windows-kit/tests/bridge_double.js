// A stand-in for the client's page bridge, for running the kit's page cases
// in a plain browser: the replies and refusals the client gives, and a switch
// (the words in `wrong`) that makes one of them wrong.
(() => {
  const wrong = "__WRONG__";
  const origins = ["https://127.0.0.1:8443", "https://localhost:8443", "https://127.0.0.2:8443"];
  const version = wrong.includes("version") ? "2.0.10" : "2.0.11";
  const required = { avisar: ["titulo", "corpo"], abrir_tavoru: ["caminho"], ligar_widget: ["t"] };
  const code = /^[A-Za-z0-9]{6,128}\.[A-Za-z0-9_-]{32}$/;
  const granted = () => {
    if (wrong.includes("frames")) return true;
    return origins.includes(location.origin) && window.top === window && !window.opener;
  };
  const typeName = (value) => (typeof value === "number" ? (Number.isInteger(value) ? `integer \`${value}\``
                                                                                    : `floating point \`${value}\``)
                                : typeof value === "boolean" ? `boolean \`${value}\`` : value === null ? "null"
                                : Array.isArray(value) ? "sequence" : "map");
  async function invoke(command, args) {
    if (!["abrir_tavoru", "atualizar_app", "atualizar_widgets", "avisar", "ligar_widget", "versao_app"].includes(command)
        || !granted()) {
      throw `Command ${command} not allowed by ACL`;
    }
    for (const key of required[command] || []) {
      const given = args && typeof args === "object" && !Array.isArray(args) ? args[key] : undefined;
      if (given === undefined) {
        throw `invalid args \`${key}\` for command \`${command}\`: command ${command} missing required key ${key}`;
      }
      if (typeof given !== "string") {
        throw `invalid args \`${key}\` for command \`${command}\`: invalid type: ${typeName(given)}, expected a string`;
      }
    }
    if (command === "versao_app") return version;
    // What a toast would show, for the stand-in of the notification history.
    if (command === "avisar") window.tavoruKitNotices = (window.tavoruKitNotices || []).concat([args.titulo]);
    if (command === "ligar_widget" && !code.test(args.t)) throw "código inválido";
    return null;
  }
  const app = { name: async () => "Tavoru", version: async () => version, identifier: async () => "app.tavoru.windows" };
  Object.defineProperty(window, "tavoru", { value: Object.freeze({ invoke, app }), configurable: false });
})();
