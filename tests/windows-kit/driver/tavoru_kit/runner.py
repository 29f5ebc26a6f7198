"""Runs cases and writes the report: a table (case, passed, what it saw) on
the console and in the report folder, with the screenshots beside it."""

import json
import pathlib
import time
import traceback

from .cases import Failed


class Context:
    """What a case works with: `browser` (the current DevTools connection),
    `devserver`, `host` and `client` (None where there is no client),
    `clicks_in_foreign_frames` and `save(name, png)` for the report's images."""

    def __init__(self, browser_source, devserver, report, host=None, client=None):
        self._browser_source = browser_source
        self.devserver = devserver
        self.report = pathlib.Path(report)
        self.host = host
        self.client = client
        # A plain browser follows a clicked frame's top.location, as it should;
        # only the client's own rules keep the window then.
        self.clicks_in_foreign_frames = client is not None

    @property
    def browser(self):
        return self._browser_source()

    def save(self, name, data):
        path = self.report / name
        path.write_bytes(data)
        return data


def run_cases(ctx, cases, after_failure=None, out=print):
    results = []
    for function in cases:
        started = time.monotonic()
        try:
            saw, passed = function(ctx), True
        except Failed as failure:
            saw, passed = str(failure), False
        except Exception as error:  # a case that could not run is a failed case
            saw, passed = f"erro: {type(error).__name__}: {error}", False
            (ctx.report / f"{function.__name__}-erro.txt").write_text(traceback.format_exc(), encoding="utf-8")
        results.append({"case": function.case_name, "passed": passed, "saw": saw,
                        "seconds": round(time.monotonic() - started, 1)})
        out(f"{'ok  ' if passed else 'FALHOU'} {function.case_name}: {saw}")
        if not passed and after_failure:
            after_failure()
    return results


def table(results):
    widths = [max(len(r["case"]) for r in results + [{"case": "caso"}]), 6]
    lines = [f"{'caso'.ljust(widths[0])}  {'passou'.ljust(widths[1])}  o que viu",
             f"{'-' * widths[0]}  {'-' * widths[1]}  {'-' * 9}"]
    for result in results:
        lines.append(f"{result['case'].ljust(widths[0])}  {('sim' if result['passed'] else 'NÃO').ljust(widths[1])}"
                     f"  {result['saw']}")
    passed = sum(r["passed"] for r in results)
    lines.append(f"\n{passed} de {len(results)} casos passaram.")
    return "\n".join(lines)


def write_report(folder, results, header):
    folder = pathlib.Path(folder)
    text = header + "\n\n" + table(results) + "\n"
    (folder / "relatorio.txt").write_text(text, encoding="utf-8")
    (folder / "relatorio.json").write_text(json.dumps({"header": header, "results": results}, ensure_ascii=False,
                                                      indent=2), encoding="utf-8")
    return text
