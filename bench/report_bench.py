#!/usr/bin/python3
"""Opens report.html pages in headless Chromium (tests/cli/browser.py) and
prints, per page, its size and the median times from the start of navigation
until the page is ready (table, filters and chart drawn: performance.now()
at the end of its start-up) and until the first job is drawn in 3D, the
renderer's main-thread busy time over all of that (DevTools' TaskDuration: on
a shared machine wall time stretches with the load, this much less), then
the time to scroll the table to its end and to sort it.

    report_bench.py REPS PAGE...
"""

import os
import statistics
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "cli"))
from browser import Browser  # noqa: E402

READY = "document.documentElement.dataset.ready === 'yes' && document.documentElement.dataset.view === 'yes'"


def main():
    reps = int(sys.argv[1])
    for page in sys.argv[2:]:
        inside, view, busy, scroll, sort = [], [], [], [], []
        rows = 0
        for _ in range(reps):
            browser = Browser()
            try:
                browser.call("Performance.enable", session=True)
                browser.open(page, READY, timeout=300)
                inside.append(browser.evaluate("window.adductprepReport.readyAt") / 1000)
                view.append(browser.evaluate("window.adductprepReport.viewAt") / 1000)
                metrics = browser.call("Performance.getMetrics", session=True)["metrics"]
                busy.append(next(m["value"] for m in metrics if m["name"] == "TaskDuration"))
                rows = browser.evaluate("window.adductprepReport.data.rows.length")
                scroll.append(browser.evaluate("""new Promise(done => {
                  const box = document.getElementById('table-box'), t = performance.now();
                  box.scrollTop = box.scrollHeight;
                  requestAnimationFrame(() => requestAnimationFrame(() => done((performance.now() - t) / 1000)));
                })"""))
                sort.append(browser.evaluate("""(() => { const t = performance.now();
                  Array.from(document.querySelectorAll('#head th')).find(th => th.textContent === 'title').click();
                  return (performance.now() - t) / 1000; })()"""))
                problems = browser.problems()
                if problems:
                    print("  console: %s" % problems[:3])
            finally:
                browser.close()
        size = os.path.getsize(page)
        print("%s: %d rows, %.2f MB; table ready %.2f s, first 3D view %.2f s, main thread busy %.2f s;"
              " scroll to the end %.3f s, sort by title %.3f s (medians of %d)"
              % (page, rows, size / 1e6, statistics.median(inside), statistics.median(view), statistics.median(busy),
                 statistics.median(scroll), statistics.median(sort), reps))


if __name__ == "__main__":
    main()
