// End-to-end control agent: registers this page with the devserver and runs
// the orders a test sends it (invoke a page command, navigate, evaluate).
(() => {
  const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
  const post = (path, body) => fetch(path, { method: "POST", body: JSON.stringify(body), cache: "no-store" });
  let agent = null;

  const describe = () => ({
    href: location.href,
    origin: location.origin,
    top: window.top === window,
    opener: !!window.opener,
    name: window.name,
    title: document.title,
    bridge: typeof window.tavoru,
  });

  // JSON has no undefined: say what the value was alongside it.
  const settled = (state, value) => ({ state, type: value === null ? "null" : typeof value,
                                       value: value === undefined ? null : value });
  const describeError = (error) => (typeof error === "string" ? error : String(error));

  const actions = {
    async invoke(order) {
      if (typeof window.tavoru !== "object" || window.tavoru === null) return settled("no-bridge", null);
      let promise;
      try {
        if ("bytes" in order) promise = window.tavoru.invoke(order.command, new Uint8Array(order.bytes));
        else if ("args" in order) promise = window.tavoru.invoke(order.command, order.args);
        else promise = window.tavoru.invoke(order.command);
      } catch (error) {
        return settled("threw", describeError(error));
      }
      try {
        return settled("fulfilled", await promise);
      } catch (error) {
        return settled("rejected", typeof error === "string" ? error : describeError(error));
      }
    },
    async eval(order) {
      try {
        const body = new Function("return (async () => {\n" + order.script + "\n})();");
        return settled("fulfilled", await body());
      } catch (error) {
        return settled("threw", describeError(error));
      }
    },
    async navigate(order) {
      setTimeout(() => { location.href = order.url; }, 20);
      return settled("fulfilled", null);
    },
  };

  async function register() {
    for (;;) {
      try {
        const response = await post("/e2e/hello", describe());
        if (response.ok) {
          agent = (await response.json()).agent;
          return;
        }
      } catch (error) { /* the server is starting or gone */ }
      await pause(500);
    }
  }

  async function run(order) {
    const action = actions[order.kind];
    const result = action ? await action(order) : settled("threw", "unknown order kind " + order.kind);
    for (let attempt = 0; attempt < 3; attempt++) {
      try {
        await post("/e2e/result", Object.assign({ id: order.id }, result));
        return;
      } catch (error) {
        await pause(200);
      }
    }
  }

  async function poll() {
    await register();
    for (;;) {
      try {
        const response = await fetch("/e2e/next?agent=" + agent, { cache: "no-store" });
        if (response.status === 410) await register();
        else if (response.status === 200) run(await response.json());
      } catch (error) {
        await pause(500);
      }
    }
  }

  window.e2eReport = (kind, data) => post("/e2e/event", Object.assign({ kind, href: location.href }, data)).catch(() => {});
  window.addEventListener("pagehide", () => { if (agent) navigator.sendBeacon("/e2e/bye?agent=" + agent); });
  if (document.readyState === "loading") document.addEventListener("DOMContentLoaded", poll);
  else poll();
})();
